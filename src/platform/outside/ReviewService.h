// ReviewService: the in-app review: ask for a review flow, then launch it with its token.
//
// The host makes one provider (outside::LocalReview on this machine) and the engine calls Pump
// once a frame in phase 1, after the UI's dispatch, with the unscaled time since start:
// operations complete only there, on the main thread, never inside the call that started them.
#pragma once

#include <memory>

#include "platform/outside/ReviewInfo.h"
#include "platform/outside/ReviewOperation.h"

namespace outside {

class ReviewService {
  public:
    virtual ~ReviewService() = default;

    // Completes with noError and a token, or with an error and none.
    virtual std::shared_ptr<ReviewOperation> RequestReviewFlow() = 0;
    // Shows the review to the player; completes when it is over, or with launchFailed for a
    // missing or used token.
    virtual std::shared_ptr<ReviewOperation> LaunchReviewFlow(std::shared_ptr<ReviewInfo> info) = 0;
    // The review's sheet is over the game now (the game treats it as a lost focus).
    virtual bool sheetOpen() const = 0;

    virtual void Pump(double unscaledTime) = 0;
};

}  // namespace outside
