// Utf8: decodes UTF-8 text into code points without trusting it.
//
// Texts come from the game's own strings and from stored data, so a broken byte must cost one
// replacement character and nothing else. Every ill-formed sequence (stray continuation byte,
// truncated sequence, overlong form, surrogate, value above U+10FFFF, bytes F5..FF) becomes one
// U+FFFD per maximal ill-formed part, as Unicode recommends, and decoding goes on with the next
// byte that could start a character. Never reads outside the view.
#pragma once

#include <string>
#include <string_view>

namespace paint {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

std::u32string DecodeUtf8(std::string_view utf8);

}  // namespace paint
