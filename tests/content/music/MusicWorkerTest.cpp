// MusicWorkerTest: the worker renders each job and hands them over in order, keeps them in the
// cache, loads them from there next time, renders again over a damaged file, plays from memory
// without a cache, reports a failed job without a clip, and can be dropped mid-work. Skipped
// where no soundfont is installed.
#include "content/music/MusicWorker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "content/music/OpusTrack.h"
#include "content/music/ScoreFile.h"
#include "content/music/SynthRenderer.h"

namespace {

namespace fs = std::filesystem;
using music::SynthRenderer;

// Runs a real MusicWorker on short scores built from text and inspects the deliveries it leaves in
// a ReadyQueue. Each test gets its own cache folder, named by process and test, and a worker is
// given either a cache on that folder or none. The tests wait for the worker to be done before
// draining the queue, so they see its whole output at once. Delivery messages tell whether a track
// was rendered, kept or loaded.
class MusicWorkerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        font = SynthRenderer::FindSoundFont();
        if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont: install timgm6mb-soundfont";
        std::string why;
        if (!SynthRenderer::LibraryAvailable(why)) GTEST_SKIP() << why;
        folder = fs::temp_directory_path() /
                 (std::string("octaroll-worker-test-") + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left, since an old cache
        // file would turn an expected render into a load.
        fs::remove_all(folder);
    }
    void TearDown() override {
        // The folder stays empty when SetUp skips, and then there is nothing to remove.
        if (!folder.empty()) fs::remove_all(folder);
    }

    // Builds a score of one C chord bar repeated by the form. At tempo 240 with four beats a bar,
    // each bar lasts 4 * 60 / 240 = 1 s, so bars is also the length in seconds before the tail.
    // The key is the hash of the whole text, so another name or bar count gives another key, while
    // the same arguments give the same key again.
    static music::MusicJob Job(const std::string& name, music::Slot slot, int bars) {
        std::string text = "track " + name + "\ntempo 240\ninstrument 1 1\nchords c C\nform c*" +
                           std::to_string(bars) + "\npart 1 chord C4 2 x.\n";
        auto score = music::ParseScore(text, name);
        EXPECT_TRUE(score) << score.error();
        return {slot, *score, std::hash<std::string>()(text)};
    }
    std::vector<music::MusicJob> Jobs() {
        return {Job("First", music::Slot::Menu, 1), Job("Second", music::Slot::Run, 2),
                Job("Third", music::Slot::CrazyRun, 1)};
    }

    // Everything the worker pushes, once it is done.
    static std::vector<music::Delivery> All(const music::MusicWorker& worker,
                                            music::ReadyQueue& ready) {
        // Taking empties the queue, so an early take would split the deliveries over several
        // calls. Waiting for done() first gives them all in one vector.
        while (!worker.done())
            std::this_thread::yield();
        return ready.TakeAll();
    }

    fs::path font, folder;
};

TEST_F(MusicWorkerTest, RendersInOrderKeepsEachAndLoadsThemNextTime) {
    auto ready = std::make_shared<music::ReadyQueue>();
    {
        // The block ends this worker before the second one starts on the same queue and folder.
        // All() has drained the queue by then, so the second count starts from zero.
        music::MusicWorker worker(Jobs(), font, music::MusicCache(folder), ready);
        const auto out = All(worker, *ready);
        ASSERT_EQ(out.size(), 3u);
        const char* names[] = {"First", "Second", "Third"};
        const music::Slot slots[] = {music::Slot::Menu, music::Slot::Run, music::Slot::CrazyRun};
        for (size_t i = 0; i < 3; ++i) {
            ASSERT_NE(out[i].clip, nullptr) << out[i].message;
            EXPECT_EQ(out[i].clip->name(), names[i]);
            EXPECT_EQ(out[i].slot, slots[i]);
            EXPECT_EQ(out[i].clip->channels(), 2);
            EXPECT_EQ(out[i].clip->sampleRate(), 48000);
            EXPECT_NE(out[i].message.find("rendered in"), std::string::npos) << out[i].message;
            EXPECT_NE(out[i].message.find("kept as"), std::string::npos) << out[i].message;
        }
        // A bar at 240 per minute is 1 s; the tail is added.
        EXPECT_NEAR(out[1].clip->length(), 2.0 + SynthRenderer::kTailSeconds, 1e-6);
    }
    // Jobs() builds the same texts again and so the same keys, which is how this worker finds the
    // files the first one kept.
    music::MusicWorker again(Jobs(), font, music::MusicCache(folder), ready);
    const auto out = All(again, *ready);
    ASSERT_EQ(out.size(), 3u);
    for (const auto& d : out) {
        ASSERT_NE(d.clip, nullptr);
        EXPECT_NE(d.message.find("from " + folder.string()), std::string::npos) << d.message;
    }
}

