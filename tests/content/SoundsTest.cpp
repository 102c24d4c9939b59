// SoundsTest: the scene's music and effect players, the in-run tracks and the mute control.
#include "content/Sounds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace {

class SoundsTest : public ::testing::Test {
  protected:
    void SetUp() override { AudioManager::ResetClassState(); }
    void TearDown() override { AudioManager::ResetClassState(); }
};

TEST_F(SoundsTest, BuildsEveryPlayerTheGameLooksUpWithoutComplaint) {
    platform::Engine engine;
    engine.scene.Create("Mute");
    std::vector<std::string> complaints;
    logging::SetCapture([&](logging::Level level, std::string_view line) {
        if (level != logging::Level::Info) complaints.emplace_back(line);
    });
    content::BuildSounds(engine);
    logging::SetCapture(nullptr);
    EXPECT_TRUE(complaints.empty()) << complaints.front();

    for (const char* name : {"BGM", "BGMCrazyMode"}) {
        auto* menu = engine.scene.FindBehaviour<sound::SoundPlayer>(name);
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_NE(menu->clip, nullptr) << name;
        EXPECT_TRUE(menu->loop) << name;
    }
    auto* game = engine.scene.FindBehaviour<sound::SoundPlayer>("BGMGame");
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->loop) << "an in-run track must end for the next to follow";

    auto* audio = engine.scene.FindObjectOfType<AudioManager>();
    ASSERT_NE(audio, nullptr);
    for (sound::SoundPlayer* p : {audio->moveSound, audio->impact, audio->levelUp,
                                  audio->errorSound, audio->characterpickSound}) {
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->clip, nullptr);
        EXPECT_GT(p->clip->length(), 0.0);
        EXPECT_LT(p->clip->length(), 1.0) << p->clip->name();
    }
}

TEST_F(SoundsTest, EachModeHasSeveralDistinctShortTracks) {
    const content::MusicTracks& tracks = content::InRunTracks();
    EXPECT_EQ(&tracks, &content::InRunTracks()) << "made once and shared";
    for (const auto* list : {&tracks.normal, &tracks.crazy}) {
        ASSERT_GE(list->size(), 3u);
        std::set<std::vector<float>> distinct;  // by sound, not by handle
        for (const sound::ClipRef& clip : *list) {
            ASSERT_NE(clip, nullptr);
            EXPECT_GE(clip->length(), 2.0) << clip->name();
            EXPECT_LE(clip->length(), 5.0) << clip->name();
            distinct.insert(clip->samples());
        }
        EXPECT_EQ(distinct.size(), list->size()) << "two tracks sound the same";
    }
}

TEST_F(SoundsTest, TheMuteButtonTogglesTheVolumeAndItsSprite) {
    platform::Engine engine;
    engine.scene.Create("Mute");
    content::BuildSounds(engine);
    auto* image = engine.scene.FindBehaviour<ui::Image>("Mute");
    auto* button = engine.scene.FindBehaviour<ui::Button>("Mute");
    ASSERT_NE(image, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(image->sprite, content::kUnmutedSprite);
    button->Click();
    EXPECT_EQ(engine.sound.listenerVolume, 0.0f);
    EXPECT_EQ(image->sprite, content::kMutedSprite);
    button->Click();
    EXPECT_EQ(engine.sound.listenerVolume, 1.0f);
    EXPECT_EQ(image->sprite, content::kUnmutedSprite);
}

}  // namespace
