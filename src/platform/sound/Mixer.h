// Mixer: every sound player's voices, the listener volume, and the mix that plays them.
//
// The engine owns one (engine().sound). Sound players join it in OnEnable and leave in
// OnDisable. Mix is the one place where playback moves forward:
//   Mix(out, frames, rate)  adds frames stereo frames (interleaved L R) of every playing voice,
//                           times its player's volume (and a one-shot's volume scale), times
//                           the listener gain, into out, then moves those voices on. Mono clips
//                           go to both channels; a clip at another rate is resampled by linear
//                           interpolation. Nothing is clipped here: the device clamps.
//   Advance(seconds)        called by the engine at the end of every frame with the unscaled
//                           frame time, so music plays on through a time-scale pause. With no
//                           output (a silent headless run) it is the virtual clock: the same mix
//                           into nothing, for seconds * 48000 frames (fractions carried to the
//                           next call). With an output (SetOutput) it mixes as many frames as
//                           the output asks for (see Output.h) and hands them over.
// While paused, no voice moves and nothing is mixed; Advance still hands its output the frames
// it asks for, as silence, so a device does not starve and a file keeps the run's length.
//
// When a clip ends: a voice stops on the output frame at which its position reaches the clip's
// length, inside the Mix or Advance that gets there. A 1.0 s clip started before frame 1 and
// advanced by 1/60 s per frame has played 59/60 s after frame 59 (still playing) and stops in
// frame 60's Advance: from frame 61's frame steps on, isPlaying() is false. A looping voice
// wraps to the start at that frame instead; one-shots end and are dropped.
//
// No clicks. A voice that starts on a non-zero sample fades in over fadeSeconds; one that is
// stopped while sounding (Stop, a Play that restarts, a player disabled or destroyed) is handed
// to the mixer, which fades it out over fadeSeconds and drops it. The player reports it stopped
// at once; the fading voice is heard in the mix but not in the player's GetOutputData. A change
// of listenerVolume (the mute) reaches the mix as a ramp of at most 1 per fadeSeconds; the gain
// starts at listenerVolume as it is at the first Mix. A player's own volume is applied as is.
// Each player belongs to a channel (music or effects, SoundPlayer::channel) whose volume
// (channelVolume, the player's settings) scales it between its own output, which the spectrum
// reads, and the listener; a change reaches the mix as a ramp over the next block (512 frames).
//
// Threads. Everything here and on SoundPlayer runs on the main thread. The audio device does not
// call Mix: the main thread mixes a few tens of milliseconds ahead into the device's lock-free
// ring (AudioDevice.h), which the device's callback drains. So the mixer needs no lock, the
// clock that ends clips is the same one a headless run uses, and a file written headless holds
// exactly the samples a device would have played.
//
// Streamed clips (the music) are read a window at a time from a stream of each voice's own
// (Stream.h). With an output that plays in real time (Output::realtime), the mixer's music thread
// (Streamer.h) decodes them ahead and the main thread never waits; a frame not decoded in time
// plays as silence. Otherwise each stream is decoded as it is read, so a headless run or a file
// has every frame. Either way the players' output history (and so the spectrum) and the output
// hold exactly what was mixed.
#pragma once

#include <memory>
#include <vector>

#include "platform/sound/Voice.h"

namespace sound {

class Output;
class SoundPlayer;
class Stream;
class Streamer;

class Mixer {
  public:
    static constexpr int defaultRate = 48000;
    static constexpr double fadeSeconds = 0.005;
    // Largest piece Advance hands its output at once.
    static constexpr int outputChunk = 1024;

    // Output frames of a fade at that rate (at least 1): 240 at 48 kHz.
    static int FadeFrames(int outRate);

    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    float listenerVolume = 1.0f;  // 0..1
    // By Channel: 0 effects, 1 music; 0..1, values outside are clamped when mixing.
    float channelVolume[2] = {1.0f, 1.0f};
    bool paused = false;

    // What a channel's volume is now, clamped to 0..1.
    float ChannelGain(Channel channel) const;

    void Advance(double seconds);
    void Mix(float* out, int frames, int outRate = defaultRate);

    // Not owned; nullptr for none. Set or cleared between frames; the host clears it before the
    // output goes away.
    void SetOutput(Output* output) { output_ = output; }
    Output* output() const { return output_; }

    // Called by SoundPlayer from OnEnable / OnDisable.
    void Register(SoundPlayer& player);
    void Unregister(SoundPlayer& player);
    const std::vector<SoundPlayer*>& players() const { return players_; }

    // Called by SoundPlayer for a voice it stops: gain is the player's volume times the voice's
    // scale at that moment; loop whether it keeps looping while it fades.
    void Release(Voice voice, float gain, bool loop);
    // Stopped voices still fading out.
    int fadingVoices() const { return static_cast<int>(fading_.size()); }

  private:
    class StreamedFrames;
    static constexpr int blockFrames = 512;

    // Mixes one voice (see RenderVoice in Mixer.cpp); false once it has ended.
    bool Render(Voice& v, float* stereo, int n, int outRate, float gain, bool loop, int fadeFrames);
    // A stream of a streamed clip from frame start: filled by the music thread when the output
    // plays in real time, else by its reads.
    std::shared_ptr<Stream> NewStream(const ClipRef& clip, int64_t start);

    struct Fading {
        Voice voice;
        float gain;
        bool loop;
    };

    void MixFading(float* stereo, int n, int outRate);
    void ApplyListener(const float* mix, float* out, int n, int outRate);

    std::vector<SoundPlayer*> players_;  // in order of joining
    std::vector<Fading> fading_;
    std::vector<float> block_ = std::vector<float>(2 * blockFrames);  // one player's voices
    std::vector<float> sum_ = std::vector<float>(2 * blockFrames);    // all of them
    std::vector<float> chunk_;                                        // Advance's, for output_
    Output* output_ = nullptr;
    float listenerGain_ = 1.0f;            // what is applied, moving towards listenerVolume
    float channelGain_[2] = {1.0f, 1.0f};  // what each channel's last block ended on
    bool listenerStarted_ = false;
    double carry_ = 0.0;  // output frames owed to the next Advance
    bool reportedBadRate_ = false;
    std::unique_ptr<Streamer> streamer_;  // the music thread, from the first live stream on
};

}  // namespace sound
