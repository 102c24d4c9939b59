// WindowHostTest: the built program in a window of the offscreen video driver, as a script or a
// screenshot job runs it, and on a machine with no display at all.
#include "app/WindowHost.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/JsonReader.h"
#include "app/Program.h"
#include "app/ProgramOutput.h"
#include "app/Replay.h"
#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Rect.h"

namespace {

namespace fs = std::filesystem;

using testprogram::Image;
using testprogram::LastLine;
using testprogram::LoadPng;
using testprogram::Outcome;
using testprogram::Slurp;

class WindowHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/octaroll-window-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // env: assignments or unsets for env(1) before the program, e.g. "-u DISPLAY".
    Outcome Execute(const std::string& args, const std::string& env = "SDL_VIDEODRIVER=offscreen") {
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        // The player's folders are the test's too: a window run keeps its music in the cache.
        const std::string command = "cd '" + dir_.string() + "' && env " + env + " TMPDIR='" +
                                    dir_.string() + "' XDG_DATA_HOME='" + dir_.string() +
                                    "/data' XDG_CACHE_HOME='" + dir_.string() + "/cache' '" +
                                    OCTAROLL_BINARY "' " + args + " >'" + out.string() + "' 2>'" +
                                    err.string() + "'";
        const int status = std::system(command.c_str());
        Outcome run;
        if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        run.out = Slurp(out);
        run.err = Slurp(err);
        return run;
    }

    fs::path dir_;
};

TEST_F(WindowHostTest, ScreenshotsAreTheWindowsSizeAndTheRunEndsAfterTheLast) {
    const Outcome run = Execute(
        "--fresh --seed 4 --window 300x400 --stats --screenshot late.png --at 1 "
        "--screenshot early.png --at 0.5");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Image late = LoadPng(dir_ / "late.png"), early = LoadPng(dir_ / "early.png");
    EXPECT_EQ(late.width, 300);
    EXPECT_EQ(late.height, 400);
    EXPECT_EQ(early.width, 300);
    EXPECT_EQ(early.height, 400);
    // Fixed 1/60 s frames, and no frame after the last shot: frame 60 is 1 s.
    const auto stats = testjson::Reader::Read(LastLine(run.out));
    ASSERT_TRUE(stats && stats->type == testjson::Value::Type::Object) << run.out;
    EXPECT_EQ(stats->Member("frames")->text, "60");
    // The frame was drawn: the tunnel is not one flat colour.
    ASSERT_FALSE(late.rgba.empty());
    bool varied = false;
    for (size_t i = 4; i < late.rgba.size() && !varied; i += 4)
        varied = late.rgba[i] != late.rgba[0] || late.rgba[i + 1] != late.rgba[1] ||
                 late.rgba[i + 2] != late.rgba[2];
    EXPECT_TRUE(varied);
    EXPECT_NE(run.err.find("screenshot early.png (300x400) at 0.500 s"), std::string::npos)
        << run.err;
}