TEST_F(MusicWorkerTest, ACacheFileCutShortOrAlteredIsRenderedAgain) {
    auto ready = std::make_shared<music::ReadyQueue>();
    std::vector<music::MusicJob> one = {Job("Only", music::Slot::Menu, 1)};
    const music::MusicCache cache(folder);
    // The cache names the file from the track name and key, so the test can damage it directly.
    const fs::path path = cache.PathFor("Only", one[0].key);
    {
        music::MusicWorker worker(one, font, cache, ready);
        // The result is not needed, but the call waits for the file to be written and empties the
        // queue, so each case below finds exactly one delivery.
        All(worker, *ready);
    }
    const struct {
        const char* what;
        void (*damage)(const fs::path&);
    } cases[] = {
        {"cut short", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        {"altered",
         [](const fs::path& p) {
             // Opening for both reading and writing keeps the existing content. Only the byte in
             // the middle is overwritten, so the file keeps its size and the length alone cannot
             // give the damage away.
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(static_cast<std::streamoff>(fs::file_size(p) / 2));
             f.put('\x5a');
         }},
    };
    // Each round needs a whole file to damage. The render in the round before has put one back,
    // which the Load at the end of the loop confirms.
    for (const auto& c : cases) {
        c.damage(path);
        music::MusicWorker worker(one, font, cache, ready);
        const auto out = All(worker, *ready);
        ASSERT_EQ(out.size(), 1u) << c.what;
        ASSERT_NE(out[0].clip, nullptr) << c.what;
        EXPECT_NE(out[0].message.find("rendered in"), std::string::npos) << out[0].message;
        std::string why;
        EXPECT_TRUE(cache.Load("Only", one[0].key, why)) << "whole again: " << why;
    }
}

TEST_F(MusicWorkerTest, WithoutACacheATrackPlaysFromMemoryStreamedAllTheSame) {
    auto ready = std::make_shared<music::ReadyQueue>();
    music::MusicWorker worker({Job("Loose", music::Slot::Run, 1)}, font, std::nullopt, ready);
    const auto out = All(worker, *ready);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_NE(out[0].clip, nullptr) << out[0].message;
    EXPECT_TRUE(out[0].clip->streamed());
    EXPECT_LT(out[0].clip->headFrames(), out[0].clip->frames()) << "only the head held";
    const auto all = music::OpusTrack::DecodeAll(*out[0].clip->source());
    ASSERT_TRUE(all) << all.error();
    // Samples are interleaved stereo, so there are two for each frame.
    EXPECT_EQ(static_cast<int64_t>(all->size()), out[0].clip->frames() * 2);
    EXPECT_FALSE(fs::exists(folder)) << "no cache, nothing written";
}

TEST_F(MusicWorkerTest, AFailedJobArrivesWithoutAClipAndTheOthersStillCome) {
    auto ready = std::make_shared<music::ReadyQueue>();
    // The font path does not exist, so each job fails on its own and still has to push a delivery.
    // Without a cache no track can come from disk instead.
    music::MusicWorker worker(Jobs(), "/nonexistent/font.sf2", std::nullopt, ready);
    const auto out = All(worker, *ready);
    ASSERT_EQ(out.size(), 3u);
    for (const auto& d : out) {
        EXPECT_EQ(d.clip, nullptr);
        EXPECT_NE(d.message.find("cannot load this soundfont"), std::string::npos) << d.message;
    }
    EXPECT_FALSE(fs::exists(folder)) << "no cache, nothing written";
}

TEST_F(MusicWorkerTest, DroppingTheWorkerMidWorkStopsIt) {
    auto ready = std::make_shared<music::ReadyQueue>();
    // 400 bars are 400 s of music, long enough that the worker, destroyed right after it is built,
    // is still on the first job. The names tell the jobs apart in the messages.
    std::vector<music::MusicJob> long_ = {Job("Long", music::Slot::Run, 400),
                                          Job("After", music::Slot::Run, 1)};
    { music::MusicWorker worker(long_, font, std::nullopt, ready); }
    // The destructor joined: whatever was pushed is all there will be, and "After" never came.
    for (const auto& d : ready->TakeAll())
        EXPECT_NE(d.message.find("Long"), std::string::npos);
}

}  // namespace
