// Button: listeners, the click, and whether the pointer may press it.
#include "platform/ui/Button.h"

#include <atomic>

#include "platform/scene/SceneObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Group.h"

namespace ui {

namespace {
uint64_t NextSerial() {
    // Counting starts at 1, which leaves 0 free to mean "no button" in EventSystem. Relaxed
    // ordering is enough because only the uniqueness of the number matters; no other data is
    // handed over through it.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

Button::Button() : serial_(NextSerial()) {}

// The copy takes a new serial, so a press that began on the original can't be completed on the
// copy.
Button::Button(const Button& other)
    : scene::Behaviour(other),
      interactable(other.interactable),
      targetGraphic(other.targetGraphic),
      serial_(NextSerial()) {}

void Button::AddListener(std::function<void()> listener) {
    if (listener) listeners_.push_back(std::move(listener));
}

void Button::RemoveAllListeners() {
    listeners_.clear();
}

void Button::Click() {
    // The loop runs over a copy because a listener that adds or clears listeners changes
    // listeners_, which would invalidate the iteration and could destroy the function being run.
    const std::vector<std::function<void()>> snapshot = listeners_;
    for (const auto& listener : snapshot)
        listener();
}

bool Button::IsPressable() const {
    const scene::SceneObject& o = object();
    return enabled() && interactable && o.activeInHierarchy() && !o.destroyRequested() &&
           Group::InteractableAt(o) && Group::BlocksRaycastsAt(o);
}

void Button::ReferencesOf(scene::References& refs) {
    refs(targetGraphic);
}

}  // namespace ui
