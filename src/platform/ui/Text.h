// Text: a UI label: a string drawn in the default font, coloured by Graphic::color.
//
// fontSize is in reference units, so the canvas scales it with everything else. The renderer
// lays the string out inside the element's rectangle at the given alignment.
// outlineColor and outlineWidth (reference units) draw a backing round every glyph, under it, so
// a text over the moving scene reads whatever passes behind it; it fades with the text's own
// alpha and its groups'. A width or an alpha of 0 draws none.
#pragma once

#include <string>

#include <glm/vec4.hpp>

#include "platform/ui/Graphic.h"

namespace ui {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Graphic {
  public:
    std::string text;
    float fontSize = 24.0f;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool bold = false;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
    float outlineWidth = 0.0f;
};

}  // namespace ui
