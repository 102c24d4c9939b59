// LocalAdvert: one advert of LocalAdverts: its load state and, while shown, its card.
//
// Made and driven by LocalAdverts only; the game sees it as an outside::Advert. It may outlive
// the service: it then does nothing and raises nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/outside/Advert.h"

namespace ui {
class Button;
class Text;
}  // namespace ui

namespace outside {

class Card;
class LocalAdverts;

class LocalAdvert : public Advert, public std::enable_shared_from_this<LocalAdvert> {
  public:
    LocalAdvert(LocalAdverts& owner, AdKind kind, std::string unitId);

    bool CanShow() const override;
    void Show(std::function<void(const Reward&)> onReward = {}) override;
    void Destroy() override;

  private:
    friend class LocalAdverts;

    void FinishLoad(bool filled);
    // Runs the rewarded countdown to now (unscaled seconds).
    void Tick(double now);
    bool CountdownOver(double now) const;
    void CloseClicked();
    void CardGone();
    void DropCard();
    // Queues one of this advert's events; it is skipped if the advert is destroyed by then.
    void Post(std::function<void(LocalAdvert&)> raise);

    LocalAdverts* owner_;
    Card* card_ = nullptr;
    ui::Text* countdown_ = nullptr;
    ui::Button* close_ = nullptr;
    bool shown_ = false;
    double shownAt_ = 0.0;
    std::function<void(const Reward&)> onReward_;
};

}  // namespace outside
