// EventManagerMusicTest: the menu track of the stored mode, in-run tracks that never repeat,
// short lists, and the next track when one ends during a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/sound/SoundPlayer.h"
#include "player/ClassState.h"
#include "player/PlayerController.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

std::vector<sound::ClipRef> Tracks(const std::string& prefix, int count, double seconds = 2.0) {
    std::vector<sound::ClipRef> out;
    for (int i = 0; i < count; ++i)
        out.push_back(
            sound::Clip::Sine(prefix + std::to_string(i), 200.0 + 50.0 * i, seconds, 0.2f));
    return out;
}

// The flow controller with its three music players and an idle player controller.
struct Rig {
    platform::Engine engine;
    sound::SoundPlayer* bgm = nullptr;
    sound::SoundPlayer* bgmCrazy = nullptr;
    sound::SoundPlayer* game = nullptr;
    PlayerController* pc = nullptr;
    EventManager* em = nullptr;

    explicit Rig(uint64_t seed = 11) : engine(seed) {
        scene::Scene& s = engine.scene;
        bgm = &s.Create("BGM").AddBehaviour<sound::SoundPlayer>(
            sound::Clip::Sine("Menu", 170.0, 4.0, 0.2f));
        bgm->loop = true;
        bgmCrazy = &s.Create("BGMCrazyMode")
                        .AddBehaviour<sound::SoundPlayer>(
                            sound::Clip::Sine("Crazy Menu", 340.0, 4.0, 0.2f));
        bgmCrazy->loop = true;
        game = &s.Create("BGMGame").AddBehaviour<sound::SoundPlayer>();
        scene::SceneObject& player = s.Create("Player");
        player.SetActive(false);
        pc = &player.AddBehaviour<PlayerController>();
        em = &s.Create("GameManager").AddBehaviour<EventManager>();
        em->playerController = pc;
        em->FindMusicPlayers();
        em->gameInClips = Tracks("Run ", 3);
        em->gameInClipsCrazyMode = Tracks("Crazy Run ", 3);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(kFrame);
    }
};

class EventManagerMusicTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetGameClassState(); }
    void TearDown() override { ResetGameClassState(); }
};

TEST_F(EventManagerMusicTest, FindsTheThreePlayersByName) {
    Rig r;
    EXPECT_EQ(r.em->BGM, r.bgm);
    EXPECT_EQ(r.em->BGMCrazyMode, r.bgmCrazy);
    EXPECT_EQ(r.em->GameIn, r.game);
}

TEST_F(EventManagerMusicTest, MenuMusicFollowsTheStoredModeAndSilencesTheRun) {
    struct Case {
        bool stored;
        int64_t value;
        bool crazy;
    };
    // Only exactly 1 is crazy mode; absent or any other value is normal.
    const Case cases[] = {{false, 0, false}, {true, 0, false}, {true, 1, true}, {true, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stored " << c.stored << " value " << c.value);
        Rig r;
        if (c.stored) r.engine.settings->SetInt("CrazyMode", c.value);
        r.em->GameInMusic();
        r.bgm->Play();
        r.bgmCrazy->Play();
        ASSERT_TRUE(r.game->isPlaying());
        r.em->BGMMusic();
        EXPECT_EQ(r.bgmCrazy->isPlaying(), c.crazy);
        EXPECT_EQ(r.bgm->isPlaying(), !c.crazy);
        EXPECT_FALSE(r.game->isPlaying());
    }
}

TEST_F(EventManagerMusicTest, ChangingTheModeInTheMenuSwapsTheMenuTrackAtOnce) {
    Rig r;
    r.em->BGMMusic();
    ASSERT_TRUE(r.bgm->isPlaying());
    r.engine.settings->SetInt("CrazyMode", 1);
    r.em->BGMMusic();
    EXPECT_TRUE(r.bgmCrazy->isPlaying());
    EXPECT_FALSE(r.bgm->isPlaying());
}

TEST_F(EventManagerMusicTest, RunMusicStopsTheMenuTracksAndDrawsFromTheStoredModesList) {
    for (int crazy : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "CrazyMode " << crazy);
        Rig r;
        r.engine.settings->SetInt("CrazyMode", crazy);
        const auto& wanted = crazy ? r.em->gameInClipsCrazyMode : r.em->gameInClips;
        r.bgm->Play();
        r.bgmCrazy->Play();
        for (int i = 0; i < 20; ++i) {
            r.em->GameInMusic();
            EXPECT_NE(std::find(wanted.begin(), wanted.end(), r.game->clip), wanted.end())
                << r.game->clip->name();
            EXPECT_TRUE(r.game->isPlaying());
        }
        EXPECT_FALSE(r.bgm->isPlaying());
        EXPECT_FALSE(r.bgmCrazy->isPlaying());
    }
}

