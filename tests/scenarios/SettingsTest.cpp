// SettingsTest: the settings screen as a player meets it: every preference changed through the
// screen is obeyed at once and after the program starts again on the same data folder, keys are
// rebound (a key in use refused), the screen comes back to a paused run, the keys and the pad
// move over it, it fits every window, and the first runs' hint comes and goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Options.h"
#include "app/OutsideServices.h"
#include "app/Replay.h"
#include "autopilot/Autopilot.h"
#include "content/GameScene.h"
#include "content/LevelFile.h"
#include "effects/AnimateTunnelManager.h"
#include "effects/BendScript.h"
#include "effects/Colour.h"
#include "effects/MotionComfort.h"
#include "effects/Palette.h"
#include "flow/EventManager.h"
#include "flow/FirstRunHint.h"
#include "flow/Preferences.h"
#include "flow/SettingsMenu.h"
#include "platform/Engine.h"
#include "platform/sdl/PadFocus.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Group.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "player/PlayerController.h"
#include "player/ScoreManager.h"
#include "scenarios/GameSceneTest.h"
#include "tunnel/Threat.h"

namespace {

namespace fs = std::filesystem;
using scenario::kFrame;

const content::LevelFile& Levels() {
    static const content::LevelFile levels =
        *content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
    return levels;
}

class SettingsTest : public ::testing::Test {
  public:  // the table of cases below drives the fixture too
    fs::path dir;
    std::unique_ptr<platform::Engine> engine;
    scenario::Pointer pointer;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "octaroll-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        Launch();
    }
    void TearDown() override {
        engine.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The program starting (again) on the same data folder, with the outside services a
    // scripted run gets.
    void Launch(const content::SceneOptions& options = {}, int width = 540, int height = 960) {
        engine.reset();
        pointer.steps.clear();
        engine = std::make_unique<platform::Engine>(7);
        engine->UseSettings(store::SettingsStore::Open(dir));
        app::Options program;
        program.script = "scripted";
        app::SetUpOutsideServices(*engine, program, dir, false);
        engine->input.screenWidth = width;
        engine->input.screenHeight = height;
        content::BuildGameScene(*engine, Levels(), options);
        engine->inputSource = &pointer;
    }

    store::SettingsStore& Store() { return *engine->settings; }
    SettingsMenu& Menu() { return *engine->scene.FindObjectOfType<SettingsMenu>(); }
    EventManager& Flow() { return *engine->scene.FindObjectOfType<EventManager>(); }
    PlayerController& Player() { return *engine->scene.FindObjectOfType<PlayerController>(); }
    ui::Group& Group(const char* name) { return *engine->scene.FindBehaviour<ui::Group>(name); }
    std::string Text(const char* name) { return engine->scene.FindBehaviour<ui::Text>(name)->text; }
    template <class T>
    T& Find(const char* name) {
        T* found = nullptr;
        for (const auto& o : engine->scene.objects())
            if (o->name == name && !found) found = o->GetBehaviour<T>();
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->Frame(kFrame);
    }
    bool RunUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            engine->Frame(kFrame);
        }
        return done();
    }
    bool Reachable(const char* name) {
        scene::SceneObject* o = engine->scene.Find(name);
        glm::vec2 at;
        return o && engine->ui.ScreenCenterOf(*o, engine->scene, at) &&
               engine->ui.ButtonAt(at, engine->scene) == o->GetBehaviour<ui::Button>();
    }
    // A press and release at the control's centre, as a finger; then past the double-press
    // window, so the next press on the same place counts.
    void Click(const char* name) {
        ASSERT_TRUE(RunUntil([&] { return Reachable(name); }, 200)) << name << " never reachable";
        scenario::QueueClick(*engine, pointer, name);
        Frames(2);
        Frames(20);
    }
    void Key(const std::string& key) {
        pointer.steps.push_back([key](input::Input& in) { in.PressKey(key); });
        pointer.steps.push_back([key](input::Input& in) { in.ReleaseKey(key); });
        Frames(2);
    }
    void OpenFromTheMenu() {
        Click("SettingsButton");
        ASSERT_TRUE(Menu().isOpen());
    }
    void StartARun() {
        Click("PlayButton");
        ASSERT_TRUE(RunUntil([&] { return Reachable("PauseButton"); }, 200));
    }
    // Drags the slider from its centre to `fraction` of its width, checking the volume while
    // the finger is still down.
    void Drag(const char* name, float fraction, const std::function<void()>& whileHeld) {
        scene::SceneObject& o = *engine->scene.Find(name);
        const ui::Box box = ui::Canvas::Of(o)->ScreenRect(o);
        const glm::vec2 from = box.center();
        const glm::vec2 to{box.min.x + fraction * (box.max.x - box.min.x), from.y};
        pointer.steps.push_back([from](input::Input& in) {
            in.MoveMouse(from);
            in.PressMouse(0);
        });
        pointer.steps.push_back([to](input::Input& in) { in.MoveMouse(to); });
        Frames(2);
        whileHeld();
        pointer.steps.push_back([](input::Input& in) { in.ReleaseMouse(0); });
        Frames(2);
    }
    float ChannelVolume(sound::Channel c) {
        return engine->sound.channelVolume[static_cast<int>(c)];
    }
};

