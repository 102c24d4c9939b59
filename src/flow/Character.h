// Character: one character model the player can ride, with its tilt, run and death animations.
//
// The animation rule follows the id, tested in the order 6, 1, 2, 4, 3, 5; other ids do nothing
// but the death sound. Models 1 and 4 cross-fade clips of the ClipPlayer on their own object
// (1: "Anim_Idle" / "Anim_Run" / "Anim_Death"; 4: "Run" at speed 1.2 in the menu and 2 on the
// run, then "Death"). Models 3, 5 and 6 set parameters of the StateMachine on their own object
// (3: bools "Move" and "Death"; 5: triggers "Idle" and "Death"; 6: bool "walk", float
// "walk_speed", trigger "attack01"). Id 2 is the model that bursts: its run and menu pose just
// switch it on, its death plays its particles and switches it off 0.3 s later. Every death starts
// the death sound first. A model whose rule needs a component it lacks logs one warning per call.
//
// Start plays the menu pose before the first frame.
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

namespace anim {
class ClipPlayer;
class StateMachine;
}  // namespace anim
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

    void Start() override;

    void AnimateLeftSlope();
    void AnimateRightSlope();
    void AnimateFixRotation();

  private:
    void Tilt(float x, float y, float z);
    void Fade(const char* clip);
    anim::StateMachine* Machine();
    anim::ClipPlayer* Player();
};
