// Adverts: the advertising service the game loads and shows its adverts through.
//
// The host makes one provider (outside::LocalAdverts on this machine) and the engine calls Pump
// once a frame in phase 1, after the UI's dispatch, with the unscaled time since start: every
// event of the service and of its adverts is raised from there, on the main thread. Timing runs on
// unscaled time, so adverts load and count down while the game's time scale is 0.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/outside/AdRequest.h"
#include "platform/outside/Advert.h"

namespace outside {

class Adverts {
  public:
    virtual ~Adverts() = default;

    // onReady runs once, from a later Pump, when the service is ready. Loads may start before.
    virtual void Initialise(std::function<void()> onReady) = 0;
    // A new, empty request to fill and load with (or to build and drop, as the banner's is).
    virtual AdRequest NewRequest() { return {}; }
    // Starts a load; the handle raises onLoaded or onFailedToLoad from a later Pump.
    virtual std::shared_ptr<Advert> LoadInterstitial(const std::string& unitId,
                                                     const AdRequest& request) = 0;
    virtual std::shared_ptr<Advert> LoadRewarded(const std::string& unitId,
                                                 const AdRequest& request) = 0;

    virtual void Pump(double unscaledTime) = 0;

    // Adverts whose full-screen content is over the game now.
    virtual int showingCount() const = 0;
};

}  // namespace outside
