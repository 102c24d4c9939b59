// Clip: a sound in memory: interleaved float PCM with its sample rate and channel count.
//
// Clips are assets, shared by ClipRef and never changed once made, so the mixer (and later the
// audio device's thread) may read their samples while the main thread holds them too. Create
// checks its input: one or two channels, a positive rate, whole frames; otherwise it logs one
// error naming the clip and returns nullptr. A clip may be empty (length 0).
//
// A streamed clip (Streamed) is as long as its source, but holds only its first frames (its
// head, samples()) in memory; each voice that plays it decodes the rest from the source as it
// goes (Stream.h). Music is streamed; the short effects are held whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/StreamSource.h"

namespace sound {

class Clip;
using ClipRef = std::shared_ptr<const Clip>;

class Clip {
  public:
    static ClipRef Create(std::string name, std::vector<float> samples, int sampleRate,
                          int channels);
    // Test and placeholder sounds. Sine: amplitude * sin(2 pi frequency t), on every channel.
    static ClipRef Sine(std::string name, double frequency, double seconds, float amplitude = 1.0f,
                        int sampleRate = 48000, int channels = 1);
    // Every sample the same value (Silence: 0).
    static ClipRef Constant(std::string name, float value, double seconds, int sampleRate = 48000,
                            int channels = 1);
    static ClipRef Silence(std::string name, double seconds, int sampleRate = 48000,
                           int channels = 1);
    // A clip of `frames` frames read from source, of which head holds the first (as many as
    // the source gives for them; at most frames, whole frames). Checked like Create, and a
    // source is needed.
    static ClipRef Streamed(std::string name, int64_t frames, int sampleRate, int channels,
                            std::vector<float> head, std::shared_ptr<const StreamSource> source);

    const std::string& name() const { return name_; }
    // Every sample, interleaved; of a streamed clip, its head.
    const std::vector<float>& samples() const { return samples_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    int64_t frames() const { return frames_; }
    double length() const { return static_cast<double>(frames()) / sampleRate_; }

    bool streamed() const { return source_ != nullptr; }
    // Frames held in samples(): all of them, or a streamed clip's head.
    int64_t headFrames() const { return static_cast<int64_t>(samples_.size()) / channels_; }
    const std::shared_ptr<const StreamSource>& source() const { return source_; }

  private:
    Clip(std::string name, std::vector<float> samples, int sampleRate, int channels)
        : name_(std::move(name)),
          samples_(std::move(samples)),
          frames_(static_cast<int64_t>(samples_.size()) / channels),
          sampleRate_(sampleRate),
          channels_(channels) {}

    std::string name_;
    std::vector<float> samples_;
    int64_t frames_;
    int sampleRate_;
    int channels_;
    std::shared_ptr<const StreamSource> source_;
};

}  // namespace sound
