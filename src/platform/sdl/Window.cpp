// Window: SDL video, the window with its icon, the context with its fallback, vsync and fullscreen.
#include "platform/sdl/Window.h"

#include <algorithm>
#include <vector>

#include "platform/log/Log.h"
#include "platform/paint/Icon.h"
#include "platform/sdl/WindowManagerCheck.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace sdl {

namespace {
// Mesa keeps what it allocates while it loads and makes a context (its driver options, its
// dispatch tables) until the process ends and frees none of it, and so does the desktop bus SDL
// connects to as its video starts; under the leak checker of the debug build those are not ours
// to answer for. Everything else stays checked.
struct DriverAllocations {
#if defined(__SANITIZE_ADDRESS__)
    DriverAllocations() {
        __lsan_disable();
    }
    ~DriverAllocations() {
        __lsan_enable();
    }
#else
    ~DriverAllocations() {}  // a scope guard, never an unused variable
#endif
};
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The GL driver's libraries are loaded at run time and keep thread-local data; the leak checker's
// tracking of such dynamic TLS (through __tls_get_addr) is known to hand it bogus ranges, and its
// scan at exit then crashes instead of reporting (seen as "Tracer caught signal 11" after a
// windowed run, depending on how the driver's threads happened to allocate). Static TLS, stacks
// and the heap are still scanned. Options given in ASAN_OPTIONS still apply over this.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error,
                                     bool& noDisplay) {
    noDisplay = false;
    int started = 0;
    {
        const DriverAllocations driver;  // the display connection and the desktop bus's
        started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (started != 0) {
        error = SDL_GetError();
        noDisplay = true;
        return nullptr;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!settings.acceptInvisible && (driver == "offscreen" || driver == "dummy")) {
        error = "only the " + driver + " video driver started";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        noDisplay = true;
        return nullptr;
    }
    {
        // One more hold on the GL library than SDL's own, never let go: the driver stays loaded
        // until the process ends. Unloading it at exit gains nothing and leaves what its worker
        // threads allocated unreachable, which the debug build's leak checker reports.
        const DriverAllocations driver;
        if (SDL_GL_LoadLibrary(nullptr) != 0)
            logging::Warning(std::string("no GL library (SDL: ") + SDL_GetError() + ")");
    }
    std::unique_ptr<Window> window(new Window());
    // The offscreen driver's surfaces say they are multisampled and are drawn without (Mesa's
    // software driver): asked for none there, the renderer draws the samples itself.
    WindowSettings asked = settings;
    if (driver == "offscreen" || driver == "dummy") asked.samples = 0;
#ifdef __EMSCRIPTEN__
    // A browser has WebGL 2, which is OpenGL ES 3.0, and paces the frames itself.
    if (!window->CreateSmooth(asked, true, error)) {
        error = "no WebGL 2 context (SDL: " + error + ")";
        return nullptr;
    }
    window->vsync_ = true;
    logging::Info("window: " + driver + " video, WebGL 2 (GLES 3.0) context");
    return window;
#endif
    std::string coreError;
    if (!window->CreateSmooth(asked, false, coreError)) {
        logging::Warning("no OpenGL 3.3 core context (SDL: " + coreError + "); trying GLES 3.0");
        std::string esError;
        if (!window->CreateSmooth(asked, true, esError)) {
            error = "no OpenGL 3.3 core context (SDL: " + coreError +
                    ") and no GLES 3.0 context (SDL: " + esError + ")";
            window.reset();  // stops the video system
            return nullptr;
        }
    }
    logging::Info("window: " + driver + " video, " +
                  (window->gles_ ? "GLES 3.0" : "OpenGL 3.3 core") + " context, " +
                  (window->samples_ > 1 ? std::to_string(window->samples_) + " samples a pixel"
                                        : std::string("no multisampling")));
    if (settings.vsync) {
        // Adaptive vsync tears a late frame instead of waiting a whole refresh for it.
        window->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
        if (!window->vsync_)
            logging::Info(std::string("no vsync (SDL: ") + SDL_GetError() +
                          "); frames are paced to the display instead");
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    return window;
}

bool Window::CreateSmooth(const WindowSettings& settings, bool gles, std::string& error) {
    // Multisampled first, for smooth edges; a driver that offers no such buffers gets the plain
    // kind, and the game looks as it did.
    if (settings.samples > 1) {
        std::string smoothError;
        if (Create(settings, gles, settings.samples, smoothError)) return true;
        logging::Info("no " + std::to_string(settings.samples) + "-sample " +
                      (gles ? "GLES 3.0" : "OpenGL 3.3 core") + " context (SDL: " + smoothError +
                      "); edges will be hard");
    }
    return Create(settings, gles, 0, error);
}

bool Window::Create(const WindowSettings& settings, bool gles, int samples, std::string& error) {
    Destroy();
    const DriverAllocations driver;
    gles_ = gles;
    samples_ = 0;
    fullscreenByHand_ = settings.fullscreenByHand;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    if (!gles) SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
    window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, settings.width, settings.height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error = SDL_GetError();
        return false;
    }
    SetIcon();
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = SDL_GetError();
        Destroy();
        return false;
    }
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
        error = SDL_GetError();
        Destroy();
        return false;
    }
    // What the driver gave, which may be fewer than asked for.
    int got = 0;
    if (samples > 1 && SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &got) == 0) samples_ = got;
    return true;
}

