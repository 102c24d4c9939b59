// Excerpt: quoted, cut and escaped for a one-line message.
#include "platform/Excerpt.h"

#include <cstdio>

namespace platform {

std::string Excerpt(std::string_view text, char quote, size_t most) {
    const bool cut = text.size() > most;
    // Cut between characters, not inside one (UTF-8 continuation bytes are 10xxxxxx).
    size_t keep = cut ? most : text.size();
    while (cut && keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xc0) == 0x80)
        --keep;
    std::string out = quote ? std::string(1, quote) : std::string();
    for (const char c : text.substr(0, keep)) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        } else {
            out += c;
        }
    }
    if (cut) out += "...";
    if (quote) out += quote;
    if (cut) out += " (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace platform
