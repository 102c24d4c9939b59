// Rect: the anchored layout rule.
#include "platform/ui/Rect.h"

namespace ui {

// With the default values, a parent spanning 0 to 800 on an axis puts the pivot at 400 and the
// element from 350 to 450.
Box Rect::Place(const Box& parent) const {
    const glm::vec2 parentSize = parent.size();
    const glm::vec2 lo = parent.min + anchorMin * parentSize;
    const glm::vec2 hi = parent.min + anchorMax * parentSize;
    const glm::vec2 size = (hi - lo) + sizeDelta;
    const glm::vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition;
    const glm::vec2 min = pivotAt - size * pivot;
    return Box{min, min + size};
}

}  // namespace ui
