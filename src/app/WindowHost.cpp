// WindowHost: the windowed frame loop: events, real frame times, screenshots and the swap.
#include "app/WindowHost.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/PngFile.h"
#include "app/ScriptSource.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/gl/FrameFences.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/sdl/PadFocus.h"

namespace app {

namespace {
std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", s);
    return text;
}
}  // namespace

WindowHost::WindowHost(HeadlessHost& core, sdl::Window& window, Settings settings)
    : core_(core), window_(window), settings_(std::move(settings)), shots_(settings_.screenshots) {
    translator_.mobile = settings_.mobile;
}

WindowHost::~WindowHost() {
    platform::Engine& engine = core_.engine();
    if (engine.renderer == renderer_.get()) engine.renderer = nullptr;
    if (engine.inputSource == &source_) engine.inputSource = inner_;
    if (audio_) {
        engine.sound.SetOutput(nullptr);
        // Said every time, so a clean run can be told from one that never asked.
        logging::Info("sound: the card found the mix short " + std::to_string(audio_->underruns()) +
                      " times");
        audio_.reset();
    }
    fences_.reset();  // like the renderer's GL objects, while the context is still there
    renderer_.reset();
    for (SDL_GameController* pad : pads_)
        SDL_GameControllerClose(pad);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool WindowHost::Init(std::string& error) {
    renderer_ = std::make_unique<gl::GlRenderer>();
    gl::GlSettings rendererSettings;
    rendererSettings.shaderDir = settings_.shaderDir;
    rendererSettings.gles = window_.gles();
    // Smooth edges: the window's own samples when it has them, else the renderer's.
    rendererSettings.samples = sdl::WindowSettings{}.samples;
    if (!renderer_->Init(rendererSettings, error)) {
        renderer_.reset();
        return false;
    }
    fences_ = std::make_unique<gl::FrameFences>();
    // Pads are optional: without the subsystem the keyboard and mouse still play.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        logging::Info(std::string("no game pads (SDL: ") + SDL_GetError() + ")");
    platform::Engine& engine = core_.engine();
    engine.renderer = renderer_.get();
    if (renderer_->screenSamples() > 1)
        logging::Info("the renderer draws the frame with up to " +
                      std::to_string(renderer_->screenSamples()) + " samples a pixel");
    if (settings_.audio) {
        audio_ = std::make_unique<sound::AudioDevice>();
        if (audio_->Open())
            engine.sound.SetOutput(audio_.get());
        else
            audio_.reset();  // Open said why
    }
    engine.input.isMobilePlatform = settings_.mobile;
    if (settings_.place) window_.Place(*settings_.place);
    Resized();
    return true;
}

void WindowHost::Resized() {
    sdl::Viewport& v = translator_.viewport;
    window_.windowSize(v.windowWidth, v.windowHeight);
    window_.drawableSize(v.pixelWidth, v.pixelHeight);
    input::Input& input = core_.engine().input;
    input.screenWidth = std::max(1, v.pixelWidth);
    input.screenHeight = std::max(1, v.pixelHeight);
    if (renderer_) renderer_->SetDrawableSize(v.pixelWidth, v.pixelHeight);
}

void WindowHost::OpenPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        logging::Warning(std::string("cannot open the game pad (SDL: ") + SDL_GetError() + ")");
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    for (SDL_GameController* open : pads_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open)) == id) {
            SDL_GameControllerClose(pad);  // SDL opens a pad once; this drops the extra count
            return;
        }
    pads_.push_back(pad);
    const char* name = SDL_GameControllerName(pad);
    logging::Info(std::string("game pad: ") + (name ? name : "unnamed"));
}

void WindowHost::ClosePad(SDL_JoystickID instance) {
    for (auto it = pads_.begin(); it != pads_.end(); ++it)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == instance) {
            SDL_GameControllerClose(*it);
            pads_.erase(it);
            logging::Info("game pad removed");
            return;
        }
}