// ---------------------------------------------------------------------------------------------
// Every preference, through the screen, at once and after a restart

struct PreferenceCase {
    const char* name;
    // Changes the preference through the screen (which is open).
    std::function<void(SettingsTest&)> change;
    // What the game does with it, checked at once and again after a restart.
    std::function<void(SettingsTest&)> obeyed;
};
void PrintTo(const PreferenceCase& c, std::ostream* out) {
    *out << c.name;
}

class SettingsPreference : public SettingsTest,
                           public ::testing::WithParamInterface<PreferenceCase> {};

TEST_P(SettingsPreference, IsObeyedAtOnceAndAfterARestart) {
    OpenFromTheMenu();
    GetParam().change(*this);
    {
        SCOPED_TRACE("at once");
        GetParam().obeyed(*this);
    }
    Click("SettingsBackButton");
    Launch();
    Frames(2);
    SCOPED_TRACE("after a restart");
    GetParam().obeyed(*this);
}

// A toggle on the second page, flipped by a click.
std::function<void(SettingsTest&)> Flip(const char* toggle) {
    return [toggle](SettingsTest& t) {
        t.Click("SettingsTab2");
        const bool before = t.Find<ui::Toggle>(toggle).isOn();
        t.Click(toggle);
        EXPECT_NE(t.Find<ui::Toggle>(toggle).isOn(), before) << toggle;
    };
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsPreference,
    ::testing::Values(
        PreferenceCase{"MusicVolumeDragged",
                       [](SettingsTest& t) {
                           t.Drag("MusicVolumeSlider", 0.25f, [&t] {
                               // Heard while the finger is still on it; kept when it lets go.
                               EXPECT_FLOAT_EQ(t.ChannelVolume(sound::Channel::Music), 0.25f);
                               EXPECT_FALSE(t.Store().HasKey(Preferences::kMusicVolume));
                           });
                       },
                       [](SettingsTest& t) {
                           EXPECT_FLOAT_EQ(t.ChannelVolume(sound::Channel::Music), 0.25f);
                           EXPECT_FLOAT_EQ(t.ChannelVolume(sound::Channel::Effects), 1.0f);
                           EXPECT_EQ(t.Text("MusicVolumeSliderValue"), "25");
                       }},
        PreferenceCase{"EffectsVolumeByTheKeys",
                       [](SettingsTest& t) {
                           // Focus: the first tab, its second... down to the effects row.
                           while (t.Menu().focused()->button !=
                                  t.Find<ui::Slider>("EffectsVolumeSlider").button)
                               t.Key("down");
                           for (int i = 0; i < 4; ++i)
                               t.Key("left");
                       },
                       [](SettingsTest& t) {
                           EXPECT_FLOAT_EQ(t.ChannelVolume(sound::Channel::Effects), 0.8f);
                           EXPECT_FLOAT_EQ(t.ChannelVolume(sound::Channel::Music), 1.0f);
                       }},
        PreferenceCase{"SteeringFree", [](SettingsTest& t) { t.Click("SteeringButton"); },
                       [](SettingsTest& t) {
                           EXPECT_EQ(t.Player().rotationType, RotationType::FreeRotate);
                           if (t.Menu().isOpen()) {
                               EXPECT_EQ(t.Text("SteeringButtonLabel"), "Free");
                               return;
                           }
                           // Holding the key turns before it is let go.
                           t.StartARun();
                           const float before = t.Player().wantedRotation.z;
                           t.pointer.steps.push_back(
                               [](input::Input& in) { in.PressKey("right"); });
                           t.Frames(10);
                           EXPECT_GT(t.Player().wantedRotation.z, before + 5.0f);
                       }},
        PreferenceCase{"Fullscreen", Flip("FullscreenToggle"),
                       [](SettingsTest& t) {
                           // The window host follows the store (WindowHostTest).
                           EXPECT_EQ(t.Store().GetInt(Preferences::kFullscreen), 1);
                           EXPECT_TRUE(t.Find<ui::Toggle>("FullscreenToggle").isOn());
                       }},
        PreferenceCase{"ReduceMotion", Flip("ReduceMotionToggle"),
                       [](SettingsTest& t) {
                           EXPECT_TRUE(MotionComfort::reduce);
                           // The bend drifts as ever, but the shaders see none of it.
                           auto& bend = *t.engine->scene.FindObjectOfType<BendScript>();
                           ASSERT_TRUE(t.RunUntil([&] { return bend.bendAmount_X != 0.0f; }, 900));
                           t.Frames(1);
                           EXPECT_EQ(t.engine->shaderGlobals.GetGlobalFloat("_BEND_X"), 0.0f);
                           EXPECT_EQ(t.engine->shaderGlobals.GetGlobalFloat("_BEND_Y"), 0.0f);
                       }},
        PreferenceCase{
            "FlashSafetyOff", Flip("FlashSafetyToggle"),
            [](SettingsTest& t) {
                // The design's flash comes back: white to the full.
                t.engine->scene.FindObjectOfType<AnimateTunnelManager>()->AnimateCrazyMode(false);
                float most = 0.0f;
                for (int i = 0; i < 30; ++i) {
                    t.Frames(1);
                    most = std::max(most, t.Group("Flash Screen").alpha);
                }
                EXPECT_EQ(most, 1.0f);
            }},
        PreferenceCase{"ThreatPattern", Flip("ThreatPatternToggle"),
                       [](SettingsTest& t) {
                           int threats = 0;
                           for (const Threat* threat :
                                t.engine->scene.FindObjectsOfType<Threat>(true)) {
                               for (const auto* set :
                                    {&threat->threatNormalMaterials, &threat->threatCrazyMaterials})
                                   for (const render::MaterialRef& m : *set)
                                       EXPECT_TRUE(m->pattern) << m->name;
                               ++threats;
                           }
                           EXPECT_GT(threats, 0);
                       }},
        PreferenceCase{"PaletteRedGreen",
                       [](SettingsTest& t) {
                           t.Click("SettingsTab2");
                           t.Click("PaletteButton");
                       },
                       [](SettingsTest& t) {
                           auto& colour = *t.engine->scene.FindObjectOfType<Colour>();
                           EXPECT_EQ(colour.palette(), Palette::RedGreen);
                           if (t.Menu().isOpen()) {
                               EXPECT_EQ(t.Text("PaletteButtonLabel"), "Red-green safe");
                               return;
                           }
                           t.StartARun();
                           const auto& colours = palette::Colours(Palette::RedGreen);
                           EXPECT_NE(std::find(colours.begin(), colours.end(),
                                               colour.sharedThreatMaterial->color),
                                     colours.end());
                       }},
        PreferenceCase{"RemindersOff", Flip("RemindersToggle"),
                       [](SettingsTest& t) {
                           // The reminder service keeps nothing more.
                           outside::NotificationChannel channel;
                           channel.id = "test";
                           t.engine->notifications->RegisterChannel(channel);
                           outside::Notification n;
                           n.title = "Come back";
                           n.fireTime =
                               clocks::WallClock::Local(t.engine->wallClock.Now() + 86400).wall;
                           EXPECT_EQ(t.engine->notifications->SendNotification(n, "test"), 0);
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, RemindersAreKeptWhileTheyAreOn) {
    // The other side of RemindersOff: the same send is kept.
    outside::NotificationChannel channel;
    channel.id = "test";
    engine->notifications->RegisterChannel(channel);
    outside::Notification n;
    n.title = "Come back";
    n.fireTime = clocks::WallClock::Local(engine->wallClock.Now() + 86400).wall;
    EXPECT_NE(engine->notifications->SendNotification(n, "test"), 0);
}

TEST_F(SettingsTest, FlashSafetyIsOnAtFirstAndKeepsTheFlashDim) {
    EXPECT_TRUE(Menu().preferences().flashSafety);
    engine->scene.FindObjectOfType<AnimateTunnelManager>()->AnimateCrazyMode(false);
    float most = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        most = std::max(most, Group("Flash Screen").alpha);
    }
    EXPECT_GT(most, 0.1f);  // still seen
    EXPECT_LE(most, 0.18f);
}

TEST_F(SettingsTest, TheCommandLinesSteeringWinsForThatLaunchOnly) {
    OpenFromTheMenu();
    Click("SteeringButton");
    content::SceneOptions given;
    given.steering = RotationType::FixedAngle;
    Launch(given);
    Frames(2);
    EXPECT_EQ(Player().rotationType, RotationType::FixedAngle);
    EXPECT_EQ(Store().GetInt(Preferences::kSteering), 1);  // still the player's choice
    Launch();
    Frames(2);
    EXPECT_EQ(Player().rotationType, RotationType::FreeRotate);
}

TEST_F(SettingsTest, EraseAllSetsThePreferencesBack) {
    OpenFromTheMenu();
    Drag("MusicVolumeSlider", 0.0f, [] {});
    Click("SteeringButton");
    Click("SettingsTab2");
    Click("ReduceMotionToggle");
    Click("SettingsBackButton");
    Store().EraseAll();
    Launch();
    Frames(2);
    EXPECT_FLOAT_EQ(ChannelVolume(sound::Channel::Music), 1.0f);
    EXPECT_EQ(Player().rotationType, RotationType::FixedAngle);
    EXPECT_FALSE(MotionComfort::reduce);
    EXPECT_TRUE(Menu().preferences().flashSafety);
}

TEST_F(SettingsTest, ReducedMotionLeavesThePlayAsItWas) {
    // The same seeded run played by the autopilot, with and without: the same run, bit for bit.
    const auto play = [](bool reduce) {
        platform::Engine e(7);
        e.settings->SetInt(Preferences::kReduceMotion, reduce ? 1 : 0);
        e.settings->SetInt("Level", 9);  // threats enough to steer round
        content::BuildGameScene(e, Levels());
        autopilot::Autopilot pilot(e);
        e.inputSource = &pilot;
        for (int i = 0; i < 60 * 15; ++i)
            e.Frame(kFrame);
        EXPECT_EQ(MotionComfort::reduce, reduce);
        EXPECT_GT(pilot.steps(), 0) << "the autopilot steered";
        return app::StateHash(e);
    };
    EXPECT_EQ(play(true), play(false));
}

// ---------------------------------------------------------------------------------------------
// Keys

TEST_F(SettingsTest, RebindingTakesTheNewKeyAndRefusesOneInUse) {
    OpenFromTheMenu();
    Click("KeyLeftButton");
    EXPECT_TRUE(Menu().capturing());
    EXPECT_EQ(Text("KeyLeftButtonLabel"), "press a key");
    Key("q");
    EXPECT_FALSE(Menu().capturing());
    EXPECT_EQ(Text("KeyLeftButtonLabel"), "Q");
    EXPECT_EQ(Text("SettingsMessage"), "Turn left: Q");

    // A key another action holds is refused, and says why.
    Frames(2);
    Click("KeyRightButton");
    Key("q");
    EXPECT_EQ(Text("SettingsMessage"),
              "Q is already used for Turn left: Turn right stays \u2192 / D");
    EXPECT_EQ(Text("KeyRightButtonLabel"), "\u2192 / D");
    // Escape while waiting cancels, and only that: the screen stays open.
    Frames(2);
    Click("KeyPauseButton");
    Key("escape");
    Frames(2);
    EXPECT_TRUE(Menu().isOpen());
    EXPECT_EQ(Text("SettingsMessage"), "Pause stays P");
    // Kept keys are refused too.
    Click("KeyPauseButton");
    Key("f11");
    EXPECT_EQ(Text("SettingsMessage"), "F11 is kept for fullscreen: Pause stays P");
    Frames(2);
    Click("KeyPauseButton");
    Key("k");
    Click("SettingsBackButton");

    // In a run: Q turns left, the arrow no longer does, the right arrow still turns right, K
    // pauses and resumes.
    const auto turns = [this](const char* key) {
        const float before = Player().wantedRotation.z;
        Key(key);
        return Player().wantedRotation.z - before;
    };
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch == 0 ? "at once" : "after a restart");
        StartARun();
        EXPECT_FLOAT_EQ(turns("q"), -45.0f);
        EXPECT_FLOAT_EQ(turns("left"), 0.0f);
        EXPECT_FLOAT_EQ(turns("a"), 0.0f);
        EXPECT_FLOAT_EQ(turns("right"), 45.0f);
        Key("k");
        EXPECT_EQ(engine->clock.timeScale, 0.0f);
        EXPECT_EQ(Group("Game Pause UI").alpha, 1.0f);
        Frames(20);
        Key("k");
        EXPECT_EQ(engine->clock.timeScale, 1.0f);
        Launch();
    }

    // Reset: the arrows and A/D again.
    OpenFromTheMenu();
    Click("ResetKeysButton");
    EXPECT_EQ(Text("KeyLeftButtonLabel"), "\u2190 / A");
    EXPECT_EQ(Text("SettingsMessage"), "Keys back to \u2190 / A, \u2192 / D and P");
    Click("SettingsBackButton");
    StartARun();
    EXPECT_FLOAT_EQ(turns("a"), -45.0f);
    EXPECT_FLOAT_EQ(turns("q"), 0.0f);
}

