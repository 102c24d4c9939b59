// MusicFeedTest: finished tracks reach the players and the in-run lists in the order they were
// finished, once a frame; a menu the flow controller asked for starts as soon as its track comes.
#include "content/music/MusicFeed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundPlayer.h"

namespace {

using music::Slot;

// Runs a MusicFeed inside a small engine with two looping players and two clip lists, which the
// feed reaches through plain pointers into the fixture. The tests take the worker's place: they
// push deliveries into the queue shared with the feed, step a frame, then look at the players, the
// lists and the captured log lines. A push alone changes nothing, so Frame() has to come before
// the results are checked.
class MusicFeedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        menu = &Player("BGM");
        crazyMenu = &Player("BGMCrazyMode");
        feed = &engine.scene.Create("Music").AddBehaviour<music::MusicFeed>();
        feed->menu = menu;
        feed->crazyMenu = crazyMenu;
        feed->runs = &runs;
        feed->crazyRuns = &crazyRuns;
        feed->Use(ready);
        // Warnings are prefixed with W and every other level with I, so one string shows both the
        // level and the text.
        logging::SetCapture([this](logging::Level level, std::string_view line) {
            log.push_back((level == logging::Level::Warning ? "W " : "I ") + std::string(line));
        });
    }
    // The capture lambda holds the fixture's address, so it has to be removed before the fixture
    // is destroyed.
    void TearDown() override { logging::SetCapture(nullptr); }

    sound::SoundPlayer& Player(const char* name) {
        auto& p = engine.scene.Create(name).AddBehaviour<sound::SoundPlayer>(
            sound::Clip::Silence(std::string(name) + " stand-in", 1.0));
        p.loop = true;
        return p;
    }
    // Returns the same clip it queued, so a test can check that exactly this clip reached a player
    // or a list.
    sound::ClipRef Send(Slot slot, const std::string& name) {
        auto clip = sound::Clip::Silence(name, 2.0);
        ready->Push({slot, clip, name + " ready"});
        return clip;
    }
    void Frame() { engine.Frame(1.0 / 60.0); }

    platform::Engine engine{3};
    std::shared_ptr<music::ReadyQueue> ready = std::make_shared<music::ReadyQueue>();
    sound::SoundPlayer* menu = nullptr;
    sound::SoundPlayer* crazyMenu = nullptr;
    music::MusicFeed* feed = nullptr;
    // Starts with one entry, while crazyRuns starts empty: the first frame must clear it even
    // though nothing has been delivered yet.
    std::vector<sound::ClipRef> runs = {sound::Clip::Silence("placeholder", 1.0)};
    std::vector<sound::ClipRef> crazyRuns;
    std::vector<std::string> log;
};

TEST_F(MusicFeedTest, InRunTracksJoinTheirListsInTheOrderTheyWereFinished) {
    Frame();
    EXPECT_TRUE(runs.empty()) << "the stand-ins go: the list holds what was delivered";
    const auto a = Send(Slot::Run, "Run A");
    const auto x = Send(Slot::CrazyRun, "Crazy X");
    const auto b = Send(Slot::Run, "Run B");
    EXPECT_TRUE(runs.empty()) << "nothing changes between frames";
    Frame();
    EXPECT_EQ(runs, (std::vector<sound::ClipRef>{a, b}));
    EXPECT_EQ(crazyRuns, (std::vector<sound::ClipRef>{x}));
    const auto c = Send(Slot::Run, "Run C");
    Frame();
    EXPECT_EQ(runs, (std::vector<sound::ClipRef>{a, b, c})) << "appended, never reordered";
    // The count spans both lists: Run A, B and C plus Crazy X.
    EXPECT_EQ(feed->delivered(), 4);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "I Run A ready");
}

TEST_F(MusicFeedTest, AMenuThatWasAskedForStartsItsTrackAndOneThatWasNotWaits) {
    menu->Play();  // the flow controller showed the main menu: the stand-in plays
    Frame();
    const auto track = Send(Slot::Menu, "Menu");
    const auto crazy = Send(Slot::CrazyMenu, "Crazy Menu");
    Frame();
    EXPECT_EQ(menu->clip, track);
    EXPECT_TRUE(menu->isPlaying());
    EXPECT_LT(menu->time(), 0.1) << "the real track starts from its beginning";
    EXPECT_EQ(crazyMenu->clip, crazy);
    EXPECT_FALSE(crazyMenu->isPlaying()) << "not asked for: left for the flow controller";
    // The request comes after the swap here, so Play() acts on the clip that is already in place.
    crazyMenu->Play();
    Frame();
    EXPECT_TRUE(crazyMenu->isPlaying());
}

TEST_F(MusicFeedTest, AMenuHeldByThePlayerGetsItsTrackHeldAtTheStart) {
    menu->Play();
    Frame();
    // Paused before the delivery is taken, so the swap has to carry the paused state over to the
    // new clip.
    menu->Pause();  // the sampler's key held the stand-in
    const auto track = Send(Slot::Menu, "Menu");
    Frame();
    EXPECT_EQ(menu->clip, track);
    EXPECT_TRUE(menu->isPaused()) << "still held: the key is the player's";
    menu->UnPause();
    Frame();
    EXPECT_TRUE(menu->isPlaying());
    EXPECT_LT(menu->time(), 0.1) << "the real track, from its beginning";
}

TEST_F(MusicFeedTest, AFailedTrackIsLoggedAndLeftOut) {
    // A null clip marks the failure. Its message is logged as a warning, and neither the list nor
    // delivered() counts it.
    ready->Push({Slot::Run, nullptr, "music: 'Run Z' not made: no soundfont"});
    const auto a = Send(Slot::Run, "Run A");
    Frame();
    EXPECT_EQ(runs, (std::vector<sound::ClipRef>{a}));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "W music: 'Run Z' not made: no soundfont");
    EXPECT_EQ(feed->delivered(), 1);
}

TEST_F(MusicFeedTest, FinishedOnceTheQueueIsEmptyWithNoWorker) {
    Send(Slot::Run, "Run A");
    // The delivery is pushed but not yet taken, which keeps finished() false until a frame drains
    // the queue.
    EXPECT_FALSE(feed->finished()) << "a track still waits";
    Frame();
    EXPECT_TRUE(feed->finished());
}

}  // namespace
