// RawImage: a UI element showing part of a texture, tinted by Graphic::color.
//
// uvRect is the part shown, in texture coordinates (0..1, origin bottom-left): x, y, width,
// height. Scrolling it (x or y beyond 1) repeats the texture.
#pragma once

#include <string>

#include <glm/vec4.hpp>

#include "platform/ui/Graphic.h"

namespace ui {

class RawImage : public Graphic {
  public:
    std::string texture;                       // texture id; empty: a plain block of colour
    glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height
};

}  // namespace ui
