// CrazyModeEnabledTextEffect: a menu text whose colour sweeps between two picks for as long as
// it lives.
//
// Starts at creation (Awake). delayMultiplier's parity picks the direction: odd colorPick2 ->
// colorPick, even colorPick -> colorPick2, each sweep rhythm seconds, for ever. Killing the loop
// leaves the text at colorPick2. Nothing in the game kills it; KillAnimateColors is there for
// symmetry with the glowing images.
#pragma once

#include <optional>

#include <glm/vec4.hpp>

#include "platform/scene/Behaviour.h"
#include "platform/tween/Handle.h"

class CrazyModeEnabledTextEffect : public scene::Behaviour {
  public:
    float rhythm = 1.0f;
    int delayMultiplier = 1;
    glm::vec4 colorPick{1.0f};   // 0..1 per channel
    glm::vec4 colorPick2{1.0f};  // 0..1 per channel
    std::optional<tween::Handle> seq;

    void Awake() override;
    void AnimateColorAlphaText();
    void KillAnimateColors();
};
