// OpusTrack: a rendered track as Ogg Opus: encoded once for the cache, streamed from it.
//
// Encode turns 48 kHz stereo samples into an Ogg Opus stream (RFC 7845: an ID header with the
// encoder's delay as pre-skip, a comment header, then 20 ms packets; the last page's position
// trims the end) that decodes to exactly as many frames as it was given. Why Opus: at the same
// size (112 kbit/s, about 1 MB a minute) it encodes several times faster than Vorbis, and a
// first launch encodes all eight tracks; it decodes at hundreds of times real time, and it is
// 48 kHz, the mixer's rate, so nothing is resampled.
//
// FromFile and FromBytes make the streamed clip (sound::Clip::Streamed) of such a stream, kept in
// a file (its first `size` bytes: the cache puts a checksum after them) or in memory: they read
// its length and decode its head, and each voice that plays it then opens a decoder of its own.
// They may be called from any thread (the music workers do).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Result.h"
#include "platform/sound/Clip.h"

namespace music {

class OpusTrack {
  public:
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr int kBitrate = 112000;
    // The browser bundle's tracks: a little less, so that the page stays small to download.
    static constexpr int kBundleBitrate = 96000;
    static constexpr int kComplexity = 5;
    // What a streamed clip holds decoded: long enough for its stream to be opened and filled
    // behind it.
    static constexpr double kHeadSeconds = 0.5;

    // The Ogg Opus bytes of interleaved stereo samples, at `bitrate` bits a second; fails with
    // one line (or when cancel is set).
    static platform::Result<std::string> Encode(const std::vector<float>& stereo,
                                                const std::atomic<bool>* cancel = nullptr,
                                                int bitrate = kBitrate);

    static platform::Result<sound::ClipRef> FromFile(std::string name,
                                                     const std::filesystem::path& file,
                                                     uint64_t size);
    static platform::Result<sound::ClipRef> FromBytes(std::string name,
                                                      std::shared_ptr<const std::string> bytes);

    // Every frame of a clip's source decoded at once, interleaved: what a streamed clip plays.
    static platform::Result<std::vector<float>> DecodeAll(const sound::StreamSource& source);
};

}  // namespace music
