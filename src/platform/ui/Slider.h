// Slider: a value between minValue and maxValue that a pointer drags along a track.
//
// The slider's object is the track: its Rect is where a press takes, and it carries a Button
// (the scene adds both), so a press reaches the slider exactly where it would reach a control
// there: not through a screen that covers it, not while a group above it refuses input. That
// also lets Escape, the pad's focus and the keys treat it like any control.
// Frame step: a primary press (the mouse button going down, or a touch beginning) that the
// event system would hand to the slider's button starts a drag with that pointer; while it is
// held, the value follows the pointer across the track's screen rectangle (its left end is
// minValue, its right end maxValue, beyond them the ends); when it lets go the drag ends. A
// second pointer does not take over a drag. Changes made while dragging are applied at once,
// so a volume is heard as it moves.
// SetValue clamps to the range (rounding to whole numbers when wholeNumbers) and calls
// onValueChanged with the new value when it differs from the old one; SetValueWithoutNotify
// does the same silently (values read from a store). Step(n) moves by n * step.
// The look follows the value every time it changes: fill's fill amount is the value's fraction
// of the range, handle's anchors sit at that fraction of the track's width, and valueText reads
// the value rounded to a whole number.
#pragma once

#include <functional>

#include "platform/scene/Behaviour.h"

namespace ui {

class Button;
class Image;
class Rect;
class Text;

class Slider : public scene::Behaviour {
  public:
    float minValue = 0.0f;
    float maxValue = 100.0f;
    bool wholeNumbers = true;
    float step = 5.0f;          // what Step(1) adds
    Button* button = nullptr;   // on the slider's own object
    Image* fill = nullptr;      // may be null
    Rect* handle = nullptr;     // may be null
    Text* valueText = nullptr;  // may be null: shows the value, in whole numbers
    std::function<void(float)> onValueChanged;

    float value() const { return value_; }
    // The value's place in the range, 0..1.
    float fraction() const;
    bool dragging() const { return pointer_ != kNone; }

    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    void Step(int steps) { SetValue(value_ + static_cast<float>(steps) * step); }

    void Start() override;
    void Update() override;
    void ReferencesOf(scene::References& refs) override;

  private:
    static constexpr int kNone = -2;
    static constexpr int kMouse = -1;

    float Clamp(float v) const;
    void Refresh();
    // Follows the pointer at x (pixels).
    void DragTo(float x);

    float value_ = 0.0f;
    int pointer_ = kNone;  // kMouse, a touch's finger id, or kNone
};

}  // namespace ui
