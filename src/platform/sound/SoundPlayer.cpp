// SoundPlayer: starting and stopping voices, and the output history.
#include "platform/sound/SoundPlayer.h"

#include <algorithm>
#include <string>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/sound/Mixer.h"
#include "platform/sound/Stream.h"

namespace sound {

SoundPlayer::SoundPlayer(const SoundPlayer& other)
    : Behaviour(other),
      clip(other.clip),
      volume(other.volume),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      channel(other.channel) {}

bool SoundPlayer::CanPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    logging::Warning(std::string("sound player on '") + object().name + "': " + what +
                     " while disabled or inactive; ignored");
    return false;
}

namespace {

// A clip that starts away from zero would click in at full level.
bool StartsAwayFromZero(const Clip& clip) {
    for (int c = 0; c < clip.channels(); ++c)
        if (clip.samples()[c] != 0.0f) return true;
    return false;
}

float Unit(float v) {
    return v > 0.0f ? std::min(v, 1.0f) : 0.0f;
}

}  // namespace

float SoundPlayer::Gain() {
    return Unit(volume) * engine().sound.ChannelGain(channel);
}

void SoundPlayer::Release(Voice& voice) {
    if (registered_ && voice.clip)
        engine().sound.Release(std::move(voice), Gain() * voice.volumeScale, loop);
    voice = Voice();
}

void SoundPlayer::Play() {
    if (!CanPlay("Play")) return;
    paused_ = false;
    Release(main_);
    if (!clip) {
        logging::Warning("sound player on '" + object().name + "': Play with no clip; ignored");
        return;
    }
    // An empty clip has already ended.
    if (clip->frames() == 0) return;
    main_.clip = clip;
    main_.fadeIn = StartsAwayFromZero(*clip);
}

void SoundPlayer::Stop() {
    paused_ = false;
    Release(main_);
    for (Voice& v : oneShots_) {
        // One-shots never loop, whatever the player's clip does.
        if (registered_ && v.clip)
            engine().sound.Release(std::move(v), Gain() * v.volumeScale, false);
    }
    oneShots_.clear();
}

void SoundPlayer::Pause() {
    if (!isPlaying()) return;
    paused_ = true;
    // What was sounding fades out in the mixer; the clip keeps its place here.
    if (registered_ && main_.rate != 0) {
        Voice fading = main_;
        engine().sound.Release(std::move(fading), Gain() * main_.volumeScale, loop);
    }
}

void SoundPlayer::UnPause() {
    if (!paused_) return;
    paused_ = false;
    // Back in from silence without a click, where it was held.
    if (main_.rate != 0) {
        const int fade = Mixer::FadeFrames(main_.rate);
        main_.level = 0.0f;
        main_.slope = 1.0f / static_cast<float>(fade);
        main_.ramp = fade;
    }
}

void SoundPlayer::PlayOneShot(ClipRef oneShot, float volumeScale) {
    if (!CanPlay("PlayOneShot")) return;
    if (!oneShot) {
        logging::Warning("sound player on '" + object().name +
                         "': PlayOneShot with no clip; ignored");
        return;
    }
    if (oneShot->frames() == 0) return;
    Voice v;
    v.fadeIn = StartsAwayFromZero(*oneShot);
    v.clip = std::move(oneShot);
    v.volumeScale = volumeScale;
    oneShots_.push_back(std::move(v));
}

int64_t SoundPlayer::framesReady() const {
    if (!main_.clip) return 0;
    const Clip& c = *main_.clip;
    const int64_t at = main_.rate ? main_.phase / main_.rate : 0;
    if (!c.streamed()) return c.frames() - at;
    int64_t ready = std::max<int64_t>(0, c.headFrames() - at);
    // Then what its window holds from there, and its stream after that.
    int64_t from = std::max(at, c.headFrames());
    if (const StreamCursor* cursor = main_.cursor.get()) {
        if (from >= cursor->start && from < cursor->start + cursor->count) {
            ready += cursor->start + cursor->count - from;
            from = cursor->start + cursor->count;
        }
        if (cursor->stream) ready += cursor->stream->Ahead(from);
    }
    return std::min(ready, c.frames() - at);
}

double SoundPlayer::time() const {
    if (!main_.clip || main_.rate == 0) return 0.0;
    return static_cast<double>(main_.phase) / main_.rate / main_.clip->sampleRate();
}

void SoundPlayer::GetOutputData(std::span<float> samples) const {
    const int n = static_cast<int>(samples.size());
    for (int k = 0; k < n; ++k) {
        const int back = n - 1 - k;  // 0 is the newest sample
        if (back >= outputHistory) {
            samples[k] = 0.0f;
        } else {
            samples[k] = history_[(historyPos_ - 1 - back + 2 * outputHistory) % outputHistory];
        }
    }
}

void SoundPlayer::Record(const float* stereo, int frames) {
    if (frames <= 0) return;
    // The trailing zeros of this block; all of it silent adds to the run before.
    int last = frames;
    while (last > 0 && stereo[2 * (last - 1)] == 0.0f)
        --last;
    const int trailing = frames - last;
    silentRun_ = std::min(last == 0 ? silentRun_ + trailing : trailing, outputHistory);
    // Only the newest outputHistory samples can stay in the history; they go in as two runs,
    // up to the end of the ring and on from its start.
    const int skip = std::max(0, frames - outputHistory);
    const int pos = (historyPos_ + skip) % outputHistory;
    const int first = std::min(frames - skip, outputHistory - pos);
    float* h = history_.data();
    const float* in = stereo + 2 * skip;
    for (int i = 0; i < first; ++i)
        h[pos + i] = in[2 * i];
    for (int i = first; i < frames - skip; ++i)
        h[i - first] = in[2 * i];
    historyPos_ = (pos + frames - skip) % outputHistory;
}

void SoundPlayer::ClearHistory() {
    history_.fill(0.0f);
    silentRun_ = outputHistory;
}

void SoundPlayer::OnEnable() {
    engine().sound.Register(*this);
    if (playOnAwake) Play();
}

void SoundPlayer::OnDisable() {
    Stop();
    engine().sound.Unregister(*this);
    ClearHistory();
}

}  // namespace sound
