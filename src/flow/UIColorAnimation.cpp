// UIColorAnimation: a glowing menu image whose colour sweeps between white and colorPick.
#include "flow/UIColorAnimation.h"

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"

// Runs an endless colour loop on the object's image and remembers it in seq, which is set only
// while a loop is held. Each round jumps to the start colour in a zero-length tween, then sweeps
// to the other, so the glow restarts abruptly instead of swinging back. KillAnimateColors ends it,
// and the kill hook restores white.
void UIColorAnimation::AnimateColorAlphaImage() {
    if (seq) return;
    auto* image = object().GetBehaviour<ui::Graphic>();
    if (!image) {
        logging::Error("UIColorAnimation: \"" + object().name + "\" has no image to colour");
        return;
    }
    const glm::vec4 white{1.0f};
    const bool odd = delayMultiplier % 2 != 0;
    tween::SequenceRef s = engine().tweens.Sequence();
    s.Append(tween::Color(*image, odd ? white : colorPick, 0.0f))
        .Append(tween::Color(*image, odd ? colorPick : white, rhythm))
        .SetLoops(-1)
        .OnKill([image, white] { image->color = white; });
    seq = s.handle();
}

void UIColorAnimation::KillAnimateColors() {
    if (!seq) return;
    engine().tweens.Kill(*seq);
    seq.reset();
}
