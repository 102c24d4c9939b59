// Log: timestamped lines to stderr and the data folder's octaroll.log, with a capture for tests.
#include "platform/log/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace logging {

namespace {

struct State {
    std::mutex mutex;
    std::FILE* file = nullptr;
    Level consoleLevel = Level::Info;
    Sink capture;
};

State& state() {
    // Never destroyed: a static object's destructor may still log while the program exits.
    static State* s = new State;
    return *s;
}

const char* Name(Level level) {
    switch (level) {
        case Level::Info:
            return "info";
        case Level::Warning:
            return "warning";
        case Level::Error:
            return "error";
    }
    return "?";
}

std::string Timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms));
    return buf;
}

// One line, appended byte for byte: "%.*s" would stop at a NUL inside the message (keys and
// paths come from outside) and is undefined for the null data() of an empty view. One fwrite per
// line also keeps unbuffered stderr from splitting it among other writers.
void WriteLine(std::FILE* f, std::string line, std::string_view message) {
    line.append(message);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), f);
}

}  // namespace

void Write(Level level, std::string_view message) {
    State& s = state();
    const std::string stamp = Timestamp();
    std::lock_guard lock(s.mutex);
    if (level >= s.consoleLevel)
        WriteLine(stderr, std::string("octaroll: ") + Name(level) + ": ", message);
    if (s.file) {
        WriteLine(s.file, stamp + " " + Name(level) + " ", message);
        std::fflush(s.file);
    }
    if (s.capture) s.capture(level, message);
}

void Info(std::string_view message) {
    Write(Level::Info, message);
}
void Warning(std::string_view message) {
    Write(Level::Warning, message);
}
void Error(std::string_view message) {
    Write(Level::Error, message);
}

bool OpenFile(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / "octaroll.log";
    std::FILE* f = std::fopen(path.c_str(), "a");
    {
        std::lock_guard lock(state().mutex);
        if (state().file) std::fclose(state().file);
        state().file = f;
    }
    if (!f) std::fprintf(stderr, "octaroll: warning: cannot write the log file %s\n", path.c_str());
    return f != nullptr;
}

void CloseFile() {
    std::lock_guard lock(state().mutex);
    if (state().file) std::fclose(state().file);
    state().file = nullptr;
}

void SetConsoleLevel(Level level) {
    std::lock_guard lock(state().mutex);
    state().consoleLevel = level;
}

void SetCapture(Sink sink) {
    std::lock_guard lock(state().mutex);
    state().capture = std::move(sink);
}

}  // namespace logging
