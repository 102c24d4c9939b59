// UIColorAnimation: a glowing menu image whose colour sweeps between white and colorPick.
//
// The crazy-mode switch calls AnimateColorAlphaImage when crazy mode is on (a loop already
// running is left alone) and KillAnimateColors when it goes off (the image turns white).
// delayMultiplier's parity picks the direction: odd white -> colorPick, even colorPick -> white,
// each sweep rhythm seconds, for ever.
#pragma once

#include <optional>

#include <glm/vec4.hpp>

#include "platform/scene/Behaviour.h"
#include "platform/tween/Handle.h"

class UIColorAnimation : public scene::Behaviour {
  public:
    float rhythm = 1.0f;
    int delayMultiplier = 1;
    glm::vec4 colorPick{1.0f};  // 0..1 per channel
    std::optional<tween::Handle> seq;

    void AnimateColorAlphaImage();
    void KillAnimateColors();
};
