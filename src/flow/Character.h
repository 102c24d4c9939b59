// Character: one character model the player can ride, with its tilt, run and death animations.
//
// The tilts each start one 0.3 s local-rotation tween of this object along the shortest path
// (default ease); they are neither kept nor killed, so a held input starts one every frame.
//   AnimateLeftSlope   (11, -3a - 17, 11)     a = AdditionalRotationSpeed
//   AnimateRightSlope  (11, 3a + 17, -11)
//   AnimateFixRotation (0, 0, 0)
#pragma once

#include <string>

#include "platform/scene/Behaviour.h"

class Character : public scene::Behaviour {
  public:
    int CharacterId = 0;
    std::string CharacterName;
    float AdditionalRotationSpeed = 0.0f;

    void AnimateLeftSlope();
    void AnimateRightSlope();
    void AnimateFixRotation();

  private:
    void Tilt(float x, float y, float z);
};
