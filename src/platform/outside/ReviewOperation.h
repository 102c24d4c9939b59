// ReviewOperation: an asynchronous step of the in-app review: a request or a launch.
//
// A review service (outside::ReviewService) hands one out and completes it later, from its Pump,
// on the main thread; game code polls done(), typically from a timed routine:
//   auto request = review.RequestReviewFlow();
//   outside::ReviewOperation* op = request.get();  // the frame's shared_ptr keeps it alive
//   co_await routine::Until{[op] { return op->done(); }};
//   if (op->error() == outside::ReviewOperation::noError) review.LaunchReviewFlow(op->info());
// The wait captures a plain pointer on purpose: GCC 12 destroys a lambda made inside a co_await
// expression twice, so a captured shared_ptr would be released once too often.
// It completes once; error() and info() mean nothing before that.
#pragma once

#include <memory>
#include <utility>

#include "platform/outside/ReviewInfo.h"

namespace outside {

class ReviewOperation {
  public:
    static constexpr int noError = 0;
    static constexpr int requestFailed = 1;  // the flow could not be requested
    static constexpr int launchFailed = 2;   // the flow could not be launched (a used token too)
    static constexpr int storeNotFound = 3;

    bool done() const { return done_; }
    int error() const { return error_; }
    // The token of a successful request; null for a launch or a failure.
    const std::shared_ptr<ReviewInfo>& info() const { return info_; }

    // Review providers only. A second completion is ignored.
    void Complete(int error, std::shared_ptr<ReviewInfo> info = nullptr) {
        if (done_) return;
        done_ = true;
        error_ = error;
        info_ = std::move(info);
    }

  private:
    bool done_ = false;
    int error_ = noError;
    std::shared_ptr<ReviewInfo> info_;
};

}  // namespace outside
