// CameraShake: the short sideways shake of the main camera that a hit asks for.
//
// The hit detector sets shake; the player controller's physics step then starts Shake(0.3, 0.1),
// whose first step clears the request. For `duration` seconds of game time the camera's local x
// jumps every frame to a random value in [-3, 3] * magnitude (replacing, not adding to, the
// start x); then the start position comes back.
#pragma once

#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"

class CameraShake : public scene::Behaviour {
  public:
    bool shake = false;

    routine::Routine Shake(float duration, float magnitude);
};
