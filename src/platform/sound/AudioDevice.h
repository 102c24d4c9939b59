// AudioDevice: the sound card, through SDL: 48 kHz stereo float, fed from the mixer.
//
// The host opens one and gives it to the engine's mixer as its output (Mixer::SetOutput), and
// clears that before closing it. Each frame the mixer's Advance, on the main thread, tops up
// the device's AudioFeed to its lead; SDL's audio thread calls the callback, which only pulls
// from the feed's lock-free ring: it never takes a lock the main thread holds and never waits
// for it. See AudioFeed.h for underruns and the lead.
//
// Why mix ahead rather than mix in the callback: the voices, the clock that ends clips and the
// players' output history stay on the main thread, so nothing is locked, the game sees the same
// playback whether a device, a file or nothing takes the sound, and the callback's work is a
// copy. The cost is the lead: a sound is heard about 43 ms (plus the card's own buffer) after
// the frame that started it.
//
// The device starts paused and starts playing at the first Write, so it does not begin with an
// underrun. Opening fails cleanly: one warning line, and the device then acts as no device at
// all (FramesToMix passes the virtual clock through, Write drops the sound), so the game runs on
// silent with the same timing as headless. Everything here is main-thread only, except the
// counters of feed(), which may be read from anywhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sound/AudioFeed.h"
#include "platform/sound/Output.h"

namespace sound {

class AudioDevice final : public Output {
  public:
    static constexpr int rate = 48000;

    struct Settings {
        std::string driver;        // SDL audio driver ("dummy", "disk"...); empty: SDL's choice
        int callbackFrames = 512;  // what SDL asks for at a time, about 10.7 ms
        int leadFrames = 2048;     // queued ahead at the end of a frame, about 43 ms
        int maxLeadFrames = 6144;  // the most the lead grows to after underruns, 128 ms
    };

    AudioDevice();
    ~AudioDevice() override;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // False (with the warning logged) when SDL's audio or the device cannot be opened.
    bool Open(const Settings& settings);
    bool Open() { return Open(Settings()); }
    // Stops the callback and releases the device; Open may be called again.
    void Close();
    bool isOpen() const { return device_ != 0; }

    int64_t FramesToMix(int64_t clockFrames) override;
    void Write(const float* stereo, int frames) override;
    // A window's run is live whether or not the card opened: it never waits for the music.
    bool realtime() const override { return true; }

    // While open; nullptr otherwise.
    const AudioFeed* feed() const { return feed_.get(); }
    // Callbacks that found the feed short since the last Open; kept after Close, so that the
    // host can report it at the end.
    int64_t underruns() const { return feed_ ? feed_->underruns() : underrunsAtClose_; }

  private:
    static void Callback(void* self, unsigned char* stream, int bytes);

    std::string driverHint_;  // set by Open, reset by Close
    uint32_t device_ = 0;     // SDL_AudioDeviceID, 0: none
    std::unique_ptr<AudioFeed> feed_;
    bool playing_ = false;  // unpaused by the first Write
    int64_t underrunsAtClose_ = 0;
};

}  // namespace sound
