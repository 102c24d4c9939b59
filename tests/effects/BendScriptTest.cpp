// BendScriptTest: the drift table and its limits, the draw of a direction each second, the
// freeze, the shader globals, the widened culling and the clean-up on destroy and quit.
#include "effects/BendScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/clock/Random.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace {

// A double, as the engine takes its step. The script sums its clock as a float, so 60 of these may
// land just under or just over 1 s.
constexpr double kFrame = 1.0 / 60.0;
// Taken from the script so the expected values follow it. The literals in the first table do not:
// they need a limit above 0.1498 and below 0.2.
constexpr float kStep = BendScript::bendIncrease;
constexpr float kLimit = BendScript::bendLimit;

// Compares element by element with an absolute tolerance; glm indexes the column first, then the
// row.
bool SameMatrix(const glm::mat4& a, const glm::mat4& b, float eps = 1e-6f) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::abs(a[c][r] - b[c][r]) > eps) return false;
    return true;
}

// Notes what the camera's projection looks like when the hooks after the bend's run.
class ProjectionProbe : public scene::Behaviour {
  public:
    // Must be set before the first frame, since both hooks dereference it without a check.
    render::Camera* camera = nullptr;
    // Both flags start at the opposite of what the culling test expects, so a hook that never runs
    // fails the test.
    bool customAtCull = false;
    bool customAtRender = true;
    void OnPreCull() override { customAtCull = camera->hasCustomProjection(); }
    void OnPreRender() override { customAtRender = camera->hasCustomProjection(); }
};

// A camera with a bend script, a bend point at world z 7 (under a parent, so world and local
// differ), and the freeze flag off.
struct BendRig {
    uint64_t seed;
    // Owns the scene. The pointers below refer to objects inside it and are valid only while it
    // lives.
    platform::Engine engine;
    scene::SceneObject* cameraObject;
    render::Camera* camera;
    scene::SceneObject* bendPoint;
    BendScript* bend;

    explicit BendRig(uint64_t seed = 3) : seed(seed), engine(seed) {
        // The flag is static and outlives a rig, so it is cleared here as well as in the
        // destructor.
        EventManager::TunnelFlexStop = false;
        cameraObject = &engine.scene.Create("Cam");
        cameraObject->transform().localPosition = {1.0f, 2.0f, -3.0f};
        // A turned and shifted pose keeps the view matrix away from identity, which the matrix
        // test relies on.
        cameraObject->transform().localRotation = scene::Euler({10.0f, 30.0f, 5.0f});
        camera = &cameraObject->AddBehaviour<render::Camera>();
        camera->fieldOfView = 60.0f;
        camera->aspect = 9.0f / 16.0f;
        camera->nearClipPlane = 0.3f;
        camera->farClipPlane = 200.0f;
        // World z is 4 + 3 = 7; a horizon built from the local z would come out as 3.
        scene::SceneObject& holder = engine.scene.Create("Holder");
        holder.transform().localPosition = {0.0f, 0.0f, 4.0f};
        bendPoint = &engine.scene.Create("Bend Point", &holder);
        bendPoint->transform().localPosition = {5.0f, 1.0f, 3.0f};
        // _camera is left unset, so the script works with the camera on its own object.
        bend = &cameraObject->AddBehaviour<BendScript>();
        bend->bendPoint = bendPoint;
    }
    // Runs even when an ASSERT leaves the test early, so a freeze cannot leak into the next test.
    ~BendRig() { EventManager::TunnelFlexStop = false; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(kFrame);
    }
    float Global(const char* name) const { return engine.shaderGlobals.GetGlobalFloat(name); }
};

