// Mixer: voices summed block by block, exact end-of-clip stepping, fades, the virtual clock.
#include "platform/sound/Mixer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log/Log.h"
#include "platform/sound/Output.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/sound/Stream.h"
#include "platform/sound/Streamer.h"

namespace sound {

namespace {

// 0..1, and NaN counts as 0.
float Unit(float v) {
    return v > 0.0f ? std::min(v, 1.0f) : 0.0f;
}

// The frames of a clip held whole in memory.
class HeldFrames {
  public:
    explicit HeldFrames(const Clip& clip) : s_(clip.samples().data()), channels_(clip.channels()) {}
    const float* At(int64_t frame) const { return s_ + frame * channels_; }
    // From frame on, as many of the k frames asked for as lie in one run (all of them here).
    const float* Run(int64_t frame, int64_t& /*k*/) const { return At(frame); }

  private:
    const float* s_;
    int channels_;
};

// Adds n frames of v at gain into stereo, and moves it on. False once it has ended: the clip ran
// out (and does not loop) or its fade-out is done. Frames reads the clip's frames.
template <class Frames>
bool RenderVoice(Voice& v, Frames& src, float* stereo, int n, int outRate, float gain, bool loop,
                 int fadeFrames) {
    const Clip& clip = *v.clip;
    const int64_t frames = clip.frames();
    if (frames == 0) return false;
    if (v.rate != outRate) {
        if (v.rate == 0 && v.fadeIn) {
            v.level = 0.0f;
            v.slope = 1.0f / static_cast<float>(fadeFrames);
            v.ramp = fadeFrames;
            v.fadeIn = false;
        }
        // The output rate changed (or this is the first mix): keep the position in seconds.
        v.phase = v.rate ? std::llround(static_cast<double>(v.phase) * outRate / v.rate) : 0;
        v.rate = outRate;
        // Rounding may land on the very end.
        if (v.phase >= frames * outRate) {
            if (!loop) return false;
            v.phase %= frames * outRate;
        }
    }
    const int64_t step = clip.sampleRate();
    const int right = clip.channels() - 1;  // offset of the right channel: mono reads twice
    const int channels = clip.channels();
    int64_t at = v.phase / outRate;
    int64_t rem = v.phase % outRate;

    if (step == outRate && rem == 0 && v.ramp == 0) {
        // The common case, a clip at the output rate with no fade: whole runs, no interpolation.
        for (int i = 0; i < n;) {
            int64_t k = std::min<int64_t>(n - i, frames - at);
            const float* f = src.Run(at, k);
            float* o = stereo + 2 * i;
            for (int j = 0; j < k; ++j) {
                o[2 * j] += f[j * channels] * gain;
                o[2 * j + 1] += f[j * channels + right] * gain;
            }
            i += static_cast<int>(k);
            at += k;
            if (at >= frames) {
                if (!loop) return false;
                at = 0;
            }
        }
        v.phase = at * outRate;
        return true;
    }

    const float toFraction = 1.0f / static_cast<float>(outRate);
    for (int i = 0; i < n; ++i) {
        const float* frame = src.At(at);
        float l = frame[0];
        float r = frame[right];
        if (rem != 0) {
            // Between two frames: the last one of a clip that does not loop holds.
            const int64_t next = at + 1 < frames ? at + 1 : (loop ? 0 : at);
            const float* after = src.At(next);
            const float t = static_cast<float>(rem) * toFraction;
            l += (after[0] - l) * t;
            r += (after[right] - r) * t;
        }
        float g = gain;
        if (v.ramp > 0) {
            g *= v.level;
            v.level += v.slope;
            if (--v.ramp == 0) {
                if (v.slope < 0.0f) {
                    stereo[2 * i] += l * g;
                    stereo[2 * i + 1] += r * g;
                    return false;
                }
                v.level = 1.0f;
            }
        }
        stereo[2 * i] += l * g;
        stereo[2 * i + 1] += r * g;
        rem += step;
        while (rem >= outRate) {
            rem -= outRate;
            ++at;
        }
        if (at >= frames) {
            if (!loop) return false;
            at %= frames;
        }
    }
    v.phase = at * outRate + rem;
    return true;
}

}  // namespace

float Mixer::ChannelGain(Channel channel) const {
    return Unit(channelVolume[static_cast<int>(channel)]);
}

// The frames of a streamed clip: its head from memory, the rest through the voice's window onto
// its stream, which the mixer makes when the voice first needs one.
class Mixer::StreamedFrames {
  public:
    StreamedFrames(Mixer& mixer, Voice& voice) : mixer_(mixer), voice_(voice) {
        const Clip& clip = *voice.clip;
        head_ = clip.samples().data();
        heldFrames_ = clip.headFrames();
        channels_ = clip.channels();
        // Opened as soon as the voice plays, so the stream fills while the head plays.
        if (!voice.cursor && heldFrames_ < clip.frames()) Cursor();
    }
    const float* At(int64_t frame) {
        int64_t one = 1;
        return Run(frame, one);
    }
    const float* Run(int64_t frame, int64_t& k) {
        if (frame < heldFrames_) {
            k = std::min(k, heldFrames_ - frame);
            return head_ + frame * channels_;
        }
        StreamCursor& c = Cursor();
        if (frame < c.start || frame >= c.start + c.count) Refill(c, frame, k);
        k = std::min(k, c.start + c.count - frame);
        return c.window.data() + (frame - c.start) * channels_;
    }

