// fuzz_config: the config file's reader on any bytes: a config or one message, never a crash.
#include "FuzzInput.h"
#include "content/ConfigFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto config = content::ParseConfig(fuzz::Text(data, size), "config.toml");
    if (!config) {
        fuzz::CheckMessage(config.error());
        return 0;
    }
    fuzz::Require(config->StorePageAddress().starts_with("https://"), "the store page");
    return 0;
}
