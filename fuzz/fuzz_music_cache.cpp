// fuzz_music_cache: a cached track's checks on any bytes: samples in -1..1 or one reason, never a
// read past the end.
#include <cmath>

#include "FuzzInput.h"
#include "content/music/MusicCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    const auto samples = music::MusicCache::Decode(fuzz::Text(data, size), "track.wav", why);
    if (!samples) {
        fuzz::CheckMessage(why);
        return 0;
    }
    fuzz::Require(!samples->empty() && samples->size() % 2 == 0, "whole stereo frames");
    for (float s : *samples)
        fuzz::Require(std::isfinite(s) && std::fabs(s) <= 1.0001f, "a sample out of range");
    return 0;
}