// Directions 1 and 3 raise X, 2 and 4 lower it; 1 and 2 raise Y, 3 and 4 lower it; 0 holds both. A
// direction is tested against the limit it moves toward, which is why -0.2 can still rise under
// direction 3.
TEST(BendScriptTest, EachDirectionMovesTheAmountsByOneStepWithStrictLimits) {
    const struct {
        int turnType;
        float x0, y0, x1, y1;
    } cases[] = {
        {0, 0.05f, -0.07f, 0.05f, -0.07f},
        {1, 0.0f, 0.0f, kStep, kStep},
        {2, 0.0f, 0.0f, -kStep, kStep},
        {3, 0.0f, 0.0f, kStep, -kStep},
        {4, 0.0f, 0.0f, -kStep, -kStep},
        // At a limit the test fails: no step.
        {1, kLimit, kLimit, kLimit, kLimit},
        {4, -kLimit, -kLimit, -kLimit, -kLimit},
        {2, -kLimit, kLimit, -kLimit, kLimit},
        {3, kLimit, -kLimit, kLimit, -kLimit},
        // Just below a limit one more step passes it by less than a step.
        {1, 0.1498f, 0.1498f, 0.1498f + kStep, 0.1498f + kStep},
        {4, -0.1498f, -0.1498f, -0.1498f - kStep, -0.1498f - kStep},
        // A scene value beyond the limits is walked back in.
        {3, -0.2f, 0.2f, -0.2f + kStep, 0.2f - kStep},
        // A direction the table does not know holds still.
        {7, 0.01f, 0.02f, 0.01f, 0.02f},
        {-1, 0.01f, 0.02f, 0.01f, 0.02f},
    };
    for (const auto& c : cases) {
        // A fresh rig for each row starts the clock at zero, so one frame is far too short for a
        // draw to replace the direction under test.
        BendRig rig;
        rig.bend->turnType = c.turnType;
        rig.bend->bendAmount_X = c.x0;
        rig.bend->bendAmount_Y = c.y0;
        rig.Frames(1);
        const std::string row = "turnType " + std::to_string(c.turnType) + " from (" +
                                std::to_string(c.x0) + ", " + std::to_string(c.y0) + ")";
        EXPECT_NEAR(rig.bend->bendAmount_X, c.x1, 1e-7f) << row;
        EXPECT_NEAR(rig.bend->bendAmount_Y, c.y1, 1e-7f) << row;
        // Shows that no draw happened and that even an unknown direction is left as it was.
        EXPECT_EQ(rig.bend->turnType, c.turnType) << row;
        // The shaders get the amounts divided by 10.
        EXPECT_NEAR(rig.Global("_BEND_X"), c.x1 / 10.0f, 1e-8f) << row;
        EXPECT_NEAR(rig.Global("_BEND_Y"), c.y1 / 10.0f, 1e-8f) << row;
    }
}

TEST(BendScriptTest, TheStepIsPerFrameNotPerSecond) {
    // Five frames last about 0.04, 0.17 and 0.5 s, all short of the first draw, so direction 1
    // holds. A step scaled by time would differ twelvefold between the first and the last.
    for (double frame : {1.0 / 120.0, 1.0 / 30.0, 0.1}) {
        BendRig rig;
        rig.bend->turnType = 1;
        for (int i = 0; i < 5; ++i)
            rig.engine.Frame(frame);
        EXPECT_NEAR(rig.bend->bendAmount_X, 5 * kStep, 1e-6f) << "frame " << frame;
    }
}