void Window::SetIcon() {
    constexpr int size = 128;
    std::vector<uint8_t> pixels = paint::DrawIcon(size);
    // SDL copies the pixels into the window system's icon.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), size, size, 32, size * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

void Window::Destroy() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
}

Window::~Window() {
    // The window and its context go; SDL's video system stays up until the process ends. Its
    // shutdown closes the display connection, and with it the GL driver, whose worker threads'
    // and the desktop bus's blocks then look leaked to the debug build's leak checker. Nothing
    // is gained by closing them a moment before the process does.
    Destroy();
}

void Window::windowSize(int& width, int& height) const {
    SDL_GetWindowSize(window_, &width, &height);
}

void Window::drawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

bool Window::fullscreen() const {
    return byHand_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool Window::Placement(SDL_Rect& out) const {
    if (fullscreen()) return false;
    SDL_GetWindowPosition(window_, &out.x, &out.y);
    SDL_GetWindowSize(window_, &out.w, &out.h);
    return true;
}

void Window::Place(const SDL_Rect& where) {
    const SDL_Point corner{where.x, where.y};
    SDL_Rect bounds{0, 0, where.w, where.h};
    bool onDisplay = false;
    for (int i = 0; i < SDL_GetNumVideoDisplays() && !onDisplay; ++i)
        onDisplay = SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&corner, &bounds);
    if (!onDisplay && SDL_GetDisplayBounds(0, &bounds) != 0) bounds = {0, 0, where.w, where.h};
    SDL_SetWindowSize(window_, std::clamp(where.w, 1, std::max(1, bounds.w)),
                      std::clamp(where.h, 1, std::max(1, bounds.h)));
    if (onDisplay)
        SDL_SetWindowPosition(window_, where.x, where.y);
    else
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(0));
}

bool Window::minimized() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

void Window::ToggleFullscreen() {
    if (byHand_) {
        // Back from the fullscreen made by hand: the frame, size and place the window had.
        byHand_ = false;
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        return;
    }
    if (fullscreen()) {
        if (SDL_SetWindowFullscreen(window_, 0) != 0)
            logging::Warning(std::string("cannot leave fullscreen (SDL: ") + SDL_GetError() + ")");
        return;
    }
    if (!(fullscreenByHand_ ? *fullscreenByHand_ : NoWindowManager(window_))) {
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            logging::Warning(std::string("cannot switch fullscreen (SDL: ") + SDL_GetError() + ")");
        return;
    }
    // Nobody would grant the desktop's fullscreen: the window covers its display itself.
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0) {
        logging::Warning(std::string("cannot go fullscreen (SDL: ") + SDL_GetError() + ")");
        return;
    }
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    byHand_ = true;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_RaiseWindow(window_);
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
}

int Window::refreshRate() const {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

uint32_t Window::id() const {
    return SDL_GetWindowID(window_);
}

}  // namespace sdl
