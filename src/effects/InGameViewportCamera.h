// InGameViewportCamera: a free-flying viewer steered with keyboard and mouse, for looking at the
// scene while debugging.
//
// Start keeps the object's world position and rotation as the start pose. Every frame step, with
// a move m of zero (all moves are per frame, not per second):
//   1. the scroll wheel adds wheel * scaleSpeed to m.z;
//   2. W adds moveSpeed to m.z, else S takes it off;
//   3. A takes moveSpeed off m.x, else D adds it, else Escape puts the start pose back (so
//      holding A or D blocks the reset);
//   4. the primary mouse button replaces m by (-Mouse X, -Mouse Y, 0) * moveSpeed (keys and wheel
//      count for nothing that frame);
//   5. the object moves by m along its own axes;
//   6. while the secondary button is held, the view's pitch (Euler x, degrees in [0, 360)) loses
//      Mouse Y * roationSpeed and its yaw (y) gains Mouse X * roationSpeed; the result becomes the
//      object's world rotation.
// The mouse axes are the engine's: a tenth of a unit per pixel of pointer motion this frame, so
// the default turn is 0.3 degrees per pixel (a quarter of a 1280-pixel screen turns it about 100
// degrees) and a pan with the primary button moves 0.02 units per pixel.
#pragma once

#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Behaviour.h"

class InGameViewportCamera : public scene::Behaviour {
  public:
    // The viewer's current orientation.
    const glm::quat& viewRotation() const { return qRotation; }

    void Start() override;
    void Update() override;

  private:
    static constexpr std::string_view upKey = "w";
    static constexpr std::string_view downKey = "s";
    static constexpr std::string_view leftKey = "a";
    static constexpr std::string_view rightKey = "d";
    static constexpr std::string_view reset = "escape";
    static constexpr float moveSpeed = 0.2f;     // units per frame; factor for mouse panning
    static constexpr float roationSpeed = 3.0f;  // degrees per unit of mouse motion
    static constexpr float scaleSpeed = 5.0f;    // units per unit of wheel motion

    glm::vec3 startPosition{0.0f};
    glm::quat startRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat qRotation{1.0f, 0.0f, 0.0f, 0.0f};
};
