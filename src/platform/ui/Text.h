// Text: a UI label: a string drawn in the default font, coloured by Graphic::color.
//
// fontSize is in reference units, so the canvas scales it with everything else. The renderer
// lays the string out inside the element's rectangle at the given alignment.
#pragma once

#include <string>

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
};

}  // namespace ui