TEST_F(SettingsTest, APressAnywhereCancelsAWaitOnATouchScreen) {
    // No keyboard to answer with: the wait must not hold the screen.
    OpenFromTheMenu();
    Click("KeyLeftButton");
    ASSERT_TRUE(Menu().capturing());
    EXPECT_FALSE(Reachable("SettingsBackButton"));  // nothing takes a press while it waits
    scenario::QueueClick(*engine, pointer, "SettingsTitle");
    Frames(3);
    EXPECT_FALSE(Menu().capturing());
    Click("SettingsBackButton");
    EXPECT_FALSE(Menu().isOpen());
}

// ---------------------------------------------------------------------------------------------
// Ways in and out

TEST_F(SettingsTest, FromThePauseMenuTheSameRunGoesOn) {
    StartARun();
    Frames(90);
    const int game = Flow().gameNumber;
    const int score = ScoreManager::score;
    Click("PauseButton");
    const float z = Player().transform().position().z;
    Click("PauseSettingsButton");
    ASSERT_TRUE(Menu().isOpen());
    EXPECT_EQ(engine->clock.timeScale, 0.0f);
    Click("SteeringButton");
    // Moving over the screen with the arrows is no turn of the paused run.
    for (int i = 0; i < 3; ++i)
        Key("up");
    Key("left");
    Key("escape");
    EXPECT_FALSE(Menu().isOpen());
    // Back on the pause screen, the run still held.
    EXPECT_EQ(Group("Game Pause UI").alpha, 1.0f);
    EXPECT_EQ(engine->clock.timeScale, 0.0f);
    EXPECT_FLOAT_EQ(Player().transform().position().z, z);
    Click("ResumeButton");
    EXPECT_EQ(engine->clock.timeScale, 1.0f);
    EXPECT_EQ(Flow().gameNumber, game);
    EXPECT_GE(ScoreManager::score, score);
    EXPECT_TRUE(Player().acceptInput);
    EXPECT_FLOAT_EQ(Player().wantedRotation.z, 0.0f);
    EXPECT_EQ(Player().rotationType, RotationType::FreeRotate);  // the change holds in the run
    Frames(10);
    EXPECT_GT(Player().transform().position().z, z);
}

