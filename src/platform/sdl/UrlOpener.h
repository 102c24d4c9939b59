// UrlOpener: the window host's outside::Opener: hands web addresses to the desktop's browser.
//
// Game code calls Open on the main thread. Addresses pass outside::Opener's rule first (anything
// else is skipped or refused and logged, nothing is opened); an accepted one is logged as "opening
// <address>" and given to SDL_OpenURL as it is, never to a shell. When SDL cannot open it (no
// browser, no desktop) one warning says so and Open still returns true: the address was fine.
// In the browser the address opens in a new tab with noopener and noreferrer.
#pragma once

#include <string_view>

#include "platform/outside/Opener.h"

namespace sdl {

class UrlOpener : public outside::Opener {
  public:
    bool Open(std::string_view address) override;
};

}  // namespace sdl
