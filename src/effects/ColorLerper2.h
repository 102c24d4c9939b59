// ColorLerper2: swings its own object's colour between two colours with a triangle wave.
//
// Works on its renderer's private material, taken before the first frame. Every frame outside
// crazy mode it counts frame time; once that count reaches delay, it writes endColor +
// (startColor - endColor) * f, f the triangle wave of (game clock * speed) with half period and
// peak duration, clamped to 0..1. The phase follows the game clock, not the end of the delay, so
// lerpers with the same settings swing in step. Crazy mode freezes the count and the colour.
#pragma once

#include <glm/vec4.hpp>

#include "platform/render/Material.h"
#include "platform/scene/Behaviour.h"

class ColorLerper2 : public scene::Behaviour {
  public:
    glm::vec4 startColor{0.5f, 0.6f, 0.6f, 1.0f};
    glm::vec4 endColor{0.5f, 0.0f, 0.0f, 1.0f};
    float duration = 1.0f;
    float speed = 1.0f;
    float delay = 0.0f;

    void Start() override;
    void Update() override;

    // The factor at game-clock u (already multiplied by speed) for half period `duration`.
    static float Factor(double u, float duration);

  private:
    render::MaterialRef material_;
    float timer_ = 0.0f;
};