TEST_F(SettingsTest, EscapeBacksOutToTheMainMenuEveryTime) {
    // (The pad's B holds "escape": EventTranslatorTest.)
    scene::SceneObject* character = Flow().mainMenuCharacter;
    ASSERT_NE(character, nullptr);
    for (int time = 0; time < 2; ++time) {
        OpenFromTheMenu();
        EXPECT_FALSE(character->activeSelf()) << "steps aside for the screen";
        Key("escape");
        EXPECT_FALSE(Menu().isOpen());
        EXPECT_EQ(Group("Settings Menu UI").alpha, 0.0f);
        EXPECT_TRUE(character->activeSelf());
        Frames(20);
        EXPECT_TRUE(Reachable("PlayButton"));
    }
}

TEST_F(SettingsTest, TheKeysAndThePadMoveTheFocusAndChangeWhatItIsOn) {
    OpenFromTheMenu();
    // The pad's A presses what has the focus (the window host asks PadFocus).
    const auto padTarget = [this] {
        glm::vec2 at;
        return sdl::PadFocus(engine->scene, engine->ui, at);
    };
    EXPECT_EQ(padTarget(), Menu().tabs[0]);
    Key("pad down");
    Key("pad down");
    EXPECT_EQ(padTarget(), Find<ui::Slider>("MusicVolumeSlider").button);
    Key("pad left");
    EXPECT_FLOAT_EQ(Find<ui::Slider>("MusicVolumeSlider").value(), 95.0f);
    // Enter presses the focused control; up wraps round from the top to the way back.
    Key("down");
    Key("down");
    Key("return");
    EXPECT_EQ(Player().rotationType, RotationType::FreeRotate);
    Key("right");
    Key("up");
    while (Menu().focused()->button != Menu().tabs[1])
        Key("up");
    Key("return");
    EXPECT_EQ(Menu().page(), 1);
    Key("down");
    Key("right");  // fullscreen on
    EXPECT_EQ(Store().GetInt(Preferences::kFullscreen), 1);
    Key("left");
    EXPECT_EQ(Store().GetInt(Preferences::kFullscreen), 0);
    while (Menu().focused()->button != Menu().back)
        Key("down");
    Key("return");
    EXPECT_FALSE(Menu().isOpen());
}

