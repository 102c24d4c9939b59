// FlashLimiter: the flash as the screen shows it, capped and slowed when flash safety is on.
#include "effects/FlashLimiter.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/ui/Group.h"

// Follow works out the next shown level, and OnPreRender keeps it in level_ as the start of the
// next step, with safety off as well.
float FlashLimiter::Follow(float level, float alpha, float seconds) const {
    alpha = ui::Group::Clamped(alpha);
    if (!safe) return alpha;
    const float target = std::min(alpha, maxAlpha);
    // The defaults allow 1.08 per second, or 0.018 in a 1/60 s frame. A swing time of 0 or less
    // permits a full jump.
    const float most = minSwingSeconds > 0.0f ? maxAlpha / minSwingSeconds * seconds : 1.0f;
    return std::clamp(target, level - most, level + most);
}

void FlashLimiter::OnPreRender() {
    const clocks::Clock& clock = engine().clock;
    if (!flash || !shown || clock.frameCount() == frame_) return;
    frame_ = clock.frameCount();
    level_ = Follow(level_, flash->EffectiveAlpha(), clock.unscaledDeltaTime());
    shown->alpha = level_;
}

void FlashLimiter::ReferencesOf(scene::References& refs) {
    refs(flash);
    refs(shown);
}
