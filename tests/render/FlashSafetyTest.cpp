// FlashSafetyTest: what the screen does while a player restarts, goes back to the menu and flips
// crazy mode again and again, read from every frame the GL renderer draws.
//
// Each frame's mean relative luminance (WCAG 2.1) is taken over the whole picture. A flash is a
// pair of opposing swings of that luminance, each of at least a tenth of the full range (WCAG
// 2.3.1's general flash; the darker side is always below 0.8 here, so every pair counts). With
// flash safety on (the default) no second of the run holds more than three; with it off the
// design's bright flashes come back. Set OCTAROLL_SHOTS to a folder to get the luminance of
// every frame there as flash-on.csv and flash-off.csv.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "content/GameScene.h"
#include "content/LevelFile.h"
#include "flow/EventManager.h"
#include "flow/Preferences.h"
#include "flow/SwitchHandler.h"
#include "platform/Engine.h"
#include "platform/render/gl/GlContext.h"
#include "platform/render/gl/Picture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Group.h"
#include "scenarios/GameSceneTest.h"

namespace {

using gltest::GlContext;
using gltest::Picture;
using scenario::kFrame;

// Small: the mean of a frame needs no detail, and the run stays quick.
constexpr int kWidth = 68, kHeight = 120;

double MeanLuminance(const Picture& p) {
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    double sum = 0.0;
    for (size_t i = 0; i + 3 < p.rgba.size(); i += 4)
        sum += 0.2126 * linear[p.rgba[i]] + 0.7152 * linear[p.rgba[i + 1]] +
               0.0722 * linear[p.rgba[i + 2]];
    return sum / (static_cast<double>(p.rgba.size()) / 4.0);
}

// The frames at which a swing of at least `swing` ends, against the last turn the other way.
std::vector<int> Swings(const std::vector<double>& luminance, double swing) {
    std::vector<int> at;
    if (luminance.empty()) return at;
    double high = luminance[0], low = luminance[0];
    int direction = 0;  // +1 after a rise, -1 after a fall
    for (int i = 1; i < static_cast<int>(luminance.size()); ++i) {
        const double v = luminance[i];
        high = std::max(high, v);
        low = std::min(low, v);
        if (direction >= 0 && high - v >= swing) {
            at.push_back(i);
            direction = -1;
            low = high = v;
        } else if (direction <= 0 && v - low >= swing) {
            at.push_back(i);
            direction = 1;
            low = high = v;
        }
    }
    return at;
}

// The most flashes (two opposing swings each) in any one second of frames.
int MostFlashesInASecond(const std::vector<int>& swings) {
    const int second = static_cast<int>(std::lround(1.0 / kFrame));
    int most = 0;
    for (size_t i = 0; i < swings.size(); ++i) {
        size_t j = i;
        while (j < swings.size() && swings[j] < swings[i] + second)
            ++j;
        most = std::max(most, static_cast<int>(j - i) / 2);
    }
    return most;
}

class FlashSafetyTest : public ::testing::Test {
  protected:
    platform::Engine engine{5};
    scenario::Pointer pointer;
    std::unique_ptr<gl::GlRenderer> renderer;
    std::vector<double> luminance;

    void SetUp() override {
        GlContext* ctx = GlContext::Get();
        if (!ctx) GTEST_SKIP() << GlContext::why();
        std::string error;
        renderer = ctx->NewRenderer(kWidth, kHeight, error);
        ASSERT_TRUE(renderer) << error;
    }

