// MixerTest: what Mix adds into the output: sums, volumes, channels, resampling, history, pause.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/sound/Mixer.h"
#include "platform/sound/Output.h"
#include "platform/sound/SoundPlayer.h"

namespace {

using sound::Clip;
using sound::SoundPlayer;

class MixerTest : public ::testing::Test {
  protected:
    SoundPlayer& Playing(sound::ClipRef clip, float volume = 1.0f) {
        SoundPlayer& p = engine.scene.Create("player").AddBehaviour<SoundPlayer>(std::move(clip));
        p.volume = volume;
        p.Play();
        return p;
    }
    // Mixes frames into a fresh buffer (stereo interleaved).
    std::vector<float> Mix(int frames, int rate = sound::Mixer::defaultRate) {
        std::vector<float> out(2 * frames, 0.0f);
        mixer.Mix(out.data(), frames, rate);
        return out;
    }
    // Mixes past the fade-in of clips that start away from zero.
    void Settle() { Mix(sound::Mixer::FadeFrames(sound::Mixer::defaultRate)); }
    platform::Engine engine{1};
    sound::Mixer& mixer = engine.sound;
};

TEST_F(MixerTest, PlayersSumExactlyAtTheirVolumes) {
    Playing(Clip::Constant("a", 0.25f, 1.0), 1.0f);
    Playing(Clip::Constant("b", 0.5f, 1.0), 0.5f);
    Settle();
    // Across a block boundary too.
    for (float v : Mix(1500))
        ASSERT_EQ(v, 0.5f);
}

TEST_F(MixerTest, OutputIsAddedToWhatIsThere) {
    Playing(Clip::Constant("a", 0.25f, 1.0));
    Settle();
    std::vector<float> out(8, 1.0f);
    mixer.Mix(out.data(), 4);
    EXPECT_EQ(out, std::vector<float>(8, 1.25f));
}

TEST_F(MixerTest, OneShotsOverlapEachOtherAndTheClip) {
    SoundPlayer& p = Playing(Clip::Constant("bed", 0.25f, 1.0), 0.5f);
    Settle();
    p.PlayOneShot(Clip::Constant("short", 0.1f, 400.0 / 48000), 1.0f);
    p.PlayOneShot(Clip::Constant("long", 0.2f, 1.0), 0.5f);
    const std::vector<float> out = Mix(500);
    // (0.25 + 0.1 + 0.2 * 0.5) * 0.5 while all three play, past the one-shots' fade-in; then
    // the short one has ended.
    EXPECT_FLOAT_EQ(out[2 * 240], 0.225f);
    EXPECT_FLOAT_EQ(out[2 * 399 + 1], 0.225f);
    EXPECT_FLOAT_EQ(out[2 * 400], 0.175f);
    EXPECT_EQ(p.oneShotsPlaying(), 1);
}

TEST_F(MixerTest, ListenerVolumeScalesTheSumButNotThePlayersOwnOutput) {
    SoundPlayer& p = Playing(Clip::Constant("a", 0.5f, 1.0));
    Playing(Clip::Constant("b", 0.25f, 1.0));
    Settle();
    mixer.listenerVolume = 0.5f;
    Settle();  // the change ramps in
    EXPECT_EQ(Mix(4), std::vector<float>(8, 0.375f));
    float last[4];
    p.GetOutputData(last);
    EXPECT_EQ(last[3], 0.5f);
    mixer.listenerVolume = 7.0f;  // clamped to 1
    Settle();
    EXPECT_EQ(Mix(1)[0], 0.75f);
}

TEST_F(MixerTest, EachChannelsVolumeScalesItsPlayersButNotTheirOwnOutput) {
    SoundPlayer& music = Playing(Clip::Constant("music", 0.5f, 1.0));
    music.channel = sound::Channel::Music;
    Playing(Clip::Constant("effect", 0.25f, 1.0));  // an effect, as every player is at first
    Settle();
    mixer.channelVolume[static_cast<int>(sound::Channel::Music)] = 0.2f;
    // The change ramps in over one block, with no jump from one sample to the next.
    const std::vector<float> ramp = Mix(512);
    for (size_t i = 2; i < ramp.size(); i += 2)
        ASSERT_LE(std::abs(ramp[i] - ramp[i - 2]), 0.5f * 0.8f / 511.0f + 1e-6f) << i / 2;
    for (float v : Mix(600))
        ASSERT_FLOAT_EQ(v, 0.5f * 0.2f + 0.25f);
    // The spectrum still hears the music as it plays.
    float last[4];
    music.GetOutputData(last);
    EXPECT_EQ(last[3], 0.5f);
    mixer.channelVolume[static_cast<int>(sound::Channel::Effects)] = -3.0f;  // clamped to 0
    mixer.channelVolume[static_cast<int>(sound::Channel::Music)] = 1.0f;
    Mix(512);
    EXPECT_FLOAT_EQ(Mix(1)[0], 0.5f);
}

// Clips that start on silence play from their first sample as they are, with no fade.
TEST_F(MixerTest, MonoGoesToBothChannelsStereoKeepsItsSides) {
    Playing(Clip::Create("mono", {0.0f, 0.25f, 0.25f, 0.25f}, 48000, 1));
    Playing(Clip::Create("stereo", {0.0f, 0.0f, 0.5f, -0.5f, 0.5f, -0.5f}, 48000, 2));
    const std::vector<float> out = Mix(4);
    EXPECT_EQ(out, (std::vector<float>{0, 0, 0.75f, -0.25f, 0.75f, -0.25f, 0.25f, 0.25f}));
}

TEST_F(MixerTest, OtherRatesAreInterpolatedAndEndOnTime) {
    // A 24 kHz ramp at 48 kHz: every other output frame falls half way between two samples; the
    // last sample holds, and the clip ends after 4 / 24000 s = 8 output frames.
    SoundPlayer& p = Playing(Clip::Create("ramp", {0.0f, 0.25f, 0.5f, 0.75f}, 24000, 1));
    const std::vector<float> out = Mix(10);
    const float left[] = {0, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.75f, 0, 0};
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(out[2 * i], left[i]) << i;
        EXPECT_FLOAT_EQ(out[2 * i + 1], left[i]) << i;
    }
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(MixerTest, LoopingInterpolatesAcrossTheSeam) {
    SoundPlayer& p = Playing(Clip::Create("saw", {0.0f, 0.5f}, 24000, 1));
    p.loop = true;
    const std::vector<float> out = Mix(6);
    const float left[] = {0, 0.25f, 0.5f, 0.25f, 0, 0.25f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(out[2 * i], left[i]) << i;
    EXPECT_TRUE(p.isPlaying());
}

// Mixed at another rate from one call to the next, a voice keeps its place in seconds.
TEST_F(MixerTest, AChangeOfOutputRateKeepsThePlaceInSeconds) {
    SoundPlayer& p = Playing(Clip::Silence("second", 1.0));
    Mix(24000, 48000);
    Mix(6000, 24000);
    EXPECT_DOUBLE_EQ(p.time(), 0.75);
    Mix(5999, 24000);
    EXPECT_TRUE(p.isPlaying());
    Mix(1, 24000);
    EXPECT_FALSE(p.isPlaying());
    // Rounding to the new rate can land exactly on the end (8/3 of a frame rounds to 3 of 3):
    // the voice ends there rather than reading past its clip.
    SoundPlayer& q = Playing(Clip::Create("three", {0.0f, 0.5f, 0.5f}, 2, 1));
    Mix(4, 3);
    EXPECT_TRUE(q.isPlaying());
    EXPECT_EQ(Mix(1, 1), std::vector<float>(2, 0.0f));
    EXPECT_FALSE(q.isPlaying());
}

TEST_F(MixerTest, OutputDataIsTheLastSamplesOfChannelZero) {
    SoundPlayer& p =
        Playing(Clip::Create("steps", {0, 0, 0.2f, -1, 0.4f, -1, 0.6f, -1}, 48000, 2), 0.5f);
    Mix(3);
    float last[2];
    p.GetOutputData(last);
    EXPECT_FLOAT_EQ(last[0], 0.1f);
    EXPECT_FLOAT_EQ(last[1], 0.2f);
    // Asking for more than is kept: the oldest read as silence.
    std::vector<float> all(SoundPlayer::outputHistory + 5, 1.0f);
    p.GetOutputData(all);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(all[i], 0.0f);
    EXPECT_FLOAT_EQ(all.back(), 0.2f);
    // Once the clip has ended the history fills with silence.
    Mix(3);
    p.GetOutputData(last);
    EXPECT_EQ(last[0], 0.0f);
    EXPECT_EQ(last[1], 0.0f);
}

TEST_F(MixerTest, PausedMixesAndAdvancesNothing) {
    SoundPlayer& p = Playing(Clip::Constant("a", 0.5f, 1.0));
    mixer.Advance(0.25);
    mixer.paused = true;
    mixer.Advance(0.25);
    EXPECT_EQ(Mix(2), std::vector<float>(4, 0.0f));
    EXPECT_DOUBLE_EQ(p.time(), 0.25);
    mixer.paused = false;
    EXPECT_EQ(Mix(1)[0], 0.5f);
}

TEST_F(MixerTest, AdvanceCarriesFractionsOfAFrame) {
    SoundPlayer& p = Playing(Clip::Silence("a", 1.0));
    for (int i = 0; i < 3; ++i)
        mixer.Advance(1.0 / 144000.0);  // a third of an output frame each
    EXPECT_DOUBLE_EQ(p.time(), 1.0 / 48000);
}

// Durations whose frame count comes out a rounding error short (0.29 * 48000 = 13919.99...).
TEST_F(MixerTest, AdvancingByAClipsLengthEndsIt) {
    for (double seconds : {0.29, 0.57, 1.15}) {
        SoundPlayer& p = Playing(Clip::Silence("a", seconds));
        mixer.Advance(seconds);
        EXPECT_FALSE(p.isPlaying()) << seconds;
        p.SetEnabled(false);
    }
}

TEST_F(MixerTest, UnusableOutputRateMixesNothing) {
    SoundPlayer& p = Playing(Clip::Constant("a", 0.5f, 1.0));
    EXPECT_EQ(Mix(2, 0), std::vector<float>(4, 0.0f));
    EXPECT_EQ(p.time(), 0.0);
    EXPECT_TRUE(p.isPlaying());
}

// Largest jump between neighbouring frames, on either channel.
float MaxStep(const std::vector<float>& stereo) {
    float most = 0.0f;
    for (size_t i = 2; i < stereo.size(); ++i)
        most = std::max(most, std::abs(stereo[i] - stereo[i - 2]));
    return most;
}

const int fade = sound::Mixer::FadeFrames(sound::Mixer::defaultRate);

// A full-scale 1 kHz sine steps by at most 2 pi 1000 / 48000 = 0.131 between frames; a fade
// adds at most 1 / fade to that. Cutting it at its peak would jump by 1.
TEST_F(MixerTest, StoppingAtThePeakFadesOutInsteadOfJumping) {
    struct Case {
        const char* what;
        std::function<void(SoundPlayer&, sound::Mixer&)> act;
        bool silentAfter;
        int voices;  // sounding at full scale together during the fade
    };
    const Case cases[] = {
        {"Stop", [](SoundPlayer& p, sound::Mixer&) { p.Stop(); }, true, 1},
        {"Pause", [](SoundPlayer& p, sound::Mixer&) { p.Pause(); }, true, 1},
        // The old sound fades out under the new one starting.
        {"Play again", [](SoundPlayer& p, sound::Mixer&) { p.Play(); }, false, 2},
        {"disable", [](SoundPlayer& p, sound::Mixer&) { p.SetEnabled(false); }, true, 1},
        {"destroy",
         [](SoundPlayer& p, sound::Mixer&) {
             p.engine().scene.Destroy(p.object());
             p.engine().scene.FlushDestroys();
         },
         true, 1},
        {"mute", [](SoundPlayer&, sound::Mixer& m) { m.listenerVolume = 0.0f; }, true, 1},
    };
    const double naturalStep = 2.0 * std::numbers::pi * 1000.0 / 48000.0;
    for (const Case& c : cases) {
        platform::Engine e(1);
        SoundPlayer& p =
            e.scene.Create("tone").AddBehaviour<SoundPlayer>(Clip::Sine("sine", 1000.0, 1.0));
        p.loop = true;
        p.Play();
        std::vector<float> out(2 * (12 + 3 * fade), 0.0f);
        e.sound.Mix(out.data(), 12);  // the next frame is the peak, 1.0
        c.act(p, e.sound);
        e.sound.Mix(out.data() + 2 * 12, 3 * fade);
        EXPECT_GT(out[2 * 12], 0.99f) << c.what;  // the fade starts from where the sound was
        EXPECT_LE(MaxStep(out), c.voices * naturalStep + 1.0 / fade + 1e-4) << c.what;
        if (c.silentAfter) {
            // Gone within one fade of the cut.
            for (size_t i = 2 * (12 + fade); i < out.size(); ++i)
                ASSERT_EQ(out[i], 0.0f) << c.what << " at " << i / 2;
        }
        EXPECT_EQ(e.sound.fadingVoices(), 0) << c.what;
    }
}

// Back from a pause: in from silence over one fade, then exactly the samples after the held place.
TEST_F(MixerTest, AnUnPausedClipFadesBackInAndGoesOnFromWhereItWasHeld) {
    const sound::ClipRef sine = Clip::Sine("sine", 1000.0, 1.0);
    SoundPlayer& p = Playing(sine);
    Mix(100);
    p.Pause();
    Mix(3 * fade);  // the held clip's fade-out, then silence
    EXPECT_EQ(Mix(50), std::vector<float>(100, 0.0f));
    p.UnPause();
    const std::vector<float> out = Mix(3 * fade);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_LE(MaxStep(out), 2.0 * std::numbers::pi * 1000.0 / 48000.0 + 1.0 / fade + 1e-4);
    for (int i = fade; i < 3 * fade; ++i)
        ASSERT_FLOAT_EQ(out[2 * i], sine->samples()[100 + i]) << i;
}

TEST_F(MixerTest, AStopIsImmediateForThePlayerWhileTheMixFadesIt) {
    SoundPlayer& p = Playing(Clip::Constant("hum", 0.5f, 1.0));
    p.PlayOneShot(Clip::Constant("hit", 0.25f, 1.0));
    Settle();
    p.Stop();
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(p.time(), 0.0);
    EXPECT_EQ(p.oneShotsPlaying(), 0);
    EXPECT_EQ(mixer.fadingVoices(), 2);
    const std::vector<float> out = Mix(fade + 1);
    EXPECT_FLOAT_EQ(out[0], 0.75f);
    for (int i = 1; i < fade; ++i)
        ASSERT_LT(out[2 * i], out[2 * i - 2]) << i;  // steadily down
    EXPECT_EQ(out[2 * fade], 0.0f);
    EXPECT_EQ(mixer.fadingVoices(), 0);
}

// A clip starting away from zero ramps in from 0; one starting on silence plays exactly as it is.
TEST_F(MixerTest, OnlyClipsThatStartAwayFromZeroFadeIn) {
    Playing(Clip::Constant("full", 1.0f, 1.0));
    std::vector<float> out = Mix(2 * fade);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_LE(MaxStep(out), 1.0f / fade + 1e-6f);
    EXPECT_EQ(out[2 * fade], 1.0f);
    EXPECT_EQ(out.back(), 1.0f);

    platform::Engine e(1);
    const sound::ClipRef sine = Clip::Sine("sine", 1000.0, 1.0);
    e.scene.Create("tone").AddBehaviour<SoundPlayer>(sine).Play();
    std::vector<float> tone(2 * 50, 0.0f);
    e.sound.Mix(tone.data(), 50);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(tone[2 * i], sine->samples()[i]) << i;
}

TEST_F(MixerTest, PlayAndStopBeforeAnyMixIsSilent) {
    SoundPlayer& p = Playing(Clip::Constant("blip", 1.0f, 1.0));
    p.Stop();
    EXPECT_EQ(mixer.fadingVoices(), 0);
    EXPECT_EQ(Mix(8), std::vector<float>(16, 0.0f));
}

// The mute ramps down and back up by at most full scale per fade; a mixer muted before it ever
// mixed starts silent instead of fading out from full.
TEST_F(MixerTest, ListenerVolumeChangesRampAndTheFirstMixStartsWhereItIs) {
    mixer.listenerVolume = 0.0f;
    Playing(Clip::Constant("hum", 0.5f, 1.0));
    EXPECT_EQ(Mix(2 * fade), std::vector<float>(4 * fade, 0.0f));
    mixer.listenerVolume = 1.0f;
    std::vector<float> up = Mix(fade);
    EXPECT_FLOAT_EQ(up[0], 0.5f / fade);
    EXPECT_FLOAT_EQ(up.back(), 0.5f);
    EXPECT_LE(MaxStep(up), 0.5f / fade + 1e-6f);
    mixer.listenerVolume = 0.5f;  // half way: half a fade
    const std::vector<float> down = Mix(fade);
    EXPECT_FLOAT_EQ(down[2 * (fade / 2 - 1)], 0.25f);
    EXPECT_FLOAT_EQ(down.back(), 0.25f);
}

// An output that records what Advance hands it; it asks for `ask` frames, or else for the
// virtual clock's.
struct RecordingOutput : sound::Output {
    int64_t FramesToMix(int64_t clockFrames) override {
        asked.push_back(clockFrames);
        return ask >= 0 ? ask : clockFrames;
    }
    void Write(const float* stereo, int frames) override {
        pieces.push_back(frames);
        samples.insert(samples.end(), stereo, stereo + 2 * frames);
    }
    int64_t ask = -1;
    std::vector<int64_t> asked;
    std::vector<int> pieces;
    std::vector<float> samples;
};

TEST_F(MixerTest, AdvanceHandsItsOutputTheMixInOrderAndInPieces) {
    const sound::ClipRef ramp = [] {
        std::vector<float> v(4800);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<float>(i) / 4800.0f;
        return Clip::Create("ramp", std::move(v), 48000, 1);
    }();
    SoundPlayer& p = Playing(ramp, 0.5f);
    RecordingOutput file;
    mixer.SetOutput(&file);
    mixer.Advance(0.05);  // 2400 frames: pieces of at most outputChunk
    EXPECT_EQ(file.asked, std::vector<int64_t>{2400});
    EXPECT_EQ(file.pieces, (std::vector<int>{1024, 1024, 352}));
    ASSERT_EQ(file.samples.size(), 2u * 2400);
    for (int i = 0; i < 2400; ++i)
        ASSERT_FLOAT_EQ(file.samples[2 * i + 1], 0.5f * i / 4800.0f) << i;
    EXPECT_DOUBLE_EQ(p.time(), 0.05);

    // A device asks for what tops it up, whatever the frame took; the clock follows it.
    file.ask = 100;
    mixer.Advance(1.0 / 60.0);
    EXPECT_EQ(file.asked.back(), 800);
    EXPECT_EQ(file.samples.size(), 2u * 2500);
    EXPECT_DOUBLE_EQ(p.time(), 2500.0 / 48000);

    // Paused: the output still gets what it asks for, as silence, and nothing moves.
    mixer.paused = true;
    mixer.Advance(1.0 / 60.0);
    EXPECT_EQ(file.samples.size(), 2u * 2600);
    EXPECT_TRUE(std::all_of(file.samples.end() - 200, file.samples.end(),
                            [](float v) { return v == 0.0f; }));
    EXPECT_DOUBLE_EQ(p.time(), 2500.0 / 48000);
    mixer.SetOutput(nullptr);
}

}  // namespace
