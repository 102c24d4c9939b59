// ClipTest: frames and length, generated sounds, refused input.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/sound/Clip.h"

namespace {

using sound::Clip;

TEST(Clip, FramesAndLengthCountChannels) {
    // Two samples make one frame, so 44100 floats are 22050 frames, and 22050 / 44100 Hz gives
    // half a second.
    const sound::ClipRef stereo = Clip::Create("pair", std::vector<float>(2 * 22050), 44100, 2);
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->frames(), 22050);
    EXPECT_DOUBLE_EQ(stereo->length(), 0.5);
    // No samples at all is still a valid clip, of length zero, unlike the refused inputs further
    // down.
    const sound::ClipRef empty = Clip::Create("none", {}, 48000, 1);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->length(), 0.0);
}

TEST(Clip, GeneratedSounds) {
    const sound::ClipRef sine = Clip::Sine("a", 1000.0, 0.25, 0.5f, 48000, 2);
    ASSERT_NE(sine, nullptr);
    EXPECT_EQ(sine->frames(), 12000);
    EXPECT_EQ(sine->channels(), 2);
    // 48 samples per period: a quarter period in is the peak, on both channels.
    EXPECT_NEAR(sine->samples()[2 * 12], 0.5f, 1e-6f);
    EXPECT_NEAR(sine->samples()[2 * 12 + 1], 0.5f, 1e-6f);
    // Three quarters of a period, frame 36 of 48, is the trough; the index is doubled because the
    // samples are interleaved.
    EXPECT_NEAR(sine->samples()[2 * 36], -0.5f, 1e-6f);
    // With no channel count given the clip is mono: 8000 frames are 8000 samples.
    const sound::ClipRef quiet = Clip::Silence("hush", 1.0, 8000);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->frames(), 8000);
    EXPECT_EQ(quiet->samples(), std::vector<float>(8000, 0.0f));
}

// Long tones stay on the sine they stand for, sample after sample, at every rate.
TEST(Clip, ALongSineKeepsItsShape) {
    for (const auto& [hz, rate] : {std::pair{174.6, 48000}, {523.0, 44100}, {3000.0, 8000}}) {
        const sound::ClipRef sine = Clip::Sine("long", hz, 4.0, 0.25f, rate, 1);
        ASSERT_NE(sine, nullptr);
        float worst = 0.0f;
        for (int64_t f = 0; f < sine->frames(); ++f) {
            // The reference phase is worked out afresh from the frame index in double, so it
            // gathers no rounding error over the four seconds; only the result is narrowed to
            // float.
            const double exact = 0.25 * std::sin(2.0 * std::numbers::pi * hz * double(f) / rate);
            worst = std::max(worst, std::fabs(sine->samples()[size_t(f)] - float(exact)));
        }
        EXPECT_LT(worst, 1e-6f) << hz << " Hz at " << rate;
    }
}

TEST(Clip, BadInputIsRefusedWithOneMessage) {
    struct Case {
        const char* what;
        sound::ClipRef (*make)();
    };
    const Case cases[] = {
        {"no channels",
         [] {
             return Clip::Create("x", {0, 0}, 48000, 0);
         }},
        {"three channels",
         [] {
             return Clip::Create("x", {0, 0, 0}, 48000, 3);
         }},
        {"zero rate",
         [] {
             return Clip::Create("x", {0, 0}, 0, 1);
         }},
        {"half a frame",
         [] {
             // Three samples do not divide into stereo frames: one and a half.
             return Clip::Create("x", {0, 0, 0}, 48000, 2);
         }},
        {"negative length", [] { return Clip::Sine("x", 440, -1.0); }},
        {"not a number", [] { return Clip::Constant("x", 1.0f, std::nan(""), 48000); }},
        {"generated, bad channels", [] { return Clip::Silence("x", 1.0, 48000, 5); }},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so the count below is that case's alone.
        std::vector<std::string> errors;
        logging::SetCapture([&](logging::Level level, std::string_view m) {
            if (level == logging::Level::Error) errors.emplace_back(m);
        });
        EXPECT_EQ(c.make(), nullptr) << c.what;
        // The capture holds a reference to errors, so it is removed before the ASSERT below, which
        // leaves the test on failure and would otherwise leave it dangling.
        logging::SetCapture(nullptr);
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_NE(errors[0].find("clip 'x'"), std::string::npos) << errors[0];
    }
}

}  // namespace
