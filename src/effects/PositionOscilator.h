// PositionOscilator: wobbles a decoration on three independent sines around where it was placed.
//
// Start takes the local position as the centre. Every frame step, axis by axis (x, y, z), the
// phase gains frame time * speed (radians) and is kept within one turn (2 pi, keeping its sign),
// so the wobble stays smooth however long it runs; the offset is sin(phase) * amp and the local
// position becomes centre + offset.
#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/Behaviour.h"

class PositionOscilator : public scene::Behaviour {
  public:
    glm::vec3 speed{0.0f};  // radians per second, per axis
    glm::vec3 amp{0.0f};    // amplitude per axis

    const glm::vec3& phase() const { return t; }
    const glm::vec3& offset() const { return m_addPos; }

    void Start() override;
    void Update() override;

  private:
    glm::vec3 t{0.0f};
    glm::vec3 m_addPos{0.0f};
    glm::vec3 m_initPos{0.0f};
};
