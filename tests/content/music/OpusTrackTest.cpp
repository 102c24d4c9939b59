// OpusTrackTest: a track encoded for the cache comes back exactly as long and close to what went
// in; streamed through the mixer it is sample for sample the same track decoded whole; what is
// not a track is refused with the reason.
#include "content/music/OpusTrack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "platform/Engine.h"
#include "platform/sound/Output.h"
#include "platform/sound/SoundPlayer.h"

namespace {

namespace fs = std::filesystem;
using music::OpusTrack;

// A chord that swells and fades, left and right apart, starting from silence.
std::vector<float> Chord(int64_t frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    for (int64_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / OpusTrack::kRate;
        const double swell = std::sin(std::numbers::pi * static_cast<double>(f) / frames);
        const double v = swell * (0.2 * std::sin(2 * std::numbers::pi * 220 * t) +
                                  0.1 * std::sin(2 * std::numbers::pi * 330 * t));
        out[static_cast<size_t>(2 * f)] = static_cast<float>(v);
        out[static_cast<size_t>(2 * f + 1)] =
            static_cast<float>(0.7 * v + 0.05 * std::sin(2 * std::numbers::pi * 440 * t) * swell);
    }
    return out;
}

TEST(OpusTrack, ATrackComesBackExactlyAsLongAndCloseToWhatWentIn) {
    for (int64_t frames :
         {int64_t{1}, int64_t{959}, int64_t{960}, int64_t{48000}, int64_t{100001}}) {
        const std::vector<float> in = Chord(frames);
        auto bytes = OpusTrack::Encode(in);
        ASSERT_TRUE(bytes) << bytes.error();
        auto clip = OpusTrack::FromBytes("t", std::make_shared<const std::string>(*bytes));
        ASSERT_TRUE(clip) << clip.error();
        EXPECT_EQ((*clip)->frames(), frames);
        auto out = OpusTrack::DecodeAll(*(*clip)->source());
        ASSERT_TRUE(out) << out.error();
        ASSERT_EQ(out->size(), in.size()) << frames;
        if (frames < 48000) continue;
        // Lossy, but the music is there: the error is far below the signal.
        double signal = 0.0, noise = 0.0;
        for (size_t i = 0; i < in.size(); ++i) {
            signal += static_cast<double>(in[i]) * in[i];
            noise += std::pow(static_cast<double>((*out)[i]) - in[i], 2.0);
        }
        EXPECT_GT(10.0 * std::log10(signal / noise), 20.0) << frames << " frames";
    }
}

// What the mixer hands its output, as a capture to a file takes it.
struct Capture final : sound::Output {
    std::vector<float> taken;
    int64_t FramesToMix(int64_t clockFrames) override { return clockFrames; }
    void Write(const float* stereo, int frames) override {
        taken.insert(taken.end(), stereo, stereo + 2 * frames);
    }
};

TEST(OpusTrack, StreamedItPlaysSampleForSampleTheTrackDecodedWhole) {
    const int64_t frames = 3 * OpusTrack::kRate + 4321;
    const std::string dir =
        (fs::temp_directory_path() / ("octaroll-opus-" + std::to_string(getpid()))).string();
    fs::create_directories(dir);
    const fs::path file = fs::path(dir) / "track.opus";
    const std::string bytes = *OpusTrack::Encode(Chord(frames));
    std::ofstream(file, std::ios::binary) << bytes << "trailing bytes the cache adds";
    auto clip = OpusTrack::FromFile("Track", file, bytes.size());
    ASSERT_TRUE(clip) << clip.error();
    ASSERT_LT((*clip)->headFrames(), frames);
    const std::vector<float> whole = *OpusTrack::DecodeAll(*(*clip)->source());

    platform::Engine engine{1};
    Capture out;
    engine.sound.SetOutput(&out);
    auto& player = engine.scene.Create("BGM").AddBehaviour<sound::SoundPlayer>(*clip);
    player.loop = true;
    player.Play();
    // Twice round the loop, and a little more.
    while (out.taken.size() < 2 * whole.size() + 20000)
        engine.Frame(1.0 / 60);
    engine.sound.SetOutput(nullptr);
    fs::remove_all(dir);
    // The fade-in of a track that starts away from zero is the mixer's: past it, exact.
    const size_t fade = 2 * static_cast<size_t>(sound::Mixer::FadeFrames(OpusTrack::kRate));
    for (size_t i = fade; i < 2 * whole.size(); ++i)
        ASSERT_EQ(out.taken[i], whole[i % whole.size()]) << "sample " << i;
}

TEST(OpusTrack, WhatIsNotATrackIsRefusedWithTheReason) {
    auto garbage = OpusTrack::FromBytes("g", std::make_shared<const std::string>(4096, 'x'));
    ASSERT_FALSE(garbage);
    EXPECT_NE(garbage.error().find("not an Ogg Opus stream"), std::string::npos) << garbage.error();
    const fs::path missing = fs::temp_directory_path() / "octaroll-no-such-track.opus";
    auto none = OpusTrack::FromFile("m", missing, 100);
    ASSERT_FALSE(none);
    EXPECT_NE(none.error().find(missing.string()), std::string::npos) << none.error();
    // A stream cut off after its first pages: its length is unknown.
    const std::string bytes = *OpusTrack::Encode(Chord(96000));
    auto cut = OpusTrack::FromBytes("c", std::make_shared<const std::string>(bytes.substr(0, 200)));
    EXPECT_FALSE(cut);
}

}  // namespace