    void Build(bool flashSafety) {
        static const content::LevelFile levels =
            *content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
        engine.settings->SetInt("Level", 29);  // crazy mode is open
        engine.settings->SetInt(Preferences::kFlashSafety, flashSafety ? 1 : 0);
        engine.settings->SetInt(Preferences::kHintSeen, 1);
        content::BuildGameScene(engine, levels);
        engine.inputSource = &pointer;
        engine.input.screenWidth = kWidth;
        engine.input.screenHeight = kHeight;
        engine.renderer = renderer.get();
    }
    void Step() {
        engine.Frame(kFrame);
        luminance.push_back(MeanLuminance(Picture::Read(*renderer)));
    }
    bool RunUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames && !done(); ++i)
            Step();
        return done();
    }
    bool Pressable(const char* name) {
        scene::SceneObject* o = engine.scene.Find(name);
        glm::vec2 at;
        return o && engine.ui.ScreenCenterOf(*o, engine.scene, at) &&
               engine.ui.ButtonAt(at, engine.scene) == o->GetBehaviour<ui::Button>();
    }
    // As soon as the control takes a press, a finger presses it.
    void Press(const char* name) {
        ASSERT_TRUE(RunUntil([&] { return Pressable(name); }, 600)) << name;
        scenario::QueueClick(engine, pointer, name);
        Step();
        Step();
    }
    void FlipCrazyMode(int times) {
        for (int i = 0; i < times; ++i) {
            Press("CrazySwitch");
            // The switch is busy for 0.9 s after a flip; the next press comes as soon as it is not.
            ASSERT_TRUE(RunUntil([] { return !SwitchHandler::switchContinue; }, 120));
        }
    }
    // A threat strikes (what the hit detector does to the flow), and the game-over menu opens.
    void Struck() {
        ASSERT_TRUE(RunUntil([this] { return Pressable("PauseButton"); }, 300));
        EventManager::TunnelFlexStop = true;
        engine.scene.FindObjectOfType<EventManager>()->GameOverMenu();
    }
    // Flips, a run struck and restarted at once, struck again, back to the menu, flips: every
    // press as soon as the control takes it.
    void PlayTheScript() {
        FlipCrazyMode(2);
        Press("PlayButton");
        Struck();
        Press("RestartButton");
        Struck();
        Press("GameOverMainMenuButton");
        FlipCrazyMode(2);
        for (int i = 0; i < 30; ++i)
            Step();
    }
    void Keep(const char* name) {
        const char* dir = std::getenv("OCTAROLL_SHOTS");
        if (!dir) return;
        std::ofstream out(std::string(dir) + "/" + name + ".csv");
        for (size_t i = 0; i < luminance.size(); ++i)
            out << i << "," << luminance[i] << "\n";
    }
};

TEST_F(FlashSafetyTest, WithFlashSafetyNoSecondHoldsMoreThanThreeFlashes) {
    Build(true);
    PlayTheScript();
    Keep("flash-on");
    const std::vector<int> swings = Swings(luminance, 0.1);
    EXPECT_LE(MostFlashesInASecond(swings), 3) << swings.size() << " swings";
    // The white never reaches what the design's does.
    const double darkest = *std::min_element(luminance.begin(), luminance.end());
    const double brightest = *std::max_element(luminance.begin(), luminance.end());
    EXPECT_LT(brightest - darkest, 0.4);
}

TEST_F(FlashSafetyTest, WithoutItTheDesignsFlashesComeBack) {
    Build(false);
    PlayTheScript();
    Keep("flash-off");
    const std::vector<int> swings = Swings(luminance, 0.1);
    // Every flip, restart and return to the menu flashes white, up and back.
    EXPECT_GE(swings.size(), 2u * 5u);
    const double brightest = *std::max_element(luminance.begin(), luminance.end());
    EXPECT_GT(brightest, 0.8);
}

// The counting itself, on made-up signals.
TEST(FlashCount, SwingsAndFlashesAsWcagCountsThem) {
    const auto wave = [](int periodFrames, int frames, double low, double high) {
        std::vector<double> v;
        for (int i = 0; i < frames; ++i)
            v.push_back((i / (periodFrames / 2)) % 2 == 0 ? low : high);
        return v;
    };
    // Five full flashes a second (12 frames each way): five.
    EXPECT_EQ(MostFlashesInASecond(Swings(wave(12, 240, 0.1, 0.5), 0.1)), 5);
    // Two a second: two.
    EXPECT_EQ(MostFlashesInASecond(Swings(wave(30, 240, 0.1, 0.5), 0.1)), 2);
    // Fast, but too small a swing to be a flash.
    EXPECT_EQ(MostFlashesInASecond(Swings(wave(6, 240, 0.1, 0.18), 0.1)), 0);
    // A slow ramp up and down is one flash however smooth.
    std::vector<double> ramp;
    for (int i = 0; i <= 30; ++i)
        ramp.push_back(0.1 + 0.3 * i / 30.0);
    for (int i = 30; i >= 0; --i)
        ramp.push_back(0.1 + 0.3 * i / 30.0);
    EXPECT_EQ(Swings(ramp, 0.1).size(), 2u);
}

}  // namespace
