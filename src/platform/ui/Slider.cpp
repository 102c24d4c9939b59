// Slider: dragging a value along a track, and how the track shows it.
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Text.h"

namespace ui {

// An empty or inverted range gives 0 instead of a division by zero.
float Slider::fraction() const {
    const float range = maxValue - minValue;
    return range > 0.0f ? std::clamp((value_ - minValue) / range, 0.0f, 1.0f) : 0.0f;
}

// NaN is replaced first because std::clamp would let it through. The upper bound is never below
// minValue, as std::clamp requires, so an inverted range collapses to minValue.
float Slider::Clamp(float v) const {
    if (std::isnan(v)) v = minValue;
    v = std::clamp(v, minValue, std::max(minValue, maxValue));
    return wholeNumbers ? std::round(v) : v;
}

// The comparison uses the stored value after clamping and rounding, so with wholeNumbers a drag
// from 40.1 to 40.3 stays at 40 and calls nothing. The look is already refreshed when the callback
// runs.
void Slider::SetValue(float v) {
    const float before = value_;
    SetValueWithoutNotify(v);
    if (value_ != before && onValueChanged) onValueChanged(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
    Refresh();
}

void Slider::Refresh() {
    const float t = fraction();
    if (fill) fill->SetFillAmount(t);
    // Both x anchors get the same fraction, so the handle is pinned to a point instead of
    // stretching; its y anchors keep their values.
    if (handle) handle->anchorMin.x = handle->anchorMax.x = t;
    if (valueText) valueText->text = std::to_string(std::lround(value_));
}

// Brings the initial value into the range the scene has set, without calling onValueChanged.
void Slider::Start() {
    value_ = Clamp(value_);
    Refresh();
}

// A track from 200 to 600 pixels with x at 300 gives t = 0.25, which is 25 in a range of 0 to 100.
// Without a canvas or a positive width the value stays as it is.
void Slider::DragTo(float x) {
    const Canvas* canvas = Canvas::Of(object());
    if (!canvas) return;
    const Box track = canvas->ScreenRect(object(), Canvas::ScreenSize(engine().scene));
    const float width = track.max.x - track.min.x;
    if (width <= 0.0f) return;
    const float t = std::clamp((x - track.min.x) / width, 0.0f, 1.0f);
    SetValue(minValue + t * (maxValue - minValue));
}

void Slider::Update() {
    platform::Engine& e = engine();
    const input::Input& in = e.input;
    // Only a press the event system would give this slider starts a drag.
    const auto reaches = [&](glm::vec2 at) {
        return button && button->IsPressable() && e.ui.ButtonAt(at, e.scene) == button;
    };
    if (pointer_ == kNone) {
        if (in.GetMouseButtonDown(0) && reaches(in.mousePosition())) pointer_ = kMouse;
        // The kNone test inside the loop lets the first matching touch win, and a mouse press
        // taken above goes before any touch.
        for (const input::Touch& t : in.touches())
            if (pointer_ == kNone && t.phase == input::TouchPhase::Began && reaches(t.position))
                pointer_ = t.fingerId;
        // A drag that has just begun carries on below, so the value jumps to the press in the same
        // frame.
        if (pointer_ == kNone) return;
    }
    if (pointer_ == kMouse) {
        // Testing the down event as well lets a click pressed and released within one frame still
        // set the value.
        if (in.GetMouseButton(0) || in.GetMouseButtonDown(0)) DragTo(in.mousePosition().x);
        if (!in.GetMouseButton(0)) pointer_ = kNone;
        return;
    }
    const auto touch =
        std::find_if(in.touches().begin(), in.touches().end(),
                     [this](const input::Touch& t) { return t.fingerId == pointer_; });
    // A cancelled or vanished touch ends the drag where the value last stood, whereas an ended one
    // is followed to its final position first.
    if (touch == in.touches().end() || touch->phase == input::TouchPhase::Cancelled) {
        pointer_ = kNone;
        return;
    }
    DragTo(touch->position.x);
    if (touch->phase == input::TouchPhase::Ended) pointer_ = kNone;
}

void Slider::ReferencesOf(scene::References& refs) {
    refs(button);
    refs(fill);
    refs(handle);
    refs(valueText);
}

}  // namespace ui