bool WindowHost::TakeEvents() {
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                open = false;
                continue;
            case SDL_WINDOWEVENT:
                if (event.window.windowID != window_.id()) continue;
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        open = false;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        Resized();
                        break;
#ifdef __EMSCRIPTEN__
                    case SDL_WINDOWEVENT_HIDDEN:
#endif
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        logging::Info(event.window.event == SDL_WINDOWEVENT_HIDDEN
                                          ? "the page was hidden"
                                          : "window lost the focus");
                        // Lets go of what is held, in its place among the input events.
                        if (!dropEvents_) waiting_.push_back(event);
                        // A replay or a screenshot run is the same run every time: no pause.
                        if (onFocusLost && !dropEvents_ && shots_.empty()) onFocusLost();
                        break;
                    default:
                        break;
                }
                continue;
            case SDL_KEYDOWN:
                // Ctrl+Q quits, as a desktop program does; the game never sees the key.
                if (event.key.keysym.sym == SDLK_q && (event.key.keysym.mod & KMOD_CTRL)) {
                    open = false;
                    continue;
                }
                if (!event.key.repeat &&
                    (event.key.keysym.sym == SDLK_F11 ||
                     (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT)))) {
                    window_.ToggleFullscreen();
                    Resized();
                    if (settings_.followPreferences) {
                        fullscreenWanted_ = window_.fullscreen();  // what it is now, refused or not
                        core_.engine().settings->SetInt("Pref.Fullscreen",
                                                        fullscreenWanted_ ? 1 : 0);
                    }
                    if (event.key.keysym.sym == SDLK_RETURN) continue;  // not the game's return
                }
                break;
            case SDL_CONTROLLERDEVICEADDED:
                OpenPad(event.cdevice.which);
                continue;
            case SDL_CONTROLLERDEVICEREMOVED:
                ClosePad(event.cdevice.which);
                break;  // the translator lets go of what it held
            default:
                break;
        }
        if (!dropEvents_) waiting_.push_back(event);
    }
    return open;
}

void WindowHost::PressFocused(input::Input& input, bool down) {
    platform::Engine& engine = core_.engine();
    if (down) {
        if (padPressing_) return;
        if (!sdl::PadFocus(engine.scene, engine.ui, padPoint_)) return;
        padPressing_ = true;
        input.MoveMouse(padPoint_);
        input.PressMouse(0);
        return;
    }
    if (!padPressing_) return;
    padPressing_ = false;
    // Released where it was pressed: the click lands on the button A went down on.
    input.MoveMouse(padPoint_);
    input.ReleaseMouse(0);
}

void WindowHost::Source::Pump(input::Input& input, double unscaledTime) {
    WindowHost& host = host_;
    for (const SDL_Event& event : host.waiting_) {
        if (event.type == SDL_WINDOWEVENT) {
            host.translator_.ReleaseAll(input);
            if (host.padPressing_) host.PressFocused(input, false);
            continue;
        }
        host.translator_.Translate(event, input);
        for (bool down : host.translator_.TakeConfirms())
            host.PressFocused(input, down);
    }
    host.waiting_.clear();
    if (host.inner_) host.inner_->Pump(input, unscaledTime);
}

void WindowHost::FollowFullscreen(bool first) {
    if (!settings_.followPreferences) return;
    const bool wanted = core_.engine().settings->GetInt("Pref.Fullscreen", 0) == 1;
    if (!first && wanted == fullscreenWanted_) return;
    fullscreenWanted_ = wanted;
    if (wanted == window_.fullscreen()) return;
    window_.ToggleFullscreen();
    Resized();
}

void WindowHost::KeepPlacement() {
    SDL_Rect at{};
    if (!settings_.followPreferences || !window_.Placement(at)) return;
    store::SettingsStore& store = *core_.engine().settings;
    const std::pair<const char*, int> values[] = {{"Pref.Window.X", at.x},
                                                  {"Pref.Window.Y", at.y},
                                                  {"Pref.Window.Width", at.w},
                                                  {"Pref.Window.Height", at.h}};
    for (const auto& [key, value] : values)
        if (!store.HasKey(key) || store.GetInt(key) != value) store.SetInt(key, value);
}

