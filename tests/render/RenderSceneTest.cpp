// RenderSceneTest: the real game scene drawn by the GL renderer, frame by frame as the game runs.
//
// Set OCTAROLL_SHOTS to a folder to get the frames these tests look at as PNG files there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>

#include "content/GameScene.h"
#include "content/LevelFile.h"
#include "effects/Colour.h"
#include "platform/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlContext.h"
#include "platform/render/gl/Picture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Group.h"
#include "platform/ui/Toggle.h"
#include "render/Png.h"
#include "scenarios/GameSceneTest.h"
#include "tunnel/Threat.h"

namespace {

using gltest::GlContext;
using gltest::Picture;

constexpr int kWidth = 540, kHeight = 960;
using scenario::kFrame;
using scenario::Pointer;

glm::vec3 Hsv(const glm::vec3& rgb) {
    const float mx = std::max({rgb.x, rgb.y, rgb.z}), mn = std::min({rgb.x, rgb.y, rgb.z});
    const float d = mx - mn;
    float h = 0.0f;
    if (d > 0.0f) {
        if (mx == rgb.x)
            h = std::fmod((rgb.y - rgb.z) / d + 6.0f, 6.0f);
        else if (mx == rgb.y)
            h = (rgb.z - rgb.x) / d + 2.0f;
        else
            h = (rgb.x - rgb.y) / d + 4.0f;
    }
    return {h * 60.0f, mx > 0.0f ? d / mx : 0.0f, mx};
}

float HueDistance(float a, float b) {
    const float d = std::fabs(a - b);
    return std::min(d, 360.0f - d);
}

class RenderSceneTest : public ::testing::Test {
  protected:
    platform::Engine engine{11};
    Pointer pointer;
    std::unique_ptr<gl::GlRenderer> renderer;
    const content::LevelFile& levels() {
        static const content::LevelFile file =
            *content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
        return file;
    }

    // The run starts on this level (0-based).
    virtual int StartLevel() const { return 0; }

