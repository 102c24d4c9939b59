// fuzz_script: the input script's reader on any bytes: a script or one message, never a crash.
#include "FuzzInput.h"
#include "app/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto script = app::Script::Parse(fuzz::Text(data, size), "run.txt");
    if (!script) fuzz::CheckMessage(script.error());
    return 0;
}
