// BendScript: drifts the world's bend at random and hands it, the horizon and the camera to the
// world shaders; widens the camera's culling so geometry bent into view is not culled away.
//
// Sits on a camera's object (the hooks around culling and rendering reach it only there).
// Start takes the camera of its own object when _camera is empty. Every frame step, unless
// EventManager::TunnelFlexStop is set, `time` gains the frame time; once it passes 1 s a new
// turnType is drawn from [0, 5) and `time` restarts, and the row of turnType moves the two bend
// amounts by bendIncrease per frame (not per second), each test strict and made before the
// step, so an amount may pass +-bendLimit by less than one step:
//   turnType   bendAmount_X          bendAmount_Y
//   0          unchanged             unchanged
//   1          + while below +limit  + while below +limit
//   2          - while above -limit  + while below +limit
//   3          + while below +limit  - while above -limit
//   4          - while above -limit  - while above -limit
// (any other value is taken as 0). Then, with a bend point, it writes "_HORIZON" (the bend
// point's world z + horizonOffset), "_SPREAD", "_BEND_Y" and "_BEND_X" (the amounts / 10), in
// that order; frozen or not, every frame. Without one nothing is written.
// Before the camera culls: "_Camera2World" and "_World2Camera" from the camera, then the camera's
// projection becomes the same perspective with the vertical field of view f * (extraCullHeight
// + 1) and the aspect narrowed so the horizontal extent stays. Before it renders, the automatic
// projection comes back. A widened field of view at or past 180 degrees is held at 179 (and a
// non-positive one gives no widening), with one error line; a camera whose own values make no
// perspective is left to its automatic projection.
// Destroyed or at quit: "_BEND_Y", "_BEND_X", "_SPREAD" and "_HORIZON" go back to 0, in that
// order, so materials show unbent afterwards (the matrices stay).
#pragma once

#include <cstdint>

#include <glm/mat4x4.hpp>

#include "platform/scene/Behaviour.h"

namespace render {
class Camera;
}

class BendScript : public scene::Behaviour {
  public:
    float extraCullHeight = 0.0f;             // fraction of the vertical field of view
    scene::SceneObject* bendPoint = nullptr;  // may be empty
    render::Camera* _camera = nullptr;        // empty: the camera on this object
    float bendAmount_Y = 0.0f;
    float bendAmount_X = 0.0f;
    float horizonOffset = 0.0f;
    float spread = 0.0f;
    float time = 0.0f;  // seconds since the last change of drift direction
    int32_t turnType = 0;
    static constexpr float bendLimit = 0.15f;
    static constexpr float bendIncrease = 0.0005f;

    // World z of the bend point + horizonOffset, or 0 without a bend point.
    float Horizon() const;

    // The culling perspective for a camera with these values: vertical field of view
    // fieldOfView * (extraCullHeight + 1), horizontal extent unchanged. Held below 180 degrees
    // (see above); `held` tells whether it had to be.
    static glm::mat4 CullingProjection(float fieldOfView, float aspect, float nearClip,
                                       float farClip, float extraCullHeight, bool& held);

    void Start() override;
    void Update() override;
    void OnPreCull() override;
    void OnPreRender() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;
    void ReferencesOf(scene::References& refs) override;

  private:
    void Drift();
    void ClearBend();
    bool reportedHeld_ = false;
};
