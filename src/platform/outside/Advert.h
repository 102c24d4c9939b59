// Advert: the handle of one interstitial or rewarded advert, from its load to its close.
//
// An advert service (outside::Adverts) hands one out when a load starts. Its events are lists
// of subscribers, called in the order they were added, always on the main thread from the
// service's Pump, never from inside the call that caused them (so subscribing right after a load
// or a show never misses an event). Per advert, in order:
//   onLoaded or onFailedToLoad    once, when the load ends
//   onOpening                     when Show puts the advert on the screen
//   onFailedToShow                instead, when it cannot be shown
//   onClosed                      when the player closes it; a rewarded advert's reward callback
//                                 runs just before, when the reward was earned
// An advert is shown at most once. After Destroy it raises nothing, takes itself off the screen
// if it was on it, and can no longer be shown. A subscriber may subscribe, show, destroy or start
// new loads; events it causes arrive at a later Pump.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace outside {

enum class AdKind { Interstitial, Rewarded };

struct AdError {
    static constexpr int noFill = 1;        // the load found no advert to serve
    static constexpr int notLoaded = 2;     // Show before the load succeeded
    static constexpr int alreadyShown = 3;  // Show a second time
    static constexpr int showFailed = 4;    // the full-screen content could not be shown
    int code = 0;
    std::string message;
};

struct Reward {
    std::string type;
    double amount = 0.0;
};

class Advert {
  public:
    Advert(AdKind kind, std::string unitId) : kind_(kind), unitId_(std::move(unitId)) {}
    virtual ~Advert() = default;
    Advert(const Advert&) = delete;
    Advert& operator=(const Advert&) = delete;

    AdKind kind() const { return kind_; }
    const std::string& unitId() const { return unitId_; }

    // Loaded, not yet shown and not destroyed.
    virtual bool CanShow() const = 0;
    // onReward runs (once) when a rewarded advert's reward is earned; interstitials never call it.
    virtual void Show(std::function<void(const Reward&)> onReward = {}) = 0;
    virtual void Destroy() = 0;

    bool loaded() const { return loaded_; }
    bool rewardEarned() const { return rewardEarned_; }
    bool destroyed() const { return destroyed_; }

    std::vector<std::function<void()>> onLoaded;
    std::vector<std::function<void(const AdError&)>> onFailedToLoad;
    std::vector<std::function<void()>> onOpening;
    std::vector<std::function<void()>> onClosed;
    std::vector<std::function<void(const AdError&)>> onFailedToShow;

  protected:
    bool loaded_ = false;
    bool rewardEarned_ = false;
    bool destroyed_ = false;

  private:
    AdKind kind_;
    std::string unitId_;
};

}  // namespace outside
