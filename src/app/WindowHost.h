// WindowHost: runs the engine in an SDL window, drawing with OpenGL and fed by SDL's events.
//
// The program opens the sdl::Window first (no display: it stops there), then makes one
// WindowHost over the headless host that owns the engine, the script and the stats (the two
// hosts differ only in their frame loop), calls Init before the scene is built, and Run once.
// Init makes the renderer, sizes it and the input to the drawable, and sets engine.renderer and
// engine.input's screen size and mobile flag; with settings.audio it opens the sound card and
// makes it the mixer's output (a card that cannot be opened is one warning, and the game runs
// silent). The destructor takes the renderer and the output back from the engine.
//
// Each frame of Run, in order:
//   1. SDL's events are taken. The window's own (close or Ctrl+Q, resize, focus, F11 and
//      Alt+Enter for the desktop's fullscreen, pads plugged in or out) are handled at once; a
//      lost focus lets go
//      of everything held and calls onFocusLost (not in a
//      replay or a screenshot run: those must be the same run every time). Input events wait for
//      the frame.
//   2. engine.Frame(dt): in phase 1 this host's input source translates the waiting events
//      (sdl::EventTranslator), presses the pad's focused control (sdl::PadFocus), then lets the
//      program's own source (script, autopilot, replay) pump. A replay's input is the run's
//      only input: SDL's events are dropped then.
//   3. Screenshots due at the frame's unscaled time are read back and written.
//   4. The frame is swapped to the window, and a fence put behind it. Before the next frame
//      starts, the host waits for the frame before last (gl::FrameFences): the game never runs
//      more than two frames ahead of the GPU, whatever the driver would queue.
// Without vsync a frame waits out the display's refresh after the swap. With
// settings.followPreferences, fullscreen follows the stored choice from the first frame on (a
// change in the store is acted on once, so a display that refuses is not asked every frame),
// and F11 stores what the window is after it.
// dt is the real time since the last frame (the engine's clock caps it), except with
// screenshots: then every frame is 1/60 s, as headless, so a shot at T shows what a headless
// run shows at T. Run ends when the window is closed, the headless host's quit is asked, a
// limit is reached (checked as the headless host does) or the last screenshot is written, and
// then runs the engine's quit hooks. It returns 0, or FailureExitCode when a screenshot could
// not be written or the run ended before one was due (each named in the log).
// In the browser the page runs the loop (emscripten_set_main_loop, one frame per display
// refresh) and Run never returns; a hidden page (another tab, the phone's home screen) is a lost
// focus, as a window's is.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/HeadlessHost.h"
#include "app/Options.h"
#include "app/ScreenshotSchedule.h"
#include "platform/input/Input.h"
#include "platform/sdl/EventTranslator.h"
#include "platform/sdl/Window.h"
#include "platform/sound/AudioDevice.h"

namespace gl {
class FrameFences;
class GlRenderer;
}  // namespace gl

namespace app {

class WindowHost {
  public:
    struct Settings {
        bool mobile = false;
        std::vector<Screenshot> screenshots;
        std::string shaderDir;
        bool replaying = false;  // SDL's input events are dropped
        bool audio = true;       // the sound card plays the mix (failing that, silence)
        // A player's window: it follows the stored "Pref.Fullscreen" (set by the settings or by
        // F11 here) and keeps its place and size in "Pref.Window.X", ".Y", ".Width", ".Height"
        // when the run ends windowed.
        bool followPreferences = false;
        std::optional<SDL_Rect> place;  // where Init puts the window first (points)
    };

    WindowHost(HeadlessHost& core, sdl::Window& window, Settings settings);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // False with one line in error when the renderer cannot start.
    bool Init(std::string& error);

    int Run(const HeadlessHost::Limits& limits);

    // Called when the window loses the focus, between frames.
    std::function<void()> onFocusLost;

  private:
    // Phase 1's input: the waiting SDL events, the pad's presses, then the program's source.
    class Source : public input::Source {
      public:
        explicit Source(WindowHost& host) : host_(host) {}
        void Pump(input::Input& input, double unscaledTime) override;

      private:
        WindowHost& host_;
    };

    // One frame of Run; false when the run is over (nothing was drawn then).
    bool Step();
    // After the last Step: the quit hooks, the screenshots never taken; Run's exit code.
    int End();
    // False when the window was closed.
    bool TakeEvents();
    void Resized();
    void OpenPad(int deviceIndex);
    void ClosePad(SDL_JoystickID instance);
    void PressFocused(input::Input& input, bool down);
    bool WriteDueShots();
    // Fullscreen as the store says, when the store changed it since the last time.
    void FollowFullscreen(bool first);
    void KeepPlacement();

    HeadlessHost& core_;
    sdl::Window& window_;
    Settings settings_;
    std::unique_ptr<gl::GlRenderer> renderer_;
    std::unique_ptr<gl::FrameFences> fences_;
    std::unique_ptr<sound::AudioDevice> audio_;
    sdl::EventTranslator translator_;
    std::vector<SDL_Event> waiting_;
    std::vector<SDL_GameController*> pads_;
    Source source_{*this};
    input::Source* inner_ = nullptr;  // the program's source, pumped after SDL's events
    bool dropEvents_ = false;         // a replay plays: SDL's input is not part of the run
    ScreenshotSchedule shots_;
    bool shotFailed_ = false;
    HeadlessHost::Limits limits_;
    uint64_t last_ = 0;  // SDL's counter at the last frame
    bool first_ = true;
    bool closed_ = false;
    bool padPressing_ = false;
    bool fullscreenWanted_ = false;  // the stored choice last acted on
    glm::vec2 padPoint_{0.0f};
};

}  // namespace app