TEST(BendScriptTest, NothingDriftsInTheFirstSecondThenADirectionIsDrawnEachSecond) {
    // A seed whose first draw is not 0, so the drift of the drawn direction shows.
    uint64_t seed = 1;
    // Range leaves out its upper bound, so draws run from 0 to 4. A throwaway source for each seed
    // leaves the later twin at its first draw.
    while (clocks::Random(seed).Range(0, 5) == 0)
        ++seed;
    BendRig rig(seed);
    // Repeats the engine's sequence from the same seed. It stays in step only while nothing else
    // in the rig draws from the engine's source.
    clocks::Random twin(seed);
    rig.Frames(59);
    EXPECT_EQ(rig.bend->turnType, 0);
    EXPECT_EQ(rig.bend->bendAmount_X, 0.0f);
    EXPECT_EQ(rig.bend->bendAmount_Y, 0.0f);
    EXPECT_NEAR(rig.bend->time, 59.0 / 60.0, 1e-4);

    // The frame whose time passes 1 s draws, restarts the count and already drifts.
    int frames = 0;
    // A draw sets time to exactly 0, which marks its frame. Float rounding decides whether that is
    // frame 60 or 61, hence the small allowance.
    while (rig.bend->time != 0.0f && frames < 3) {
        rig.Frames(1);
        ++frames;
    }
    // Without a draw the twin would be one number ahead and the checks below would mean nothing,
    // so the test stops here.
    ASSERT_EQ(rig.bend->time, 0.0f) << "no draw within 3 frames after the first second";
    const int first = twin.Range(0, 5);
    EXPECT_EQ(rig.bend->turnType, first);
    // The seed search ruled out 0, so these two lines need to cover 1 to 4 only. Direction 3, for
    // example, gives +kStep on X and -kStep on Y.
    const float dx = (first == 1 || first == 3) ? kStep : -kStep;
    const float dy = (first == 1 || first == 2) ? kStep : -kStep;
    // Exactly one step: direction 0 held the amounts at zero until this frame.
    EXPECT_NEAR(rig.bend->bendAmount_X, dx, 1e-7f);
    EXPECT_NEAR(rig.bend->bendAmount_Y, dy, 1e-7f);

    // The next draw comes about one second later and follows the same random source.
    int until = 0;
    // Moves off the frame of the draw first; time is still 0 there and the loop would end at once.
    // The gap between draws is therefore until + 1 frames.
    rig.Frames(1);
    while (rig.bend->time != 0.0f && until < 70) {
        rig.Frames(1);
        ++until;
    }
    EXPECT_GE(until, 58);
    EXPECT_LE(until, 61);
    EXPECT_EQ(rig.bend->turnType, twin.Range(0, 5));
}

TEST(BendScriptTest, OverALongRunEveryDirectionComesUpAndTheAmountsStayWithinAStepOfTheLimit) {
    // The fixed seed makes the walk, and so the result, the same on each run.
    BendRig rig(11);
    bool seen[5] = {};
    float widestX = 0.0f, widestY = 0.0f;
    // 14400 frames are 240 s, or roughly 240 draws.
    for (int i = 0; i < 60 * 240; ++i) {
        rig.Frames(1);
        // These two bounds also protect the index into seen.
        ASSERT_GE(rig.bend->turnType, 0);
        ASSERT_LT(rig.bend->turnType, 5);
        seen[rig.bend->turnType] = true;
        // The limit is tested before the step is added, so an amount can pass it, but by less than
        // one step.
        ASSERT_LE(std::abs(rig.bend->bendAmount_X), kLimit + kStep) << "frame " << i;
        ASSERT_LE(std::abs(rig.bend->bendAmount_Y), kLimit + kStep) << "frame " << i;
        widestX = std::max(widestX, std::abs(rig.bend->bendAmount_X));
        widestY = std::max(widestY, std::abs(rig.bend->bendAmount_Y));
    }
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(seen[k]) << "direction " << k << " never drawn";
    // Four minutes of a random walk with 300-frame reaches get near a limit on both axes.
    EXPECT_GT(widestX, 0.05f);
    EXPECT_GT(widestY, 0.05f);
}

