// Toggle: the flip on a click and the look of either state.
#include "platform/ui/Toggle.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Text.h"

namespace ui {

void Toggle::SetIsOn(bool on) {
    const bool changed = on != isOn_;
    SetIsOnWithoutNotify(on);
    if (changed && onValueChanged) onValueChanged(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    Refresh();
}

void Toggle::Refresh() {
    if (track) track->color = isOn_ ? onColor : offColor;
    if (knob) {
        const float x = isOn_ ? 1.0f : 0.0f;
        knob->anchorMin.x = knob->anchorMax.x = x;
        knob->pivot.x = x;  // the knob stays inside the track at either end
    }
    if (label) label->text = isOn_ ? onText : offText;
}

void Toggle::Awake() {
    if (button) button->AddListener([this] { Flip(); });
    Refresh();
}

void Toggle::ReferencesOf(scene::References& refs) {
    refs(button);
    refs(track);
    refs(knob);
    refs(label);
}

}  // namespace ui
