// ColorLerper: blends its own object's colour between two colours on the game clock.
//
// Works on its renderer's private material (made when it first writes), so only this object
// changes. Start takes the start time once; every frame while enabled and outside crazy mode the
// factor is (sin(t) when repeatable, else t) * speed clamped to 0..1, t the game-clock seconds
// since the start. The crazy-mode animator switches it off in crazy mode and on again after.
#pragma once

#include <glm/vec4.hpp>

#include "platform/scene/Behaviour.h"

class ColorLerper : public scene::Behaviour {
  public:
    float speed = 1.0f;
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f};
    bool repeatable = true;

    void Start() override;
    void Update() override;

  private:
    double startTime_ = 0.0;
};
