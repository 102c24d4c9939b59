// ClipTest: sampling keyframe tracks (linear, short-way rotation, clamped), wrapping, bad keys.
#include "platform/anim/Clip.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/log/Log.h"

namespace {

using anim::Clip;

// Samples clips directly by time, with no engine or player. The fixture builds one clip with three
// tracks, which the tests pick by index in the order they were added, and compares samples with
// values worked out from the keys. Other tests map running time to clip time and feed in unusable
// keys, where the log capture shows the error. Rotations are compared by angle, because two
// quaternions of opposite sign mean the same rotation.
glm::quat AboutY(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}

// Angle in degrees between two rotations, whatever sign either quaternion has.
float DegreesBetween(const glm::quat& a, const glm::quat& b) {
    // Rounding can push the dot product of two unit quaternions slightly above 1, where acos gives
    // NaN.
    const float d = std::min(1.0f, std::abs(glm::dot(a, b)));
    // The dot product is the cosine of half the angle between the rotations, hence the factor 2.
    return glm::degrees(2.0f * std::acos(d));
}

class AnimClip : public ::testing::Test {
  protected:
    // The order of the calls fixes the indices: position is track 0, scale 1, rotation 2.
    AnimClip() {
        clip.AddPosition("Bip001", {{0.0f, {0, 0, 0}}, {1.0f, {2, 4, -6}}, {3.0f, {2, 0, 0}}});
        clip.AddScale("Bip001/Spine", {{0.5f, {1, 1, 1}}, {1.5f, {3, 1, 1}}});
        // 350 to 10 degrees: the short way passes 0, the long way 180.
        clip.AddRotation("", {{0.0f, AboutY(350)}, {1.0f, AboutY(10)}});
    }
    Clip clip{"wave"};
};

TEST_F(AnimClip, VectorTracksAreLinearAndClampedAtTheEnds) {
    struct Case {
        int track;
        float time;
        glm::vec3 expected;
    };
    // Track 0 at 2.0 is halfway between its keys at 1 and 3, so y = 2 and z = -3. Track 1 at 1.25
    // is three quarters of the way from 0.5 to 1.5, so x = 1 + 0.75 * 2 = 2.5. Times outside the
    // keys give the nearest end key.
    const std::vector<Case> cases = {
        {0, -1.0f, {0, 0, 0}},   {0, 0.0f, {0, 0, 0}},  {0, 0.5f, {1, 2, -3}},
        {0, 1.0f, {2, 4, -6}},   {0, 2.0f, {2, 2, -3}}, {0, 3.0f, {2, 0, 0}},
        {0, 10.0f, {2, 0, 0}},   {1, 0.0f, {1, 1, 1}},  {1, 1.0f, {2, 1, 1}},
        {1, 1.25f, {2.5, 1, 1}}, {1, 2.0f, {3, 1, 1}},
    };
    for (const Case& c : cases) {
        const glm::vec3 v = clip.SampleVector(clip.tracks()[c.track], c.time);
        EXPECT_NEAR(glm::length(v - c.expected), 0.0f, 1e-5f)
            << "track " << c.track << " at " << c.time << " read " << v.x << "," << v.y << ","
            << v.z;
    }
}

TEST_F(AnimClip, RotationTakesTheShorterWay) {
    struct Case {
        float time;
        float degrees;
    };
    // The short way covers 20 degrees, so 0.25 gives 350 + 5 = 355 and 0.75 gives 5.
    const std::vector<Case> cases = {{-0.5f, 350}, {0.0f, 350}, {0.25f, 355}, {0.5f, 0},
                                     {0.75f, 5},   {1.0f, 10},  {4.0f, 10}};
    const Clip::Track& track = clip.tracks()[2];
    for (const Case& c : cases) {
        const glm::quat q = clip.SampleRotation(track, c.time);
        // The blend must stay a unit quaternion, or it would not be a pure rotation.
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f) << c.time;
        EXPECT_LT(DegreesBetween(q, AboutY(c.degrees)), 0.01f) << "at " << c.time;
    }
    // The same rotation written with the opposite sign is no turn at all.
    Clip flip("flip");
    flip.AddRotation("", {{0.0f, AboutY(40)}, {1.0f, -AboutY(40)}});
    EXPECT_LT(DegreesBetween(flip.SampleRotation(flip.tracks()[0], 0.5f), AboutY(40)), 0.01f);
}

TEST_F(AnimClip, LengthIsTheLastKeyAndLoopsWrap) {
    // The longest track decides: position ends at 3, scale at 1.5, rotation at 1.
    EXPECT_FLOAT_EQ(clip.length(), 3.0f);
    EXPECT_FLOAT_EQ(clip.ClipTime(5.0), 3.0f);
    EXPECT_FLOAT_EQ(clip.ClipTime(-1.0), 0.0f);
    Clip loop("loop", true);
    loop.AddPosition("", {{0.0f, {0, 0, 0}}, {2.0f, {1, 0, 0}}});
    // The end itself already wraps to the start. 9.0 is four whole loops of 2 s plus 1.
    EXPECT_FLOAT_EQ(loop.ClipTime(2.0), 0.0f);
    EXPECT_FLOAT_EQ(loop.ClipTime(2.5), 0.5f);
    EXPECT_FLOAT_EQ(loop.ClipTime(9.0), 1.0f);
    // A looping clip with no keys has length 0, which leaves nothing to wrap by; the time is 0.
    EXPECT_FLOAT_EQ(Clip("empty", true).ClipTime(3.0), 0.0f);
}

TEST(AnimClipKeys, BadKeysLeaveTheTrackOutWithOneError) {
    struct Case {
        const char* what;
        void (*add)(Clip&);
    };
    const std::vector<Case> cases = {
        {"no keys", [](Clip& c) { c.AddPosition("Bip001/Arm", {}); }},
        {"not a number",
         [](Clip& c) {
             // NaN compares false with every number, so a check that keys do not run backwards
             // would not catch it by itself.
             c.AddPosition("Bip001/Arm", {{std::numeric_limits<float>::quiet_NaN(), {0, 0, 0}}});
         }},
        {"negative time",
         [](Clip& c) {
             c.AddScale("Bip001/Arm", {{-0.5f, {1, 1, 1}}});
         }},
        {"backwards",
         [](Clip& c) {
             c.AddPosition("Bip001/Arm", {{1.0f, {0, 0, 0}}, {0.5f, {1, 0, 0}}});
         }},
        {"zero rotation",
         [](Clip& c) {
             c.AddRotation("Bip001/Arm", {{0.0f, glm::quat(0, 0, 0, 0)}});
         }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        // The capture refers to the local vector, so it is taken off before the vector goes out of
        // scope.
        logging::SetCapture([&](logging::Level level, std::string_view m) {
            if (level == logging::Level::Error) errors.emplace_back(m);
        });
        Clip clip("punch");
        c.add(clip);
        logging::SetCapture(nullptr);
        // The whole track is dropped, not just the bad key, and the length stays 0 even where a
        // good key at 1.0 came first.
        EXPECT_TRUE(clip.tracks().empty()) << c.what;
        EXPECT_EQ(clip.length(), 0.0f) << c.what;
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_NE(errors[0].find("'punch'"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("'Bip001/Arm'"), std::string::npos) << errors[0];
    }
}

}  // namespace
