// RawImage: a UI element showing part of a texture, tinted by Graphic::color.
//
// uvRect is the part shown, in texture coordinates (0..1, origin bottom-left): x, y, width,
// height. Scrolling it (x or y beyond 1) repeats the texture.
// renderTexture, when set, is shown instead of texture: the picture a camera draws into it
// (render/RenderTexture.h), in its own colours times the tint, see-through where it is.
#pragma once

#include <string>

#include <glm/vec4.hpp>

#include "platform/render/RenderTexture.h"
#include "platform/ui/Graphic.h"

namespace ui {

class RawImage : public Graphic {
  public:
    std::string texture;                       // texture id; empty: a plain block of colour
    glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height
    render::RenderTextureRef renderTexture;
};

}  // namespace ui
