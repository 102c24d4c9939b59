// SynthRendererTest: a short phrase rendered through FluidSynth: its length, that it sounds, its
// level, the seamless loop, and cancelling. Skipped, saying why, where the soundfont or the
// library is missing.
#include "content/music/SynthRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "content/music/ScoreFile.h"

namespace {

using music::SynthRenderer;

class SynthRendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        font = SynthRenderer::FindSoundFont();
        if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont: install timgm6mb-soundfont";
        std::string why;
        if (!SynthRenderer::LibraryAvailable(why)) GTEST_SKIP() << why;
    }
    // Two bars at 120 per minute: 4 s of notes.
    static music::Score Phrase(
        bool loop, const std::string& parts = "part 1 chord C4 4 x-x-\npart 10 drum 36 4 x.x.\n") {
        auto score =
            music::ParseScore(std::string("track Phrase\ntempo 120\n") + (loop ? "loop\n" : "") +
                                  "instrument 1 1\ninstrument 10 1\nchords c C G\n"
                                  "form c\n" +
                                  parts,
                              "phrase.txt");
        EXPECT_TRUE(score) << score.error();
        return *score;
    }
    std::filesystem::path font;
};

struct Level {
    float peak = 0.0f;
    double rms = 0.0;
};

Level Measure(const float* samples, size_t count) {
    Level level;
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i) {
        level.peak = std::max(level.peak, std::fabs(samples[i]));
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    level.rms = count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
    return level;
}

TEST_F(SynthRendererTest, APhraseSoundsForItsBarsPlusTheTailAtTheMusicsLevel) {
    auto out = SynthRenderer::Render(Phrase(false), font);
    ASSERT_TRUE(out) << out.error();
    const size_t frames = out->size() / 2;
    EXPECT_EQ(frames, static_cast<size_t>((4.0 + SynthRenderer::kTailSeconds) * 48000));
    const Level all = Measure(out->data(), out->size());
    EXPECT_LE(all.peak, SynthRenderer::kPeakLimit + 1e-6f);
    EXPECT_GT(all.peak, 0.3f) << "the phrase is heard";
    // Each half second of the bars has sound in it (a chord strikes or rings every beat).
    for (int half = 0; half < 8; ++half) {
        const Level part = Measure(out->data() + half * 48000, 48000);
        EXPECT_GT(part.rms, 0.01) << "silent at " << half * 0.5 << " s";
    }
    // Both channels carry it.
    double left = 0.0, right = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        left += std::fabs((*out)[2 * i]);
        right += std::fabs((*out)[2 * i + 1]);
    }
    EXPECT_GT(left, 0.0);
    EXPECT_GT(right, 0.0);
    // The last quarter second of the tail has died down.
    const Level end = Measure(out->data() + out->size() - 24000, 24000);
    EXPECT_LT(end.rms, all.rms / 10);
}

TEST_F(SynthRendererTest, ALoopIsExactlyItsBarsWithTheTailFoldedIntoItsStart) {
    // Silent for a bar, then a chord held to the end: only the tail can sound at the start.
    const std::string parts = "part 1 chord C4 4 ....|x---\n";
    auto plain = SynthRenderer::Render(Phrase(false, parts), font);
    auto loop = SynthRenderer::Render(Phrase(true, parts), font);
    ASSERT_TRUE(plain && loop);
    EXPECT_EQ(plain->size(), static_cast<size_t>((4.0 + SynthRenderer::kTailSeconds) * 48000 * 2));
    EXPECT_EQ(loop->size(), static_cast<size_t>(4 * 48000 * 2));
    EXPECT_LT(Measure(plain->data(), 48000).peak, 1e-5f) << "the plain track starts silent";
    EXPECT_GT(Measure(loop->data(), 4800).rms, 0.001) << "the loop starts in the chord's tail";
    // The chord itself is the same sound in both (each at its own level).
    auto ratioAt = [&](double seconds) {
        const size_t at = static_cast<size_t>(seconds * 96000);
        return Measure(loop->data() + at, 9600).rms / Measure(plain->data() + at, 9600).rms;
    };
    EXPECT_NEAR(ratioAt(2.5), ratioAt(3.5), ratioAt(3.5) * 0.05)
        << "the limiter may differ a little";
}

