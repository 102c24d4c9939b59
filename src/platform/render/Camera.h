// Camera: a view into the scene: field of view, clip planes, aspect, clear colour and matrices.
//
// Camera space (what worldToCameraMatrix maps into) is OpenGL's eye space: +x right, +y up, and
// the camera looks down -z. Our world is left-handed (+z forward, see scene/Transform.h), so the
// view matrix flips z: a point 10 units in front of the camera has camera-space z = -10. The
// flip mirrors depth only, not the picture, so a triangle that runs clockwise on screen in the
// world still runs clockwise in eye space (see Mesh.h for the winding rule).
//
// projectionMatrix() is a GL clip-space perspective (depth -1 at the near plane, +1 at the far
// one) built from fieldOfView (vertical, degrees), aspect (width / height), nearClipPlane and
// farClipPlane, unless SetProjectionMatrix has overridden it; ResetProjectionMatrix goes back.
// Values that cannot make a perspective (aspect or near <= 0, far <= near, field of view outside
// (0, 180)) are replaced by the nearest usable ones, with one error line naming the camera.
//
// The view is built from the object's world position and rotation; scale is ignored.
// The host sets aspect from the window whenever it changes, on every camera that draws to the
// screen; headless it stays at 540 / 960. A camera with a targetTexture draws into that texture
// instead (see RenderTexture.h) and keeps the aspect it is given (its texture's, as a rule).
// cullingMask: the layers (bit n for layer n) whose objects this camera draws; everything by
// default.
// RenderFrame (Renderer.h) visits enabled cameras on active objects in creation order.
#pragma once

#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "platform/render/RenderTexture.h"
#include "platform/scene/Behaviour.h"

namespace scene {
class Scene;
}

namespace render {

class Camera : public scene::Behaviour {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float aspect = 540.0f / 960.0f;
    glm::vec4 clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t cullingMask = 0xffffffffu;
    RenderTextureRef targetTexture;  // null: the screen

    bool Draws(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 cameraToWorldMatrix() const;

    glm::mat4 projectionMatrix() const;
    void SetProjectionMatrix(const glm::mat4& projection);
    void ResetProjectionMatrix();
    bool hasCustomProjection() const { return customProjection_; }
    // The projection the backend culls with: projectionMatrix() as it stood once this camera's
    // pre-cull hooks had run in the current frame's render phase (RenderFrame records it), so a
    // hook may widen culling there and put the drawing projection back before rendering. Until
    // the first record it is projectionMatrix().
    glm::mat4 cullingProjectionMatrix() const;
    void RecordCullingProjection();

    // The first enabled camera on an active object tagged "MainCamera" (creation order), or
    // nullptr.
    static Camera* Main(scene::Scene& scene);

    void OnEnable() override;
    void OnDisable() override;

  private:
    glm::mat4 projection_{1.0f};
    bool customProjection_ = false;
    glm::mat4 cullingProjection_{1.0f};
    bool cullingRecorded_ = false;
    // So a bad value is reported once, not every frame it stays bad.
    mutable bool reportedBadProjection_ = false;
};

}  // namespace render