struct WindowCase {
    int width, height;
    bool sideBySide;
};
class SettingsWindow : public SettingsTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(SettingsWindow, EveryControlIsOnTheScreenAndTakesItsPress) {
    Launch({}, GetParam().width, GetParam().height);
    OpenFromTheMenu();
    EXPECT_EQ(Menu().tabBar->activeSelf(), !GetParam().sideBySide);
    for (int page = 0; page < (GetParam().sideBySide ? 1 : 2); ++page) {
        if (!GetParam().sideBySide) Click(page == 0 ? "SettingsTab1" : "SettingsTab2");
        Frames(1);
        int shown = 0;
        for (const SettingsMenu::Row& row : Menu().rows) {
            if (!row.button->object().activeInHierarchy()) continue;
            ++shown;
            EXPECT_TRUE(Reachable(row.button->object().name.c_str())) << row.button->object().name;
        }
        // Both pages side by side, or one with the tabs; the back control always.
        EXPECT_EQ(shown, GetParam().sideBySide ? 14 : (page == 0 ? 10 : 9));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsWindow,
                         ::testing::Values(WindowCase{540, 960, false}, WindowCase{1280, 720, true},
                                           WindowCase{360, 480, false},
                                           WindowCase{1920, 1080, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// ---------------------------------------------------------------------------------------------
// The first runs' hint and the run's labels

TEST_F(SettingsTest, TheHintNamesTheKeysUntilTheFirstTurnAndNeverAgain) {
    Store().SetInt(Preferences::kKeys[1], 'x');
    Launch();
    auto& hint = *engine->scene.FindObjectOfType<FirstRunHint>();
    EXPECT_FALSE(hint.showing());  // not in the menu
    StartARun();
    EXPECT_TRUE(hint.showing());
    EXPECT_EQ(Text("HintKeysText"), "\u2190 / A  turn left      turn right  X");
    // It covers no control and holds nothing up.
    EXPECT_TRUE(Reachable("PauseButton"));
    const float z = Player().transform().position().z;
    Frames(30);
    EXPECT_GT(Player().transform().position().z, z);
    EXPECT_TRUE(hint.showing());
    Key("x");
    Frames(1);
    EXPECT_FALSE(hint.showing());
    EXPECT_EQ(Store().GetInt(Preferences::kHintSeen), 1);
    Launch();
    StartARun();
    Frames(30);
    EXPECT_FALSE(engine->scene.FindObjectOfType<FirstRunHint>()->showing());
}

TEST_F(SettingsTest, OnATouchScreenTheHintShowsTheTwoHalves) {
    content::SceneOptions touch;
    touch.mobile = true;
    Launch(touch);
    auto& hint = *engine->scene.FindObjectOfType<FirstRunHint>();
    StartARun();
    ASSERT_TRUE(hint.showing());
    EXPECT_TRUE(hint.touchLayout->activeInHierarchy());
    EXPECT_FALSE(hint.keysLayout->activeInHierarchy());
    EXPECT_TRUE(Reachable("PauseButton"));
    // A tap on the left half turns, and the hint goes.
    pointer.steps.push_back([](input::Input& in) {
        in.TouchEvent(0, {100, 300}, input::TouchPhase::Began);
    });
    pointer.steps.push_back([](input::Input& in) {
        in.TouchEvent(0, {100, 300}, input::TouchPhase::Ended);
    });
    Frames(3);
    EXPECT_FALSE(hint.showing());
}

TEST_F(SettingsTest, TheRunLabelsItsLevelSpeedAndTheBestToBeat) {
    Store().SetInt("BestScore", 42);
    Launch();
    StartARun();
    EXPECT_EQ(Text("InGameBestText"), "BEST 42");
    EXPECT_EQ(Text("LevelCaption"), "LEVEL");
    EXPECT_EQ(Text("SpeedCaption"), "SPEED");
}

}  // namespace