TEST_F(SynthRendererTest, ACancelledRenderStopsWithAMessage) {
    std::atomic<bool> cancel{true};
    auto out = SynthRenderer::Render(Phrase(false), font, &cancel);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), "rendering of 'Phrase' cancelled");
}

TEST_F(SynthRendererTest, AnUnreadableSoundfontIsNamed) {
    auto out = SynthRenderer::Render(Phrase(false), "/nonexistent/none.sf2");
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), "/nonexistent/none.sf2: FluidSynth cannot load this soundfont");
}

// Needs no soundfont: the level rule on its own.
TEST(SynthRendererLevelTest, QuietSoundIsRaisedToTheLevelAndPeaksAreLimited) {
    std::vector<float> quiet(4800);
    for (size_t i = 0; i < quiet.size(); ++i)
        quiet[i] = 0.01f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    SynthRenderer::SetLevel(quiet, 2);
    EXPECT_NEAR(Measure(quiet.data(), quiet.size()).rms, SynthRenderer::kLevelRms, 1e-3);

    // One loud spike in near silence: raised by at most kMaxLimiting times what brings it to the
    // limit, then limited back to it.
    std::vector<float> spiky(4800, 0.001f);
    spiky[1001] = 0.5f;
    SynthRenderer::SetLevel(spiky, 1);
    EXPECT_NEAR(Measure(spiky.data(), spiky.size()).peak, SynthRenderer::kPeakLimit, 1e-4);
    EXPECT_NEAR(spiky[0], 0.001f * SynthRenderer::kMaxLimiting * SynthRenderer::kPeakLimit / 0.5f,
                1e-6)
        << "far from the spike only the gain applies";

    std::vector<float> silence(100, 0.0f);
    SynthRenderer::SetLevel(silence, 2);
    EXPECT_EQ(Measure(silence.data(), silence.size()).peak, 0.0f) << "silence stays silence";
}

TEST(SynthRendererLevelTest, TheLimiterKeepsEveryPeakUnderTheLimitWithoutSteps) {
    // A steady tone with bursts far over the limit, on two channels.
    std::vector<float> loud(2 * 48000);
    for (size_t i = 0; i < loud.size() / 2; ++i) {
        const float tone = 0.5f * static_cast<float>(std::sin(0.03 * static_cast<double>(i)));
        const float burst = (i / 3000) % 4 == 1 ? 3.0f : 1.0f;
        loud[2 * i] = tone * burst;
        loud[2 * i + 1] = -0.5f * tone * burst;
    }
    const std::vector<float> before = loud;
    SynthRenderer::Limit(loud, 2);
    EXPECT_LE(Measure(loud.data(), loud.size()).peak, SynthRenderer::kPeakLimit + 1e-6f);
    // The gain (after / before, where it can be read) changes little from frame to frame: the
    // limiter adds no clicks. A gain that jumped to what each burst needs would step by 0.4.
    float lastGain = 1.0f, biggestStep = 0.0f;
    size_t lastFrame = 0;
    for (size_t i = 0; i < before.size(); i += 2) {
        if (std::fabs(before[i]) < 0.05f) continue;
        const float gain = loud[i] / before[i];
        if (i > 0)
            biggestStep = std::max(
                biggestStep, std::fabs(gain - lastGain) / static_cast<float>(i / 2 - lastFrame));
        lastGain = gain;
        lastFrame = i / 2;
    }
    EXPECT_LT(biggestStep, 0.02f);
    EXPECT_FLOAT_EQ(loud[2], before[2]) << "quiet before the first burst: untouched";
}

}  // namespace
