// CameraControllerTest: the main camera eases toward the carrier first, then toward random points
// drawn every updateRate seconds, aimed at the carrier; the floor clamp, the reach of the points,
// and a disable that ends the drawing for good.
#include "effects/CameraController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include <glm/glm.hpp>

#include "platform/Engine.h"
#include "platform/clock/Random.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(eps)));
}

// A tagged main camera, an untagged second camera, and the carrier with the controller.
struct DriftRig {
    platform::Engine engine;
    scene::SceneObject* cameraObject;
    render::Camera* camera;
    scene::SceneObject* bystander;
    scene::SceneObject* carrier;
    CameraController* controller;

    explicit DriftRig(uint64_t seed = 1, bool tagged = true) : engine(seed) {
        bystander = &engine.scene.Create("Other Camera");
        bystander->transform().localPosition = {-7.0f, 1.0f, 0.0f};
        bystander->AddBehaviour<render::Camera>();
        cameraObject = &engine.scene.Create("Main Camera");
        if (tagged) cameraObject->tag = "MainCamera";
        cameraObject->transform().localPosition = {10.0f, 4.0f, -6.0f};
        camera = &cameraObject->AddBehaviour<render::Camera>();
        carrier = &engine.scene.Create("Look At Me");
        carrier->transform().localPosition = {1.0f, 2.0f, 3.0f};
        controller = &carrier->AddBehaviour<CameraController>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(kFrame);
    }
    glm::vec3 CameraAt() const { return cameraObject->transform().position(); }
};

// The first point the controller draws from a fresh source with this seed.
glm::vec3 FirstPoint(uint64_t seed, float minDistance, float maxDistance) {
    clocks::Random twin(seed);
    const glm::vec3 d = twin.InsideUnitSphere();
    return d * twin.Range(minDistance, maxDistance);
}

TEST(CameraControllerTest, EasesTowardTheCarrierFirstAndAimsAtIt) {
    DriftRig rig;
    const glm::vec3 from = rig.CameraAt(), carrier{1.0f, 2.0f, 3.0f};
    rig.Frames(1);
    EXPECT_EQ(rig.controller->camera(), rig.camera);
    const glm::vec3 expected = from + (carrier - from) * (3.37f / 60.0f);
    EXPECT_TRUE(Near(rig.CameraAt(), expected));
    EXPECT_TRUE(Near(rig.cameraObject->transform().forward(), glm::normalize(carrier - expected)));
    EXPECT_TRUE(Near(rig.controller->target(), carrier));
    // Easing: each frame closes the same fraction of what is left.
    const float left = glm::length(carrier - rig.CameraAt());
    rig.Frames(1);
    EXPECT_NEAR(glm::length(carrier - rig.CameraAt()), left * (1.0f - 3.37f / 60.0f), 1e-4f);
    // The other camera is not the main one and stays put.
    EXPECT_TRUE(Near(rig.bystander->transform().position(), {-7.0f, 1.0f, 0.0f}));
}

TEST(CameraControllerTest, TheFirstRandomPointComesAfterUpdateRateSeconds) {
    DriftRig rig(21);
    const glm::vec3 carrier{1.0f, 2.0f, 3.0f};
    int frames = 1;
    rig.Frames(1);
    while (Near(rig.controller->target(), carrier, 0.0f) && frames < 400) {
        rig.Frames(1);
        ++frames;
    }
    // Started in frame 1; 3.37 s later, to the frame.
    const double waited = (frames - 1) * kFrame;
    EXPECT_GE(waited, 3.37 - 1e-6);
    EXPECT_LT(waited, 3.37 + kFrame);
    glm::vec3 expected = FirstPoint(21, 3.1f, 17.37f);
    if (expected.y < 0.0f) expected.y = 0.0f;
    EXPECT_TRUE(Near(rig.controller->target(), expected));
}

TEST(CameraControllerTest, KeepAboveFloorRaisesAPointBelowTheFloorToZero) {
    uint64_t seed = 1;
    while (FirstPoint(seed, 3.1f, 17.37f).y >= -0.5f)
        ++seed;
    const glm::vec3 drawn = FirstPoint(seed, 3.1f, 17.37f);
    for (bool keep : {true, false}) {
        DriftRig rig(seed);
        rig.controller->keepAboveFloor = keep;
        rig.controller->updateRate = 0.1f;
        rig.Frames(8);
        const glm::vec3 t = rig.controller->target();
        EXPECT_NEAR(t.x, drawn.x, 1e-5f);
        EXPECT_NEAR(t.z, drawn.z, 1e-5f);
        EXPECT_EQ(t.y, keep ? 0.0f : drawn.y) << (keep ? "kept above" : "let below");
        // With a fast ease the camera reaches the point, under the floor if allowed.
        rig.controller->cameraSpeed = 1000.0f;
        rig.Frames(1);
        EXPECT_TRUE(Near(rig.CameraAt(), t));
        EXPECT_EQ(rig.CameraAt().y < 0.0f, !keep);
    }
}

TEST(CameraControllerTest, PointsReachFromTheOriginOutToMaxDistance) {
    DriftRig rig(8);
    rig.controller->updateRate = 0.02f;
    std::set<std::tuple<float, float, float>> points;
    bool closerThanMin = false;
    for (int i = 0; i < 1200; ++i) {
        rig.Frames(1);
        const glm::vec3 t = rig.controller->target();
        if (i == 0) continue;  // still the carrier
        points.insert({t.x, t.y, t.z});
        ASSERT_LE(glm::length(t), 17.37f + 1e-4f);
        ASSERT_GE(t.y, 0.0f);
        if (glm::length(t) < 3.1f) closerThanMin = true;
    }
    EXPECT_GT(points.size(), 400u);  // a new point about every other frame
    EXPECT_TRUE(closerThanMin);
}

TEST(CameraControllerTest, OnceDisabledItDrawsNoMorePointsEvenWhenEnabledAgain) {
    DriftRig rig(3);
    rig.controller->updateRate = 0.5f;
    rig.Frames(60);
    rig.controller->SetEnabled(false);
    const glm::vec3 stoppedAt = rig.CameraAt();
    rig.Frames(60);  // the wait under way ends, at most one more point, then the routine ends
    EXPECT_TRUE(Near(rig.CameraAt(), stoppedAt, 0.0f)) << "a disabled controller moved";
    EXPECT_EQ(rig.engine.routines.runningCount(), 0);
    const glm::vec3 last = rig.controller->target();
    rig.controller->SetEnabled(true);
    float before = glm::length(last - rig.CameraAt());
    for (int i = 0; i < 240; ++i) {
        rig.Frames(1);
        ASSERT_TRUE(Near(rig.controller->target(), last, 0.0f)) << "new point at frame " << i;
    }
    // It keeps easing toward the last point.
    EXPECT_LT(glm::length(last - rig.CameraAt()), before * 0.01f + 1e-4f);
}

TEST(CameraControllerTest, WithoutAMainCameraNothingMoves) {
    DriftRig rig(1, false);
    rig.controller->updateRate = 0.1f;
    rig.Frames(60);
    EXPECT_EQ(rig.controller->camera(), nullptr);
    EXPECT_TRUE(Near(rig.CameraAt(), {10.0f, 4.0f, -6.0f}, 0.0f));
    EXPECT_TRUE(Near(rig.bystander->transform().position(), {-7.0f, 1.0f, 0.0f}, 0.0f));
}

}  // namespace
