// LocalReview: the in-app review on this machine: the flow is a rating sheet in the scene.
//
// Requests complete `delay` seconds of unscaled time after they start (counted from the last
// Pump). A launch with a fresh token marks it used and at once shows a card (see Card.h) named
// "ReviewSheet" with five star buttons, "ReviewStar1".."ReviewStar5", and a "ReviewCloseButton".
// A star records the rating and closes the sheet, as the close button does without a rating; the
// launch completes with noError at the first Pump after the sheet has closed (also when someone
// else took the sheet away). A launch fails with launchFailed, after the delay and without a sheet,
// for a missing or used token or while another sheet is up.
// Modes: Ok; Fail (every request completes with requestFailed, every launch with launchFailed);
// NoStore (every request completes with storeNotFound).
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/outside/ReviewService.h"

namespace scene {
class Scene;
}

namespace outside {

class Card;

enum class ReviewMode { Ok, Fail, NoStore };

class LocalReview : public ReviewService {
  public:
    explicit LocalReview(scene::Scene& scene, ReviewMode mode = ReviewMode::Ok);
    ~LocalReview() override;
    LocalReview(const LocalReview&) = delete;
    LocalReview& operator=(const LocalReview&) = delete;

    // "ok", "fail" or "nostore"; nothing for any other name.
    static std::optional<ReviewMode> ModeNamed(std::string_view name);

    double delay = 0.25;  // seconds, unscaled

    std::shared_ptr<ReviewOperation> RequestReviewFlow() override;
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(std::shared_ptr<ReviewInfo> info) override;
    void Pump(double unscaledTime) override;

    ReviewMode mode() const { return mode_; }
    bool sheetOpen() const override { return sheet_ != nullptr; }
    // Stars given on the last sheet closed with a star; 0 before any.
    int rating() const { return rating_; }

  private:
    struct Timed {
        std::shared_ptr<ReviewOperation> operation;
        double due;
        int error;
        std::shared_ptr<ReviewInfo> info;
    };

    std::shared_ptr<ReviewOperation> After(int error, std::shared_ptr<ReviewInfo> info = nullptr);
    void OpenSheet(std::shared_ptr<ReviewOperation> launch);
    void CloseSheet(int stars);
    void SheetGone();

    scene::Scene& scene_;
    ReviewMode mode_;
    double now_ = 0.0;
    std::vector<Timed> timed_;
    Card* sheet_ = nullptr;
    std::shared_ptr<ReviewOperation> sheetLaunch_;
    std::shared_ptr<ReviewOperation> closedLaunch_;  // completes at the next Pump
    int rating_ = 0;
    // The sheet's buttons outlive nothing they must not: they check this first.
    std::shared_ptr<LocalReview*> self_;
};

}  // namespace outside
