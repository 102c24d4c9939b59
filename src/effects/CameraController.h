// CameraController: drifts the scene's main camera between random points around the world
// origin while keeping it aimed at this behaviour's object.
//
// Start takes the main camera (render::Camera::Main), aims the drift at this object's world
// position and starts GeneratePositions: while this behaviour is enabled on an active object (the
// test is made before every wait; once it fails the routine ends for good and is not restarted by
// enabling again) it waits updateRate seconds of game time, then draws a point inside the unit
// ball times a random factor in [minDistance, maxDistance] (so anywhere from the origin out to
// maxDistance), with y raised to 0 when keepAboveFloor. Every frame step the camera's world
// position eases toward that point by clamp(cameraSpeed * frame time, 0, 1) and then looks at this
// object (world up). With no main camera the frame step does nothing.
#pragma once

#include <glm/vec3.hpp>

#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"

namespace render {
class Camera;
}

class CameraController : public scene::Behaviour {
  public:
    bool keepAboveFloor = true;
    float updateRate = 3.37f;   // seconds between new points
    float randomSpread = 1.3f;  // kept for the scene's sake; no step reads it
    float cameraSpeed = 3.37f;  // easing rate, 1 / seconds
    float minDistance = 3.1f;
    float maxDistance = 17.37f;

    routine::Routine GeneratePositions();

    // The point the camera eases toward, world space.
    const glm::vec3& target() const { return nextPosition; }
    render::Camera* camera() const { return cam; }

    void Start() override;
    void Update() override;
    void ReferencesOf(scene::References& refs) override;

  private:
    render::Camera* cam = nullptr;
    glm::vec3 nextPosition{0.0f};
};
