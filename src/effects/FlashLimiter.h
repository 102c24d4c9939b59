// FlashLimiter: stands between the flows' full-screen flash and the screen.
//
// The flows (a restart, the way back to the menu, crazy mode's switch) fade the UI group "Game
// Over Flash" in and out as their own state and wait on its alpha. What the player sees is
// another group, shown, holding the white image; the limiter gives it its alpha every frame,
// just before the frame is drawn (a camera hook: after the routines and the tweens have moved the
// flash), once per frame however many cameras draw.
// Off: shown has exactly the flash's alpha, the design's flash. On (flash safety, the player's
// default): shown follows it, no higher than maxAlpha and no faster than maxAlpha per
// minSwingSeconds of real time either way. So a flash up and back takes at least 1/3 s (never
// more than three a second), and white at 0.18 over any picture lifts no pixel's relative
// luminance by 10% of the full range, the size of swing WCAG 2.3.1 counts as a flash.
#pragma once

#include <cstdint>

#include "platform/scene/Behaviour.h"

namespace ui {
class Group;
}

class FlashLimiter : public scene::Behaviour {
  public:
    ui::Group* flash = nullptr;  // the flows' flash
    ui::Group* shown = nullptr;  // what is drawn
    bool safe = true;
    float maxAlpha = 0.18f;
    float minSwingSeconds = 1.0f / 6.0f;

    // What shown will be given for a flash at alpha, from level, over seconds of real time.
    float Follow(float level, float alpha, float seconds) const;

    void OnPreRender() override;
    void ReferencesOf(scene::References& refs) override;

  private:
    float level_ = 0.0f;
    int64_t frame_ = -1;
};
