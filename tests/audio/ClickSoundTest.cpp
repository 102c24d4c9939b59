// ClickSoundTest: a button with a click sound gets its own player before its first frame and
// plays the click on every press, overlapping; an object that already had a player uses that
// one; a removed click sound stays silent.
#include "audio/ClickSound.h"

#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/ui/Button.h"

namespace {

// Runs a ClickSound on a button inside a real engine, stepping frames by hand and pressing the
// button in code. The first frame gives the ClickSound its player, so each test steps once before
// using source(). Presses are then judged by the count of one-shots and by the mixed output.
constexpr double kFrame = 1.0 / 60.0;

// Members initialise in declaration order: the engine must come first, then the object made in its
// scene, then the button on that object.
struct Rig {
    platform::Engine engine{5};
    scene::SceneObject& object = engine.scene.Create("PlayButton");
    ui::Button& button = object.AddBehaviour<ui::Button>();
    sound::ClipRef click = sound::Clip::Constant("click", 0.8f, 1.0);

    // The clip is assigned after the behaviour is added but before any frame, in time for the
    // player's setup.
    ClickSound& Add() {
        auto& c = object.AddBehaviour<ClickSound>();
        c.sound = click;
        return c;
    }
    // Reads a single output sample, which is enough because the clip is a constant level.
    float LastOutput(sound::SoundPlayer& p) {
        float sample = 0.0f;
        p.GetOutputData({&sample, 1});
        return sample;
    }
};

TEST(ClickSoundTest, ItsOwnPlayerPlaysTheClickAtHalfVolumeOnEveryPress) {
    Rig rig;
    ClickSound& c = rig.Add();
    EXPECT_EQ(c.button(), &rig.button);
    EXPECT_EQ(c.source(), nullptr) << "the player comes before the first frame, not at once";
    rig.engine.Frame(kFrame);
    sound::SoundPlayer* source = c.source();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->clip, rig.click);
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
    EXPECT_FALSE(source->playOnAwake);
    EXPECT_FALSE(source->isPlaying()) << "silent until pressed";

    rig.button.Click();
    // The count rises at the press itself; the output is read only after another frame.
    EXPECT_EQ(source->oneShotsPlaying(), 1);
    rig.engine.Frame(kFrame);
    EXPECT_NEAR(rig.LastOutput(*source), 0.8f * 0.5f, 1e-6f);
    rig.button.Click();  // a second press over the first click
    EXPECT_EQ(source->oneShotsPlaying(), 2);
    rig.engine.Frame(kFrame);
    // The one-second clip is still sounding, so two presses add up: 2 * 0.8 * 0.5 = 0.8.
    EXPECT_NEAR(rig.LastOutput(*source), 2 * 0.8f * 0.5f, 1e-6f);
    EXPECT_FALSE(source->isPlaying()) << "clicks are one-shots, not the player's clip";
}

TEST(ClickSoundTest, AnObjectThatHadAPlayerPlaysTheClickOnThatOne) {
    Rig rig;
    // Added before the ClickSound, with a volume other than 0.5, so the later check proves it was
    // overwritten.
    auto& earlier = rig.object.AddBehaviour<sound::SoundPlayer>(sound::Clip::Silence("x", 1.0));
    earlier.volume = 0.9f;
    ClickSound& c = rig.Add();
    rig.engine.Frame(kFrame);
    const auto players = rig.object.GetBehaviours<sound::SoundPlayer>();
    ASSERT_EQ(players.size(), 2u) << "a player is added all the same";
    EXPECT_EQ(c.source(), &earlier);
    EXPECT_EQ(earlier.clip, rig.click);
    EXPECT_FLOAT_EQ(earlier.volume, 0.5f);
    rig.button.Click();
    EXPECT_EQ(earlier.oneShotsPlaying(), 1);
    EXPECT_EQ(players[1]->oneShotsPlaying(), 0);
}

TEST(ClickSoundTest, ARemovedClickSoundNoLongerPlaysButTheButtonStillWorks) {
    Rig rig;
    ClickSound& c = rig.Add();
    int clicks = 0;
    rig.button.AddListener([&clicks] { ++clicks; });
    rig.engine.Frame(kFrame);
    sound::SoundPlayer* source = c.source();
    ASSERT_NE(source, nullptr);
    rig.engine.scene.Destroy(c);
    // The press comes a frame after the removal, not in the same frame.
    rig.engine.Frame(kFrame);
    rig.button.Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(source->oneShotsPlaying(), 0);
}

}  // namespace
