// CameraTest: view and projection matrices in our conventions, the override, the main camera.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"

namespace {

using render::Camera;

void ExpectNear(const glm::vec3& got, const glm::vec3& want, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

// Dividing by w turns clip coordinates into normalised device coordinates. A view matrix leaves w
// at 1, so the same helper serves both kinds of matrix.
glm::vec3 Apply(const glm::mat4& m, const glm::vec3& p) {
    const glm::vec4 h = m * glm::vec4(p, 1.0f);
    return glm::vec3(h) / h.w;
}

class CameraTest : public ::testing::Test {
  protected:
    // Must stay the first member: members initialise in declaration order, and the two references
    // below are taken from its scene.
    platform::Engine engine{1};
    scene::SceneObject& object = engine.scene.Create("camera");
    Camera& camera = object.AddBehaviour<Camera>();
};

TEST_F(CameraTest, PointsInFrontHaveNegativeCameraZ) {
    object.transform().localPosition = {0, 0, -10};
    const glm::mat4 view = camera.worldToCameraMatrix();
    // The camera looks along world +z but camera space has its front at -z, so the origin, 10
    // units ahead, comes out at z = -10.
    ExpectNear(Apply(view, {0, 0, 0}), {0, 0, -10});
    ExpectNear(Apply(view, {2, 3, 0}), {2, 3, -10});  // right stays right, up stays up
    ExpectNear(Apply(camera.cameraToWorldMatrix(), {0, 0, -10}), {0, 0, 0});
}

TEST_F(CameraTest, ViewFollowsRotationAndIgnoresScale) {
    // Turned to look along +x from (5, 1, 0): +z of the world is then to the camera's left.
    object.transform().localPosition = {5, 1, 0};
    object.transform().SetLocalEulerAngles({0, 90, 0});
    object.transform().localScale = {4, 4, 4};
    const glm::mat4 view = camera.worldToCameraMatrix();
    // The point lies 10 ahead along +x. If the scale of 4 leaked into the view, z would be -2.5
    // instead.
    ExpectNear(Apply(view, {15, 1, 0}), {0, 0, -10});
    ExpectNear(Apply(view, {5, 1, 3}), {-3, 0, 0});
    // An identity product shows only that the two matrices are inverses. Scale left in both would
    // still cancel here, so the point checks above are what rule it out.
    const glm::mat4 roundTrip = camera.cameraToWorldMatrix() * view;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(roundTrip[c][r], c == r ? 1.0f : 0.0f, 1e-5f);
}

TEST_F(CameraTest, ProjectionMapsTheFrustumToClipSpace) {
    camera.fieldOfView = 90.0f;
    camera.aspect = 2.0f;
    camera.nearClipPlane = 1.0f;
    camera.farClipPlane = 100.0f;
    const glm::mat4 p = camera.projectionMatrix();
    // Camera space: in front is -z. With 90 degrees, the top edge at distance d is at y = d.
    ExpectNear(Apply(p, {0, 0, -1}), {0, 0, -1});
    // Near maps to -1 and far to 1, the OpenGL depth range.
    ExpectNear(Apply(p, {0, 0, -100}), {0, 0, 1});
    // Depth is not linear in distance (about 0.616 at distance 5), so the expected z is taken from
    // the matrix itself and only x and y are really tested.
    ExpectNear(Apply(p, {0, 5, -5}), {0, 1, Apply(p, {0, 0, -5}).z});
    // The field of view is vertical: at distance 5 the half height is 5, and the aspect of 2 makes
    // the half width 10.
    ExpectNear(Apply(p, {10, 0, -5}), {1, 0, Apply(p, {0, 0, -5}).z});
}

TEST_F(CameraTest, OverrideHoldsUntilReset) {
    const glm::mat4 ortho = glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
    camera.SetProjectionMatrix(ortho);
    camera.fieldOfView = 30.0f;  // ignored while overridden
    EXPECT_EQ(camera.projectionMatrix(), ortho);
    camera.ResetProjectionMatrix();
    EXPECT_FALSE(camera.hasCustomProjection());
    // The 30 degrees set during the override count now: the override hides the fields but does not
    // freeze them.
    EXPECT_EQ(camera.projectionMatrix(),
              glm::perspectiveRH_NO(glm::radians(30.0f), camera.aspect, camera.nearClipPlane,
                                    camera.farClipPlane));
}

TEST_F(CameraTest, UnusableValuesAreReportedOnceAndStillGiveAFiniteMatrix) {
    std::vector<std::string> errors;
    logging::SetCapture([&](logging::Level level, std::string_view m) {
        if (level == logging::Level::Error) errors.emplace_back(m);
    });
    // Each value alone would divide by zero: the aspect in the x scale, far minus near in the
    // depth terms.
    camera.aspect = 0.0f;
    camera.farClipPlane = camera.nearClipPlane;
    for (int frame = 0; frame < 3; ++frame) {
        const glm::mat4 p = camera.projectionMatrix();
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_TRUE(std::isfinite(p[c][r]));
    }
    // The capture refers to the local vector, so it is removed before the ASSERT, which could
    // return early and leave it dangling.
    logging::SetCapture(nullptr);
    // Two bad fields read over three frames still give a single error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("camera on 'camera'"), std::string::npos) << errors[0];
}

TEST(CameraMain, FirstEnabledCameraOnAnActiveTaggedObject) {
    platform::Engine engine(1);
    scene::Scene& s = engine.scene;
    EXPECT_EQ(Camera::Main(s), nullptr);

    // Each of these three cameras fails exactly one condition: the tag, the active object or the
    // enabled camera.
    s.Create("untagged").AddBehaviour<Camera>();
    scene::SceneObject& off = s.Create("inactive");
    off.tag = "MainCamera";
    off.AddBehaviour<Camera>();
    off.SetActive(false);
    scene::SceneObject& disabled = s.Create("disabled");
    disabled.tag = "MainCamera";
    disabled.AddBehaviour<Camera>().SetEnabled(false);
    EXPECT_EQ(Camera::Main(s), nullptr);

    // The first camera here is off, so the search must go on to the object's next one.
    scene::SceneObject& two = s.Create("two cameras");
    two.tag = "MainCamera";
    two.AddBehaviour<Camera>().SetEnabled(false);
    Camera& second = two.AddBehaviour<Camera>();
    scene::SceneObject& later = s.Create("later");
    later.tag = "MainCamera";
    later.AddBehaviour<Camera>();
    EXPECT_EQ(Camera::Main(s), &second);

    off.SetActive(true);  // created first, so it wins once active
    EXPECT_EQ(Camera::Main(s), off.GetBehaviour<Camera>());
}

}  // namespace
