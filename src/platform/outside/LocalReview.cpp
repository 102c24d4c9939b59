// LocalReview: timed review operations and the rating sheet.
#include "platform/outside/LocalReview.h"

#include <string>
#include <utility>

#include "platform/outside/Card.h"

namespace outside {

// Answers review requests with timed operations and runs a launch as a rating sheet. Requests and
// refused launches wait in timed_ until Pump finds them due. An accepted launch has no due time:
// its operation stays in sheetLaunch_ while the sheet is up, moves to closedLaunch_ when the sheet
// goes, and completes in the next Pump. The sheet's callbacks reach the service through a weak
// copy of self_, which the destructor empties.
LocalReview::LocalReview(scene::Scene& scene, ReviewMode mode)
    : scene_(scene), mode_(mode), self_(std::make_shared<LocalReview*>(this)) {}

LocalReview::~LocalReview() {
    // A sheet still up stays in the scene, which may be gone already; its buttons go dead.
    *self_ = nullptr;
}

std::optional<ReviewMode> LocalReview::ModeNamed(std::string_view name) {
    if (name == "ok") return ReviewMode::Ok;
    if (name == "fail") return ReviewMode::Fail;
    if (name == "nostore") return ReviewMode::NoStore;
    return std::nullopt;
}

std::shared_ptr<ReviewOperation> LocalReview::RequestReviewFlow() {
    switch (mode_) {
        case ReviewMode::Fail:
            return After(ReviewOperation::requestFailed);
        case ReviewMode::NoStore:
            return After(ReviewOperation::storeNotFound);
        case ReviewMode::Ok:
            break;
    }
    // Only a successful request carries a token, and a launch needs an unused one.
    return After(ReviewOperation::noError, std::make_shared<ReviewInfo>());
}

std::shared_ptr<ReviewOperation> LocalReview::LaunchReviewFlow(std::shared_ptr<ReviewInfo> info) {
    // The null test must come before used(), which reads the token.
    if (mode_ == ReviewMode::Fail || !info || info->used() || sheet_)
        return After(ReviewOperation::launchFailed);
    // Spent as soon as the sheet opens, so the same token can't launch again even if the player
    // gives no rating.
    info->MarkUsed();
    auto launch = std::make_shared<ReviewOperation>();
    OpenSheet(launch);
    return launch;
}

void LocalReview::Pump(double unscaledTime) {
    now_ = unscaledTime;
    // The member is emptied before Complete runs, so whatever Complete sets off finds no launch
    // still waiting here.
    if (closedLaunch_) std::exchange(closedLaunch_, nullptr)->Complete(ReviewOperation::noError);
    std::erase_if(timed_, [this](Timed& t) {
        // Summed frame times land just short of round figures.
        if (t.due - 1e-9 > now_) return false;
        t.operation->Complete(t.error, std::move(t.info));
        return true;
    });
}

std::shared_ptr<ReviewOperation> LocalReview::After(int error, std::shared_ptr<ReviewInfo> info) {
    auto operation = std::make_shared<ReviewOperation>();
    timed_.push_back({operation, now_ + delay, error, std::move(info)});
    return operation;
}

void LocalReview::OpenSheet(std::shared_ptr<ReviewOperation> launch) {
    sheetLaunch_ = std::move(launch);
    sheet_ = &Card::Create(scene_, "ReviewSheet", "Enjoying Octaroll?");
    sheet_->AddText("ReviewPrompt", "Tap a star to rate it", {0.0f, 50.0f}, 28.0f);
    std::weak_ptr<LocalReview*> weak = self_;
    for (int stars = 1; stars <= 5; ++stars) {
        // Centred on the third star: star 1 sits at x -180, star 3 at 0 and star 5 at 180. Buttons
        // 80 wide at steps of 90 leave gaps of 10.
        const glm::vec2 at{(stars - 3) * 90.0f, -40.0f};
        sheet_->AddButton("ReviewStar" + std::to_string(stars), "*", at, {80.0f, 80.0f},
                          [weak, stars] {
                              if (auto self = weak.lock(); self && *self)
                                  (*self)->CloseSheet(stars);
                          });
    }
    sheet_->AddButton("ReviewCloseButton", "Not now", {0.0f, -160.0f}, {200.0f, 70.0f}, [weak] {
        if (auto self = weak.lock(); self && *self) (*self)->CloseSheet(0);
    });
    sheet_->onGone = [weak] {
        if (auto self = weak.lock(); self && *self) (*self)->SheetGone();
    };
}

void LocalReview::CloseSheet(int stars) {
    if (!sheet_) return;
    // 0 means closed without a star and keeps the rating from an earlier sheet.
    if (stars > 0) rating_ = stars;
    // Detached so that SheetGone, called directly below, isn't also reached through the card.
    sheet_->onGone = nullptr;
    sheet_->Close();
    SheetGone();
}

void LocalReview::SheetGone() {
    sheet_ = nullptr;
    // Handed on rather than completed here, because this runs inside a button press or the card's
    // removal.
    closedLaunch_ = std::move(sheetLaunch_);
    sheetLaunch_ = nullptr;
}

}  // namespace outside
