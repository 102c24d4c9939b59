// UrlOpener: outside::Opener's rule, then SDL_OpenURL.
#include "platform/sdl/UrlOpener.h"

#include <SDL.h>

#include <string>

#include "platform/log/Log.h"

namespace sdl {

bool UrlOpener::Open(std::string_view address) {
    if (!Admit(address)) return false;
    const std::string url(address);
    logging::Info("opening " + url);
    if (SDL_OpenURL(url.c_str()) != 0)
        logging::Warning("could not open " + url + " (SDL: " + SDL_GetError() + ")");
    return true;
}

}  // namespace sdl
