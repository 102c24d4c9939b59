// LocalAdvert: the load, show and close of one local advert.
#include "platform/outside/LocalAdvert.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/log/Log.h"
#include "platform/outside/Card.h"
#include "platform/outside/LocalAdverts.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace outside {

namespace {

// Over a snapshot, so a subscriber may subscribe; stops when a subscriber destroys the advert.
template <class... Params, class... Args>
void Raise(const Advert& advert, const std::vector<std::function<void(Params...)>>& list,
           const Args&... args) {
    const auto snapshot = list;
    for (const auto& subscriber : snapshot) {
        if (advert.destroyed()) return;
        if (subscriber) subscriber(args...);
    }
}

}  // namespace

LocalAdvert::LocalAdvert(LocalAdverts& owner, AdKind kind, std::string unitId)
    : Advert(kind, std::move(unitId)), owner_(&owner) {}

bool LocalAdvert::CanShow() const {
    return owner_ && loaded_ && !shown_ && !destroyed_;
}

void LocalAdvert::Show(std::function<void(const Reward&)> onReward) {
    if (destroyed_ || !owner_) {
        logging::Warning("outside: Show on a destroyed advert (unit '" + unitId() + "')");
        return;
    }
    if (!loaded_ || shown_) {
        const AdError error = shown_
                                  ? AdError{AdError::alreadyShown, "the advert was shown already"}
                                  : AdError{AdError::notLoaded, "the advert has not loaded"};
        Post([error](LocalAdvert& a) { Raise(a, a.onFailedToShow, error); });
        return;
    }
    shown_ = true;
    if (owner_->mode_ == AdMode::FailShow) {
        const AdError error{AdError::showFailed, "the advert could not be shown"};
        Post([error](LocalAdvert& a) { Raise(a, a.onFailedToShow, error); });
        return;
    }
    onReward_ = std::move(onReward);
    shownAt_ = owner_->now_;
    card_ = &Card::Create(owner_->scene_, "AdCard", "Advert");
    std::weak_ptr<LocalAdvert> weak = weak_from_this();
    card_->onGone = [weak] {
        if (auto self = weak.lock()) self->CardGone();
    };
    // In the screen's top right corner, wherever that is: never off a short or narrow window.
    close_ = &card_->AddButton("AdCloseButton", "X", {-60.0f, -60.0f}, {80.0f, 80.0f},
                               [weak] {
                                   if (auto self = weak.lock()) self->CloseClicked();
                               },
                               {1.0f, 1.0f});
    if (kind() == AdKind::Rewarded) {
        countdown_ = &card_->AddText("AdCountdown", "", {0.0f, 0.0f}, 36.0f);
        Tick(shownAt_);
    }
    owner_->Showing(shared_from_this());
    Post([](LocalAdvert& a) { Raise(a, a.onOpening); });
}

void LocalAdvert::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    auto keep = shared_from_this();  // the service may hold the last reference
    DropCard();
}

void LocalAdvert::FinishLoad(bool filled) {
    if (destroyed_) return;
    if (filled) {
        loaded_ = true;
        Post([](LocalAdvert& a) { Raise(a, a.onLoaded); });
    } else {
        const AdError error{AdError::noFill, "no advert to fill the request"};
        Post([error](LocalAdvert& a) { Raise(a, a.onFailedToLoad, error); });
    }
}

bool LocalAdvert::CountdownOver(double now) const {
    // A hair of slack: frame times summed in floating point land just short of round figures.
    return kind() != AdKind::Rewarded || now - shownAt_ >= owner_->rewardCountdown - 1e-9;
}

void LocalAdvert::Tick(double now) {
    if (!card_ || !owner_) return;
    const bool over = CountdownOver(now);
    if (close_) close_->interactable = over;
    if (countdown_) {
        const double left = owner_->rewardCountdown - (now - shownAt_);
        countdown_->text = over ? "Reward earned"
                                : "Reward in " + std::to_string(static_cast<int>(std::ceil(left)));
    }
}

void LocalAdvert::CloseClicked() {
    if (!card_ || !owner_ || destroyed_) return;
    // The button is not interactable during the countdown; Button::Click would still get here.
    if (!CountdownOver(owner_->now_)) return;
    auto keep = shared_from_this();
    DropCard();
    if (kind() == AdKind::Rewarded) {
        rewardEarned_ = true;
        Post([](LocalAdvert& a) {
            if (a.onReward_) a.onReward_(Reward{"reward", 1.0});
        });
    }
    Post([](LocalAdvert& a) { Raise(a, a.onClosed); });
}

void LocalAdvert::CardGone() {
    // Someone else took the card away (a scene teardown): forget it, without a close.
    auto keep = shared_from_this();
    card_ = nullptr;
    close_ = nullptr;
    countdown_ = nullptr;
    if (owner_) owner_->NotShowing(*this);
}

void LocalAdvert::DropCard() {
    if (card_) {
        card_->onGone = nullptr;
        card_->Close();
    }
    card_ = nullptr;
    close_ = nullptr;
    countdown_ = nullptr;
    if (owner_) owner_->NotShowing(*this);
}

void LocalAdvert::Post(std::function<void(LocalAdvert&)> raise) {
    if (!owner_) return;
    owner_->Post([self = shared_from_this(), raise = std::move(raise)] {
        if (!self->destroyed_) raise(*self);
    });
}

}  // namespace outside
