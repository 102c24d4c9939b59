// Log: info, warning and error lines to stderr and to octaroll.log in the data folder.
//
// (The namespace is `logging`: `log` is the C maths function.)
// Each line: "<UTC ISO 8601> <level> <message>". The host calls OpenFile once it knows the data
// folder; before that, and if the file cannot be opened, lines go to stderr only. Tests can
// Capture lines to check what was said. Main thread only, except that writing a line is safe
// from any thread (the analytics check logs from a worker).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace logging {

enum class Level { Info, Warning, Error };

void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(Level level, std::string_view message);

// Appends to <folder>/octaroll.log from now on. Returns false (and says so on stderr) if it
// cannot.
bool OpenFile(const std::filesystem::path& folder);
void CloseFile();
// Lines below this level are not written to stderr (the file gets everything). Default: Info.
void SetConsoleLevel(Level level);

// While a capture is installed, every line is also handed to it (tests). The sink runs under
// the log's lock: it must not log or change the capture itself.
using Sink = std::function<void(Level, std::string_view)>;
void SetCapture(Sink sink);

}  // namespace logging
