// WindowManagerCheck: the EWMH check on the root window of the window's X display.
#include "platform/sdl/WindowManagerCheck.h"

#if defined(OCTAROLL_X11)
#include <SDL_syswm.h>
// Xlib last: its macros (None, Bool, Status...) stay out of everything above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace sdl {

bool NoWindowManager(SDL_Window* window) {
#if defined(OCTAROLL_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return true;  // nobody ever named the atom: no manager ever ran
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after, &data);
    const bool named = status == Success && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return !named;
#else
    (void)window;
    return false;
#endif
}

}  // namespace sdl
