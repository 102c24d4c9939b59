// Camera: view and projection matrices, and finding the main camera.
#include "platform/render/Camera.h"

#include "platform/Engine.h"

#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/log/Log.h"
#include "platform/scene/Scene.h"

namespace render {

namespace {

// Our left-handed world axes to GL eye space: only z changes sign.
const glm::mat4 flipZ = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));

glm::mat4 CameraPose(const scene::Transform& t) {
    // mat4_cast expects a unit quaternion; any other length would bring scale into the pose, and
    // the transposed rotation in worldToCameraMatrix would no longer be its inverse.
    glm::mat4 m = glm::mat4_cast(glm::normalize(t.rotation()));
    m[3] = glm::vec4(t.position(), 1.0f);
    return m;
}

}  // namespace

glm::mat4 Camera::worldToCameraMatrix() const {
    // The pose is rigid, so its inverse is the transposed rotation and the turned-back position.
    const glm::mat4 pose = CameraPose(transform());
    const glm::mat3 rt = glm::transpose(glm::mat3(pose));
    glm::mat4 view(rt);
    view[3] = glm::vec4(-(rt * glm::vec3(pose[3])), 1.0f);
    return flipZ * view;
}

glm::mat4 Camera::cameraToWorldMatrix() const {
    // flipZ is its own inverse, so this undoes worldToCameraMatrix: eye-space (0, 0, -10) lands 10
    // units ahead of the camera.
    return CameraPose(transform()) * flipZ;
}

glm::mat4 Camera::projectionMatrix() const {
    if (customProjection_) return projection_;
    float fov = fieldOfView, a = aspect, n = nearClipPlane, f = farClipPlane;
    // The tests are negated so that NaN, which fails every comparison, counts as bad too.
    const bool bad = !(fov > 0.0f && fov < 180.0f) || !(a > 0.0f) || !(n > 0.0f) || !(f > n);
    if (bad) {
        if (!reportedBadProjection_) {
            logging::Error("camera on '" + object().name + "': cannot make a perspective from " +
                           "field of view " + std::to_string(fov) + ", aspect " +
                           std::to_string(a) + ", near " + std::to_string(n) + ", far " +
                           std::to_string(f) + "; using the nearest usable values");
            reportedBadProjection_ = true;
        }
        if (!(fov > 0.0f)) fov = 1e-3f;
        if (!(fov < 180.0f)) fov = 179.0f;
        if (!(a > 0.0f)) a = 1.0f;
        if (!(n > 0.0f)) n = 1e-3f;
        // Far comes last because it is checked against the near plane already repaired: near 0 and
        // far 0 become 0.001 and 0.002.
        if (!(f > n)) f = n * 2.0f;
    } else {
        // A usable set of values re-arms the report, so a later bad one is logged again.
        reportedBadProjection_ = false;
    }
    return glm::perspectiveRH_NO(glm::radians(fov), a, n, f);
}

void Camera::SetProjectionMatrix(const glm::mat4& projection) {
    projection_ = projection;
    customProjection_ = true;
}

void Camera::ResetProjectionMatrix() {
    customProjection_ = false;
}

glm::mat4 Camera::cullingProjectionMatrix() const {
    // Once recorded, the matrix stays as it was until the next record, whatever happens to the
    // fields or the custom projection in between.
    return cullingRecorded_ ? cullingProjection_ : projectionMatrix();
}

void Camera::RecordCullingProjection() {
    cullingProjection_ = projectionMatrix();
    cullingRecorded_ = true;
}

void Camera::OnEnable() {
    // A scene may have no engine; its cameras then join no list, though Main can still find them.
    if (platform::Engine* e = object().scene().engine()) e->cameras.Add(this);
}

void Camera::OnDisable() {
    if (platform::Engine* e = object().scene().engine()) e->cameras.Remove(this);
}

Camera* Camera::Main(scene::Scene& scene) {
    // The search goes by tag through the scene, not through the engine's list, and passes over
    // tagged objects whose cameras are all disabled or inactive.
    for (scene::SceneObject* o : scene.FindObjectsWithTag("MainCamera"))
        for (Camera* c : o->GetBehaviours<Camera>())
            if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

}  // namespace render