TEST(BendScriptTest, FrozenTheDriftAndItsClockStopButTheGlobalsAreStillWritten) {
    BendRig rig;
    rig.bend->turnType = 1;
    // Starting at half a second, a clock that still ran would pass 1 s within the 120 frames and
    // draw a new direction.
    rig.bend->time = 0.5f;
    rig.bend->bendAmount_X = 0.05f;
    rig.bend->bendAmount_Y = -0.03f;
    EventManager::TunnelFlexStop = true;
    for (int i = 0; i < 120; ++i) {
        // What the frame writes, not what an earlier frame left.
        rig.engine.shaderGlobals.SetGlobalFloat("_BEND_X", 9.0f);
        rig.engine.shaderGlobals.SetGlobalFloat("_SPREAD", 9.0f);
        // A new value each frame proves a fresh write each time, not one write that lasted.
        rig.bend->spread = static_cast<float>(i);
        rig.Frames(1);
        ASSERT_FLOAT_EQ(rig.Global("_SPREAD"), static_cast<float>(i)) << "frame " << i;
        // 0.05 / 10, from an amount that must not move although direction 1 is set.
        ASSERT_FLOAT_EQ(rig.Global("_BEND_X"), 0.005f) << "frame " << i;
    }
    EXPECT_EQ(rig.bend->bendAmount_X, 0.05f);
    EXPECT_EQ(rig.bend->bendAmount_Y, -0.03f);
    EXPECT_EQ(rig.bend->time, 0.5f);
    EXPECT_EQ(rig.bend->turnType, 1);

    EventManager::TunnelFlexStop = false;
    rig.Frames(1);
    // The drift goes on from the held values: the clock reads 0.5 + 1/60 s, with nothing added for
    // the two frozen seconds.
    EXPECT_NEAR(rig.bend->bendAmount_X, 0.05f + kStep, 1e-7f);
    EXPECT_NEAR(rig.bend->time, 0.5f + kFrame, 1e-6f);
}

TEST(BendScriptTest, TheHorizonIsTheBendPointsWorldZPlusTheOffset) {
    BendRig rig;
    rig.bend->horizonOffset = 2.5f;
    rig.bend->spread = 12.0f;
    rig.bend->bendAmount_X = 0.1f;
    rig.bend->bendAmount_Y = -0.08f;
    rig.Frames(1);
    // 7 + 2.5. The direction is 0 here, so the amounts stay as set and reach the shaders as 0.1 /
    // 10 and -0.08 / 10.
    EXPECT_FLOAT_EQ(rig.bend->Horizon(), 9.5f);
    EXPECT_FLOAT_EQ(rig.Global("_HORIZON"), 9.5f);
    EXPECT_FLOAT_EQ(rig.Global("_SPREAD"), 12.0f);
    EXPECT_FLOAT_EQ(rig.Global("_BEND_X"), 0.01f);
    EXPECT_FLOAT_EQ(rig.Global("_BEND_Y"), -0.008f);
    // The horizon follows the bend point as it moves.
    rig.bendPoint->transform().parent()->localPosition.z = 40.0f;
    rig.Frames(1);
    // Only the parent moved: 40 + 3 + 2.5.
    EXPECT_FLOAT_EQ(rig.Global("_HORIZON"), 45.5f);
}

TEST(BendScriptTest, WithoutABendPointNothingIsWrittenButTheDriftGoesOn) {
    BendRig rig;
    rig.bend->bendPoint = nullptr;
    rig.bend->turnType = 2;
    rig.bend->spread = 5.0f;
    // A marker that is neither zero nor a value the script would write, so a reset to zero would
    // show as well.
    for (const char* name : {"_HORIZON", "_SPREAD", "_BEND_X", "_BEND_Y"})
        rig.engine.shaderGlobals.SetGlobalFloat(name, 0.75f);
    rig.Frames(10);
    for (const char* name : {"_HORIZON", "_SPREAD", "_BEND_X", "_BEND_Y"})
        EXPECT_EQ(rig.Global(name), 0.75f) << name;
    EXPECT_EQ(rig.bend->Horizon(), 0.0f);
    EXPECT_NEAR(rig.bend->bendAmount_X, -10 * kStep, 1e-6f);
    EXPECT_NEAR(rig.bend->bendAmount_Y, 10 * kStep, 1e-6f);
}

