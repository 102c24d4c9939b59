// UrlOpener: outside::Opener's rule, then SDL_OpenURL.
#include "platform/sdl/UrlOpener.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <string>

#include "platform/log/Log.h"

namespace sdl {

bool UrlOpener::Open(std::string_view address) {
    if (!Admit(address)) return false;
    const std::string url(address);
    logging::Info("opening " + url);
#ifdef __EMSCRIPTEN__
    // A new tab that cannot reach back into the game's page (SDL's own would leave it
    // window.opener).
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, url.c_str());
    return true;
#endif
    if (SDL_OpenURL(url.c_str()) != 0)
        logging::Warning("could not open " + url + " (SDL: " + SDL_GetError() + ")");
    return true;
}

}  // namespace sdl