TEST_F(EventManagerMusicTest, TheSameTrackNeverPlaysTwiceInARowAndEveryTrackComesUp) {
    for (int count : {2, 3, 5}) {
        for (uint64_t seed : {1u, 7u, 42u}) {
            SCOPED_TRACE(::testing::Message() << count << " tracks, seed " << seed);
            Rig r(seed);
            r.em->gameInClips = Tracks("Run ", count);
            std::set<std::string> heard;
            sound::ClipRef last;
            for (int i = 0; i < 100; ++i) {
                r.em->GameInMusic();
                ASSERT_NE(r.game->clip, nullptr);
                EXPECT_NE(r.game->clip, last) << "draw " << i;
                last = r.game->clip;
                heard.insert(last->name());
            }
            EXPECT_EQ(heard.size(), static_cast<size_t>(count));
        }
    }
}

TEST_F(EventManagerMusicTest, AfterAModeChangeAnyTrackOfTheNewListMayComeFirst) {
    // The last normal track is not in the crazy list, so nothing of that list is refused.
    std::set<std::string> firsts;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        Rig r(seed);
        r.em->GameInMusic();
        r.engine.settings->SetInt("CrazyMode", 1);
        r.em->GameInMusic();
        firsts.insert(r.game->clip->name());
    }
    EXPECT_EQ(firsts.size(), 3u);
}

TEST_F(EventManagerMusicTest, ShortListsNeverHang) {
    Rig r;
    r.em->gameInClips = Tracks("Only ", 1);
    for (int i = 0; i < 3; ++i) {
        r.em->GameInMusic();
        EXPECT_EQ(r.game->clip, r.em->gameInClips[0]);
        EXPECT_TRUE(r.game->isPlaying());
    }
    // An empty list: no in-run music at all, the menu music still stops.
    r.em->gameInClips.clear();
    r.bgm->Play();
    r.em->GameInMusic();
    EXPECT_EQ(r.game->clip, nullptr);
    EXPECT_FALSE(r.game->isPlaying());
    EXPECT_FALSE(r.bgm->isPlaying());
    r.pc->acceptInput = true;
    r.Steps(3);  // asked again every frame, still nothing to play
    EXPECT_FALSE(r.game->isPlaying());
}

TEST_F(EventManagerMusicTest, AnEndedTrackIsFollowedByAnotherOnlyWhileInputIsAccepted) {
    Rig r;
    r.em->gameInClips = Tracks("Run ", 3, 0.5);
    r.pc->acceptInput = true;
    r.Steps(1);  // a run with no track yet gets one
    ASSERT_TRUE(r.game->isPlaying());
    sound::ClipRef first = r.game->clip;
    // Started in frame 1's step, a 0.5 s track ends in frame 30's mixing; frame 31's step
    // starts the next one.
    r.Steps(28);
    EXPECT_TRUE(r.game->isPlaying());
    EXPECT_EQ(r.game->clip, first);
    r.Steps(1);
    EXPECT_FALSE(r.game->isPlaying());
    r.Steps(1);
    EXPECT_TRUE(r.game->isPlaying());
    EXPECT_NE(r.game->clip, first);

    // Input refused (the game-over menu, a paused run left for the level menu): the track plays
    // to its end and is not followed.
    r.pc->acceptInput = false;
    r.Steps(40);
    EXPECT_FALSE(r.game->isPlaying());
}

TEST_F(EventManagerMusicTest, APausedRunKeepsItsTrackPlaying) {
    Rig r;
    r.pc->acceptInput = true;
    r.Steps(1);
    sound::ClipRef track = r.game->clip;
    r.engine.clock.timeScale = 0.0f;
    r.Steps(30);
    EXPECT_TRUE(r.game->isPlaying());
    EXPECT_EQ(r.game->clip, track);
    EXPECT_NEAR(r.game->time(), 31 * kFrame, 1e-3) << "the music's clock ignores the pause";
}

}  // namespace