TEST(BendScriptTest, TheCameraMatricesAreWrittenBeforeEveryCull) {
    BendRig rig;
    rig.Frames(1);
    // A reference, so the checks after the second frame read the new values.
    const render::ShaderGlobals& g = rig.engine.shaderGlobals;
    EXPECT_TRUE(SameMatrix(g.GetGlobalMatrix("_Camera2World"), rig.camera->cameraToWorldMatrix()));
    EXPECT_TRUE(SameMatrix(g.GetGlobalMatrix("_World2Camera"), rig.camera->worldToCameraMatrix()));
    // An unset matrix global reads as identity, so this rules out a match between two untouched
    // matrices.
    EXPECT_FALSE(SameMatrix(g.GetGlobalMatrix("_World2Camera"), glm::mat4(1.0f)));
    // Moved in a frame step, the camera's new pose reaches the shaders in the same frame.
    rig.cameraObject->transform().localPosition = {-4.0f, 0.5f, 20.0f};
    rig.Frames(1);
    EXPECT_TRUE(SameMatrix(g.GetGlobalMatrix("_World2Camera"), rig.camera->worldToCameraMatrix()));
    EXPECT_TRUE(SameMatrix(g.GetGlobalMatrix("_Camera2World"), rig.camera->cameraToWorldMatrix()));
}

TEST(BendScriptTest, ANamedCameraIsUsedInPlaceOfItsOwn) {
    BendRig rig;
    scene::SceneObject& other = rig.engine.scene.Create("Other Cam");
    other.transform().localPosition = {0.0f, 50.0f, 0.0f};
    auto& named = other.AddBehaviour<render::Camera>();
    rig.bend->_camera = &named;
    rig.Frames(1);
    EXPECT_TRUE(SameMatrix(rig.engine.shaderGlobals.GetGlobalMatrix("_World2Camera"),
                           named.worldToCameraMatrix()));
    // The two cameras stand far apart, so the match above cannot hold for both.
    EXPECT_FALSE(SameMatrix(rig.engine.shaderGlobals.GetGlobalMatrix("_World2Camera"),
                            rig.camera->worldToCameraMatrix()));
}

TEST(BendScriptTest, CullingIsTallerByTheExtraHeightWithTheSameWidthAndDrawingIsNormal) {
    // Culling gets 75, 112.5, 162 and 20 degrees, all inside the range that needs no holding. The
    // negative extra in the last row narrows the view.
    const struct {
        float fieldOfView, aspect, extra;
    } cases[] = {{60.0f, 0.5625f, 0.25f},
                 {75.0f, 0.5625f, 0.5f},
                 {90.0f, 16.0f / 9.0f, 0.8f},
                 {40.0f, 1.0f, -0.5f}};
    for (const auto& c : cases) {
        BendRig rig;
        // Added after the bend, so its hooks see what the bend's hooks left on the camera.
        auto& probe = rig.cameraObject->AddBehaviour<ProjectionProbe>();
        probe.camera = rig.camera;
        rig.camera->fieldOfView = c.fieldOfView;
        rig.camera->aspect = c.aspect;
        rig.bend->extraCullHeight = c.extra;
        rig.Frames(1);
        const std::string row =
            "fov " + std::to_string(c.fieldOfView) + " extra " + std::to_string(c.extra);
        const glm::mat4 normal = rig.camera->projectionMatrix();
        const glm::mat4 cull = rig.camera->cullingProjectionMatrix();
        // Vertical half-extent per unit of depth grows to tan(f * (extra + 1) / 2).
        const float widened = glm::radians(c.fieldOfView * (c.extra + 1.0f));
        // For 60 degrees and 0.25 this is 1 / tan(37.5°), about 1.303, against 1.732 for the
        // normal projection.
        EXPECT_NEAR(cull[1][1], 1.0f / std::tan(widened / 2.0f), 1e-4f) << row;
        // Horizontal extent and depth mapping unchanged.
        EXPECT_NEAR(cull[0][0], normal[0][0], 1e-4f * normal[0][0]) << row;
        // These two elements carry the near and far planes.
        EXPECT_NEAR(cull[2][2], normal[2][2], 1e-6f) << row;
        EXPECT_NEAR(cull[3][2], normal[3][2], 1e-5f) << row;
        // Widened for culling, back to the automatic one for drawing.
        EXPECT_TRUE(probe.customAtCull) << row;
        EXPECT_FALSE(probe.customAtRender) << row;
        // An override left in place would make the next drawing use the taller view.
        EXPECT_FALSE(rig.camera->hasCustomProjection()) << row;
        EXPECT_NE(cull[1][1], normal[1][1]) << row;
    }
}

