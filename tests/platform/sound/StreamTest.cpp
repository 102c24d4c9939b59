// StreamTest: a streamed clip plays every frame of its source, in order, as the clip held whole
// would: filled as it is read (headless, files) or by the music thread (live), across loops,
// pauses and skips; a stream that falls behind is replaced, and a source that fails is silence.
#include "platform/sound/Stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/sound/Output.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/sound/StreamSource.h"
#include "platform/sound/Streamer.h"

namespace {

using sound::Clip;
using sound::ClipRef;

constexpr int kRate = 48000;

// Frame f, channel c of the test tracks: every frame different, the first one silent (so the
// mixer does not fade it in).
float Sample(int64_t f, int c) {
    if (f == 0) return 0.0f;
    return static_cast<float>((f * 7 + c * 500) % 2000) / 4000.0f - 0.25f;
}

std::vector<float> Track(int64_t frames) {
    std::vector<float> t(static_cast<size_t>(frames) * 2);
    for (int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < 2; ++c)
            t[static_cast<size_t>(2 * f + c)] = Sample(f, c);
    return t;
}

// Gives the track in awkward pieces, as a real decoder gives its packets; counts its opens.
class TrackSource final : public sound::StreamSource {
  public:
    TrackSource(int64_t frames, bool fails = false) : frames_(frames), fails_(fails) {}
    std::unique_ptr<sound::Decoder> Open(std::string& error) const override {
        ++opens;
        if (fails_) {
            error = "the test source is gone";
            return nullptr;
        }
        return std::make_unique<Reader>(frames_);
    }
    mutable std::atomic<int> opens{0};

  private:
    class Reader final : public sound::Decoder {
      public:
        explicit Reader(int64_t frames) : frames_(frames) {}
        int Read(float* out, int frames) override {
            const int n = static_cast<int>(std::min<int64_t>({frames, 333, frames_ - at_}));
            for (int i = 0; i < n; ++i, ++at_)
                for (int c = 0; c < 2; ++c)
                    out[2 * i + c] = Sample(at_, c);
            return n;
        }

