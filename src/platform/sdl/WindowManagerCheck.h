// WindowManagerCheck: whether anyone is there to grant a window the desktop's fullscreen.
//
// sdl::Window asks before it toggles fullscreen. On an X server the desktop's fullscreen is a
// request to the window manager; with none running (a bare X server, a kiosk session, a test
// display) nobody answers it and SDL still reports the window as fullscreen at the display's
// size. NoWindowManager says so for such a server: true only when the window is on X11 and the
// root window names no EWMH window manager (_NET_SUPPORTING_WM_CHECK). Any other video driver,
// or a build without X11, answers false: fullscreen is left to SDL there.
#pragma once

#include <SDL.h>

namespace sdl {

bool NoWindowManager(SDL_Window* window);

}  // namespace sdl
