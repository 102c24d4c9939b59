// IAReviewManager: the preparation and the launch of the review sheet, as timed routines.
#include "services/IAReviewManager.h"

#include "platform/Engine.h"
#include "platform/outside/ReviewOperation.h"

// Prepares and launches the review sheet in two coroutines that share _reviewManager and
// _playReviewInfo: InitReview fills them and LaunchReview uses the information up. The preparation
// begun here is unforced, so its failure stays silent until the player asks for a rating. Its
// handle is kept so that LaunchReview can stop it.
void IAReviewManager::Start() {
    _routine = StartRoutine(InitReview(false));
}

void IAReviewManager::RateAndReview() {
    StartRoutine(LaunchReview());
}

routine::Routine IAReviewManager::InitReview(bool force) {
    if (!_reviewManager) _reviewManager = engine().review.get();
    if (!_reviewManager) {
        if (force) DirectlyOpen();
        co_return;
    }
    const std::shared_ptr<outside::ReviewOperation> request = _reviewManager->RequestReviewFlow();
    outside::ReviewOperation* op = request.get();  // kept alive by `request`
    co_await routine::Until{[op] { return op->done(); }};
    if (op->error() == outside::ReviewOperation::noError)
        _playReviewInfo = op->info();
    else if (force)
        DirectlyOpen();
}

routine::Routine IAReviewManager::LaunchReview() {
    if (!_playReviewInfo) {
        // The first preparation may still be waiting for its request; it is stopped so that it
        // cannot store its result beside the forced one.
        if (_routine) StopRoutine(_routine);
        const routine::Handle forced = StartRoutine(InitReview(true));
        co_await forced;
        if (!_playReviewInfo) co_return;  // the forced preparation opened the store page
    }
    if (!_reviewManager) co_return;
    const std::shared_ptr<outside::ReviewOperation> launch =
        _reviewManager->LaunchReviewFlow(_playReviewInfo);
    outside::ReviewOperation* op = launch.get();
    co_await routine::Until{[op] { return op->done(); }};
    // Dropped whether or not the launch succeeded, so the next request has to prepare new
    // information first.
    _playReviewInfo.reset();
    if (op->error() != outside::ReviewOperation::noError) DirectlyOpen();
}

void IAReviewManager::DirectlyOpen() {
    if (engine().opener) engine().opener->Open(storePageAddress);
}
