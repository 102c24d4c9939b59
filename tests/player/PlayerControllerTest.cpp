// PlayerControllerTest: steering by keys and touches, the forward run, the roll and the shake.
#include "player/PlayerController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "audio/AudioManager.h"
#include "flow/Character.h"
#include "flow/CharacterManager.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/physics/Body.h"
#include "platform/ui/Image.h"
#include "player/CameraShake.h"
#include "player/ClassState.h"
#include "player/ScoreManager.h"

namespace {

// 1/16 s is exact in binary, so turning steps (rotationSpeed 10: 6.25 degrees a frame) add up
// without rounding.
constexpr double kFrame = 1.0 / 16.0;
// The product is 6.25 degrees, one frame's free turn: rotationSpeed, the frame time and a further
// factor of ten. It fits only tests that leave rotationSpeed at 10 and advance by kFrame.
constexpr float kFreeStep = 10.0f * 0.0625f * 10.0f;
constexpr glm::vec3 kCameraRest{5.0f, 2.0f, -10.0f};

using Events = std::function<void(input::Input&)>;

// Hands the events queued for the next frame to the input after the engine's BeginFrame.
class Feed : public input::Source {
  public:
    Events next;
    void Pump(input::Input& in, double) override {
        // std::exchange empties next before the returned function runs, so a batch of events
        // reaches the input once. A frame with nothing queued sends no events, and a key pressed
        // earlier therefore stays held.
        if (next) std::exchange(next, nullptr)(in);
    }
};

// The player with what it finds at creation, its two indicators and an active character model.
struct Rig {
    platform::Engine engine{7};
    Feed feed;
    EventManager* events = nullptr;
    ScoreManager* score = nullptr;
    CameraShake* shake = nullptr;
    ui::Image* left = nullptr;
    ui::Image* right = nullptr;
    Character* model = nullptr;
    physics::Body* body = nullptr;
    PlayerController* pc = nullptr;

    Rig() {
        // The engine keeps the address of this Rig's own feed, so a Rig must stay where it was
        // built. optional::emplace constructs it in place.
        engine.inputSource = &feed;
        scene::Scene& s = engine.scene;
        events = &s.Create("GameManager").AddBehaviour<EventManager>();
        score = &s.Create("ScoreManager").AddBehaviour<ScoreManager>();
        scene::SceneObject& camera = s.Create("Main Camera");
        camera.transform().localPosition = kCameraRest;
        shake = &camera.AddBehaviour<CameraShake>();
        left = &s.Create("LeftTouchImage").AddBehaviour<ui::Image>();
        right = &s.Create("RightTouchImage").AddBehaviour<ui::Image>();
        // Both indicators start fully transparent, so a lit one later must have been raised by the
        // controller, and one that was not used can be compared with exactly 0.
        left->color.w = right->color.w = 0.0f;
        model = &s.Create("Model").AddBehaviour<Character>();
        model->AdditionalRotationSpeed = 2.0f;
        // A class-wide pointer into this rig's engine: it has to be reset whenever the rig goes,
        // which Fresh and TearDown both do.
        CharacterManager::activeCharacter = model;

        scene::SceneObject& player = s.Create("Player");
        // Inactive while it is put together, so the body, the images and acceptInput are in place
        // before the controller is switched on.
        player.SetActive(false);
        body = &player.AddBehaviour<physics::Body>();
        pc = &player.AddBehaviour<PlayerController>();
        pc->leftTouchImage = left;
        pc->rightTouchImage = right;
        pc->acceptInput = true;
        player.SetActive(true);
        engine.Frame(0.0);  // starts everything without letting time pass
    }

