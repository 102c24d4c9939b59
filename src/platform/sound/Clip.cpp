// Clip: checked construction and generated test sounds.
#include "platform/sound/Clip.h"

#include <cmath>
#include <numbers>

#include "platform/log/Log.h"

namespace sound {

namespace {

// Frame count for a duration, or -1 (with the error logged) when it makes no sense.
int64_t FramesFor(const std::string& name, double seconds, int sampleRate) {
    // Written as a negated test so that NaN fails it too, since every comparison with NaN is
    // false; infinity passes it and is caught by isfinite.
    if (!(seconds >= 0.0) || !std::isfinite(seconds) || sampleRate <= 0) {
        logging::Error("clip '" + name + "': cannot make " + std::to_string(seconds) + " s at " +
                       std::to_string(sampleRate) + " Hz");
        return -1;
    }
    // Rounded to the nearest frame, so a product a hair under a whole number loses none. Zero
    // seconds, or less than half a frame, gives 0 and so an empty clip, not an error.
    return std::llround(seconds * sampleRate);
}

}  // namespace

ClipRef Clip::Create(std::string name, std::vector<float> samples, int sampleRate, int channels) {
    std::string why;
    // The channel count is tested first because it is the divisor of the whole-frames test: 0 must
    // never get that far. With 2 channels, 5 samples are refused, while 0 samples pass.
    if (channels != 1 && channels != 2)
        why = std::to_string(channels) + " channels (1 or 2 expected)";
    else if (sampleRate <= 0)
        why = "sample rate " + std::to_string(sampleRate) + " (must be positive)";
    else if (samples.size() % channels != 0)
        why = std::to_string(samples.size()) + " samples do not make whole " +
              std::to_string(channels) + "-channel frames";
    if (!why.empty()) {
        logging::Error("clip '" + name + "': " + why + "; not created");
        return nullptr;
    }
    return ClipRef(new Clip(std::move(name), std::move(samples), sampleRate, channels));
}

ClipRef Clip::Streamed(std::string name, int64_t frames, int sampleRate, int channels,
                       std::vector<float> head, std::shared_ptr<const StreamSource> source) {
    // The name is copied here, not moved, because the error below still needs it. Create has
    // logged its own error when it returns null.
    ClipRef made = Create(name, std::move(head), sampleRate, channels);
    if (!made) return nullptr;
    std::string why;
    // A head as long as the whole clip is accepted. A negative frame count is refused here too, as
    // the head never holds fewer than 0 frames.
    if (!source)
        why = "no source to stream from";
    else if (frames < made->headFrames())
        why = std::to_string(made->headFrames()) + " frames held of " + std::to_string(frames);
    if (!why.empty()) {
        logging::Error("clip '" + name + "': " + why + "; not created");
        return nullptr;
    }
    // Casting const away is sound here: Create made the object non-const and nobody else holds it
    // yet. Until frames_ is set, the clip counts only its head as its length.
    auto clip = std::const_pointer_cast<Clip>(made);
    clip->frames_ = frames;
    clip->source_ = std::move(source);
    return clip;
}

ClipRef Clip::Sine(std::string name, double frequency, double seconds, float amplitude,
                   int sampleRate, int channels) {
    // Create logs the bad channel count and returns null. This must come before the buffer is
    // sized, where a negative count would turn into a huge size.
    if (channels != 1 && channels != 2) return Create(std::move(name), {}, sampleRate, channels);
    const int64_t frames = FramesFor(name, seconds, sampleRate);
    if (frames < 0) return nullptr;
    std::vector<float> samples(static_cast<size_t>(frames * channels));
    // The sine by recurrence, sin((f + 1) w) = 2 cos(w) sin(f w) - sin((f - 1) w), two operations
    // a sample instead of a sin() each; restarted from sin() every second, so its error (a few
    // parts in 1e12 by then) never grows into what a float can hold.
    const double step = 2.0 * std::numbers::pi * frequency / sampleRate;
    const double twiceCos = 2.0 * std::cos(step);
    double previous = 0.0, current = 0.0;
    for (int64_t f = 0; f < frames; ++f) {
        // At f = 0 this sets previous to -sin(step) and current to 0, so the next frame gets
        // twiceCos * 0 + sin(step), which is sin(step) as it should be.
        if (f % sampleRate == 0) {
            previous = std::sin(step * static_cast<double>(f - 1));
            current = std::sin(step * static_cast<double>(f));
        } else {
            const double next = twiceCos * current - previous;
            previous = current;
            current = next;
        }
        const float v = amplitude * static_cast<float>(current);
        for (int c = 0; c < channels; ++c)
            samples[static_cast<size_t>(f * channels + c)] = v;
    }
    return Create(std::move(name), std::move(samples), sampleRate, channels);
}

ClipRef Clip::Constant(std::string name, float value, double seconds, int sampleRate,
                       int channels) {
    if (channels != 1 && channels != 2) return Create(std::move(name), {}, sampleRate, channels);
    const int64_t frames = FramesFor(name, seconds, sampleRate);
    if (frames < 0) return nullptr;
    return Create(std::move(name),
                  std::vector<float>(static_cast<size_t>(frames * channels), value), sampleRate,
                  channels);
}

ClipRef Clip::Silence(std::string name, double seconds, int sampleRate, int channels) {
    return Constant(std::move(name), 0.0f, seconds, sampleRate, channels);
}

}  // namespace sound
