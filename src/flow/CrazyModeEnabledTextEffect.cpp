// CrazyModeEnabledTextEffect: a menu text whose colour sweeps between two picks.
#include "flow/CrazyModeEnabledTextEffect.h"

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

void CrazyModeEnabledTextEffect::Awake() {
    AnimateColorAlphaText();
}

void CrazyModeEnabledTextEffect::AnimateColorAlphaText() {
    // A loop already running is kept, so a second call cannot stack another one on the same text.
    if (seq) return;
    auto* text = object().GetBehaviour<ui::Text>();
    if (!text) {
        logging::Error("CrazyModeEnabledTextEffect: \"" + object().name +
                       "\" has no text to colour");
        return;
    }
    // Comparing with 0 rather than 1 also makes negative odd values count as odd, since -1 % 2 is
    // -1.
    const bool odd = delayMultiplier % 2 != 0;
    const glm::vec4 rest = colorPick2;
    // The zero-length first step puts the text back at the starting colour, so each round jumps
    // there and sweeps one way. The rest colour is copied now, so later changes to colorPick2 do
    // not reach the kill handler.
    tween::SequenceRef s = engine().tweens.Sequence();
    s.Append(tween::Color(*text, odd ? colorPick2 : colorPick, 0.0f))
        .Append(tween::Color(*text, odd ? colorPick : colorPick2, rhythm))
        .SetLoops(-1)
        .OnKill([text, rest] { text->color = rest; });
    seq = s.handle();
}

void CrazyModeEnabledTextEffect::KillAnimateColors() {
    if (!seq) return;
    engine().tweens.Kill(*seq);
    // Clearing the handle lets AnimateColorAlphaText start a new loop afterwards.
    seq.reset();
}
