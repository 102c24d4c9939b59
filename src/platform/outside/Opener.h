// Opener: opens an outside address (a store page, a link button's page) for the player.
//
// Game code calls Open on the main thread. Only web addresses are opened: http:// or https://
// (either case), a host, and no spaces, control characters or characters that are never
// legal in an address ("<>\^`{|}). Anything else is refused with one error in the log, and
// nothing happens. Addresses are handed to the platform as they are, never to a shell.
#pragma once

#include <string>
#include <string_view>

namespace outside {

class Opener {
  public:
    virtual ~Opener() = default;
    // True when the address was accepted.
    virtual bool Open(std::string_view address) = 0;

    static bool IsWebAddress(std::string_view address);
    // Logs the refusal of address (made printable) and returns false, for providers' Open.
    static bool Refuse(std::string_view address);
};

}  // namespace outside
