// ClipPlayerTest: paths, loops, held ends, speed, cross-fades, missing parts, time scale, copies.
#include "platform/anim/ClipPlayer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/anim/AnimFixture.h"

namespace {

using animtest::AnimFixture;
using animtest::Slide;

// Plays small hand-made clips on the fixture's model and reads the pose back from the transforms.
// Each test adds clips to the player, starts one with Play or CrossFade, and advances the engine
// in frames of 1/16 s, so the expected values follow from the frame count: 8 frames are 0.5 s. The
// clips mostly slide Bip001 along x, which makes HipsX a direct reading of the clip's time.
// Warnings collected by the fixture show which calls or paths were refused.
glm::quat AboutY(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}

class ClipPlayer : public AnimFixture {};

TEST_F(ClipPlayer, WritesEachTrackToThePartItsPathNames) {
    auto clip = std::make_shared<anim::Clip>("wave");
    // The empty path means the object that carries the player; the others are child names joined
    // by slashes from there.
    clip->AddPosition("", {{0.0f, {0, 0, 0}}, {1.0f, {0, 2, 0}}});
    clip->AddScale("Bip001", {{0.0f, {1, 1, 1}}, {1.0f, {3, 3, 3}}});
    clip->AddRotation("Bip001/Spine", {{0.0f, AboutY(0)}, {1.0f, AboutY(90)}});
    player->Add(clip);
    // The clip scales Bip001 but has no position track for it, so this 5 must survive the playing.
    hips->transform().localPosition = {5, 0, 0};
    player->Play("wave");
    EXPECT_EQ(player->current(), "wave");
    // 0.5 s, halfway between the keys of all three tracks: y 1 of 2, scale 2 between 1 and 3, 45
    // of 90 degrees.
    Frames(8);
    EXPECT_FLOAT_EQ(hero->transform().localPosition.y, 1.0f);
    EXPECT_FLOAT_EQ(hips->transform().localScale.x, 2.0f);
    EXPECT_NEAR(glm::dot(spine->transform().localRotation, AboutY(45)), 1.0f, 1e-5f);
    // What no track names is left alone.
    EXPECT_FLOAT_EQ(HipsX(), 5.0f);
    EXPECT_EQ(hero->transform().localScale, glm::vec3(1.0f));
}

TEST_F(ClipPlayer, LoopingClipWrapsAndOtherClipsHoldTheirEnd) {
    player->Add(Slide("run", "Bip001", 0, 1, 1, /*loop=*/true));
    player->Add(Slide("fall", "Bip001", 0, 1, 1));
    player->Play("run");
    Frames(20);  // 1.25 s
    EXPECT_FLOAT_EQ(HipsX(), 0.25f);
    EXPECT_TRUE(player->isPlaying("run"));
    // The normalized time is not wrapped: it keeps counting the loops, while the pose is taken at
    // 0.25.
    EXPECT_DOUBLE_EQ(player->normalizedTime(), 1.25);

    player->Play("fall");
    // 15/16 s, one frame short of the end. The next frame lands exactly on 1.0, and from then on
    // the clip no longer counts as playing, though it stays current and its last pose is held.
    Frames(15);
    EXPECT_TRUE(player->isPlaying("fall"));
    Frames(1);
    EXPECT_FLOAT_EQ(HipsX(), 1.0f);
    EXPECT_FALSE(player->isPlaying("fall"));
    Frames(10);
    EXPECT_FLOAT_EQ(HipsX(), 1.0f);
    EXPECT_EQ(player->current(), "fall");
    EXPECT_FALSE(player->isPlaying("run"));
}

TEST_F(ClipPlayer, SpeedIsPerClipAndKeptForLaterPlays) {
    player->Add(Slide("dash", "Bip001", 0, 1, 1));
    player->Add(Slide("idle", "Bip001", 0, 0, 1));
    EXPECT_EQ(player->speed("dash"), 1.0f);
    player->SetSpeed("dash", 2.0f);
    player->Play("dash");
    // 7 frames at speed 2 are 0.875 s of the clip.
    Frames(7);
    EXPECT_TRUE(player->isPlaying("dash"));
    Frames(1);  // 0.5 s at twice the speed: the end
    EXPECT_FLOAT_EQ(HipsX(), 1.0f);
    EXPECT_FALSE(player->isPlaying("dash"));

    player->Play("idle");
    Frames(4);
    EXPECT_DOUBLE_EQ(player->time(), 0.25);  // idle keeps speed 1
    // The speed set before the first play still holds: 4 frames give 0.25 s, doubled to 0.5.
    player->Play("dash");
    Frames(4);
    EXPECT_FLOAT_EQ(HipsX(), 0.5f);
    EXPECT_EQ(player->speed("dash"), 2.0f);
    EXPECT_EQ(player->speed("idle"), 1.0f);
}

TEST_F(ClipPlayer, CrossFadeBlendsFromThePoseAtTheCallLinearly) {
    auto stand = std::make_shared<anim::Clip>("stand");
    stand->AddPosition("Bip001", {{0.0f, {0, 0, 0}}});
    stand->AddRotation("Bip001", {{0.0f, AboutY(0)}});
    auto turn = std::make_shared<anim::Clip>("turn", true);
    // Both keys hold x at 8, so the looping clip's pose is constant and any change in HipsX comes
    // from the fade alone.
    turn->AddPosition("Bip001", {{0.0f, {8, 0, 0}}, {4.0f, {8, 0, 0}}});
    turn->AddRotation("Bip001", {{0.0f, AboutY(90)}});
    player->Add(stand);
    player->Add(turn);
    player->Play("stand");
    Frames(1);
    player->CrossFade("turn", 0.5f);
    struct Case {
        int frames;  // since the cross-fade began
        float weight;
    };
    int done = 0;
    // The fade of 0.5 s is 8 frames, so frame 4 has weight 0.5 and x = 4. At 0 frames the old pose
    // still stands, and after frame 8 the weight stays at 1.
    for (const Case& c : std::vector<Case>{{0, 0.0f}, {4, 0.5f}, {8, 1.0f}, {12, 1.0f}}) {
        // The cases count from the start of the fade, so only the difference to the previous case
        // is run.
        Frames(c.frames - done);
        done = c.frames;
        EXPECT_FLOAT_EQ(player->fadeWeight(), c.weight) << c.frames;
        EXPECT_FLOAT_EQ(HipsX(), 8.0f * c.weight) << c.frames;
        // A quaternion and its negative are the same rotation, hence the absolute value.
        EXPECT_NEAR(std::abs(glm::dot(hips->transform().localRotation, AboutY(90 * c.weight))),
                    1.0f, 1e-5f)
            << c.frames;
    }
    EXPECT_EQ(player->current(), "turn");

    // Cross-fading to what plays already changes nothing; the default fade is a quarter second.
    player->CrossFade("turn");
    // A restart would have put the time back to 0; it still holds the 12 frames played since the
    // first cross-fade.
    EXPECT_DOUBLE_EQ(player->time(), 12.0 / 16.0);
    player->CrossFade("stand");
    // 2 of the 4 frames in a quarter second, so x is halfway from 8 back to 0.
    Frames(2);
    EXPECT_FLOAT_EQ(player->fadeWeight(), 0.5f);
    EXPECT_FLOAT_EQ(HipsX(), 4.0f);
}

TEST_F(ClipPlayer, MissingPartIsWarnedOnceAndSkipped) {
    auto clip = std::make_shared<anim::Clip>("swipe", true);
    // The 9s would show up in the hero's or the spine's position if a track with a missing part
    // were written to the nearest part that exists.
    clip->AddPosition("Bip001/Tail", {{0.0f, {9, 9, 9}}});
    clip->AddPosition("Bip001/Spine/Head", {{0.0f, {9, 9, 9}}});
    clip->AddPosition("Bip001", {{0.0f, {0, 0, 0}}, {1.0f, {1, 0, 0}}});
    player->Add(clip);
    player->Play("swipe");
    Frames(4);
    // Playing again restarts the clip, so x ends at 0.25 and not 0.5, but the two missing paths
    // are not reported a second time.
    player->Play("swipe");
    Frames(4);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("'swipe'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("'Bip001/Tail'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("'Bip001/Spine/Head'"), std::string::npos) << warnings[1];
    EXPECT_FLOAT_EQ(HipsX(), 0.25f);
    EXPECT_EQ(hero->transform().localPosition, glm::vec3(0.0f));
    EXPECT_EQ(spine->transform().localPosition, glm::vec3(0.0f));
}

TEST_F(ClipPlayer, RebindFindsPartsAgainAfterTheModelChanged) {
    auto clip = std::make_shared<anim::Clip>("bend", true);
    clip->AddScale("Bip001/Spine", {{0.0f, {2, 2, 2}}});
    clip->AddPosition("Bip001", {{0.0f, {0, 0, 0}}, {1.0f, {1, 0, 0}}});
    player->Add(clip);
    player->Play("bend");
    Frames(2);
    EXPECT_EQ(spine->transform().localScale, glm::vec3(2.0f));
    engine.scene.Destroy(*spine);
    // The player is told of the change in the hierarchy explicitly. Rebinding does not restart the
    // clip: 2 frames before and 2 after give x = 0.25.
    player->Rebind();
    Frames(2);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("'Bip001/Spine'"), std::string::npos) << warnings[0];
    EXPECT_FLOAT_EQ(HipsX(), 0.25f);