  private:
    static constexpr int kWindowFrames = 1024;

    StreamCursor& Cursor() {
        if (!voice_.cursor) {
            voice_.cursor = std::make_shared<StreamCursor>();
            voice_.cursor->window.resize(static_cast<size_t>(kWindowFrames * channels_));
            voice_.cursor->stream = mixer_.NewStream(voice_.clip, heldFrames_);
        }
        return *voice_.cursor;
    }
    // A window from frame on, of the `needed` frames due now and, live, what else the music
    // thread has decoded (a frame taken before it is decoded would be silence).
    void Refill(StreamCursor& c, int64_t frame, int64_t needed) {
        // Behind where its stream has got to (a copy of this voice read on): a new one from here.
        if (c.stream && frame < c.stream->Position()) c.stream = nullptr;
        if (!c.stream) c.stream = mixer_.NewStream(voice_.clip, frame);
        int64_t n = kWindowFrames;
        if (!c.stream->inlineFill())
            n = std::clamp<int64_t>(c.stream->Ahead(frame), std::min<int64_t>(needed, n), n);
        n = std::min<int64_t>(n, voice_.clip->frames() - frame);
        c.stream->Read(frame, c.window.data(), static_cast<int>(n));
        c.start = frame;
        c.count = static_cast<int>(n);
        if (!c.reported && c.stream->failed()) {
            c.reported = true;
            logging::Warning("sound: '" + voice_.clip->name() + "' cannot be read on (" +
                             c.stream->error() + "); it plays on as silence");
        }
    }

