// SegmentsPartial: a holder of one colour, one position and one scale for a segment piece.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/Behaviour.h"

class SegmentsPartial : public scene::Behaviour {
  public:
    glm::vec4 storeFirstColor{1.0f};
    glm::vec3 storeLocalPosition{0.0f};
    glm::vec3 storeLocalScale{1.0f};

    void StoreFirstColor(const glm::vec4& color) { storeFirstColor = color; }
    void StoreLocalPosition(const glm::vec3& position) { storeLocalPosition = position; }
    void StoreLocalScale(const glm::vec3& scale) { storeLocalScale = scale; }
};
