// AudioFeed: the sound mixed ahead on the main thread, queued for the audio device's thread.
//
// The main thread is the producer: the mixer's Advance asks FramesToMix and Writes that much,
// so that about lead() frames are queued at the end of every frame. The device's callback is
// the consumer: Pull copies out of a lock-free ring (SampleRing) and never waits for the main
// thread. When fewer frames are queued than a Pull needs, the rest is silence and underruns()
// goes up by one (only once the first Write has come: a device that starts before the game has
// mixed anything has not run dry); the lead then grows by one callback's worth, up to maxLead,
// so a machine that cannot keep up settles at a longer but steady delay.
//
// FramesToMix, Write and lead() are for the main thread, Pull for the audio thread;
// underruns(), framesPulled() and queued() may be read from either.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/sound/Output.h"
#include "platform/sound/SampleRing.h"

namespace sound {

class AudioFeed final : public Output {
  public:
    // pullFrames: what the device asks for at a time. lead is raised to at least pullFrames and
    // maxLead to at least lead.
    AudioFeed(int pullFrames, int lead, int maxLead);

    int64_t FramesToMix(int64_t clockFrames) override;
    void Write(const float* stereo, int frames) override;
    // frames stereo frames into out, oldest first, clamped to -1..1 (NaN: 0); silence where none is
    // left.
    void Pull(float* out, int frames);

    bool started() const { return started_.load(std::memory_order_acquire); }
    int lead() const { return lead_; }
    int queued() const { return ring_.available(); }
    int64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
    int64_t framesPulled() const { return pulled_.load(std::memory_order_relaxed); }

  private:
    const int pullFrames_;
    const int maxLead_;
    int lead_;
    int64_t underrunsSeen_ = 0;  // the main thread's last look at underruns_
    SampleRing ring_;
    std::atomic<bool> started_{false};
    std::atomic<int64_t> underruns_{0};
    std::atomic<int64_t> pulled_{0};
};

}  // namespace sound
