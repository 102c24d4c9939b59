// MixerTest: what Mix adds into the output: sums, volumes, channels, resampling, history, pause.
#include <vector>

#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/sound/Mixer.h"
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
    platform::Engine engine{1};
    sound::Mixer& mixer = engine.sound;
};

TEST_F(MixerTest, PlayersSumExactlyAtTheirVolumes) {
    Playing(Clip::Constant("a", 0.25f, 1.0), 1.0f);
    Playing(Clip::Constant("b", 0.5f, 1.0), 0.5f);
    // Across a block boundary too.
    for (float v : Mix(1500))
        ASSERT_EQ(v, 0.5f);
}

TEST_F(MixerTest, OutputIsAddedToWhatIsThere) {
    Playing(Clip::Constant("a", 0.25f, 1.0));
    std::vector<float> out(8, 1.0f);
    mixer.Mix(out.data(), 4);
    EXPECT_EQ(out, std::vector<float>(8, 1.25f));
}

TEST_F(MixerTest, OneShotsOverlapEachOtherAndTheClip) {
    SoundPlayer& p = Playing(Clip::Constant("bed", 0.25f, 1.0), 0.5f);
    p.PlayOneShot(Clip::Constant("short", 0.1f, 100.0 / 48000), 1.0f);
    p.PlayOneShot(Clip::Constant("long", 0.2f, 1.0), 0.5f);
    const std::vector<float> out = Mix(200);
    // (0.25 + 0.1 + 0.2 * 0.5) * 0.5 while all three play, then the short one has ended.
    EXPECT_FLOAT_EQ(out[0], 0.225f);
    EXPECT_FLOAT_EQ(out[2 * 99 + 1], 0.225f);
    EXPECT_FLOAT_EQ(out[2 * 100], 0.175f);
    EXPECT_EQ(p.oneShotsPlaying(), 1);
}

TEST_F(MixerTest, ListenerVolumeScalesTheSumButNotThePlayersOwnOutput) {
    SoundPlayer& p = Playing(Clip::Constant("a", 0.5f, 1.0));
    Playing(Clip::Constant("b", 0.25f, 1.0));
    mixer.listenerVolume = 0.5f;
    EXPECT_EQ(Mix(4), std::vector<float>(8, 0.375f));
    float last[4];
    p.GetOutputData(last);
    EXPECT_EQ(last[3], 0.5f);
    mixer.listenerVolume = 7.0f;  // clamped to 1
    EXPECT_EQ(Mix(1)[0], 0.75f);
}

TEST_F(MixerTest, MonoGoesToBothChannelsStereoKeepsItsSides) {
    Playing(Clip::Constant("mono", 0.25f, 1.0));
    Playing(Clip::Create("stereo", {0.5f, -0.5f, 0.5f, -0.5f}, 48000, 2));
    const std::vector<float> out = Mix(3);
    EXPECT_EQ(out, (std::vector<float>{0.75f, -0.25f, 0.75f, -0.25f, 0.25f, 0.25f}));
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

TEST_F(MixerTest, OutputDataIsTheLastSamplesOfChannelZero) {
    SoundPlayer& p =
        Playing(Clip::Create("steps", {0.1f, -1, 0.2f, -1, 0.3f, -1, 0.4f, -1}, 48000, 2), 0.5f);
    Mix(3);
    float last[2];
    p.GetOutputData(last);
    EXPECT_FLOAT_EQ(last[0], 0.1f);
    EXPECT_FLOAT_EQ(last[1], 0.15f);
    // Asking for more than is kept: the oldest read as silence.
    std::vector<float> all(SoundPlayer::outputHistory + 5, 1.0f);
    p.GetOutputData(all);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(all[i], 0.0f);
    EXPECT_FLOAT_EQ(all.back(), 0.15f);
    // Once the clip has ended the history fills with silence.
    Mix(4);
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

}  // namespace
