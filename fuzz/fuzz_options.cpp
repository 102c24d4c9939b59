// fuzz_options: the command line's parser on any arguments (the input's NUL bytes split them):
// options or one line and an exit code, and nothing thrown past it.
#include <variant>
#include <vector>

#include "FuzzInput.h"
#include "app/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    std::vector<std::string> args{"octaroll"};
    size_t start = 0;
    while (start <= text.size() && args.size() < 64) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        args.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const auto parsed = app::ParseOptions(static_cast<int>(args.size()), argv.data());
    if (const auto* exit = std::get_if<app::ParseExit>(&parsed)) {
        if (exit->code != 0) {
            fuzz::Require(exit->error.starts_with("octaroll: "), "the message's start");
            fuzz::CheckMessage(exit->error);
        }
        return 0;
    }
    const app::Options& options = std::get<app::Options>(parsed);
    fuzz::Require(!options.seconds || *options.seconds >= 0, "negative seconds");
    fuzz::Require(!options.frames || *options.frames >= 0, "negative frames");
    return 0;
}