bool WindowHost::WriteDueShots() {
    const double now = core_.engine().clock.unscaledTime();
    for (const Screenshot& shot : shots_.TakeDue(now)) {
        int width = 0, height = 0;
        const std::vector<uint8_t> pixels = renderer_->ReadPixels(width, height);
        std::string error;
        if (!WritePng(shot.file, width, height, pixels, error)) {
            logging::Error(error);
            shotFailed_ = true;
            continue;
        }
        logging::Info("screenshot " + shot.file.string() + " (" + std::to_string(width) + "x" +
                      std::to_string(height) + ") at " + Seconds(now) + " s");
    }
    return !shots_.empty() && shots_.done();
}

int WindowHost::Run(const HeadlessHost::Limits& limits) {
    platform::Engine& engine = core_.engine();
    dropEvents_ = settings_.replaying;
    inner_ = engine.inputSource;
    engine.inputSource = &source_;
    limits_ = limits;
    last_ = SDL_GetPerformanceCounter();
    FollowFullscreen(true);
#ifdef __EMSCRIPTEN__
    // The browser runs the loop, one Step per display refresh, and this call never returns: the
    // page lives on, and so does everything the program made on its way here (the callers on
    // this path are built without exception handling, so nothing unwinds their stack). A run
    // that ends stops the loop and runs the quit hooks.
    emscripten_set_main_loop_arg(
        [](void* self) {
            auto* host = static_cast<WindowHost*>(self);
            if (host->Step()) return;
            emscripten_cancel_main_loop();
            host->End();
        },
        this, 0, 1);
#endif
    while (Step()) {
    }
    return End();
}

bool WindowHost::Step() {
    platform::Engine& engine = core_.engine();
    const clocks::Clock& clock = engine.clock;
    const bool fixedFrames = !shots_.empty();
    if (core_.QuitAsked()) return false;
    if (limits_.frames && clock.frameCount() >= *limits_.frames) return false;
    if (limits_.seconds && clock.unscaledTime() + ScriptSource::timeTolerance >= *limits_.seconds)
        return false;
    if (!TakeEvents()) {
        closed_ = true;
        return false;
    }
    const double tick = static_cast<double>(SDL_GetPerformanceFrequency());
    const uint64_t now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - last_) / tick;
    last_ = now;
    if (fixedFrames || first_) dt = HeadlessHost::frameSeconds;
    first_ = false;
    // Every camera on the screen sees the window's shape (cameras may come and go with the
    // scene); one that draws into a texture keeps that texture's.
    const sdl::Viewport& view = translator_.viewport;
    const float aspect = static_cast<float>(std::max(1, view.pixelWidth)) /
                         static_cast<float>(std::max(1, view.pixelHeight));
    for (render::Camera* camera : engine.cameras.Snapshot())
        if (!camera->targetTexture) camera->aspect = aspect;
    fences_->WaitForRoom();
    engine.Frame(core_.FrameTime(dt));
    FollowFullscreen(false);
    const bool allShot = WriteDueShots();
    window_.Swap();
    fences_->Submitted();
    // Without vsync (or minimised, where a swap may not wait) nothing holds a frame back:
    // wait out the display's refresh instead of drawing frames nobody sees at full tilt.
    if (!fixedFrames && (!window_.vsync() || window_.minimized())) {
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / tick;
        const double wait = 1.0 / window_.refreshRate() - spent;
        if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
    }
    return !allShot;
}

int WindowHost::End() {
    platform::Engine& engine = core_.engine();
    const clocks::Clock& clock = engine.clock;
    if (closed_) logging::Info("window closed");
    KeepPlacement();
    engine.Quit();
    engine.inputSource = inner_;

    for (const Screenshot& shot : shots_.Pending()) {
        logging::Error("screenshot " + shot.file.string() + " at " + Seconds(shot.at) +
                       " s was not taken: the run ended at " + Seconds(clock.unscaledTime()) +
                       " s");
        shotFailed_ = true;
    }
    return shotFailed_ ? FailureExitCode : 0;
}

}  // namespace app
