// Window: the SDL video system, one resizable high-DPI window and its OpenGL context.
//
// The window host opens one before the scene is built and keeps it for the whole run. Open
// starts SDL's video (failing there, or getting only an invisible driver nobody asked for, means
// no display: noDisplay is set and error holds SDL's words), then asks for an OpenGL 3.3 core
// context and, when that fails, for GLES 3.0 on a new window; the context is current on return.
// Each is asked for with settings.samples samples a pixel first (smooth edges) and, when the
// driver offers no multisampled buffers, without; samples() says what was granted. The
// offscreen driver is asked for none: its surfaces claim samples and are drawn without them.
// Vsync is asked for (adaptive first, then plain); a driver that refuses runs without it, which is
// logged. The destructor deletes the context and the window (everything drawing with the context
// must be gone by then); SDL's video system and the GL driver stay loaded until the process ends,
// so there is one Window per process.
// Sizes: windowSize() is in points (SDL's mouse coordinates), drawableSize() in pixels (the
// renderer's and the input's); they change when the window is resized or goes fullscreen.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

namespace sdl {

struct WindowSettings {
    int width = 540;  // points
    int height = 960;
    bool vsync = true;
    // SDL falls back to its invisible offscreen (or dummy) driver when no display answers; a
    // window nobody can see is no display, unless that driver is what the caller wants.
    bool acceptInvisible = false;
    int samples = 4;  // multisampling asked for; 0 or 1: none
    // Fullscreen by hand or by the desktop whatever the display says (tests); unset: by hand only
    // when no window manager runs.
    std::optional<bool> fullscreenByHand;
    std::string title = "Octaroll";
};

class Window {
  public:
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error,
                                        bool& noDisplay);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool gles() const { return gles_; }
    bool vsync() const { return vsync_; }
    int samples() const { return samples_; }  // 0: no multisampling
    // Of the display the window is on, in hertz; 60 when the display does not say.
    int refreshRate() const;
    void windowSize(int& width, int& height) const;
    void drawableSize(int& width, int& height) const;
    // Between the desktop's fullscreen and the window it was. With no window manager to grant the
    // desktop's fullscreen (see WindowManagerCheck.h), the window covers its display by hand
    // instead: no frame, the display's place and size; the next toggle brings back its frame,
    // size and place.
    void ToggleFullscreen();
    bool fullscreen() const;
    // The window's place (top-left) and size in points; false while it is fullscreen.
    bool Placement(SDL_Rect& out) const;
    // Moves and sizes the window (points). A size is kept within the display the place is on; a
    // place on no display (a screen since unplugged) gives the first display's centre instead.
    void Place(const SDL_Rect& where);
    bool minimized() const;
    void Swap();
    // SDL's id of this window, to tell its events from others'.
    uint32_t id() const;

  private:
    Window() = default;
    bool CreateSmooth(const WindowSettings& settings, bool gles, std::string& error);
    bool Create(const WindowSettings& settings, bool gles, int samples, std::string& error);
    void Destroy();
    // The game's icon (paint::DrawIcon) on the window.
    void SetIcon();

    SDL_Window* window_ = nullptr;
    std::optional<bool> fullscreenByHand_;
    bool byHand_ = false;  // fullscreen made by hand, with no window manager to grant it
    SDL_Rect windowed_{};  // where the window was before fullscreen
    SDL_GLContext context_ = nullptr;
    bool gles_ = false;
    bool vsync_ = false;
    int samples_ = 0;
};

}  // namespace sdl
