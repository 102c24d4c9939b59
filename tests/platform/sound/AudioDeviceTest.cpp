// AudioDeviceTest: SDL's dummy and disk drivers pulling from the mixer, underruns, no device.
//
// The dummy and disk drivers run SDL's audio thread at the pace of a real card. The waits below
// only guard against hanging; nothing here depends on how fast anything runs.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/sound/AudioDevice.h"
#include "platform/sound/SoundPlayer.h"

namespace fs = std::filesystem;

namespace {

using sound::AudioDevice;
using sound::Clip;
using sound::SoundPlayer;

// Runs step (a frame, or nothing) every few milliseconds until done() or 10 s have passed.
bool Until(
    const std::function<bool()>& done, const std::function<void()>& step = [] {}) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return true;
}

AudioDevice::Settings Driver(const char* name) {
    AudioDevice::Settings s;
    s.driver = name;
    return s;
}

TEST(AudioDevice, TheCallbackPullsWhatTheFramesMixAndCountsUnderrunsWhenTheyStop) {
    platform::Engine engine(1);
    AudioDevice device;
    ASSERT_TRUE(device.Open(Driver("dummy")));
    ASSERT_TRUE(device.isOpen());
    engine.sound.SetOutput(&device);
    SoundPlayer& p = engine.scene.Create("music").AddBehaviour<SoundPlayer>(
        Clip::Sine("tone", 440.0, 10.0, 0.5f));
    p.Play();

    const sound::AudioFeed& feed = *device.feed();
    const auto frame = [&] { engine.Frame(1.0 / 60.0); };
    ASSERT_TRUE(Until([&] { return feed.framesPulled() >= 48000 / 4; }, frame));
    EXPECT_TRUE(p.isPlaying());
    EXPECT_GT(p.time(), 0.25);  // the game's clock is the card's, a lead ahead

    // The game stops producing (a long hitch): the callback runs dry, and says so.
    const int64_t before = device.underruns();
    ASSERT_TRUE(Until([&] { return device.underruns() > before; }));
    const int lead = feed.lead();
    frame();
    EXPECT_GT(feed.lead(), lead);  // it queues more from now on

    engine.sound.SetOutput(nullptr);
    const int64_t counted = device.underruns();
    device.Close();
    EXPECT_FALSE(device.isOpen());
    EXPECT_GE(device.underruns(), counted);  // still there for the run's figures
    ASSERT_TRUE(device.Open(Driver("dummy")));
    EXPECT_EQ(device.underruns(), 0);  // a new start
}

// The disk driver writes what the callback hands SDL to a file: the mixer's samples, in order,
// in the format asked for, with nothing converted on the way.
TEST(AudioDevice, TheCardGetsTheMixersSamplesExactly) {
    std::string pattern = (fs::temp_directory_path() / "octaroll-audio-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path raw = dir / "card.raw";
    ::setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);

    std::vector<float> ramp(4000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) / 4000.0f;
    platform::Engine engine(1);
    {
        AudioDevice device;
        AudioDevice::Settings settings = Driver("disk");
        settings.leadFrames = 6144;  // the whole ramp is queued by the first frame
        ASSERT_TRUE(device.Open(settings));
        engine.sound.SetOutput(&device);
        SoundPlayer& p = engine.scene.Create("ramp").AddBehaviour<SoundPlayer>(
            Clip::Create("ramp", ramp, 48000, 1));
        p.volume = 0.5f;
        p.Play();
        const auto frame = [&] { engine.Frame(1.0 / 60.0); };
        ASSERT_TRUE(Until([&] { return device.feed()->framesPulled() >= 12000; }, frame));
        engine.sound.SetOutput(nullptr);
    }
    ::unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(raw, std::ios::binary);
    std::vector<float> card;
    float v = 0.0f;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v))
        card.push_back(v);
    fs::remove_all(dir);
    // Silence while the device waited for the first frame, then the ramp on both sides.
    size_t at = 0;
    while (at < card.size() && card[at] == 0.0f)
        ++at;
    ASSERT_GE(card.size(), at + 2 * (ramp.size() - 1));
    ASSERT_EQ(at % 2, 0u);
    for (size_t i = 1; i < ramp.size(); ++i) {
        ASSERT_EQ(card[at + 2 * (i - 1)], 0.5f * ramp[i]) << i;
        ASSERT_EQ(card[at + 2 * (i - 1) + 1], 0.5f * ramp[i]) << i;
    }
}

// No device: one warning, and the game runs on silent with the headless clock.
TEST(AudioDevice, WithoutADeviceTheGameRunsOnTheVirtualClock) {
    std::vector<std::string> lines;
    logging::SetCapture([&](logging::Level level, std::string_view m) {
        if (level != logging::Level::Info) lines.emplace_back(m);
    });
    AudioDevice device;
    const bool opened = device.Open(Driver("no-such-driver"));
    logging::SetCapture(nullptr);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.feed(), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("audio: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("without sound"), std::string::npos) << lines[0];

    platform::Engine engine(1);
    engine.sound.SetOutput(&device);
    SoundPlayer& p =
        engine.scene.Create("music").AddBehaviour<SoundPlayer>(Clip::Silence("one second", 1.0));
    p.Play();
    for (int i = 0; i < 59; ++i)
        engine.Frame(1.0 / 60.0);
    EXPECT_TRUE(p.isPlaying());
    engine.Frame(1.0 / 60.0);
    EXPECT_FALSE(p.isPlaying());
    engine.sound.SetOutput(nullptr);
}

}  // namespace
