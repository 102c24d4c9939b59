// SoundPlayerTest: playing on the engine's virtual clock, the end of a clip, enable and disable.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundPlayer.h"

namespace {

using sound::Clip;
using sound::SoundPlayer;

// One step of the virtual clock. The times expected below are counts of it: 15 frames make 0.25 s,
// 30 make 0.5 s and 90 make 1.5 s.
constexpr double frame = 1.0 / 60.0;

class SoundPlayerTest : public ::testing::Test {
  protected:
    // The scene owns the player, so the reference holds only while its object lives. The object's
    // name matters: the warning test looks for 'music' in the logged text.
    SoundPlayer& Player(sound::ClipRef clip) {
        return engine.scene.Create("music").AddBehaviour<SoundPlayer>(std::move(clip));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(frame);
    }
    // GoogleTest builds a new fixture for every test, so each one starts with its own clock, scene
    // and mixer, and counts such as players() include nothing from another test.
    platform::Engine engine{1};
};

// The clip's length is crossed in frame 60's end-of-frame advance, whatever the clip's rate.
TEST_F(SoundPlayerTest, OneSecondClipEndsOnFrameSixty) {
    for (int rate : {48000, 44100, 32000, 22050, 11025}) {
        SoundPlayer& p = Player(Clip::Silence("one second", 1.0, rate));
        p.Play();
        // 59 frames reach 59/60 s, just short of the clip's end; the single frame after them
        // completes the second.
        Frames(59);
        EXPECT_TRUE(p.isPlaying()) << rate;
        Frames(1);
        EXPECT_FALSE(p.isPlaying()) << rate;
        EXPECT_EQ(p.time(), 0.0) << rate;
        engine.scene.Destroy(p.object());
    }
}

TEST_F(SoundPlayerTest, TimeFollowsUnscaledFrameTime) {
    SoundPlayer& p = Player(Clip::Silence("track", 10.0));
    p.Play();
    // Set before the first frame, so scaled time stands still for all 30 frames and the 0.5 s can
    // only come from unscaled time.
    engine.clock.timeScale = 0.0f;  // a paused game: music plays on
    Frames(30);
    EXPECT_DOUBLE_EQ(p.time(), 0.5);
}

TEST_F(SoundPlayerTest, LoopWrapsAndPlayRestarts) {
    SoundPlayer& p = Player(Clip::Silence("loop", 1.0, 44100));
    p.loop = true;
    p.Play();
    // 1.5 s into a clip of 1 s: one wrap, with the remainder of 0.5 s kept rather than reset to
    // the start.
    Frames(90);
    EXPECT_TRUE(p.isPlaying());
    EXPECT_DOUBLE_EQ(p.time(), 0.5);
    p.Play();
    EXPECT_EQ(p.time(), 0.0);
    Frames(15);
    EXPECT_DOUBLE_EQ(p.time(), 0.25);
    p.Stop();
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(SoundPlayerTest, PauseHoldsThePlaceUnPauseGoesOnAndNeitherStartsAStoppedClip) {
    SoundPlayer& p = Player(Clip::Silence("track", 10.0));
    // Called before any Play. If Pause marked a stopped clip as paused, a later UnPause would
    // start something that was never playing.
    p.UnPause();
    p.Pause();
    EXPECT_FALSE(p.isPlaying()) << "a stopped clip stays stopped";
    EXPECT_FALSE(p.isPaused());

    p.Play();
    Frames(30);
    p.Pause();
    // A paused player reports not playing, just as a stopped one does; isPaused is what tells the
    // two apart.
    EXPECT_FALSE(p.isPlaying());
    EXPECT_TRUE(p.isPaused());
    Frames(60);
    EXPECT_DOUBLE_EQ(p.time(), 0.5) << "held where it was";
    p.UnPause();
    EXPECT_TRUE(p.isPlaying());
    Frames(30);
    EXPECT_DOUBLE_EQ(p.time(), 1.0) << "and on from there";

    // Play and Stop end a pause: Play from the start, Stop for good.
    p.Pause();
    p.Play();
    EXPECT_FALSE(p.isPaused());
    EXPECT_EQ(p.time(), 0.0);
    p.Pause();
    p.Stop();
    EXPECT_FALSE(p.isPaused());
    // Stop has dropped the pause, so there is no held place left to go on from.
    p.UnPause();
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(SoundPlayerTest, OneShotsEndOnTheirOwnAndStopEndsThemToo) {
    SoundPlayer& p = Player(Clip::Silence("bed", 5.0));
    p.Play();
    p.PlayOneShot(Clip::Silence("blip", 0.1));
    p.PlayOneShot(Clip::Silence("boom", 0.5));
    EXPECT_EQ(p.oneShotsPlaying(), 2);
    // 6 frames are 0.1 s, the whole of the blip, while the boom has 0.4 s left. The bed is not
    // counted among the one-shots.
    Frames(6);
    EXPECT_EQ(p.oneShotsPlaying(), 1);
    EXPECT_TRUE(p.isPlaying());
    p.Stop();
    EXPECT_EQ(p.oneShotsPlaying(), 0);
}

TEST_F(SoundPlayerTest, DisabledPlayerStopsLeavesTheMixerAndIgnoresPlay) {
    // Constant level instead of silence, so that anything still sounding after the disable would
    // show up in the samples mixed at the end.
    SoundPlayer& p = Player(Clip::Constant("hum", 0.5f, 5.0));
    p.Play();
    p.PlayOneShot(Clip::Constant("hit", 0.5f, 1.0));
    Frames(3);
    p.SetEnabled(false);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(p.oneShotsPlaying(), 0);
    EXPECT_TRUE(engine.sound.players().empty());

    std::vector<std::string> warnings;
    logging::SetCapture([&](logging::Level level, std::string_view m) {
        if (level == logging::Level::Warning) warnings.emplace_back(m);
    });
    p.Play();
    p.PlayOneShot(p.clip);
    // The capture refers to the local vector, so it is taken off before that goes out of scope.
    logging::SetCapture(nullptr);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(p.oneShotsPlaying(), 0);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("sound player on 'music'"), std::string::npos) << warnings[0];

    p.SetEnabled(true);  // back in the mixer, still stopped
    EXPECT_EQ(engine.sound.players().size(), 1u);
    EXPECT_FALSE(p.isPlaying());
    // What was playing has faded out with the end of the frame it was disabled in.
    EXPECT_EQ(engine.sound.fadingVoices(), 2);
    Frames(1);
    EXPECT_EQ(engine.sound.fadingVoices(), 0);
    float out[2 * 16] = {};
    engine.sound.Mix(out, 16);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
}

TEST_F(SoundPlayerTest, PlayOnAwakePlaysOnEveryEnable) {
    scene::SceneObject& o = engine.scene.Create("ambience");
    // Inactive while the behaviour is added, so playOnAwake is already set when the first enable
    // comes.
    o.SetActive(false);
    SoundPlayer& p = o.AddBehaviour<SoundPlayer>(Clip::Silence("wind", 2.0));
    p.playOnAwake = true;
    EXPECT_FALSE(p.isPlaying());
    o.SetActive(true);
    EXPECT_TRUE(p.isPlaying());
    Frames(30);
    // Off and on with no frame between: the clip was 0.5 s in, and a time of 0 shows that it
    // started again instead of resuming.
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_EQ(p.time(), 0.0);
    EXPECT_TRUE(p.isPlaying());
}

TEST_F(SoundPlayerTest, PlayWithoutAClipWarnsAndPlaysNothing) {
    SoundPlayer& p = Player(nullptr);
    std::vector<std::string> warnings;
    // Takes lines of every level, so any extra message would break the count of two, one for each
    // call.
    logging::SetCapture([&](logging::Level, std::string_view m) { warnings.emplace_back(m); });
    p.Play();
    p.PlayOneShot(nullptr);
    logging::SetCapture(nullptr);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(p.oneShotsPlaying(), 0);
    EXPECT_EQ(warnings.size(), 2u);
}

TEST_F(SoundPlayerTest, InstantiateCopiesSettingsNotPlayback) {
    SoundPlayer& p = Player(Clip::Silence("theme", 3.0));
    p.volume = 0.25f;
    p.loop = true;
    p.Play();
    // Lets the original get under way first, so that a copy which also took over the playback
    // state would be seen playing.
    Frames(10);
    SoundPlayer* copy = engine.scene.Instantiate(p.object()).GetBehaviour<SoundPlayer>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->clip, p.clip);
    EXPECT_EQ(copy->volume, 0.25f);
    EXPECT_TRUE(copy->loop);
    EXPECT_FALSE(copy->isPlaying());
    EXPECT_EQ(engine.sound.players().size(), 2u);
}

}  // namespace
