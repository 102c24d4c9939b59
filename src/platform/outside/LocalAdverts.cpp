// LocalAdverts: timed loads, the event queue and the adverts on the screen.
#include "platform/outside/LocalAdverts.h"

#include <algorithm>
#include <utility>

#include "platform/outside/LocalAdvert.h"

namespace outside {

LocalAdverts::LocalAdverts(scene::Scene& scene, AdMode mode) : scene_(scene), mode_(mode) {}

LocalAdverts::~LocalAdverts() {
    // Handles the game still holds stay valid but inert. Cards still up stay in the scene, which
    // may already be gone: they are not touched here.
    for (auto& weak : made_)
        if (auto advert = weak.lock()) advert->owner_ = nullptr;
}

std::optional<AdMode> LocalAdverts::ModeNamed(std::string_view name) {
    if (name == "fill") return AdMode::Fill;
    if (name == "nofill") return AdMode::NoFill;
    if (name == "failshow") return AdMode::FailShow;
    return std::nullopt;
}

void LocalAdverts::Initialise(std::function<void()> onReady) {
    Post([onReady = std::move(onReady)] {
        if (onReady) onReady();
    });
}

AdRequest LocalAdverts::NewRequest() {
    ++requestsBuilt_;
    return {};
}

std::shared_ptr<Advert> LocalAdverts::LoadInterstitial(const std::string& unitId,
                                                       const AdRequest& request) {
    return Load(AdKind::Interstitial, unitId, request);
}

std::shared_ptr<Advert> LocalAdverts::LoadRewarded(const std::string& unitId,
                                                   const AdRequest& request) {
    return Load(AdKind::Rewarded, unitId, request);
}

std::shared_ptr<Advert> LocalAdverts::Load(AdKind kind, const std::string& unitId,
                                           const AdRequest& request) {
    lastRequest_ = request;
    ++(kind == AdKind::Interstitial ? interstitialLoads_ : rewardedLoads_);
    auto advert = std::make_shared<LocalAdvert>(*this, kind, unitId);
    std::erase_if(made_, [](const std::weak_ptr<LocalAdvert>& w) { return w.expired(); });
    made_.push_back(advert);
    pending_.push_back({advert, now_ + loadDelay});
    return advert;
}

void LocalAdverts::Pump(double unscaledTime) {
    now_ = unscaledTime;
    // Loads first, so an advert that loads this frame raises its event in this Pump.
    std::vector<Pending> due;
    std::erase_if(pending_, [&](Pending& p) {
        // The same slack as the countdown: summed frame times land just short of round figures.
        if (p.due - 1e-9 > now_) return false;
        due.push_back(std::move(p));
        return true;
    });
    for (auto& p : due)
        p.advert->FinishLoad(mode_ != AdMode::NoFill);
    const auto showing = showing_;
    for (const auto& advert : showing)
        advert->Tick(now_);
    // Events queued by these events wait for the next Pump.
    auto events = std::move(queue_);
    queue_.clear();
    for (auto& event : events)
        event();
}

void LocalAdverts::Post(std::function<void()> event) {
    queue_.push_back(std::move(event));
}

void LocalAdverts::Showing(std::shared_ptr<LocalAdvert> advert) {
    showing_.push_back(std::move(advert));
}

void LocalAdverts::NotShowing(const LocalAdvert& advert) {
    std::erase_if(showing_,
                  [&](const std::shared_ptr<LocalAdvert>& a) { return a.get() == &advert; });
}

}  // namespace outside