    scene::SceneObject& spine2 = engine.scene.Create("Spine", hips);
    // A new part with the old name is picked up by another rebind, and the scale track works
    // again.
    player->Rebind();
    Frames(1);
    EXPECT_EQ(spine2.transform().localScale, glm::vec3(2.0f));
}

TEST_F(ClipPlayer, TimeScaleZeroStandsStill) {
    player->Add(Slide("run", "Bip001", 0, 1, 1, true));
    player->Play("run");
    Frames(4);
    // Frames still run, but the clip gains no time from them; it goes on from 0.25 once the scale
    // is back at 1.
    engine.clock.timeScale = 0.0f;
    Frames(10);
    EXPECT_FLOAT_EQ(HipsX(), 0.25f);
    EXPECT_DOUBLE_EQ(player->time(), 0.25);
    engine.clock.timeScale = 1.0f;
    Frames(2);
    EXPECT_FLOAT_EQ(HipsX(), 0.375f);
}

TEST_F(ClipPlayer, BadCallsWarnAndChangeNothing) {
    player->Add(Slide("run", "Bip001", 0, 1, 1, true));
    player->Play("run");
    Frames(2);
    // Four refused calls, one warning each: three name a clip the player lacks and one asks for a
    // negative speed. The clip already playing goes on undisturbed, 2 + 2 frames to 0.25.
    player->Play("fly");
    player->CrossFade("fly");
    player->SetSpeed("fly", 2.0f);
    player->SetSpeed("run", -1.0f);
    EXPECT_EQ(warnings.size(), 4u);
    for (const std::string& w : warnings)
        EXPECT_NE(w.find("'hero'"), std::string::npos) << w;
    EXPECT_EQ(player->current(), "run");
    EXPECT_EQ(player->speed("run"), 1.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(HipsX(), 0.25f);
}

TEST_F(ClipPlayer, InstantiatedCopyAnimatesItsOwnPartsOnly) {
    player->Add(Slide("run", "Bip001", 0, 1, 1, true));
    player->SetSpeed("run", 0.5f);
    player->Play("run");
    // At half speed, 4 frames are 0.125 s of the clip.
    Frames(4);  // the original has found its parts
    scene::SceneObject& copy = engine.scene.Instantiate(*hero);
    auto* copyPlayer = copy.GetBehaviour<anim::ClipPlayer>();
    ASSERT_NE(copyPlayer, nullptr);
    ASSERT_NE(copyPlayer, player);
    EXPECT_EQ(copyPlayer->current(), "run");
    EXPECT_EQ(copyPlayer->speed("run"), 0.5f);

    player->SetEnabled(false);  // from here only the copy writes poses
    // The copy took over the time 0.125 along with clip and speed, so it reaches 0.25 while the
    // disabled original stays where it was.
    Frames(4);
    EXPECT_FLOAT_EQ(HipsX(), 0.125f);
    scene::Transform* copyHips = copy.transform().Find("Bip001");
    ASSERT_NE(copyHips, nullptr);
    EXPECT_FLOAT_EQ(copyHips->localPosition.x, 0.25f);

    // The copy never reaches into the original, even once it is gone.
    engine.scene.Destroy(*hero);
    Frames(4);
    EXPECT_FLOAT_EQ(copyHips->localPosition.x, 0.375f);
}

}  // namespace
