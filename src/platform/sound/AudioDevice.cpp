// AudioDevice: SDL's device and callback on one side of the feed, the mixer on the other.
#include "platform/sound/AudioDevice.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/log/Log.h"

namespace sound {

AudioDevice::AudioDevice() = default;

AudioDevice::~AudioDevice() {
    Close();
}

bool AudioDevice::Open(const Settings& settings) {
    Close();
    const int callbackFrames = std::clamp(settings.callbackFrames, 64, 8192);
    underrunsAtClose_ = 0;
    driverHint_ = settings.driver;
    if (!driverHint_.empty())
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driverHint_.c_str(), SDL_HINT_OVERRIDE);
    const auto fail = [&](const std::string& what) {
        logging::Warning("audio: " + what + " (" + SDL_GetError() +
                         "); the game runs on without sound");
        if (!driverHint_.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        driverHint_.clear();
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("cannot start SDL audio");

    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(callbackFrames);
    want.callback = &AudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The feed must exist before the device can call back.
    feed_ =
        std::make_unique<AudioFeed>(callbackFrames, settings.leadFrames, settings.maxLeadFrames);
    // No changes allowed: if the card wants something else, SDL converts, so the mixer always
    // runs at 48 kHz and the callback always gets the format it asked for.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        feed_.reset();
        const bool opened = fail("no sound device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return opened;
    }
    device_ = id;  // SDL keeps it paused until the first Write
    playing_ = false;
    logging::Info(std::string("audio: ") + SDL_GetCurrentAudioDriver() + ", " +
                  std::to_string(rate) + " Hz stereo, " + std::to_string(feed_->lead()) +
                  " frames ahead");
    return true;
}

void AudioDevice::Close() {
    if (device_ == 0) return;
    // Returns once the callback has finished and will not run again.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    underrunsAtClose_ = feed_->underruns();
    feed_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (!driverHint_.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    driverHint_.clear();
}

int64_t AudioDevice::FramesToMix(int64_t clockFrames) {
    return feed_ ? feed_->FramesToMix(clockFrames) : clockFrames;
}

void AudioDevice::Write(const float* stereo, int frames) {
    if (!feed_ || frames <= 0) return;
    feed_->Write(stereo, frames);
    if (!playing_) {
        playing_ = true;
        SDL_PauseAudioDevice(device_, 0);
    }
}

void AudioDevice::Callback(void* self, unsigned char* stream, int bytes) {
    static_cast<AudioDevice*>(self)->feed_->Pull(reinterpret_cast<float*>(stream),
                                                 bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace sound
