// Opener: which addresses may be opened, and how a refusal is reported.
#include "platform/outside/Opener.h"

#include <cctype>
#include <cstdio>

#include "platform/log/Log.h"

namespace outside {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Works on single bytes. Bytes from 0x80 up pass, so an address with unescaped UTF-8 is accepted.
bool Legal(unsigned char c) {
    if (c <= 0x20 || c == 0x7f) return false;
    for (char bad : std::string_view("\"<>\\^`{|}"))
        if (c == static_cast<unsigned char>(bad)) return false;
    return true;
}

}  // namespace

bool Opener::IsWebAddress(std::string_view address) {
    std::string_view rest;
    if (StartsWithNoCase(address, "http://"))
        rest = address.substr(7);
    else if (StartsWithNoCase(address, "https://"))
        rest = address.substr(8);
    else
        return false;
    // A host first: "https:///x" and "https://" name no page.
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#')
        return false;
    for (char c : address)
        if (!Legal(static_cast<unsigned char>(c))) return false;
    return true;
}

std::optional<std::string> Opener::SchemeOf(std::string_view address) {
    const size_t colon = address.find("://");
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(address[i]);
        const bool letter = std::isalpha(c) != 0;
        if (!letter && (i == 0 || !(std::isdigit(c) || c == '+' || c == '-' || c == '.')))
            return std::nullopt;
        scheme += static_cast<char>(std::tolower(c));
    }
    for (char c : address)
        if (!Legal(static_cast<unsigned char>(c))) return std::nullopt;
    return scheme;
}

bool Opener::Admit(std::string_view address) const {
    if (IsWebAddress(address)) return true;
    const std::optional<std::string> scheme = SchemeOf(address);
    // A file path is no application's page.
    if (!scheme || *scheme == "http" || *scheme == "https" || *scheme == "file")
        return Refuse(address);
    // An exact comparison with a lower-cased scheme, so an entry containing a capital never
    // matches.
    for (const std::string& listed : applicationSchemes)
        if (listed == *scheme) return true;
    // SchemeOf has already turned down control characters, so the address cannot break the log
    // line and is written as it is.
    logging::Info("outside: not opening " + std::string(address) + ": the " + *scheme +
                  " scheme is not listed in config.toml");
    return false;
}

// Encodes bytes, not characters: with "/" kept, "a b/é" in UTF-8 becomes "a%20b/%C3%A9". A '%' is
// encoded too unless kept lists it, so encoding a text twice changes it again.
std::string Opener::PercentEncode(std::string_view text, std::string_view kept) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            kept.find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xf];
        }
    }
    return out;
}

// Returns false in every case, so Admit can return its result directly. Bytes outside printable
// ASCII are written as \xNN, which keeps the message on one line: a newline shows as \x0a.
bool Opener::Refuse(std::string_view address) {
    std::string shown;
    for (char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7f) {
            // Four characters and the terminator; u is a single byte, so two hex digits are
            // enough.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            shown += hex;
        } else {
            shown += c;
        }
    }
    logging::Error("outside: refusing to open '" + shown +
                   "': not an http:// or https:// address, nor one of an application's scheme");
    return false;
}

}  // namespace outside