TEST(BendScriptTest, WithNoExtraHeightTheCullingProjectionIsTheNormalOne) {
    for (float fov : {30.0f, 60.0f, 75.0f, 120.0f}) {
        BendRig rig;
        rig.camera->fieldOfView = fov;
        rig.bend->extraCullHeight = 0.0f;
        rig.Frames(1);
        // Exact equality: with a factor of 1 even rounding must not alter the matrix.
        EXPECT_EQ(rig.camera->cullingProjectionMatrix(), rig.camera->projectionMatrix())
            << "fov " << fov;
        // Starts true so that the check below proves the call writes it.
        bool held = true;
        EXPECT_EQ(BendScript::CullingProjection(fov, 0.5625f, 0.3f, 200.0f, 0.0f, held),
                  glm::perspectiveRH_NO(glm::radians(fov), 0.5625f, 0.3f, 200.0f));
        EXPECT_FALSE(held);
    }
}

// The field of view for culling is f * (extra + 1), in degrees. From 180 upward it is held at 179;
// at zero or below the camera's own is used.
TEST(BendScriptTest, AFieldOfViewThatCannotCullIsHeldAndSaidOnce) {
    const struct {
        float fieldOfView, extra;
        float cullFieldOfView;  // what culling gets
        bool said;
    } cases[] = {
        {75.0f, 2.0f, 179.0f, true},     // 225 degrees
        {90.0f, 1.0f, 179.0f, true},     // exactly 180
        {75.0f, -1.5f, 75.0f, true},     // a negative field of view: no widening
        {75.0f, -1.0f, 75.0f, true},     // zero
        {100.0f, 0.79f, 179.0f, false},  // 179 itself is fine
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        // The lambda refers to errors, which ends with this pass of the loop, so the capture must
        // be removed before then.
        logging::SetCapture([&](logging::Level level, std::string_view line) {
            if (level == logging::Level::Error) errors.emplace_back(line);
        });
        {
            // The inner block destroys the rig while the capture is still on, so messages from its
            // teardown would be counted too.
            BendRig rig;
            rig.camera->fieldOfView = c.fieldOfView;
            rig.bend->extraCullHeight = c.extra;
            // Three culls with the same bad value must give one message, not three.
            rig.Frames(3);
            const glm::mat4 cull = rig.camera->cullingProjectionMatrix();
            const std::string row =
                "fov " + std::to_string(c.fieldOfView) + " extra " + std::to_string(c.extra);
            for (int col = 0; col < 4; ++col)
                for (int r = 0; r < 4; ++r)
                    EXPECT_TRUE(std::isfinite(cull[col][r])) << row;
            EXPECT_NEAR(cull[1][1], 1.0f / std::tan(glm::radians(c.cullFieldOfView) / 2.0f), 1e-3f)
                << row;
            // The width is kept even when the height is held.
            EXPECT_NEAR(cull[0][0], rig.camera->projectionMatrix()[0][0], 1e-4f) << row;
        }
        logging::SetCapture(nullptr);
        if (c.said) {
            // Must stop on a wrong count, since the next lines index the first entry.
            ASSERT_EQ(errors.size(), 1u) << "fov " << c.fieldOfView << " extra " << c.extra;
            EXPECT_NE(errors[0].find("extraCullHeight"), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find("Cam"), std::string::npos) << errors[0];
        } else {
            // The streamed entry is read only on failure, when the list has at least one.
            EXPECT_TRUE(errors.empty()) << errors[0];
        }
    }
}

