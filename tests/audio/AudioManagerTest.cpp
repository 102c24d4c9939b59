// AudioManagerTest: requested sounds play once on the next frame, the impact cuts the move sound,
// and the mute control toggles the listener volume and its sprite.
#include "audio/AudioManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/ui/Image.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// An audio manager with its five effect players (one-second tones) and the mute image.
struct Rig {
    platform::Engine engine{3};
    ui::Image* mute = nullptr;
    sound::SoundPlayer* players[5] = {};  // move, impact, level up, error, character pick
    AudioManager* audio = nullptr;

    explicit Rig(bool withChildren = true) {
        scene::Scene& s = engine.scene;
        mute = &s.Create("Mute").AddBehaviour<ui::Image>();
        mute->sprite = "scene sprite";
        scene::SceneObject& root = s.Create("Audio");
        if (withChildren) {
            const char* names[] = {"Movement", "Impact", "LevelUp", "ErrorSound",
                                   "CharacterPickSound"};
            for (int i = 0; i < 5; ++i)
                players[i] = &s.Create(names[i], &root)
                                  .AddBehaviour<sound::SoundPlayer>(
                                      sound::Clip::Constant(names[i], 0.5f, 1.0));
        }
        audio = &root.AddBehaviour<AudioManager>();
        audio->mutedSprite = "off";
        audio->unmutedSprite = "on";
    }
};

class AudioManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { AudioManager::ResetClassState(); }
    void TearDown() override { AudioManager::ResetClassState(); }
};

bool* Flag(int i) {
    bool* flags[] = {&AudioManager::moved, &AudioManager::failed, &AudioManager::levelup,
                     &AudioManager::errorPlay, &AudioManager::characterPick};
    return flags[i];
}

TEST_F(AudioManagerTest, CreationFindsTheMuteImageAndTheChildPlayersByName) {
    Rig r;
    EXPECT_EQ(r.audio->muteRenderer, r.mute);
    EXPECT_EQ(r.audio->moveSound, r.players[0]);
    EXPECT_EQ(r.audio->impact, r.players[1]);
    EXPECT_EQ(r.audio->levelUp, r.players[2]);
    EXPECT_EQ(r.audio->errorSound, r.players[3]);
    EXPECT_EQ(r.audio->characterpickSound, r.players[4]);
}

TEST_F(AudioManagerTest, EachFlagPlaysItsOwnSoundOnceAndIsCleared) {
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(::testing::Message() << "flag " << i);
        Rig r;
        *Flag(i) = true;
        *Flag(i) = true;  // asked twice before the frame: still one sound
        r.engine.Frame(kFrame);
        EXPECT_FALSE(*Flag(i));
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(r.players[j]->isPlaying(), i == j) << "player " << j;
        // Not started again on the next frames: it keeps playing on from where it was.
        r.engine.Frame(kFrame);
        r.engine.Frame(kFrame);
        EXPECT_NEAR(r.players[i]->time(), 3 * kFrame, 1e-4);
    }
}

TEST_F(AudioManagerTest, AllFiveRequestsInOneFrameAllPlay) {
    Rig r;
    for (int i = 0; i < 5; ++i)
        *Flag(i) = true;
    // The impact stops the move sound that started just before it in the same step.
    r.engine.Frame(kFrame);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(*Flag(i)) << "flag " << i;
    EXPECT_FALSE(r.players[0]->isPlaying());
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(r.players[i]->isPlaying()) << "player " << i;
}

TEST_F(AudioManagerTest, AHitStopsAPlayingMoveSoundBeforeTheImpact) {
    Rig r;
    AudioManager::moved = true;
    r.engine.Frame(kFrame);
    ASSERT_TRUE(r.players[0]->isPlaying());
    AudioManager::failed = true;
    r.engine.Frame(kFrame);
    EXPECT_FALSE(r.players[0]->isPlaying());
    EXPECT_TRUE(r.players[1]->isPlaying());
}

TEST_F(AudioManagerTest, MuteTogglesTheListenerVolumeAndTheSprite) {
    struct Case {
        float before;
        float after;
        const char* sprite;
    };
    // Unmuting always restores 1; a volume below 0 is left as it is.
    const Case cases[] = {{1.0f, 0.0f, "off"},
                          {0.4f, 0.0f, "off"},
                          {0.0f, 1.0f, "on"},
                          {-0.5f, -0.5f, "scene sprite"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "volume " << c.before);
        Rig r;
        r.engine.sound.listenerVolume = c.before;
        r.audio->AudioStatus();
        EXPECT_EQ(r.engine.sound.listenerVolume, c.after);
        EXPECT_EQ(r.mute->sprite, c.sprite);
    }
}

TEST_F(AudioManagerTest, MuteThenUnmuteLeavesFullVolumeAndANewEngineStartsUnmuted) {
    {
        Rig r;
        r.engine.sound.listenerVolume = 0.7f;
        r.audio->AudioStatus();
        r.audio->AudioStatus();
        EXPECT_EQ(r.engine.sound.listenerVolume, 1.0f);
        EXPECT_EQ(r.mute->sprite, "on");
        r.audio->AudioStatus();
        EXPECT_EQ(r.engine.sound.listenerVolume, 0.0f);
    }
    Rig next;  // the next launch: nothing about the mute was kept
    EXPECT_EQ(next.engine.sound.listenerVolume, 1.0f);
    EXPECT_EQ(next.mute->sprite, "scene sprite");
}

TEST_F(AudioManagerTest, MissingPlayersAreNamedOnceAndTheirRequestsAreStillCleared) {
    std::vector<std::string> errors;
    logging::SetCapture([&](logging::Level level, std::string_view line) {
        if (level == logging::Level::Error) errors.emplace_back(line);
    });
    Rig r(false);
    logging::SetCapture(nullptr);
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_NE(errors[0].find("'Movement'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[4].find("'CharacterPickSound'"), std::string::npos) << errors[4];
    for (int i = 0; i < 5; ++i)
        *Flag(i) = true;
    r.engine.Frame(kFrame);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(*Flag(i)) << "flag " << i;
}

}  // namespace
