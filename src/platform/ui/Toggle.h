// Toggle: a switch that is on or off, flipped by a click on its button.
//
// The scene puts the toggle beside a Button on the same object (the track) and wires the parts
// that show its state: the knob's anchors sit at the right end when on and at the left when
// off, the track takes onColor or offColor, and the label reads onText or offText, so the state
// reads without colour too. Awake adds the click listener to button; a click (or Click from
// the keys) flips isOn and calls onValueChanged with the new state. SetIsOn does the same from
// code, calling onValueChanged only on a change; SetIsOnWithoutNotify shows a stored state.
#pragma once

#include <functional>
#include <string>

#include <glm/vec4.hpp>

#include "platform/scene/Behaviour.h"

namespace ui {

class Button;
class Image;
class Rect;
class Text;

class Toggle : public scene::Behaviour {
  public:
    Button* button = nullptr;
    Image* track = nullptr;  // may be null
    Rect* knob = nullptr;    // may be null
    Text* label = nullptr;   // may be null
    glm::vec4 onColor{0.2f, 0.65f, 0.45f, 1.0f};
    glm::vec4 offColor{0.3f, 0.3f, 0.34f, 1.0f};
    std::string onText = "On";
    std::string offText = "Off";
    std::function<void(bool)> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void Flip() { SetIsOn(!isOn_); }

    void Awake() override;
    void ReferencesOf(scene::References& refs) override;

  private:
    void Refresh();

    bool isOn_ = false;
};

}  // namespace ui