    void SetUp() override {
        GlContext* ctx = GlContext::Get();
        if (!ctx) GTEST_SKIP() << GlContext::why();
        std::string error;
        renderer = ctx->NewRenderer(kWidth, kHeight, error);
        ASSERT_TRUE(renderer) << error;
        engine.settings->SetInt("Level", StartLevel());
        content::BuildGameScene(engine, levels());
        engine.inputSource = &pointer;
        engine.input.screenWidth = kWidth;
        engine.input.screenHeight = kHeight;
        engine.renderer = renderer.get();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(kFrame);
    }
    void Click(const char* name) {
        scenario::QueueClick(engine, pointer, name);
        Frames(2);
    }
    Picture Shot(const std::string& name) {
        Picture p = Picture::Read(*renderer);
        if (const char* dir = std::getenv("OCTAROLL_SHOTS")) {
            EXPECT_TRUE(gltest::WritePng(std::string(dir) + "/" + name + ".png", p));
        }
        return p;
    }
    // Draws the current state again without stepping the game.
    Picture Redraw(const std::string& name) {
        render::RenderFrame(engine.scene, engine.cameras, renderer.get());
        return Shot(name);
    }
    // The named element's screen rectangle as picture rows and columns, cut to the screen.
    glm::ivec4 ScreenBox(const char* name) {
        scene::SceneObject* o = engine.scene.Find(name);
        EXPECT_NE(o, nullptr) << name;
        if (!o) return {0, 0, 0, 0};
        const ui::Box b = ui::Canvas::Of(*o)->ScreenRect(*o, glm::vec2(kWidth, kHeight));
        return {std::max(0, static_cast<int>(b.min.x)),
                std::max(0, kHeight - static_cast<int>(b.max.y)),
                std::min(kWidth, static_cast<int>(b.max.x)),
                std::min(kHeight, kHeight - static_cast<int>(b.min.y))};
    }
    // Pixels whose hue is the wall's, with colour enough to tell (lighting and fog darken).
    int WallPixels(const Picture& p, const glm::vec4& wall) {
        const glm::vec3 want = Hsv(glm::vec3(wall));
        return p.Count([&](const glm::ivec4& c) {
            const glm::vec3 got = Hsv(glm::vec3(c) / 255.0f);
            return got.y > 0.3f && got.z > 0.12f && HueDistance(got.x, want.x) < 12.0f;
        });
    }
};

TEST_F(RenderSceneTest, ARunShowsTheLevelsWallsAndMovesOn) {
    Frames(2);
    const Picture menu = Shot("menu");
    // The menu's title, over the tunnel that already runs beneath it.
    const glm::ivec4 title = ScreenBox("TitleText");
    auto white = [](const glm::ivec4& c) { return c.x > 200 && c.y > 200 && c.z > 200; };
    EXPECT_GT(menu.Count(title.x, title.y, title.z, title.w, white), 500);
    Click("PlayButton");
    Frames(60);
    const Picture run = Shot("run-60");
    ASSERT_EQ(run.width, kWidth);
    ASSERT_EQ(run.height, kHeight);
    // Not blank: most of the screen is tunnel, in the first level's wall colour.
    const int total = kWidth * kHeight;
    const glm::ivec4 corner = run.At(0, 0);
    EXPECT_GT(run.Count([&](const glm::ivec4& c) { return c != corner; }), total / 2);
    EXPECT_GT(WallPixels(run, levels().levels[0].wall), total / 5);
    // Another level's colour is not what is drawn.
    EXPECT_LT(WallPixels(run, levels().levels[2].wall), total / 50);

    Frames(20);
    const Picture later = Shot("run-80");
    EXPECT_NE(later, run);
    // The display has faded in: the score is drawn where the layout puts it.
    const glm::ivec4 score = ScreenBox("ScoreText");
    ASSERT_LT(score.x, score.z);
    ASSERT_LT(score.y, score.w);
    auto bright = [](const glm::ivec4& c) { return c.x > 200 && c.y > 200 && c.z > 200; };
    EXPECT_GT(later.Count(score.x, score.y, score.z, score.w, bright), 100);

    // Within a frame's budget of draw calls for the world and the in-run display.
    EXPECT_LE(renderer->drawCalls(), 40);
    EXPECT_GT(renderer->drawCalls(), 0);
}

TEST_F(RenderSceneTest, TheBendMovesTheFarTunnel) {
    Click("PlayButton");
    Frames(30);
    render::ShaderGlobals& g = engine.shaderGlobals;
    render::Camera* camera = render::Camera::Main(engine.scene);
    ASSERT_NE(camera, nullptr);
    g.SetGlobalFloat("_HORIZON", camera->transform().position().z);
    g.SetGlobalFloat("_SPREAD", 8.0f);
    g.SetGlobalMatrix("_Camera2World", camera->cameraToWorldMatrix());
    g.SetGlobalMatrix("_World2Camera", camera->worldToCameraMatrix());
    g.SetGlobalFloat("_BEND_X", 0.0f);
    g.SetGlobalFloat("_BEND_Y", 0.0f);
    const Picture flat = Redraw("bend-none");
    g.SetGlobalFloat("_BEND_X", 0.012f);
    g.SetGlobalFloat("_BEND_Y", 0.008f);
    const Picture bent = Redraw("bend-right-up");
    EXPECT_NE(bent, flat);
    // The far end, at the middle of the screen unbent, goes up and to the right: more of the
    // tunnel's dark far end is now right of the middle than left of it.
    auto dark = [](const glm::ivec4& c) { return c.x + c.y + c.z < 60; };
    const int leftFlat = flat.Count(0, 0, kWidth / 2, kHeight, dark);
    const int rightFlat = flat.Count(kWidth / 2, 0, kWidth, kHeight, dark);
    const int leftBent = bent.Count(0, 0, kWidth / 2, kHeight, dark);
    const int rightBent = bent.Count(kWidth / 2, 0, kWidth, kHeight, dark);
    EXPECT_GT(rightBent - leftBent, rightFlat - leftFlat);
}

TEST_F(RenderSceneTest, TheLevelAndRidersMenusCoverTheMainMenuAndTheTunnelWhole) {
    Frames(30);
    // The main menu's PLAY is bright on the screen before either menu opens.
    const glm::ivec4 play = ScreenBox("PlayButtonLabel");
    auto white = [](const glm::ivec4& c) { return c.x > 200 && c.y > 200 && c.z > 200; };
    EXPECT_GT(Shot("main-menu").Count(play.x, play.y, play.z, play.w, white), 200);
    scene::SceneObject& camera = *engine.scene.Find("Main Camera");
    ui::Group& mainMenu = *engine.scene.FindBehaviour<ui::Group>("Main Menu UI");
    for (const auto& [open, back] : {std::pair{"LevelMenuButton", "LevelMenuBackButton"},
                                     std::pair{"CharacterMenuButton", "CharacterMenuBackButton"}}) {
        SCOPED_TRACE(open);
        Click(open);
        Frames(2);
        const Picture over = Shot(std::string(open) + "-over-main-menu");
        // The same frame with nothing beneath the menu: no main menu, no world.
        const float alpha = mainMenu.alpha;
        mainMenu.alpha = 0.0f;
        camera.SetActive(false);
        const Picture alone = Redraw(std::string(open) + "-alone");
        mainMenu.alpha = alpha;
        camera.SetActive(true);
        EXPECT_TRUE(over == alone) << "the main menu or the tunnel shows through";
        Click(back);
        Frames(30);
    }
}

// The pixels of a rider's card picture that are not the card behind it, and how bright they are
// on average (0..255).
struct CardPixels {
    int count = 0;
    double brightness = 0.0;
};

class RenderRidersTest : public RenderSceneTest {
  protected:
    CardPixels Rider(const Picture& p, int id) {
        const glm::ivec4 box = ScreenBox(("CharacterView" + std::to_string(id)).c_str());
        const glm::ivec4 card = p.At(box.x + 2, box.y + 2);  // a corner: the card itself
        CardPixels out;
        double sum = 0.0;
        p.Count(box.x, box.y, box.z, box.w, [&](const glm::ivec4& c) {
            const glm::ivec4 d = glm::abs(c - card);
            if (std::max({d.x, d.y, d.z}) <= 24) return false;
            ++out.count;
            sum += (c.x + c.y + c.z) / 3.0;
            return true;
        });
        out.brightness = out.count ? sum / out.count : 0.0;
        return out;
    }
};

TEST_F(RenderRidersTest, EachCardShowsItsRiderAndALockedRiderIsDrawnDark) {
    // A fresh start: the default player and PEBBLE are owned, SPARK waits for level 20.
    Click("CharacterMenuButton");
    Frames(3);
    const Picture locked = Shot("riders-locked");
    for (int id = 0; id <= 6; ++id)
        EXPECT_GT(Rider(locked, id).count, 400) << "rider " << id << " is drawn on its card";
    const CardPixels sparkLocked = Rider(locked, 2);

    Click("CharacterMenuBackButton");
    engine.settings->SetInt("Level", 19);
    Click("CharacterMenuButton");
    Frames(3);
    const Picture open = Shot("riders-unlocked");
    const CardPixels sparkOpen = Rider(open, 2);
    EXPECT_GT(sparkOpen.count, 400);
    EXPECT_GT(sparkOpen.brightness, 2.0 * sparkLocked.brightness)
        << "locked " << sparkLocked.brightness << ", unlocked " << sparkOpen.brightness;
}

class RenderLevel10Test : public RenderSceneTest {
  protected:
    int StartLevel() const override { return 9; }
};

TEST_F(RenderLevel10Test, DeepInARunTheTunnelWearsItsLevelsColourInFewDrawCalls) {
    Click("PlayButton");
    // The run's threat colour is drawn at random; here it is one far from the walls' hue, so the
    // threats can be told apart by colour alone.
    Colour& colour = *engine.scene.FindObjectOfType<Colour>();
    const float opposite = std::fmod(Hsv(glm::vec3(levels().levels[9].wall)).x + 180.0f, 360.0f);
    colour.sharedThreatMaterial->color = Colour::FromHsv(opposite / 360.0f, 0.55f, 0.71f);
    Frames(300);
    const Picture p = Shot("level10-300");
    EXPECT_GT(WallPixels(p, levels().levels[9].wall), kWidth * kHeight / 5);
    EXPECT_LE(renderer->drawCalls(), 40);
    // Threats are out by now and stand out from the walls in their own colours.
    std::vector<float> hues;
    for (Threat* t : engine.scene.FindObjectsOfType<Threat>())
        if (auto* r = t->object().GetBehaviour<render::MeshRenderer>())
            hues.push_back(Hsv(glm::vec3(r->sharedMaterial()->color)).x);
    ASSERT_FALSE(hues.empty());
    const float wallHue = Hsv(glm::vec3(levels().levels[9].wall)).x;
    const int threatPixels = p.Count([&](const glm::ivec4& c) {
        const glm::vec3 got = Hsv(glm::vec3(c) / 255.0f);
        if (got.y < 0.4f || got.z < 0.2f || HueDistance(got.x, wallHue) < 15.0f) return false;
        for (float h : hues)
            if (HueDistance(got.x, h) < 15.0f) return true;
        return false;
    });
    EXPECT_GT(threatPixels, 1000);
}

// The threat aid, read from one frame drawn twice: without it and with it.
TEST_F(RenderLevel10Test, TheThreatPatternStripesTheThreatsAndLightsTheirEdges) {
    Click("PlayButton");
    Colour& colour = *engine.scene.FindObjectOfType<Colour>();
    const float opposite = std::fmod(Hsv(glm::vec3(levels().levels[9].wall)).x + 180.0f, 360.0f);
    colour.sharedThreatMaterial->color = Colour::FromHsv(opposite / 360.0f, 0.55f, 0.71f);
    Frames(300);
    const auto threatColoured = [&](const glm::ivec4& c) {
        const glm::vec3 got = Hsv(glm::vec3(c) / 255.0f);
        return got.y > 0.4f && got.z > 0.35f && HueDistance(got.x, opposite) < 15.0f;
    };
    const auto white = [](const glm::ivec4& c) { return c.x > 235 && c.y > 235 && c.z > 235; };
    const Picture plain = Redraw("threats-plain");
    // Switched on as the settings' toggle does it.
    for (ui::Toggle* t : engine.scene.FindObjectsOfType<ui::Toggle>(true))
        if (t->object().name == "ThreatPatternToggle") t->SetIsOn(true);
    const Picture patterned = Redraw("threats-patterned");
    const int before = plain.Count(threatColoured), after = patterned.Count(threatColoured);
    ASSERT_GT(before, 1000) << "threats in sight";
    // Dark stripes take a good part of every threat, whatever its colour...
    EXPECT_LT(after, before * 3 / 4);
    EXPECT_GT(after, before / 5) << "the colour still shows between the stripes";
    // ... and light edges outline the boxes.
    EXPECT_GT(patterned.Count(white), plain.Count(white) + 100);
}

class RenderCrazyMenuTest : public RenderSceneTest {
  protected:
    int StartLevel() const override { return 33; }
};

// The crazy title's text, drawn over frames, sweeps from cyan to pink: read from the picture.
TEST_F(RenderCrazyMenuTest, TheCrazyTitleIsDrawnSweepingBetweenCyanAndPink) {
    engine.renderer = nullptr;  // only the frames looked at are drawn
    Frames(30);
    Click("CrazySwitch");
    Frames(90);  // past the flash of the switch
    // The middle of the title, clear of the glowing stars at its ends.
    const glm::ivec4 box = ScreenBox("CrazyTitleText");
    const int cut = (box.z - box.x) / 5;
    auto near = [](float hue) {
        return [hue](const glm::ivec4& c) {
            const glm::vec3 got = Hsv(glm::vec3(c) / 255.0f);
            return got.y > 0.5f && got.z > 0.6f && HueDistance(got.x, hue) < 15.0f;
        };
    };
    const float cyan = Hsv({0.2f, 0.95f, 1.0f}).x, pink = Hsv({1.0f, 0.25f, 0.85f}).x;
    int mostCyan = 0, mostPink = 0;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        const Picture p = Redraw("crazy-title-" + std::to_string(i));
        mostCyan = std::max(mostCyan, p.Count(box.x + cut, box.y, box.z - cut, box.w, near(cyan)));
        mostPink = std::max(mostPink, p.Count(box.x + cut, box.y, box.z - cut, box.w, near(pink)));
    }
    EXPECT_GT(mostCyan, 500);
    EXPECT_GT(mostPink, 500);
}

}  // namespace
