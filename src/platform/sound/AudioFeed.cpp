// AudioFeed: the ring, its lead and the underrun count.
#include "platform/sound/AudioFeed.h"

#include <algorithm>

namespace sound {

AudioFeed::AudioFeed(int pullFrames, int lead, int maxLead)
    : pullFrames_(std::max(pullFrames, 1)),
      maxLead_(std::max({maxLead, lead, pullFrames_})),
      lead_(std::max(lead, pullFrames_)),
      ring_(maxLead_ + pullFrames_) {}

int64_t AudioFeed::FramesToMix(int64_t) {
    const int64_t seen = underruns();
    if (seen > underrunsSeen_) {
        underrunsSeen_ = seen;
        lead_ = std::min(lead_ + pullFrames_, maxLead_);
    }
    // The callback may take more meanwhile; the next frame makes up for it.
    return std::max(0, lead_ - ring_.available());
}

void AudioFeed::Write(const float* stereo, int frames) {
    if (frames <= 0) return;
    ring_.Write(stereo, frames);
    started_.store(true, std::memory_order_release);
}

void AudioFeed::Pull(float* out, int frames) {
    if (frames <= 0) return;
    const int got = ring_.Read(out, frames);
    for (int i = 0; i < 2 * got; ++i) {
        // The card gets -1..1; a NaN from a broken clip becomes silence, not noise.
        float& v = out[i];
        if (!(v >= -1.0f))
            v = v < -1.0f ? -1.0f : 0.0f;
        else if (v > 1.0f)
            v = 1.0f;
    }
    std::fill(out + 2 * got, out + 2 * frames, 0.0f);
    if (got < frames && started()) underruns_.fetch_add(1, std::memory_order_relaxed);
    pulled_.fetch_add(frames, std::memory_order_relaxed);
}

}  // namespace sound
