// Graphic: what UI texts and images share: a colour (RGBA, 0..1) drawn under their groups' alpha.
//
// raycastTarget: the element stops the pointer (when its groups block input), so a press on it
// reaches the button it belongs to, or nothing; it never falls through to what lies beneath.
#pragma once

#include <glm/vec4.hpp>

#include "platform/scene/Behaviour.h"

namespace ui {

class Graphic : public scene::Behaviour {
  public:
    glm::vec4 color{1.0f};
    bool raycastTarget = true;

    // The colour the renderer draws: color with its alpha times the groups' effective alpha.
    glm::vec4 DrawColor() const;
};

}  // namespace ui
