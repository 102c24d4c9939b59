// Excerpt: a piece of outside text (a value from a file or the command line) as a message shows
// it: in quotes (none when `quote` is 0), at most `most` bytes of it, with control bytes written as
// \xNN so that nothing in the text can end the line or steer the terminal. A longer text is cut and
// its size said:
//   "abcabcabc..." (1048576 bytes)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

std::string Excerpt(std::string_view text, char quote = '"', size_t most = 60);

}  // namespace platform
