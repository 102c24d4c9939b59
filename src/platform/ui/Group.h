// Group: a UI group (every screen and notice is one): alpha, interactable, blocks input.
//
// Nested groups multiply alpha and combine flags: a button reacts only when every group above it
// is interactable and blocks input. The engine draws a group's elements at its effective alpha.
#pragma once

#include "platform/scene/Behaviour.h"

namespace ui {

class Group : public scene::Behaviour {
  public:
    float alpha = 1.0f;  // 0..1
    bool interactable = true;
    bool blocksRaycasts = true;
    // Alpha of this group times every group above it.
    float EffectiveAlpha() const;
};

}  // namespace ui
