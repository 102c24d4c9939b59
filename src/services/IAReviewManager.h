// IAReviewManager: asks the player for a rating through the in-app review service, with the
// store page as the way out when the service cannot show its sheet.
//
// Before its first frame it prepares review information in the background (a one-use token).
// RateAndReview (called by the flow controller) shows the sheet, preparing first (and, when that
// fails, opening the store page) if no token is held. Every launch uses the token up.
#pragma once

#include <memory>
#include <string>

#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"

namespace outside {
class ReviewService;
class ReviewInfo;
}  // namespace outside

class IAReviewManager : public scene::Behaviour {
  public:
    // The game's page in the store, with its application id (from the build's configuration).
    std::string storePageAddress;

    void Start() override;
    void RateAndReview();
    routine::Routine InitReview(bool force);
    routine::Routine LaunchReview();
    void DirectlyOpen();

  private:
    outside::ReviewService* _reviewManager = nullptr;
    std::shared_ptr<outside::ReviewInfo> _playReviewInfo;
    routine::Handle _routine;
};
