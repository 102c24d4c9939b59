// main: reads the command line, picks the host and runs it.
#include <cstdio>
#include <variant>

#include "app/Options.h"
#include "app/Program.h"
#include "platform/log/Log.h"

int main(int argc, char** argv) {
    auto parsed = app::ParseOptions(argc, argv);
    if (const auto* exit = std::get_if<app::ParseExit>(&parsed)) {
        std::fputs(exit->out.c_str(), stdout);
        if (!exit->error.empty()) std::fprintf(stderr, "%s\n", exit->error.c_str());
        return exit->code;
    }
    const app::Options& options = std::get<app::Options>(parsed);
    // The windowed host comes later; until then every run is headless.
    if (!options.headless) logging::Info("no window yet: running headless");
    return app::RunHeadless(options, /*buildScene=*/{});
}
