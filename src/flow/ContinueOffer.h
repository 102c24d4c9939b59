// ContinueOffer: the game-over menu's CONTINUE says when there is no video to watch.
//
// Sits on the continue button. Every frame step: while the flow controller holds a rewarded
// advert that can be shown, the button takes presses and is drawn as it was made; otherwise it
// takes none, its graphics are drawn at dimmedAlpha of their own alpha and the reason (a short
// text, "No video right now") shows. The rule stays the flow's: without an advert a press does
// nothing and no new load is asked for; this only tells the player so.
#pragma once

#include <vector>

#include "platform/scene/Behaviour.h"

namespace ui {
class Button;
class Graphic;
}  // namespace ui
class EventManager;

class ContinueOffer : public scene::Behaviour {
  public:
    EventManager* eventManager = nullptr;
    ui::Button* button = nullptr;
    std::vector<ui::Graphic*> graphics;  // dimmed together
    scene::SceneObject* reason = nullptr;
    float dimmedAlpha = 0.4f;

    // True while a press would show a video.
    bool available() const;

    void Start() override;
    void Update() override;
    void ReferencesOf(scene::References& refs) override;

  private:
    std::vector<float> alphas_;  // each graphic's own alpha, kept at Start
    bool shown_ = true;
};
