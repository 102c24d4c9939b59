// Group: a UI group (every screen and notice is one): alpha, interactable, blocks input.
//
// Nested groups multiply alpha and combine flags: a button reacts only when every group above it
// is interactable and blocks input; an element under a group that does not block input is
// invisible to the pointer, and presses go through to what lies beneath. The engine draws a
// group's elements at its effective alpha. A disabled Group behaviour counts for nothing.
#pragma once

#include "platform/scene/Behaviour.h"

namespace scene {
class SceneObject;
}

namespace ui {

class Group : public scene::Behaviour {
  public:
    float alpha = 1.0f;  // 0..1
    bool interactable = true;
    bool blocksRaycasts = true;
    // Alpha of this group times every enabled group above it (its own only while enabled).
    float EffectiveAlpha() const;

    // The combined values of every enabled group on object and above it (1 and true with none).
    // Alphas outside 0..1 count as the nearest bound, so a tween's overshoot never brightens.
    static float AlphaAt(const scene::SceneObject& object);
    static bool InteractableAt(const scene::SceneObject& object);
    static bool BlocksRaycastsAt(const scene::SceneObject& object);
    // One group's alpha as it counts: clamped to 0..1, and 0 when it is not a number.
    static float Clamped(float alpha);
};

}  // namespace ui