    Mixer& mixer_;
    Voice& voice_;
    const float* head_ = nullptr;
    int64_t heldFrames_ = 0;
    int channels_ = 1;
};

Mixer::Mixer() = default;
Mixer::~Mixer() = default;

std::shared_ptr<Stream> Mixer::NewStream(const ClipRef& clip, int64_t start) {
    // Played live, the music thread fills it and mixing never waits; otherwise (headless, a
    // file) it is filled as it is read, so every frame is there.
    const bool live = output_ && output_->realtime();
    auto stream = std::make_shared<Stream>(clip, start, !live);
    if (live) {
        if (!streamer_) streamer_ = std::make_unique<Streamer>();
        streamer_->Add(stream);
    }
    return stream;
}

bool Mixer::Render(Voice& v, float* stereo, int n, int outRate, float gain, bool loop,
                   int fadeFrames) {
    if (v.clip->streamed()) {
        StreamedFrames frames(*this, v);
        return RenderVoice(v, frames, stereo, n, outRate, gain, loop, fadeFrames);
    }
    HeldFrames frames(*v.clip);
    return RenderVoice(v, frames, stereo, n, outRate, gain, loop, fadeFrames);
}

int Mixer::FadeFrames(int outRate) {
    return std::max(1, static_cast<int>(std::lround(fadeSeconds * outRate)));
}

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

void Mixer::Release(Voice voice, float gain, bool loop) {
    // A voice never mixed, or still silent at the start of its fade-in, has nothing to fade.
    if (!voice.clip || voice.rate == 0 || voice.level <= 0.0f || !(gain > 0.0f)) return;
    const int fade = FadeFrames(voice.rate);
    voice.slope = -voice.level / static_cast<float>(fade);
    voice.ramp = fade;
    fading_.push_back({std::move(voice), gain, loop});
}

void Mixer::Advance(double seconds) {
    int64_t owed = 0;
    if (seconds > 0.0 && std::isfinite(seconds)) {
        // A hair of slack, so that frame times that are a rounding error short of a whole
        // number of output frames still count as that number.
        const double total = carry_ + seconds * defaultRate;
        const double whole = std::floor(total + 1e-6);
        carry_ = total - whole;
        owed = static_cast<int64_t>(std::min(whole, 1e15));
    }
    if (output_) {
        if (streamer_ && !streamer_->threaded()) streamer_->TopUp();
        const int64_t wanted = output_->FramesToMix(owed);
        chunk_.resize(2 * outputChunk);
        for (int64_t left = wanted; left > 0;) {
            const int n = static_cast<int>(std::min<int64_t>(left, outputChunk));
            std::fill(chunk_.begin(), chunk_.begin() + 2 * n, 0.0f);
            Mix(chunk_.data(), n, defaultRate);  // does nothing while paused: silence
            output_->Write(chunk_.data(), n);
            left -= n;
        }
        return;
    }
    // Chunks, so a long headless step cannot overflow the frame count.
    for (int64_t left = paused ? 0 : owed; left > 0;) {
        const int n = static_cast<int>(std::min<int64_t>(left, 1 << 20));
        Mix(nullptr, n, defaultRate);
        left -= n;
    }
}

void Mixer::MixFading(float* stereo, int n, int outRate) {
    const int fade = FadeFrames(outRate);
    size_t kept = 0;
    for (size_t i = 0; i < fading_.size(); ++i) {
        Fading& f = fading_[i];
        if (Render(f.voice, stereo, n, outRate, f.gain, f.loop, fade)) {
            if (kept != i) fading_[kept] = std::move(f);
            ++kept;
        }
    }
    fading_.resize(kept);
}

void Mixer::ApplyListener(const float* mix, float* out, int n, int outRate) {
    const float target = Unit(listenerVolume);
    float gain = listenerGain_;
    if (gain == target) {
        if (out)
            for (int i = 0; i < 2 * n; ++i)
                out[i] += mix[i] * gain;
        return;
    }
    // Towards the target by at most full scale per fade, one step per frame, the first one
    // applied to this block's first frame.
    const float step = 1.0f / static_cast<float>(FadeFrames(outRate));
    for (int i = 0; i < n; ++i) {
        // Lands on the target exactly, whatever the rounding of the steps before.
        if (std::abs(target - gain) <= step * 1.001f)
            gain = target;
        else
            gain += gain < target ? step : -step;
        if (out) {
            out[2 * i] += mix[2 * i] * gain;
            out[2 * i + 1] += mix[2 * i + 1] * gain;
        }
    }
    listenerGain_ = gain;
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
    if (!listenerStarted_) {
        listenerGain_ = Unit(listenerVolume);
        listenerStarted_ = true;
    }
    const int fade = FadeFrames(outRate);
    float* block = block_.data();
    float* sum = sum_.data();
    for (int done = 0; done < frames; done += blockFrames) {
        const int n = std::min(blockFrames, frames - done);
        std::fill(sum, sum + 2 * n, 0.0f);
        // Nothing called from here joins or leaves the list.
        for (SoundPlayer* p : players_) {
            const bool clip = p->main_.clip && !p->paused_;  // a paused clip holds its place
            const bool sounding = clip || !p->oneShots_.empty();
            if (!sounding && p->silentRun_ >= SoundPlayer::outputHistory) continue;
            std::fill(block, block + 2 * n, 0.0f);
            const float gain = Unit(p->volume);
            if (clip && !Render(p->main_, block, n, outRate, gain, p->loop, fade))
                p->main_ = Voice();
            auto& shots = p->oneShots_;
            size_t kept = 0;
            for (size_t i = 0; i < shots.size(); ++i)
                if (Render(shots[i], block, n, outRate, gain * shots[i].volumeScale, false, fade)) {
                    if (kept != i) shots[kept] = std::move(shots[i]);
                    ++kept;
                }
            shots.resize(kept);
            p->Record(block, n);
            if (out) {
                // The channel's volume, from where the last block left it to where it is now.
                const float from = channelGain_[static_cast<int>(p->channel)];
                const float step = (ChannelGain(p->channel) - from) / static_cast<float>(n);
                for (int i = 0; i < n; ++i) {
                    const float g = from + step * static_cast<float>(i + 1);
                    sum[2 * i] += block[2 * i] * g;
                    sum[2 * i + 1] += block[2 * i + 1] * g;
                }
            }
        }
        for (Channel c : {Channel::Effects, Channel::Music})
            channelGain_[static_cast<int>(c)] = ChannelGain(c);
        MixFading(sum, n, outRate);
        ApplyListener(sum, out ? out + 2 * done : nullptr, n, outRate);
    }
}

}  // namespace sound