    // Queues the events, then runs one frame that sees them. With physics steps of 0.02 s, a frame
    // of 0.0625 s averages just over three of them.
    void Step(Events e = {}) {
        feed.next = std::move(e);
        engine.Frame(kFrame);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            Step();
    }
    // The default width puts the middle of the screen at x = 270. The settings belong to this
    // engine, so a rig rebuilt by Fresh needs the call again.
    void Mobile(int width = 540) {
        engine.input.isMobilePlatform = true;
        engine.input.screenWidth = width;
    }
};

Events Press(const char* key) {
    // The lambda holds the pointer, not a copy of the name, so key must live until the frame has
    // run; string literals do.
    return [key](input::Input& in) { in.PressKey(key); };
}
Events Release(const char* key) {
    return [key](input::Input& in) { in.ReleaseKey(key); };
}
// Press and release fall in the same frame, so one Step with a Tap delivers a complete release
// edge: one fixed-angle step.
Events Tap(const char* key) {
    return [key](input::Input& in) {
        in.PressKey(key);
        in.ReleaseKey(key);
    };
}
Events Touch(int finger, float x, input::TouchPhase phase) {
    return [=](input::Input& in) { in.TouchEvent(finger, {x, 300.0f}, phase); };
}
// Runs a before b within the same frame. The order matters for touches, where the later one
// decides which indicator is lit.
Events Both(Events a, Events b) {
    return [a = std::move(a), b = std::move(b)](input::Input& in) {
        a(in);
        b(in);
    };
}

// Which of the three tilt poses the model is nearest to.
const char* NearestTilt(const Character& c) {
    // With the rig's value of 2 the sideways angle is 3 * 2 + 17 = 23, so left is (11, -23, 11)
    // and right is (11, 23, -11).
    const float a = c.AdditionalRotationSpeed;
    const std::pair<const char*, glm::vec3> poses[] = {
        {"left", {11.0f, -3.0f * a - 17.0f, 11.0f}},
        {"right", {11.0f, 3.0f * a + 17.0f, -11.0f}},
        {"upright", {0.0f, 0.0f, 0.0f}},
    };
    const char* best = nullptr;
    // Below any absolute dot product, so the first pose is taken at once and best is not null when
    // a valid rotation is compared.
    float bestDot = -1.0f;
    for (const auto& [name, euler] : poses) {
        // A quaternion and its negative are the same rotation, hence the absolute value. The
        // largest one marks the closest pose, so a tilt still blending counts as soon as it is
        // nearer to its goal than to the other two.
        const float d = std::abs(glm::dot(c.transform().localRotation, scene::Euler(euler)));
        if (d > bestDot) bestDot = d, best = name;
    }
    return best;
}

// From the sine of the half angle, which stays precise for small angles (the cosine does not).
float DegreesBetween(const glm::quat& a, const glm::quat& b) {
    const glm::quat d = glm::inverse(a) * b;
    const float s = std::min(1.0f, glm::length(glm::vec3(d.x, d.y, d.z)));
    // Up to a half angle of 45 degrees the arcsine is used, beyond it the arccosine, because each
    // loses precision where its argument nears 1. A 60-degree turn gives asin(0.5) = 30, doubled
    // to 60; a 120-degree turn gives acos(0.5) = 60, doubled to 120. Taking |d.w| measures the
    // shorter way round, and the min calls keep rounding from leaving the functions' domain.
    const float half =
        std::abs(d.w) >= 0.70710678f ? std::asin(s) : std::acos(std::min(1.0f, std::abs(d.w)));
    return glm::degrees(2.0f * half);
}

// Lit and Dark leave a gap between 0.25 and 0.75: an image caught halfway through its fade
// satisfies neither, so a test must allow enough frames.
bool Lit(const ui::Image* image) {
    return image->color.w > 0.75f;
}
bool Dark(const ui::Image* image) {
    return image->color.w < 0.25f;
}

class PlayerControllerTest : public ::testing::Test {
  protected:
    void SetUp() override { Fresh(); }
    void TearDown() override {
        rig.reset();
        ResetGameClassState();
    }
    // Tears the old rig down before resetting the class-wide state and building anew, so two
    // engines never share that state. References into the previous rig are dead afterwards;
    // callers take the returned one.
    Rig& Fresh() {
        rig.reset();
        ResetGameClassState();
        return rig.emplace();
    }
    std::optional<Rig> rig;
};

TEST_F(PlayerControllerTest, CreationWiresTheSceneAndStartsAtDefaults) {
    Rig& r = *rig;
    // Rig sets none of these links itself, so finding them filled shows that creation made them.
    EXPECT_EQ(r.events->playerController, r.pc);
    EXPECT_EQ(r.events->scoreManager, r.score);
    EXPECT_EQ(r.pc->scoreManager, r.score);
    EXPECT_EQ(r.pc->eventManager, r.events);
    EXPECT_EQ(r.pc->mainCameraShake, r.shake);
    EXPECT_EQ(r.pc->player, r.body);
    EXPECT_EQ(r.pc->speed, 12.0f);
    EXPECT_EQ(r.pc->rotationSpeed, 10.0f);
    EXPECT_EQ(r.pc->fixedAngle, 45.0f);
    EXPECT_EQ(r.pc->wantedRotation, glm::vec3(0.0f));

    // The body is the one on the controller's own object, not the first one in the scene.
    scene::SceneObject& second = r.engine.scene.Create("Second");
    second.SetActive(false);
    auto& ownBody = second.AddBehaviour<physics::Body>();
    auto& other = second.AddBehaviour<PlayerController>();
    // No frame runs between this call and the checks, so the wiring happens during activation
    // itself. The newest controller also replaces the first as the event manager's
    // playerController.
    second.SetActive(true);
    EXPECT_EQ(other.player, &ownBody);
    EXPECT_EQ(r.events->playerController, &other);
}

TEST_F(PlayerControllerTest, FixedAngleStepsOnceOnReleaseAndAsksForTheMoveSound) {
    Rig& r = *rig;
    r.Step(Press("right"));
    r.Steps(5);
    EXPECT_EQ(r.pc->wantedRotation.z, 0.0f) << "holding does nothing";
    EXPECT_FALSE(AudioManager::moved);

    r.Step(Release("right"));
    EXPECT_EQ(r.pc->wantedRotation.z, 45.0f);
    EXPECT_TRUE(AudioManager::moved);
    r.Steps(3);
    EXPECT_EQ(r.pc->wantedRotation.z, 45.0f);

    // Cleared by hand, so that the check after the left release shows that step raising the flag
    // anew and not a leftover from the right one.
    AudioManager::moved = false;
    r.Step(Press("left"));
    r.Steps(2);
    r.Step(Release("left"));
    r.Step(Release("left"));  // not held any more: no second edge
    // One step back from 45. Had the repeated release counted as well, this would read -45.
    EXPECT_EQ(r.pc->wantedRotation.z, 0.0f);
    EXPECT_TRUE(AudioManager::moved);
    EXPECT_EQ(r.pc->wantedRotation.x, 0.0f);
    EXPECT_EQ(r.pc->wantedRotation.y, 0.0f);
}

TEST_F(PlayerControllerTest, FixedAngleStepsAccumulateWithoutWrapping) {
    Rig& r = *rig;
    for (int i = 0; i < 8; ++i)
        r.Step(Tap("right"));
    EXPECT_EQ(r.pc->wantedRotation.z, 360.0f);
    r.Step(Tap("right"));
    EXPECT_EQ(r.pc->wantedRotation.z, 405.0f);
    // 405 - 11 * 45 = -90: the target is folded neither at a full turn nor at zero.
    for (int i = 0; i < 11; ++i)
        r.Step(Tap("left"));
    EXPECT_EQ(r.pc->wantedRotation.z, -90.0f);
}

TEST_F(PlayerControllerTest, FreeRotateTurnsWhileHeldAndLightsThatSide) {
    Rig& r = *rig;
    r.pc->rotationType = RotationType::FreeRotate;
    r.Step(Press("right"));
    // The frame of the press already turns, so these three make four held frames: 4 * 6.25 = 25
    // degrees.
    r.Steps(3);
    EXPECT_EQ(r.pc->wantedRotation.z, 4 * kFreeStep);
    EXPECT_TRUE(Lit(r.right));
    EXPECT_EQ(r.left->color.w, 0.0f);
    EXPECT_STREQ(NearestTilt(*r.model), "right");
    EXPECT_FALSE(AudioManager::moved) << "free rotation makes no move sound";

    // Both changes land in one frame, so no frame passes without a turn: four left steps take back
    // exactly the four right ones.
    r.Step(Both(Release("right"), Press("left")));
    r.Steps(3);
    EXPECT_EQ(r.pc->wantedRotation.z, 0.0f);
    EXPECT_TRUE(Lit(r.left));
    EXPECT_TRUE(Dark(r.right));
    EXPECT_STREQ(NearestTilt(*r.model), "left");

    r.Step(Release("left"));
    // Eight frames with nothing held, counting the release. Key-driven indicators fade out
    // gradually, which is why the checks use Dark and not an exact zero.
    r.Steps(7);
    EXPECT_EQ(r.pc->wantedRotation.z, 0.0f);
    EXPECT_TRUE(Dark(r.left));
    EXPECT_TRUE(Dark(r.right));
    EXPECT_STREQ(NearestTilt(*r.model), "upright");
}

TEST_F(PlayerControllerTest, FreeRotateWithBothKeysHeldTurnsNeitherWay) {
    Rig& r = *rig;
    r.pc->rotationType = RotationType::FreeRotate;
    r.pc->rotationSpeed = 13.0f;  // a step that is not a round number
    r.Step(Both(Press("right"), Press("left")));
    r.Steps(5);
    // Equal and opposite steps cancel in all six frames. Unlike two touches, two held keys leave
    // both indicators lit.
    EXPECT_EQ(r.pc->wantedRotation.z, 0.0f);
    EXPECT_TRUE(Lit(r.left));
    EXPECT_TRUE(Lit(r.right));
}

TEST_F(PlayerControllerTest, TouchesSteerByScreenHalfAndTheMiddleSteersNeitherWay) {
    struct Case {
        RotationType style;
        int width;
        float x;
        float z;  // after the touch began and was held one more frame
        const char* tilt;
    };
    // After two frames a fixed-angle touch has stepped once, when it began, while a free turn has
    // moved 2 * 6.25 = 12.5. In the odd-width row a half of 270.5 would put the touch exactly in
    // the middle and give 0; with 270 it lies to the right and gives 45.
    const Case cases[] = {
        {RotationType::FixedAngle, 540, 271.0f, 45.0f, "upright"},
        {RotationType::FixedAngle, 540, 269.0f, -45.0f, "upright"},
        {RotationType::FixedAngle, 540, 270.0f, 0.0f, "upright"},
        {RotationType::FixedAngle, 541, 270.5f, 45.0f, "upright"},  // half is 270 in whole pixels
        {RotationType::FreeRotate, 540, 271.0f, 2 * kFreeStep, "right"},
        {RotationType::FreeRotate, 540, 269.0f, -2 * kFreeStep, "left"},
        {RotationType::FreeRotate, 540, 270.0f, 0.0f, "upright"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "style " << static_cast<int>(c.style) << ", width "
                                          << c.width << ", x " << c.x);
        // A new rig for each case: the target, the tilt and the AudioManager flag would otherwise
        // carry over from the one before.
        Rig& r = Fresh();
        r.Mobile(c.width);
        r.pc->rotationType = c.style;
        r.Step(Touch(0, c.x, input::TouchPhase::Began));
        r.Step();
        EXPECT_EQ(r.pc->wantedRotation.z, c.z);
        EXPECT_STREQ(NearestTilt(*r.model), c.tilt);
        EXPECT_FALSE(AudioManager::moved) << "touch steps make no move sound";
        r.Step(Touch(0, c.x, input::TouchPhase::Ended));
        r.Steps(2);
        EXPECT_EQ(r.pc->wantedRotation.z, c.z) << "an ended touch steers no more";
    }
}

TEST_F(PlayerControllerTest, KeysDoNotSteerOnAMobilePlatform) {
    Rig& r = *rig;
    r.Mobile();
    r.Step(Tap("right"));
    r.pc->rotationType = RotationType::FreeRotate;
    r.Step(Press("left"));
    r.Steps(2);
    // One check covers both styles, since their errors could not cancel: a tap of 45 and three
    // held frames of -6.25 would leave 26.25.
    EXPECT_EQ(r.pc->wantedRotation.z, 0.0f);
}

TEST_F(PlayerControllerTest, TwoTouchesOnePerHalfCancelAndTheLaterTouchSetsTheImages) {
    Rig& r = *rig;
    r.Mobile();
    r.pc->rotationType = RotationType::FreeRotate;
    // Each touch's pass also fades the other side's image out, so the later touch's side wins.
    r.Step(Both(Touch(0, 400.0f, input::TouchPhase::Began),
                Touch(1, 100.0f, input::TouchPhase::Began)));
    r.Steps(4);
    EXPECT_EQ(r.pc->wantedRotation.z, 0.0f);
    EXPECT_TRUE(Lit(r.left));
    EXPECT_TRUE(Dark(r.right));

    r.Step(Both(Touch(0, 400.0f, input::TouchPhase::Ended),
                Touch(1, 100.0f, input::TouchPhase::Ended)));
    // The same halves touched in the opposite order. The lit side swaps, so it follows the order
    // of the touches and not a fixed preference for one side.
    r.Step(Both(Touch(2, 100.0f, input::TouchPhase::Began),
                Touch(3, 400.0f, input::TouchPhase::Began)));
    r.Steps(4);
    EXPECT_EQ(r.pc->wantedRotation.z, 0.0f);
    EXPECT_TRUE(Lit(r.right));
    EXPECT_TRUE(Dark(r.left));
}

TEST_F(PlayerControllerTest, AnEndedTouchAndNoTouchPutTheIndicatorsOutAtOnce) {
    Rig& r = *rig;
    r.Mobile();
    r.pc->rotationType = RotationType::FreeRotate;
    r.left->color.w = r.right->color.w = 1.0f;
    // The full right tilt for an AdditionalRotationSpeed of 2, set directly so that there is a
    // lean to recover from.
    r.model->transform().localRotation = scene::Euler({11.0f, 23.0f, -11.0f});
    const float tiltBefore =
        DegreesBetween(r.model->transform().localRotation, glm::quat(1, 0, 0, 0));

    // Begun and ended within one frame: the touch is listed as ended, so it does not steer.
    r.Step(Both(Touch(0, 400.0f, input::TouchPhase::Began),
                Touch(0, 400.0f, input::TouchPhase::Ended)));
    // The ended touch is still listed in this frame, so this half covers a touch that is present
    // but over; the second half covers an empty list.
    EXPECT_EQ(r.engine.input.touchCount(), 1);
    EXPECT_EQ(r.pc->wantedRotation.z, 0.0f);
    // From 1 to exactly 0 in a single frame: here the alpha is set, not faded. The tilt does
    // blend, so below it only has to be smaller than before.
    EXPECT_EQ(r.left->color.w, 0.0f);
    EXPECT_EQ(r.right->color.w, 0.0f);
    EXPECT_LT(DegreesBetween(r.model->transform().localRotation, glm::quat(1, 0, 0, 0)), tiltBefore)
        << "the tilt is on its way back";

    // Lit again so that the zeros below must come from the frame without touches, not from the one
    // before it.
    r.left->color.w = r.right->color.w = 1.0f;
    r.Step();
    EXPECT_EQ(r.engine.input.touchCount(), 0);
    EXPECT_EQ(r.left->color.w, 0.0f);
    EXPECT_EQ(r.right->color.w, 0.0f);
}

TEST_F(PlayerControllerTest, InputOffKeepsTheTargetResetsTheTiltAndStillRolls) {
    Rig& r = *rig;
    r.pc->rotationType = RotationType::FreeRotate;
    r.Step(Press("right"));
    r.Steps(3);
    ASSERT_EQ(r.pc->wantedRotation.z, 4 * kFreeStep);
    ASSERT_STREQ(NearestTilt(*r.model), "right");

    r.pc->acceptInput = false;  // mid-turn, the key still held
    // 32 frames are 2 s, or 100 physics steps. At a share of 0.02 * 10 = 0.2 a step, what is left
    // of the 25-degree roll shrinks to far below the 0.01 tolerance.
    r.Steps(32);
    EXPECT_EQ(r.pc->wantedRotation.z, 4 * kFreeStep);
    EXPECT_STREQ(NearestTilt(*r.model), "upright");
    EXPECT_NEAR(scene::EulerAngles(r.body->rotation()).z, 4 * kFreeStep, 0.01f);

    r.pc->rotationType = RotationType::FixedAngle;
    // The release edge would add 45 and ask for the sound if input were on. With it off the edge
    // is dropped, and the target keeps its 25 degrees.
    r.Step(Release("right"));
    EXPECT_EQ(r.pc->wantedRotation.z, 4 * kFreeStep);
    EXPECT_FALSE(AudioManager::moved);
}

TEST_F(PlayerControllerTest, MovesForwardAlongItsOwnFacingAtSpeed) {
    struct Case {
        float yaw;
        float speed;
        glm::vec3 direction;
    };
    const Case cases[] = {
        {0.0f, 12.0f, {0.0f, 0.0f, 1.0f}},
        {0.0f, 20.0f, {0.0f, 0.0f, 1.0f}},
        {90.0f, 12.0f, {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "yaw " << c.yaw << ", speed " << c.speed);
        Rig& r = Fresh();
        const glm::vec3 start{1.0f, -1.75f, 3.0f};
        r.body->transform().localPosition = start;
        r.body->transform().localRotation = scene::Euler({0.0f, c.yaw, 0.0f});
        // Matches the facing set above. With another target the body would turn while it runs, and
        // the path would bend away from the expected straight line.
        r.pc->wantedRotation = {0.0f, c.yaw, 0.0f};
        r.pc->speed = c.speed;
        int steps = 0;
        for (int i = 0; i < 20; ++i) {
            r.engine.Frame(0.1);
            steps += r.engine.clock.physicsSteps();
        }
        ASSERT_EQ(steps, 100);
        const glm::vec3 moved = r.body->position() - start;
        // 100 steps of 0.02 s at speed 12 cover 24 units, at speed 20 they cover 40. The expected
        // y is 0 in all cases, so the starting height must hold too.
        const glm::vec3 expected = c.direction * (0.02f * c.speed * steps);
        EXPECT_NEAR(moved.x, expected.x, 1e-3f);
        EXPECT_NEAR(moved.y, expected.y, 1e-3f);
        EXPECT_NEAR(moved.z, expected.z, 1e-3f);
    }
}

TEST_F(PlayerControllerTest, RollsTowardTheTargetByAClampedShareOfTheWayEachStep) {
    // From upright towards a 90-degree roll, one step: the share is 0.02 * rotationSpeed, at
    // most 1.
    for (float rotationSpeed : {10.0f, 25.0f, 50.0f, 100.0f}) {
        SCOPED_TRACE(::testing::Message() << "rotationSpeed " << rotationSpeed);
        Rig& r = Fresh();
        r.pc->rotationSpeed = rotationSpeed;
        r.pc->wantedRotation.z = 90.0f;
        r.engine.Frame(0.02);
        ASSERT_EQ(r.engine.clock.physicsSteps(), 1);
        // The four speeds give 0.2, 0.5, 1 and 2, the last cut to 1: from 50 upwards a single step
        // completes the roll.
        const float t = std::min(0.02f * rotationSpeed, 1.0f);
        const float half = glm::radians(45.0f);
        // The angle of a normalised linear blend between the two quaternions, not of an even share
        // of the arc. For t = 0.2 it is 2 * atan2(0.141, 0.941), about 17.09 degrees, where an
        // even share would give 18; the tolerance of 0.05 tells them apart.
        const float expected =
            glm::degrees(2.0f * std::atan2(t * std::sin(half), (1.0f - t) + t * std::cos(half)));
        EXPECT_NEAR(DegreesBetween(r.body->rotation(), glm::quat(1, 0, 0, 0)), expected, 0.05f);
        EXPECT_NEAR(DegreesBetween(r.body->rotation(), scene::Euler({0, 0, 90})), 90 - expected,
                    0.05f)
            << "about the tunnel axis only";
    }
}

TEST_F(PlayerControllerTest, HaltedItStandsStillButARequestedShakeStillStarts) {
    Rig& r = *rig;
    r.body->transform().localPosition = {0.0f, 0.0f, 4.0f};
    // Gives the body a roll to make, so an unchanged rotation proves the halt and not merely a
    // target already reached.
    r.pc->wantedRotation.z = 90.0f;
    EventManager::TunnelFlexStop = true;
    r.Steps(10);
    EXPECT_EQ(r.body->position(), glm::vec3(0.0f, 0.0f, 4.0f));
    EXPECT_EQ(r.body->rotation(), glm::quat(1, 0, 0, 0));

    // The shake (0.3 s) starts in the first physics step and takes five frames of 1/16 s.
    r.shake->shake = true;
    for (int frame = 1; frame <= 5; ++frame) {
        r.Step();
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        EXPECT_FALSE(r.shake->shake);
        const glm::vec3 at = r.shake->transform().localPosition;
        // The camera rests at x = 5, so staying within 0.3 of zero also proves that the shake is
        // still running in this frame.
        EXPECT_LE(std::abs(at.x), 0.3f);
        EXPECT_EQ(at.y, kCameraRest.y);
        EXPECT_EQ(at.z, kCameraRest.z);
    }
    // Offsets are set while 0 to 4/16 s have elapsed. At 5/16 = 0.3125 s the 0.3 s are over, and
    // this sixth frame puts the camera back at rest.
    r.Step();
    EXPECT_EQ(r.shake->transform().localPosition, kCameraRest);
    r.Steps(3);
    EXPECT_EQ(r.shake->transform().localPosition, kCameraRest) << "started once, not again";
    EXPECT_EQ(r.body->position(), glm::vec3(0.0f, 0.0f, 4.0f));
}

}  // namespace
