// Character: one character model the player can ride, with its tilt, run and death animations.
//
// The animation rule follows the id. Id 2 is the model that bursts: its run and menu pose just
// switch it on, its death plays its particles and switches it off 0.3 s later. (The models that
// play clips or drive a state machine join with the animation module.) Every death starts the
// death sound first.
//
// The tilts each start one 0.3 s local-rotation tween of this object along the shortest path
// (default ease); they are neither kept nor killed, so a held input starts one every frame.
//   AnimateLeftSlope   (11, -3a - 17, 11)     a = AdditionalRotationSpeed
//   AnimateRightSlope  (11, 3a + 17, -11)
//   AnimateFixRotation (0, 0, 0)
#pragma once

#include <string>

#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"

namespace render {
class ParticleEffect;
}
namespace sound {
class SoundPlayer;
}

class Character : public scene::Behaviour {
  public:
    render::ParticleEffect* DieParticle = nullptr;
    sound::SoundPlayer* deathSound = nullptr;
    int CharacterId = 0;
    std::string CharacterName;
    float AdditionalRotationSpeed = 0.0f;

    // The menu pose, the run and the death of the character's animation rule (by id).
    void StartAnim();
    void MoveAnim();
    void DieAnim();
    routine::Routine SetActiveInSeconds(float time);

    void AnimateLeftSlope();
    void AnimateRightSlope();
    void AnimateFixRotation();

  private:
    void Tilt(float x, float y, float z);
};
