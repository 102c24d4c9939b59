// Renderer: what a drawing backend implements, and the frame's rendering phase that calls it.
//
// The engine calls RenderFrame once per frame in phase 8, after the deferred destroys. For each
// enabled camera on an object active in the hierarchy, in the order they were enabled (the
// engine's CameraList):
//   1. OnPreCull on every live behaviour of the camera's object (in their order on the object),
//      then the camera records its culling projection (Camera::cullingProjectionMatrix);
//   2. OnPreRender on the same behaviours;
//   3. renderer->DrawCamera(scene, camera): culling (with cullingProjectionMatrix()) and drawing
//      (with projectionMatrix()) the scene for that camera are the backend's.
// Then renderer->DrawUI(scene) once, over everything. With no renderer (headless) the hooks
// still run, so behaviours that set shader globals or move the camera behave the same.
// A camera switched off by an earlier camera's hook is skipped; one added during the phase waits
// for the next frame.
#pragma once

namespace scene {
class Scene;
}

namespace render {

class Camera;
class CameraList;

class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual void DrawCamera(scene::Scene& scene, Camera& camera) = 0;
    // Last call of the frame's drawing: the backend may present the frame when it returns.
    virtual void DrawUI(scene::Scene& scene) = 0;
};

void RenderFrame(scene::Scene& scene, const CameraList& cameras, Renderer* renderer);

}  // namespace render
