// Image: the clamped fill amount.
#include "platform/ui/Image.h"

namespace ui {

void Image::SetFillAmount(float amount) {
    if (!(amount > 0.0f))  // NaN included
        fillAmount_ = 0.0f;
    else
        fillAmount_ = amount < 1.0f ? amount : 1.0f;
}

}  // namespace ui
