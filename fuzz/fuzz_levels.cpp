// fuzz_levels: the level file's reader on any bytes: it answers with levels that keep every rule
// or with one message, and never crashes, hangs or asks for all the memory.
#include <cmath>

#include "FuzzInput.h"
#include "content/LevelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = content::ParseLevels(fuzz::Text(data, size), "levels.toml");
    if (!file) {
        fuzz::CheckMessage(file.error());
        return 0;
    }
    fuzz::Require(!file->levels.empty(), "a file without levels was accepted");
    for (const content::LevelSpec& level : file->levels) {
        fuzz::Require(static_cast<int>(level.slots.size()) >= file->pieces, "too few slots");
        fuzz::Require(level.maxThreats >= 0 && level.maxThreats <= file->pieces, "maxThreats");
        for (const content::SlotSpec& slot : level.slots)
            for (const content::ThreatSpec& t : slot.threats)
                fuzz::Require(std::isfinite(t.size.x) && std::isfinite(t.at.y) &&
                                  std::isfinite(t.minValue) && t.minValue < t.maxValue,
                              "a threat's numbers");
    }
    return 0;
}
