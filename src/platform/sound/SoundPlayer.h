// SoundPlayer: plays a clip (music, a loop, a sound effect) and one-shots over it.
//
// Play() starts the clip from the beginning (the clip as it is at that call: assigning another
// clip takes effect at the next Play). Stop() ends the clip and every one-shot. Pause() holds a
// playing clip where it is (isPlaying() turns false, isPaused() true, time() stays) and UnPause()
// goes on from there; neither starts a clip that is not playing or paused, and Play or Stop end
// a pause. One-shots are effects laid over the clip: a pause leaves them to finish. PlayOneShot
// adds a sound that overlaps the clip and any other one-shots; it plays once at volume *
// volumeScale and is not part of isPlaying() or time(), which are about the clip. volume and loop
// are read while mixing, so changing them affects what is playing now. Stopping is immediate for
// isPlaying(), time() and oneShotsPlaying(); what was sounding fades out in the mixer over a few
// milliseconds, and a clip that starts away from zero fades in, so neither clicks (Mixer.h).
//
// The player registers with the engine's mixer (engine().sound) in OnEnable and leaves it in
// OnDisable, which also stops everything: a disabled player is silent and stays stopped when
// enabled again (unless playOnAwake, which plays the clip on every enable). Play and PlayOneShot
// on a player that is disabled or on an inactive object do nothing but log a warning naming it.
// They may be called before the player's own OnEnable (from another behaviour's Awake): the
// sound starts when the player joins the mixer.
//
// Playback follows the mixer's clock: the audio device's, or headless the virtual clock the
// engine advances every frame (see Mixer.h for exactly when a clip ends).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/sound/Clip.h"
#include "platform/sound/Voice.h"

namespace sound {

class Mixer;

class SoundPlayer : public scene::Behaviour {
  public:
    // Samples of channel 0 kept for GetOutputData (the spectrum reads them).
    static constexpr int outputHistory = 2048;

    SoundPlayer() = default;
    explicit SoundPlayer(ClipRef clip) : clip(std::move(clip)) {}
    // A copy has the settings (clip, volume, loop, playOnAwake, channel), not what is playing.
    SoundPlayer(const SoundPlayer& other);

    ClipRef clip;
    float volume = 1.0f;  // 0..1, values outside are clamped when mixing
    bool loop = false;
    bool playOnAwake = false;
    Channel channel = Channel::Effects;  // whose volume scales it in the mix

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(ClipRef oneShot, float volumeScale = 1.0f);

    bool isPlaying() const { return main_.clip != nullptr && !paused_; }
    bool isPaused() const { return paused_; }
    // Seconds into the clip that is playing or paused (0 when stopped).
    double time() const;
    int oneShotsPlaying() const { return static_cast<int>(oneShots_.size()); }
    // Frames of the clip, from where it is, that can be mixed now: the rest of a clip held
    // whole; of a streamed one, what its head and its stream hold decoded ahead (in a live run
    // the music thread keeps that ahead of the mix).
    int64_t framesReady() const;

    // The last samples.size() samples of this player's output, channel 0, oldest first, after
    // its volume and before the listener volume. Beyond outputHistory, or before anything was
    // mixed, the samples read 0.
    void GetOutputData(std::span<float> samples) const;
    // True when the last `samples` samples GetOutputData would give are all 0 (nothing to
    // analyse: a stopped player, once its tail has left the history).
    bool OutputSilentFor(int samples) const { return silentRun_ >= samples; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class Mixer;

    bool CanPlay(const char* what) const;
    // Hands a sounding voice to the mixer to fade out, and clears it.
    void Release(Voice& voice);
    // The volume a voice of this player is mixed at: its own times its channel's.
    float Gain();
    void Record(const float* stereo, int frames);
    void ClearHistory();

    Voice main_;
    std::vector<Voice> oneShots_;
    std::array<float, outputHistory> history_{};
    int historyPos_ = 0;             // where the next sample goes
    int silentRun_ = outputHistory;  // trailing zeros in history_, capped
    bool registered_ = false;
    bool paused_ = false;  // main_ holds the paused clip and its place
};

}  // namespace sound
