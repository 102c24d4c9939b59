// Mixer: every sound player's voices, the listener volume, and the mix that plays them.
//
// The engine owns one (engine().sound). Sound players join it in OnEnable and leave in
// OnDisable. Mix is the one place where playback moves forward:
//   Mix(out, frames, rate)  adds frames stereo frames (interleaved L R) of every playing voice,
//                           times its player's volume (and a one-shot's volume scale), times
//                           listenerVolume, into out, then moves those voices on. Mono clips go
//                           to both channels; a clip at another rate is resampled by linear
//                           interpolation. Nothing is clipped here: the device clamps.
//   Advance(seconds)        the virtual clock of a headless run: the same mix into nothing, for
//                           seconds * 48000 frames (fractions carried to the next call). The
//                           engine calls it at the end of every frame with the unscaled frame
//                           time, so music plays on through a time-scale pause.
// While paused, neither moves anything.
//
// When a clip ends: a voice stops on the output frame at which its position reaches the clip's
// length, inside the Mix or Advance that gets there. A 1.0 s clip started before frame 1 and
// advanced by 1/60 s per frame has played 59/60 s after frame 59 (still playing) and stops in
// frame 60's Advance: from frame 61's frame steps on, isPlaying() is false. A looping voice
// wraps to the start at that frame instead; one-shots end and are dropped.
//
// Threads. Today all of this runs on the main thread. When the SDL device lands, its callback
// calls Mix on the audio thread; everything else here and on SoundPlayer stays main-thread only.
// The state Mix changes (the player list, each player's voices and output history) is touched
// only by Mixer and by SoundPlayer's Play, Stop, PlayOneShot, isPlaying, time and
// GetOutputData, so one mutex held by Mix and those calls is all the device needs; the reads of
// volume, loop, listenerVolume and paused then become a snapshot the main thread takes under it
// once per frame. Clips are immutable and shared, so a voice keeps its clip alive whatever the
// main thread does with its own references.
#pragma once

#include <vector>

namespace sound {

class SoundPlayer;

class Mixer {
  public:
    static constexpr int defaultRate = 48000;

    float listenerVolume = 1.0f;  // 0..1
    bool paused = false;

    void Advance(double seconds);
    void Mix(float* out, int frames, int outRate = defaultRate);

    // Called by SoundPlayer from OnEnable / OnDisable.
    void Register(SoundPlayer& player);
    void Unregister(SoundPlayer& player);
    const std::vector<SoundPlayer*>& players() const { return players_; }

  private:
    static constexpr int blockFrames = 512;

    std::vector<SoundPlayer*> players_;  // in order of joining
    std::vector<float> block_ = std::vector<float>(2 * blockFrames);
    double carry_ = 0.0;  // output frames owed to the next Advance
    bool reportedBadRate_ = false;
};

}  // namespace sound
