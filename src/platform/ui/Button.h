// Button: a UI control that runs its click listeners when pressed and released on it.
//
// The event system (ui::EventSystem) delivers the click; game code adds listeners. The button
// reacts only while it is enabled, interactable, on an object active in the hierarchy, and every
// group above it is interactable and blocks input (IsPressable). Its pointer area is its object's
// rectangle, together with every graphic of its children that is a raycast target.
// Listeners are called in the order they were added, with a snapshot of the list, so a listener
// may add or remove listeners, hide groups or destroy objects (destroys wait for the end of the
// frame); changes take effect from the next click.
// A copy made by Instantiate keeps the settings but not the listeners: they were added by code
// for the original and usually hold pointers into it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/scene/Behaviour.h"

namespace ui {

class Graphic;

class Button : public scene::Behaviour {
  public:
    Button();
    Button(const Button& other);

    bool interactable = true;
    // The graphic that shows the button (usually the Image on the same object); may be null.
    Graphic* targetGraphic = nullptr;

    void AddListener(std::function<void()> listener);
    void RemoveAllListeners();
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    // Runs every listener now, whether or not the button could be pressed.
    void Click();

    bool IsPressable() const;
    // Unique among all buttons ever made in this process: lets the event system remember a
    // pressed button without holding a pointer that a destroy could leave dangling.
    uint64_t serial() const { return serial_; }

    void ReferencesOf(scene::References& refs) override;

  private:
    std::vector<std::function<void()>> listeners_;
    uint64_t serial_;
};

}  // namespace ui
