// Mixer: voices summed block by block, exact end-of-clip stepping, the virtual clock.
#include "platform/sound/Mixer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log/Log.h"
#include "platform/sound/SoundPlayer.h"

namespace sound {

namespace {

// 0..1, and NaN counts as 0.
float Unit(float v) {
    return v > 0.0f ? std::min(v, 1.0f) : 0.0f;
}

// Adds n frames of v at gain into stereo, and moves it on. False once it has ended.
template <class V>
bool RenderVoice(V& v, float* stereo, int n, int outRate, float gain, bool loop) {
    const Clip& clip = *v.clip;
    const int64_t frames = clip.frames();
    if (frames == 0) return false;
    if (v.rate != outRate) {
        // The output rate changed (or this is the first mix): keep the position in seconds.
        v.phase = v.rate ? std::llround(static_cast<double>(v.phase) * outRate / v.rate) : 0;
        v.rate = outRate;
    }
    const int64_t end = frames * outRate;
    const int64_t step = clip.sampleRate();
    const float* s = clip.samples().data();
    const int channels = clip.channels();
    const float toFraction = 1.0f / static_cast<float>(outRate);
    for (int i = 0; i < n; ++i) {
        const int64_t at = v.phase / outRate;
        const int64_t rem = v.phase % outRate;
        float l = s[at * channels];
        float r = s[at * channels + channels - 1];
        if (rem != 0) {
            // Between two frames: the last one of a clip that does not loop holds.
            const int64_t next = at + 1 < frames ? at + 1 : (loop ? 0 : at);
            const float t = static_cast<float>(rem) * toFraction;
            l += (s[next * channels] - l) * t;
            r += (s[next * channels + channels - 1] - r) * t;
        }
        stereo[2 * i] += l * gain;
        stereo[2 * i + 1] += r * gain;
        v.phase += step;
        if (v.phase >= end) {
            if (!loop) return false;
            v.phase %= end;
        }
    }
    return true;
}

}  // namespace

void Mixer::Register(SoundPlayer& player) {
    if (player.registered_) return;
    player.registered_ = true;
    players_.push_back(&player);
}

void Mixer::Unregister(SoundPlayer& player) {
    if (!player.registered_) return;
    player.registered_ = false;
    std::erase(players_, &player);
}

void Mixer::Advance(double seconds) {
    if (paused || !(seconds > 0.0) || !std::isfinite(seconds)) return;
    // A hair of slack, so that frame times that are a rounding error short of a whole number of
    // output frames still count as that number.
    const double total = carry_ + seconds * defaultRate;
    const double whole = std::floor(total + 1e-6);
    carry_ = total - whole;
    // Chunks, so a long headless step cannot overflow the frame count.
    for (double left = whole; left > 0.0;) {
        const int n = static_cast<int>(std::min(left, static_cast<double>(1 << 20)));
        Mix(nullptr, n, defaultRate);
        left -= n;
    }
}

void Mixer::Mix(float* out, int frames, int outRate) {
    if (frames <= 0) return;
    if (outRate <= 0) {
        if (!reportedBadRate_)
            logging::Error("sound mixer: output rate " + std::to_string(outRate) +
                           " Hz is not usable; nothing mixed");
        reportedBadRate_ = true;
        return;
    }
    if (paused) return;
    const float listener = Unit(listenerVolume);
    float* block = block_.data();
    for (int done = 0; done < frames; done += blockFrames) {
        const int n = std::min(blockFrames, frames - done);
        // Nothing called from here joins or leaves the list.
        for (SoundPlayer* p : players_) {
            const bool sounding = p->main_.clip || !p->oneShots_.empty();
            if (!sounding && p->silentRun_ >= SoundPlayer::outputHistory) continue;
            std::fill(block, block + 2 * n, 0.0f);
            const float gain = Unit(p->volume);
            if (p->main_.clip && !RenderVoice(p->main_, block, n, outRate, gain, p->loop))
                p->main_ = SoundPlayer::Voice();
            auto& shots = p->oneShots_;
            size_t kept = 0;
            for (size_t i = 0; i < shots.size(); ++i)
                if (RenderVoice(shots[i], block, n, outRate, gain * shots[i].volumeScale, false)) {
                    if (kept != i) shots[kept] = std::move(shots[i]);
                    ++kept;
                }
            shots.resize(kept);
            p->Record(block, n);
            if (out)
                for (int i = 0; i < 2 * n; ++i)
                    out[2 * done + i] += block[i] * listener;
        }
    }
}

}  // namespace sound
