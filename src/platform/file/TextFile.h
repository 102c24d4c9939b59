// TextFile: reads a file the game is given (a script, a replay, the levels, a note file) whole,
// within bounds.
//
// Only a regular file is read: a folder, a FIFO, a device such as /dev/zero or a socket is
// refused at once (a FIFO is opened without waiting for a writer, so nothing hangs), and so is a
// file larger than maxBytes (also one that grows past it while it is read), so a mistaken path
// never takes all the memory. Messages: "<file>: cannot read the <what> (<why>)".
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/Result.h"

namespace platform {

Result<std::string> ReadTextFile(const std::filesystem::path& file, const std::string& what,
                                 size_t maxBytes);

}  // namespace platform
