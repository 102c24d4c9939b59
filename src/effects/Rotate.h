// Rotate: spins a decoration steadily about its own axes.
//
// Start draws the rate multiplier: a random float in [-2, 2] when useRandom (so it may spin
// backwards or hardly at all), else 1. Every frame step the object turns about its own axes by
// the Euler angles (x, y, z) * multiplier * frame time, in degrees (z, then x, then y).
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/EulerTurn.h"

class Rotate : public scene::Behaviour {
  public:
    float x = 0.0f;  // degrees per second
    float y = 0.0f;
    float z = 0.0f;
    bool useRandom = false;

    float rotationMultiplier() const { return m_rotationMultiplier; }

    void Start() override;
    void Update() override;

  private:
    float m_rotationMultiplier = 1.0f;
    scene::EulerTurn turn_;  // the same every frame at a steady frame rate
};
