// MoveBackAndForth: swings a decoration along a direction on a cosine, at a speed that is drawn
// again every 3 seconds.
//
// Start takes the centre (the local position, which is the world position for an object without
// a parent; for one with a parent the centre stays in the parent's space, where it is written,
// so the object never jumps), schedules ChangeRandomValues for the next frame and every 3
// seconds of game time after, and draws the first speed from [-randomSpeed, randomSpeed] *
// speed, so the swing may run backwards until that first change. ChangeRandomValues draws
// [0, randomSpeed] + speed. Every frame step the phase t gains frame time * totalSpeed and the
// local position becomes centre + direction * cos(t).
#pragma once

#include <glm/vec3.hpp>

#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"

class MoveBackAndForth : public scene::Behaviour {
  public:
    glm::vec3 direction{0.0f};  // its length is the amplitude
    float speed = 0.5f;         // radians per second
    float randomSpeed = 1.0f;

    void ChangeRandomValues();

    float phase() const { return t; }
    float currentSpeed() const { return totalSpeed; }
    const glm::vec3& centre() const { return initPos; }

    void Start() override;
    void Update() override;

  private:
    static constexpr float kChangeEvery = 3.0f;  // seconds

    routine::Routine RepeatChanges();

    float t = 0.0f;
    float totalSpeed = 0.0f;
    glm::vec3 initPos{0.0f};
};
