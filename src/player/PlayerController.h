// PlayerController: turns steering into the player's roll and drives it forward along the tunnel.
//
// Frame step (input, only while acceptInput and not paused, time scale 0): on the desktop the
// "left"/"right" actions (the keys the player bound to them, input::Input::BindAction; unbound,
// the arrows and A/D), in fixed 45-degree steps on release or freely while held; on a mobile
// platform touches on either half of the screen. Physics step: unless the world is halted
// (EventManager::TunnelFlexStop), the body moves forward at speed and rolls towards wantedRotation;
// a requested camera shake starts either way.
#pragma once

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Behaviour.h"

namespace physics {
class Body;
}
namespace ui {
class Image;
}
class ScoreManager;
class EventManager;
class CameraShake;

enum class RotationType { FixedAngle = 0, FreeRotate = 1 };

class PlayerController : public scene::Behaviour {
  public:
    ScoreManager* scoreManager = nullptr;
    EventManager* eventManager = nullptr;
    CameraShake* mainCameraShake = nullptr;
    physics::Body* player = nullptr;
    RotationType rotationType = RotationType::FixedAngle;
    float speed = 12.0f;
    float rotationSpeed = 10.0f;
    float fixedAngle = 45.0f;
    uint32_t threatLayer = 0;  // not used by the controller
    bool acceptInput = false;
    glm::vec3 wantedRotation{0.0f};  // Euler degrees; steering changes only z, never wrapped
    glm::vec3 detectorPosition{0.0f};
    glm::vec3 endPosition{0.0f};
    ui::Image* leftTouchImage = nullptr;
    ui::Image* rightTouchImage = nullptr;

    // Creation step: finds the score keeper, the camera shake and the flow controller, hands
    // itself and the score keeper to the flow controller, takes the body on its own object.
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void ReferencesOf(scene::References& refs) override;

    // One physics step of the roll: from rotation towards the Euler angles wanted, by the step
    // time times the turning rate (the fairness check plays the roll through this too).
    static glm::quat RollTowards(const glm::quat& rotation, const glm::vec3& wanted,
                                 float rotationSpeed);

  private:
    void ResetModelTilt();
    void FadeImage(ui::Image* image, float alpha, float duration);
};