      private:
        int64_t frames_, at_ = 0;
    };
    int64_t frames_;
    bool fails_;
};

ClipRef Streamed(int64_t frames, int64_t head, std::shared_ptr<TrackSource> source) {
    std::vector<float> held = Track(head);
    return Clip::Streamed("streamed", frames, kRate, 2, std::move(held), std::move(source));
}

std::vector<float> ReadAll(sound::Stream& s, int64_t from, int64_t to, int step) {
    std::vector<float> out;
    std::vector<float> piece(static_cast<size_t>(step) * 2);
    for (int64_t at = from; at < to; at += step) {
        const int n = static_cast<int>(std::min<int64_t>(step, to - at));
        EXPECT_TRUE(s.Read(at, piece.data(), n)) << at;
        out.insert(out.end(), piece.begin(), piece.begin() + 2 * n);
    }
    return out;
}

std::vector<float> Slice(const std::vector<float>& track, int64_t from, int64_t to) {
    return {track.begin() + 2 * from, track.begin() + 2 * to};
}

TEST(Stream, ReadInOrderItGivesTheTrackAndThenGoesRoundBehindTheHead) {
    const int64_t frames = 150000, head = 12000;  // the ring holds 48000
    auto source = std::make_shared<TrackSource>(frames);
    const ClipRef clip = Streamed(frames, head, source);
    const std::vector<float> track = Track(frames);
    sound::Stream s(clip, head, true);
    EXPECT_EQ(ReadAll(s, head, frames, 1000), Slice(track, head, frames));
    // The next turn of a loop: the head plays from memory, the stream goes on after it.
    EXPECT_EQ(ReadAll(s, head, 40000, 777), Slice(track, head, 40000));
    EXPECT_EQ(s.underruns(), 0);
    EXPECT_EQ(source->opens, 2) << "opened again to go round";
}

TEST(Stream, AReaderMaySkipAheadButNotGoBack) {
    const int64_t frames = 200000, head = 1000;
    const ClipRef clip = Streamed(frames, head, std::make_shared<TrackSource>(frames));
    const std::vector<float> track = Track(frames);
    sound::Stream s(clip, head, true);
    EXPECT_EQ(ReadAll(s, head, 5000, 512), Slice(track, head, 5000));
    // Past the ring's length ahead: the frames between are passed over, the rest is exact.
    EXPECT_EQ(ReadAll(s, 150000, 151000, 512), Slice(track, 150000, 151000));
    std::vector<float> piece(200);
    EXPECT_FALSE(s.Read(149000, piece.data(), 100)) << "behind what was read";
}

TEST(Stream, TheMusicThreadFillsALiveStreamAheadOfItsReader) {
    const int64_t frames = 100000, head = 2000;
    auto source = std::make_shared<TrackSource>(frames);
    const ClipRef clip = Streamed(frames, head, source);
    const std::vector<float> track = Track(frames);
    std::vector<float> got;
    {
        sound::Streamer streamer;
        auto s = std::make_shared<sound::Stream>(clip, head, false);
        streamer.Add(s);
        std::vector<float> piece(2 * 800);
        for (int64_t at = head; at < frames; at += 800) {
            const int n = static_cast<int>(std::min<int64_t>(800, frames - at));
            // The reader never waits; the test does, so that every frame is there when read.
            for (int tries = 0; s->buffered() < n && tries < 5000; ++tries)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_GE(s->buffered(), n) << "the music thread filled nothing by frame " << at;
            ASSERT_TRUE(s->Read(at, piece.data(), n));
            got.insert(got.end(), piece.begin(), piece.begin() + 2 * n);
        }
        EXPECT_EQ(s->underruns(), 0);
        EXPECT_LE(s->buffered(), static_cast<int64_t>(sound::Stream::ringSeconds * kRate));
    }
    EXPECT_EQ(got, Slice(track, head, frames));
}

TEST(Stream, AFrameTheMusicThreadHasNotDecodedPlaysAsSilenceAndIsPassedOver) {
    const int64_t frames = 60000, head = 1000;
    const ClipRef clip = Streamed(frames, head, std::make_shared<TrackSource>(frames));
    sound::Stream s(clip, head, false);  // live, but nobody fills it yet
    std::vector<float> piece(2 * 500, 1.0f);
    ASSERT_TRUE(s.Read(head, piece.data(), 500));
    EXPECT_EQ(piece, std::vector<float>(2 * 500, 0.0f));
    EXPECT_EQ(s.underruns(), 1);
    s.Fill();
    ASSERT_TRUE(s.Read(head + 500, piece.data(), 500));
    EXPECT_EQ(piece, Slice(Track(frames), head + 500, head + 1000)) << "in step after the gap";
}

// The mixer's side: a player of a streamed clip, headless (so the stream fills as it is read),
// or live with the music thread filling it.
class StreamedPlayerTest : public ::testing::TestWithParam<bool> {
  protected:
    // What the mixer hands its output.
    struct Capture final : sound::Output {
        bool live = false;
        int perFrame = 800;
        std::vector<float> taken;
        int64_t FramesToMix(int64_t) override { return perFrame; }
        void Write(const float* stereo, int frames) override {
            taken.insert(taken.end(), stereo, stereo + 2 * frames);
        }
        bool realtime() const override { return live; }
    };
    sound::SoundPlayer& Player(ClipRef clip) {
        auto& p = engine.scene.Create("music").AddBehaviour<sound::SoundPlayer>(std::move(clip));
        return p;
    }
    // One frame's mixing; live, once the player's stream has what it needs (unless it has no
    // stream where it is: the mix makes one).
    void Advance(sound::SoundPlayer& p, bool wait = true) {
        for (int tries = 0; wait && GetParam() && p.isPlaying() && tries < 5000 &&
                            p.framesReady() < std::min<int64_t>(out.perFrame, Left(p));
             ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine.sound.Advance(1.0 / 60);
    }
    static int64_t Left(const sound::SoundPlayer& p) {
        return p.clip->frames() - static_cast<int64_t>(p.time() * kRate + 0.5);
    }
    void SetUp() override {
        out.live = GetParam();
        engine.sound.SetOutput(&out);
    }
    void TearDown() override { engine.sound.SetOutput(nullptr); }
    Capture out;
    platform::Engine engine{1};
};

TEST_P(StreamedPlayerTest, PlaysSampleForSampleWhatItsSourceHolds) {
    const int64_t frames = 100000, head = 24000;
    const ClipRef clip = Streamed(frames, head, std::make_shared<TrackSource>(frames));
    auto& p = Player(clip);
    p.Play();
    while (p.isPlaying())
        Advance(p);
    ASSERT_GE(out.taken.size(), static_cast<size_t>(2 * frames));
    out.taken.resize(static_cast<size_t>(2 * frames));
    EXPECT_EQ(out.taken, Track(frames));
}

TEST_P(StreamedPlayerTest, ALoopGoesRoundWithoutASeamAndAPauseGoesOnWhereItWas) {
    const int64_t frames = 30000, head = 6000;
    const ClipRef clip = Streamed(frames, head, std::make_shared<TrackSource>(frames));
    auto& p = Player(clip);
    p.loop = true;
    p.Play();
    // Three turns of the loop, in frames of 800 (not a whole number per turn).
    while (out.taken.size() < static_cast<size_t>(2 * 3 * frames))
        Advance(p);
    const std::vector<float> track = Track(frames);
    for (int turn = 0; turn < 3; ++turn)
        EXPECT_EQ(Slice(out.taken, turn * frames, (turn + 1) * frames), track) << "turn " << turn;

    // Held mid-track and let go: the fade out, silence, then on from where it was (faded in).
    const int64_t heldAt = static_cast<int64_t>(p.time() * kRate + 0.5);
    p.Pause();
    const size_t before = out.taken.size();
    Advance(p);
    Advance(p);
    p.UnPause();
    const size_t resumed = out.taken.size();
    Advance(p, false);
    while (out.taken.size() < resumed + 2 * 5000)
        Advance(p);
    // After the 240 frames of the fade in, every frame is the track's, from heldAt on. Live, a
    // player held and let go needs a stream of its own from there (the fade out read on in the
    // old one): what the music thread has not decoded by then is silence, a window's worth.
    const int64_t exactFrom = GetParam() ? 2048 + 240 : sound::Mixer::FadeFrames(kRate);
    for (int64_t i = exactFrom; i < 4000; ++i)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(out.taken[resumed + static_cast<size_t>(2 * i + c)],
                      track[static_cast<size_t>(2 * ((heldAt + i) % frames) + c)])
                << "frame " << i << " after the pause";
    EXPECT_GT(resumed, before);
}

INSTANTIATE_TEST_SUITE_P(HeadlessAndLive, StreamedPlayerTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Live" : "Headless"; });

TEST(StreamedPlayer, ASourceThatCannotBeOpenedIsSilenceWithOneWarning) {
    std::vector<std::string> warnings;
    logging::SetCapture([&](logging::Level level, std::string_view m) {
        if (level == logging::Level::Warning) warnings.emplace_back(m);
    });
    platform::Engine engine{1};
    const ClipRef clip = Streamed(20000, 2000, std::make_shared<TrackSource>(20000, true));
    auto& p = engine.scene.Create("music").AddBehaviour<sound::SoundPlayer>(clip);
    p.Play();
    for (int i = 0; i < 30; ++i)
        engine.Frame(1.0 / 60);
    logging::SetCapture(nullptr);
    EXPECT_FALSE(p.isPlaying()) << "it still ends on time";
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("the test source is gone"), std::string::npos) << warnings[0];
}

}  // namespace
