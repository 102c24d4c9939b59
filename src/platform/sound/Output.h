// Output: where the mixer's Advance sends what it mixed: the audio device, or a WAV file.
//
// The host gives the engine's mixer one output (Mixer::SetOutput), or none for a silent
// headless run. Advance, called by the engine at the end of every frame on the main thread,
// first asks the output how many frames to mix, then hands them over in order, in pieces of
// at most Mixer::outputChunk frames. Both calls are on the main thread.
#pragma once

#include <cstdint>

namespace sound {

class Output {
  public:
    virtual ~Output() = default;

    // clockFrames: what the virtual clock owes for this frame's time. A file takes exactly that,
    // so that it lasts as long as the run; the device takes what keeps its buffer topped up, so
    // that playback follows the sound card's clock and not the frame timer.
    virtual int64_t FramesToMix(int64_t clockFrames) = 0;
    // Interleaved L R frames, after the listener volume, not clamped.
    virtual void Write(const float* stereo, int frames) = 0;
    // Whether what is written plays as it comes (a sound card): then nothing may wait for the
    // music to be decoded. A file takes its time.
    virtual bool realtime() const { return false; }
};

}  // namespace sound
