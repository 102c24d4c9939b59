// Rect: where a UI element sits inside its parent's rectangle, in reference units.
//
// The anchors are fractions (0..1) of the parent rectangle: anchorMin pins the element's
// bottom-left, anchorMax its top-right. Equal anchors pin a point, and sizeDelta is then the size;
// apart, they stretch the element with the parent, and sizeDelta is added to the stretched size.
// anchoredPosition moves the pivot away from the anchors' reference point (the point between the
// anchors at the pivot's fractions); the pivot (0..1 of the element itself) is also the point its
// transform's localScale scales about.
// The parent rectangle is the one of the nearest object above with a Rect, or the canvas. An
// object under a canvas without a Rect fills its parent's rectangle. The transform's local x and y
// move the placed rectangle further (that is how tweens slide UI elements); rotation is ignored.
// The canvas (ui::Canvas) turns the result into pixels; Rect knows nothing of the screen.
#pragma once

#include <glm/vec2.hpp>

#include "platform/scene/Behaviour.h"
#include "platform/ui/Box.h"

namespace ui {

class Rect : public scene::Behaviour {
  public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};

    // This element's rectangle given its parent's, both in the parent's reference units.
    Box Place(const Box& parent) const;
};

}  // namespace ui
