// Colour: gives the material the threats share a new random colour at every run start.
//
// The flow controller calls GenerateColour when a run starts. The colour is drawn in HSV (any
// hue, saturation 0.54..0.56, value 0.7..0.72), so it is always medium-bright, never grey or
// dark. Every renderer holding sharedThreatMaterial changes at once; others do not.
#pragma once

#include <glm/vec4.hpp>

#include "platform/render/Material.h"
#include "platform/scene/Behaviour.h"

class Colour : public scene::Behaviour {
  public:
    render::MaterialRef sharedThreatMaterial;  // set by the scene

    void GenerateColour();
    const glm::vec4& newColour() const { return newColour_; }

    // Standard HSV to RGB, all in 0..1; alpha 1.
    static glm::vec4 FromHsv(float h, float s, float v);

  private:
    glm::vec4 newColour_{1.0f};
};
