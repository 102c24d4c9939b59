// Box: an axis-aligned rectangle, in reference units or pixels (origin bottom-left, y up).
#pragma once

#include <glm/vec2.hpp>

namespace ui {

struct Box {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    // Half-open, so two boxes that share an edge never both hold a point on it, and an empty or
    // inverted box holds nothing.
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
    }
};

}  // namespace ui
