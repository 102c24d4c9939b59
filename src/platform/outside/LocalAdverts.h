// LocalAdverts: the advert service on this machine: adverts are full-screen cards in the scene.
//
// A load completes loadDelay seconds of unscaled time after it starts (counted from the last
// Pump), with success, or with failure (AdError::noFill) in the NoFill mode. Show puts a card
// (see Card.h) named "AdCard" over everything, with the text "Advert" and a close button on the
// object "AdCloseButton", in the screen's top right corner. A rewarded card also shows a countdown
// ("AdCountdown"); its close button is not interactable until rewardCountdown seconds of unscaled
// time have run out, and closing it then earns the reward. In the FailShow mode Show builds no card
// and raises onFailedToShow (AdError::showFailed). The card is closed by a click that the UI
// dispatches; the close events follow at the next Pump, the same frame when the engine pumps after
// the UI. The host maps its --ads option with ModeNamed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outside/Adverts.h"

namespace scene {
class Scene;
}

namespace outside {

class LocalAdvert;

enum class AdMode { Fill, NoFill, FailShow };

class LocalAdverts : public Adverts {
  public:
    explicit LocalAdverts(scene::Scene& scene, AdMode mode = AdMode::Fill);
    ~LocalAdverts() override;
    LocalAdverts(const LocalAdverts&) = delete;
    LocalAdverts& operator=(const LocalAdverts&) = delete;

    // "fill", "nofill" or "failshow"; nothing for any other name.
    static std::optional<AdMode> ModeNamed(std::string_view name);

    double loadDelay = 0.5;        // seconds, unscaled
    double rewardCountdown = 3.0;  // seconds, unscaled

    void Initialise(std::function<void()> onReady) override;
    AdRequest NewRequest() override;
    std::shared_ptr<Advert> LoadInterstitial(const std::string& unitId,
                                             const AdRequest& request) override;
    std::shared_ptr<Advert> LoadRewarded(const std::string& unitId,
                                         const AdRequest& request) override;
    void Pump(double unscaledTime) override;

    AdMode mode() const { return mode_; }
    // The request of the last load started, keywords included.
    const AdRequest& lastRequest() const { return lastRequest_; }
    // Requests built so far (loaded or not), and loads started of each kind.
    int requestsBuilt() const { return requestsBuilt_; }
    int loadsStarted(AdKind kind) const {
        return kind == AdKind::Interstitial ? interstitialLoads_ : rewardedLoads_;
    }
    // Adverts whose card is on the screen.
    int showingCount() const override { return static_cast<int>(showing_.size()); }

  private:
    friend class LocalAdvert;

    struct Pending {
        std::shared_ptr<LocalAdvert> advert;
        double due;
    };

    std::shared_ptr<Advert> Load(AdKind kind, const std::string& unitId, const AdRequest& request);
    // Queues an event for the next Pump.
    void Post(std::function<void()> event);
    void Showing(std::shared_ptr<LocalAdvert> advert);
    void NotShowing(const LocalAdvert& advert);

    scene::Scene& scene_;
    AdMode mode_;
    double now_ = 0.0;
    AdRequest lastRequest_;
    int requestsBuilt_ = 0;
    int interstitialLoads_ = 0;
    int rewardedLoads_ = 0;
    std::vector<Pending> pending_;
    std::vector<std::weak_ptr<LocalAdvert>> made_;  // cut loose when the service goes
    std::vector<std::shared_ptr<LocalAdvert>> showing_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace outside