TEST(BendScriptTest, ACameraThatMakesNoPerspectiveKeepsItsAutomaticProjection) {
    BendRig rig;
    // 1 / tan(0) is infinite, so neither the plain nor the widened formula gives a usable matrix
    // here.
    rig.camera->fieldOfView = 0.0f;
    rig.bend->extraCullHeight = 0.5f;
    logging::SetCapture([](logging::Level, std::string_view) {});
    rig.Frames(2);
    logging::SetCapture(nullptr);
    EXPECT_EQ(rig.camera->cullingProjectionMatrix(), rig.camera->projectionMatrix());
    // Needed beside the equality, since two infinite elements would also compare equal.
    EXPECT_TRUE(std::isfinite(rig.camera->cullingProjectionMatrix()[1][1]));
}

TEST(BendScriptTest, WithoutACameraTheFrameStepStillRunsAndTheHooksDoNothing) {
    platform::Engine engine(2);
    EventManager::TunnelFlexStop = false;
    scene::SceneObject& o = engine.scene.Create("No Camera");
    auto& bend = o.AddBehaviour<BendScript>();
    // The object serves as its own bend point, so the floats are written although there is no
    // camera.
    bend.bendPoint = &o;
    bend.spread = 3.0f;
    bend.turnType = 1;
    for (int i = 0; i < 5; ++i)
        engine.Frame(kFrame);
    EXPECT_EQ(bend._camera, nullptr);
    EXPECT_FLOAT_EQ(engine.shaderGlobals.GetGlobalFloat("_SPREAD"), 3.0f);
    EXPECT_NEAR(bend.bendAmount_X, 5 * kStep, 1e-6f);
    // Identity is what a matrix global reads before it is first written.
    EXPECT_EQ(engine.shaderGlobals.GetGlobalMatrix("_World2Camera"), glm::mat4(1.0f));
    // Its hooks, called as a camera's object would get them, find nothing to act on.
    bend.OnPreCull();
    bend.OnPreRender();
    EXPECT_EQ(engine.shaderGlobals.GetGlobalMatrix("_Camera2World"), glm::mat4(1.0f));
}

TEST(BendScriptTest, DestroyedOrAtQuitTheFloatsGoBackToZeroAndTheMatricesStay) {
    for (bool quit : {false, true}) {
        BendRig rig;
        rig.bend->spread = 8.0f;
        rig.bend->bendAmount_X = 0.1f;
        rig.bend->bendAmount_Y = 0.1f;
        rig.Frames(2);
        // Confirms the globals held something, so the zeros below come from the clean-up.
        ASSERT_NE(rig.Global("_HORIZON"), 0.0f);
        // A copy, so it keeps the last view while the globals may change.
        const glm::mat4 view = rig.engine.shaderGlobals.GetGlobalMatrix("_World2Camera");
        if (quit) {
            rig.engine.Quit();
        } else {
            rig.engine.scene.Destroy(*rig.bend);
            // After a destroy the globals are read one frame later; after a quit they are read at
            // once. The script is not touched again in either case.
            rig.Frames(1);
        }
        for (const char* name : {"_BEND_Y", "_BEND_X", "_SPREAD", "_HORIZON"})
            EXPECT_EQ(rig.Global(name), 0.0f) << name << (quit ? " after quit" : " after destroy");
        EXPECT_EQ(rig.engine.shaderGlobals.GetGlobalMatrix("_World2Camera"), view);
    }
}

}  // namespace
