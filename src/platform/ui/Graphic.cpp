// Graphic: the drawn colour under the groups' alpha.
#include "platform/ui/Graphic.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/Group.h"

namespace ui {

glm::vec4 Graphic::DrawColor() const {
    glm::vec4 c = color;
    c.w *= Group::AlphaAt(object());
    return c;
}

}  // namespace ui
