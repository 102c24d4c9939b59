// Opener: opens an outside address (a store page, a link button's page) for the player.
//
// Game code calls Open on the main thread. Web addresses are opened: http:// or https://
// (either case), a host, and no spaces, control characters or characters that are never
// legal in an address ("<>\^`{|}). An address in an application's own scheme ("name://...",
// name in RFC 3986's scheme syntax, not file; the same legal characters) is opened only when
// its scheme is in applicationSchemes (from config.toml; lower case); one that is not is
// skipped with an info line and no error. Anything else is refused with one error in the log, and
// nothing happens. Addresses are handed to the platform as they are, never to a shell.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace outside {

class Opener {
  public:
    virtual ~Opener() = default;
    // True when the address was accepted.
    virtual bool Open(std::string_view address) = 0;

    // Application schemes that may be opened, lower case ("exampleapp").
    std::vector<std::string> applicationSchemes;

    static bool IsWebAddress(std::string_view address);
    // The scheme of "name://rest" in lower case, when name is a scheme and every character of the
    // address is legal; nothing otherwise.
    static std::optional<std::string> SchemeOf(std::string_view address);
    // For providers' Open: true when the address may be opened; otherwise it logs the skip
    // (info) or the refusal (error, the address made printable) and returns false.
    bool Admit(std::string_view address) const;
    static bool Refuse(std::string_view address);
    // text with every byte outside A-Z, a-z, 0-9 and `kept` written as %XX (upper-case hex).
    static std::string PercentEncode(std::string_view text, std::string_view kept);
};

}  // namespace outside