TEST_F(WindowHostTest, TheSameSeedAndScriptTakeTheSameScreenshot) {
    std::ofstream(dir_ / "play.txt") << "at 0.5 click PlayButton\n";
    for (const char* name : {"a.png", "b.png"}) {
        const Outcome run = Execute(std::string("--fresh --seed 9 --window 200x300 --script "
                                                "play.txt --screenshot ") +
                                    name + " --at 2");
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    const Image a = LoadPng(dir_ / "a.png"), b = LoadPng(dir_ / "b.png");
    ASSERT_EQ(a.width, 200);
    EXPECT_EQ(a.rgba, b.rgba);
}

TEST_F(WindowHostTest, AShotTheRunNeverReachesFailsTheRunAndIsNamed) {
    std::ofstream(dir_ / "quit.txt") << "at 0.25 quit\n";
    const Outcome run = Execute(
        "--fresh --seed 1 --script quit.txt --screenshot never.png --at 3 "
        "--screenshot now.png --at 0.1");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(fs::exists(dir_ / "now.png"));
    EXPECT_FALSE(fs::exists(dir_ / "never.png"));
    EXPECT_NE(run.err.find("screenshot never.png at 3.000 s was not taken: the run ended at "
                           "0.250 s"),
              std::string::npos)
        << run.err;
}

TEST_F(WindowHostTest, AScreenshotThatCannotBeWrittenFailsTheRun) {
    const Outcome run = Execute("--fresh --seed 1 --screenshot missing/shot.png --at 0");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write the screenshot missing/shot.png"), std::string::npos)
        << run.err;
}

TEST_F(WindowHostTest, NoDisplaySaysHowToRunWithoutOne) {
    // Neither a display nor a driver asked for: SDL would fall back to an invisible window.
    const Outcome run =
        Execute("--fresh --seed 1", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(run.exitCode, 2);
    const std::string line = LastLine(run.err);
    EXPECT_TRUE(line.starts_with("octaroll: no display (SDL: ")) << run.err;
    EXPECT_TRUE(
        line.ends_with("); run with --headless, or take a screenshot with --screenshot "
                       "FILE --at T"))
        << run.err;
    EXPECT_TRUE(run.out.empty());
}

TEST_F(WindowHostTest, AWindowedRunStopsAtItsFrameLimit) {
    // The offscreen driver asked for by name is a window like any other: real frame times,
    // --frames honoured, the same stats line.
    const Outcome run = Execute("--fresh --seed 5 --frames 30 --stats",
                                "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto stats = testjson::Reader::Read(LastLine(run.out));
    ASSERT_TRUE(stats && stats->type == testjson::Value::Type::Object) << run.out;
    EXPECT_EQ(stats->Member("frames")->text, "30");
    EXPECT_EQ(stats->Member("seed")->text, "5");
}

// In this process: events pushed into SDL's queue go through the host's loop into the game.
class WindowHostInProcess : public ::testing::Test {
  protected:
    struct QuitCounter : scene::Behaviour {
        int* quits = nullptr;
        void OnApplicationQuit() override { ++*quits; }
    };

    void SetUp() override {
        // Other tests of this process may hold a context of their own; it is theirs again after.
        previousWindow_ = SDL_GL_GetCurrentWindow();
        previousContext_ = SDL_GL_GetCurrentContext();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        sdl::WindowSettings settings;
        settings.vsync = false;
        settings.acceptInvisible = true;
        std::string error;
        bool noDisplay = false;
        window_ = sdl::Window::Open(settings, error, noDisplay);
        if (!window_) GTEST_SKIP() << "no window: " << error;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

        platform::Engine& engine = core_.engine();
        engine.input.record = [this](const std::string& line) { fed_.push_back(line); };
        scene::SceneObject& canvas = engine.scene.Create("Canvas");
        canvas.AddBehaviour<ui::Canvas>();
        canvas.AddBehaviour<QuitCounter>().quits = &quits_;
        scene::SceneObject& screen = engine.scene.Create("Screen", &canvas);
        scene::SceneObject& button = engine.scene.Create("Button", &screen);
        auto& rect = button.AddBehaviour<ui::Rect>();
        rect.sizeDelta = {200, 100};
        button.AddBehaviour<ui::Image>();
        button.AddBehaviour<ui::Button>().AddListener([this] { ++clicks_; });

        app::WindowHost::Settings hostSettings;
        hostSettings.shaderDir = std::string(OCTAROLL_SOURCE_DIR) + "/assets/shaders";
        hostSettings.audio = false;
        host_ = std::make_unique<app::WindowHost>(core_, *window_, hostSettings);
        ASSERT_TRUE(host_->Init(error)) << error;
        host_->onFocusLost = [this] { ++focusLost_; };
    }
    void TearDown() override {
        host_.reset();
        window_.reset();
        if (previousContext_) SDL_GL_MakeCurrent(previousWindow_, previousContext_);
    }

    void Push(SDL_Event event) {
        if (event.type == SDL_WINDOWEVENT) event.window.windowID = window_->id();
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
            event.key.windowID = window_->id();
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    static SDL_Event Key(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.type = e.type;
        e.key.keysym.sym = key;
        return e;
    }
    static SDL_Event Pad(Uint8 button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.type = e.type;
        e.cbutton.button = button;
        return e;
    }
    static SDL_Event Window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }

    app::HeadlessHost core_{1};
    std::unique_ptr<sdl::Window> window_;
    std::unique_ptr<app::WindowHost> host_;
    std::vector<std::string> fed_;
    int clicks_ = 0, quits_ = 0, focusLost_ = 0;
    SDL_Window* previousWindow_ = nullptr;
    SDL_GLContext previousContext_ = nullptr;
};

TEST_F(WindowHostInProcess, EventsReachTheInputInTheVeryNextFrame) {
    Push(Key(SDLK_RIGHT, true));
    Push(Key(SDLK_a, true));
    EXPECT_EQ(host_->Run({1, std::nullopt}), 0);
    EXPECT_EQ(core_.engine().clock.frameCount(), 1);
    // A holds its own name; that it turns left is the game's binding (Input's actions).
    EXPECT_EQ(fed_, (std::vector<std::string>{"key+ right", "key+ a"}));
    EXPECT_EQ(quits_, 1);
}

TEST_F(WindowHostInProcess, APlayersWindowFollowsTheStoredFullscreenAndKeepsItsPlace) {
    store::SettingsStore& store = *core_.engine().settings;
    app::WindowHost::Settings settings;
    settings.shaderDir = std::string(OCTAROLL_SOURCE_DIR) + "/assets/shaders";
    settings.audio = false;
    settings.followPreferences = true;
    settings.place = SDL_Rect{20, 30, 320, 480};
    host_ = std::make_unique<app::WindowHost>(core_, *window_, settings);
    std::string error;
    ASSERT_TRUE(host_->Init(error)) << error;
    int width = 0, height = 0;
    window_->windowSize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 480);
    // Ended windowed: its place and size are kept for the next launch.
    EXPECT_EQ(host_->Run({1, std::nullopt}), 0);
    EXPECT_EQ(store.GetInt("Pref.Window.Width"), 320);
    EXPECT_EQ(store.GetInt("Pref.Window.Height"), 480);
    EXPECT_TRUE(store.HasKey("Pref.Window.X") && store.HasKey("Pref.Window.Y"));
    // The settings turn fullscreen on, then off: the window follows within the frame.
    store.SetInt("Pref.Fullscreen", 1);
    EXPECT_EQ(host_->Run({2, std::nullopt}), 0);
    EXPECT_TRUE(window_->fullscreen());
    store.SetInt("Pref.Fullscreen", 0);
    EXPECT_EQ(host_->Run({3, std::nullopt}), 0);
    EXPECT_FALSE(window_->fullscreen());
    const int64_t keptWidth = store.GetInt("Pref.Window.Width");
    // F11 goes fullscreen and says so to the store, which the settings show.
    Push(Key(SDLK_F11, true));
    EXPECT_EQ(host_->Run({4, std::nullopt}), 0);
    EXPECT_TRUE(window_->fullscreen());
    EXPECT_EQ(store.GetInt("Pref.Fullscreen"), 1);
    // Ended fullscreen: the windowed place stays what it was (not the display's size).
    EXPECT_EQ(store.GetInt("Pref.Window.Width"), keptWidth);
}

TEST_F(WindowHostInProcess, OtherRunsLeaveTheStoredWindowAlone) {
    // A screenshot or a replay (followPreferences off) never changes the player's window.
    core_.engine().settings->SetInt("Pref.Fullscreen", 1);
    EXPECT_EQ(host_->Run({1, std::nullopt}), 0);
    EXPECT_FALSE(window_->fullscreen());
    EXPECT_FALSE(core_.engine().settings->HasKey("Pref.Window.Width"));
}

TEST_F(WindowHostInProcess, LosingTheFocusLetsGoOfWhatIsHeldAndCallsTheHook) {
    Push(Key(SDLK_RIGHT, true));
    Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    Push(Key(SDLK_SPACE, true));
    EXPECT_EQ(host_->Run({1, std::nullopt}), 0);
    EXPECT_EQ(focusLost_, 1);
    EXPECT_EQ(fed_, (std::vector<std::string>{"key+ right", "key- right", "key+ space"}));
}

TEST_F(WindowHostInProcess, PadAClicksTheButtonOfTheScreenOnTop) {
    Push(Pad(SDL_CONTROLLER_BUTTON_A, true));
    Push(Pad(SDL_CONTROLLER_BUTTON_A, false));
    EXPECT_EQ(host_->Run({2, std::nullopt}), 0);
    EXPECT_EQ(clicks_, 1);
}

TEST_F(WindowHostInProcess, ClosingTheWindowEndsTheRunAndRunsTheQuitHooks) {
    Push(Window(SDL_WINDOWEVENT_CLOSE));
    EXPECT_EQ(host_->Run({100, std::nullopt}), 0);
    EXPECT_EQ(core_.engine().clock.frameCount(), 0);
    EXPECT_EQ(quits_, 1);
}

// Ctrl+Q (either Ctrl) ends the run as closing the window does; Q alone, or with another
// modifier, is the game's key.
struct CtrlQCase {
    Uint16 mod;
    bool quits;
};
class WindowHostCtrlQ : public WindowHostInProcess,
                        public ::testing::WithParamInterface<CtrlQCase> {};

TEST_P(WindowHostCtrlQ, CtrlQQuitsAndQAloneIsAKey) {
    SDL_Event q = Key(SDLK_q, true);
    q.key.keysym.mod = GetParam().mod;
    Push(q);
    EXPECT_EQ(host_->Run({5, std::nullopt}), 0);
    EXPECT_EQ(quits_, 1);
    if (GetParam().quits) {
        EXPECT_EQ(core_.engine().clock.frameCount(), 0);
        EXPECT_TRUE(fed_.empty());
    } else {
        EXPECT_EQ(core_.engine().clock.frameCount(), 5);
        EXPECT_EQ(fed_, std::vector<std::string>{"key+ q"});
    }
}

INSTANTIATE_TEST_SUITE_P(Modifiers, WindowHostCtrlQ,
                         ::testing::Values(CtrlQCase{KMOD_LCTRL, true}, CtrlQCase{KMOD_RCTRL, true},
                                           CtrlQCase{KMOD_NONE, false},
                                           CtrlQCase{KMOD_LSHIFT, false}));

TEST_F(WindowHostInProcess, EveryCameraTakesTheWindowsShape) {
    auto& camera = core_.engine().scene.Create("Eye").AddBehaviour<render::Camera>();
    camera.aspect = 2.5f;  // anything but the window's
    EXPECT_EQ(host_->Run({1, std::nullopt}), 0);
    int width = 0, height = 0;
    window_->drawableSize(width, height);
    ASSERT_GT(height, 0);
    EXPECT_FLOAT_EQ(camera.aspect, static_cast<float>(width) / static_cast<float>(height));
}

// A window's run has what a headless one has not: real frame times, resizes, focus losses, and
// a sound card whose clock ends the tracks. Its recording holds them, each in its frame, and a
// headless replay brings them all back.
TEST_F(WindowHostTest, AWindowRunsRecordingBringsBackItsFrameTimesResizesLostFocusAndSound) {
    struct Watch : scene::Behaviour {
        std::vector<std::string>* log = nullptr;
        bool inWindow = false;
        sound::SoundPlayer* track = nullptr;  // a short clip, started again each time it ends
        int tracks = 0;
        void Update() override {
            const platform::Engine& e = engine();
            if (!track->isPlaying()) {
                ++tracks;
                track->Play();
            }
            char line[128];
            std::snprintf(line, sizeof line, "frame %lld dt %a screen %dx%d scale %g track %d",
                          static_cast<long long>(e.clock.frameCount()), e.clock.deltaTime(),
                          e.input.screenWidth, e.input.screenHeight, e.clock.timeScale, tracks);
            log->push_back(line);
            if (!inWindow || e.clock.frameCount() != 10) return;
            // Between this frame and the next, as a window manager would.
            SDL_Window* window = SDL_GL_GetCurrentWindow();
            SDL_SetWindowSize(window, 320, 480);
            for (Uint8 what : {SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_FOCUS_LOST}) {
                SDL_Event event{};
                event.type = SDL_WINDOWEVENT;
                event.window.event = what;
                event.window.windowID = SDL_GetWindowID(window);
                SDL_PushEvent(&event);
            }
        }
    };
    const auto run = [this](app::Options options, bool inWindow) {
        std::vector<std::string> log;
        const auto build = [&](platform::Engine& engine) {
            scene::SceneObject& object = engine.scene.Create("Watch");
            auto& track =
                object.AddBehaviour<sound::SoundPlayer>(sound::Clip::Silence("Short track", 0.07));
            auto& watch = object.AddBehaviour<Watch>();
            watch.log = &log;
            watch.inWindow = inWindow;
            watch.track = &track;
        };
        // The game pauses on a lost focus by setting the time scale; so does this one.
        const auto loseFocus = [&log](platform::Engine& engine) {
            log.push_back("focus lost after frame " + std::to_string(engine.clock.frameCount()));
            engine.clock.timeScale = 0.5;
        };
        EXPECT_EQ(app::RunProgram(options, build, {}, loseFocus), 0);
        return log;
    };
    const char* tmpdir = std::getenv("TMPDIR");
    const std::optional<std::string> oldTmpdir =
        tmpdir ? std::optional<std::string>(tmpdir) : std::nullopt;
    setenv("TMPDIR", dir_.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path file = dir_ / "window.replay";
    app::Options window;
    window.fresh = true;
    window.seed = 8;
    window.frames = 30;
    window.record = file;
    const std::vector<std::string> recorded = run(window, true);

    app::Options headless;
    headless.headless = true;
    headless.replay = file;
    std::string error;
    ASSERT_TRUE(app::TakeReplayOptions(headless, error)) << error;
    const std::vector<std::string> replayed = run(headless, false);
    if (oldTmpdir)
        setenv("TMPDIR", oldTmpdir->c_str(), 1);
    else
        unsetenv("TMPDIR");

    ASSERT_EQ(recorded.size(), 31u);  // 30 frames and the focus loss
    EXPECT_EQ(recorded[10], "focus lost after frame 10");
    EXPECT_NE(recorded[11].find("screen 320x480 scale 0.5"), std::string::npos) << recorded[11];
    EXPECT_NE(recorded.back().find("track "), std::string::npos);
    EXPECT_EQ(replayed, recorded);
    // The card took its own share of sound, not the frame times' (else this proves nothing).
    EXPECT_NE(Slurp(file).find(" sound "), std::string::npos);
}

}  // namespace
