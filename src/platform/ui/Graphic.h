// Graphic: what UI texts and images share: a colour (RGBA, 0..1) drawn under their groups' alpha.
#pragma once

#include <glm/vec4.hpp>

#include "platform/scene/Behaviour.h"

namespace ui {

class Graphic : public scene::Behaviour {
  public:
    glm::vec4 color{1.0f};
    bool raycastTarget = true;
};

}  // namespace ui
