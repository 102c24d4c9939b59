// Image: a UI element showing a sprite, tinted by Graphic::color, possibly only partly filled.
//
// The fill shows fillAmount (0..1) of the image: horizontally from the left, vertically from the
// bottom, or radially, clockwise from the top. SetFillAmount clamps, so a bar fed a ratio above
// one stays full and never draws outside its rectangle. With preserveAspect the sprite keeps its
// proportions inside the rectangle instead of stretching to it.
#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace ui {

enum class FillMethod { Horizontal, Vertical, Radial };

class Image : public Graphic {
  public:
    std::string sprite;  // sprite id; empty: a plain block of colour
    FillMethod fillMethod = FillMethod::Horizontal;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1; a value that is not a number empties the image.
    void SetFillAmount(float amount);

  private:
    float fillAmount_ = 1.0f;
};

}  // namespace ui
