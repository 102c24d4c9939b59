// fuzz_music_cache: a cached track's checks and its Ogg Opus stream on any bytes: the size of the
// stream or one reason, and a stream that opens decodes to whole, finite stereo frames or is
// refused with one reason, never a read past the end.
#include <cmath>
#include <memory>

#include "FuzzInput.h"
#include "content/music/MusicCache.h"
#include "content/music/OpusTrack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::Text(data, size);
    std::string why;
    const auto stream = music::MusicCache::Check(file, "track.opus", why);
    if (!stream)
        fuzz::CheckMessage(why);
    else
        fuzz::Require(*stream < file.size(), "the stream within the file");
    // The checksum only finds damage: the stream itself is decoded whatever it holds.
    auto bytes = std::make_shared<const std::string>(stream ? file.substr(0, *stream) : file);
    auto clip = music::OpusTrack::FromBytes("track", bytes);
    if (!clip) {
        fuzz::CheckMessage(clip.error());
        return 0;
    }
    auto samples = music::OpusTrack::DecodeAll(*(*clip)->source());
    if (!samples) {
        fuzz::CheckMessage(samples.error());
        return 0;
    }
    fuzz::Require(samples->size() % 2 == 0, "whole stereo frames");
    for (float s : *samples)
        fuzz::Require(std::isfinite(s), "a sample that is not a number");
    return 0;
}
