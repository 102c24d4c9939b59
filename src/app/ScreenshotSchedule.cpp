// ScreenshotSchedule: the shots in time order and a cursor.
#include "app/ScreenshotSchedule.h"

#include <algorithm>

#include "app/ScriptSource.h"

namespace app {

ScreenshotSchedule::ScreenshotSchedule(std::vector<Screenshot> shots) : shots_(std::move(shots)) {
    // TakeDue stops at the first shot that is not yet due, so it needs this ascending order; the
    // sort is stable to keep shots with equal times as given.
    std::stable_sort(shots_.begin(), shots_.end(),
                     [](const Screenshot& a, const Screenshot& b) { return a.at < b.at; });
}

std::vector<Screenshot> ScreenshotSchedule::TakeDue(double unscaledTime) {
    std::vector<Screenshot> due;
    // A long frame can make several shots due together.
    while (next_ < shots_.size() && shots_[next_].at <= unscaledTime + ScriptSource::timeTolerance)
        due.push_back(shots_[next_++]);
    return due;
}

std::vector<Screenshot> ScreenshotSchedule::Pending() const {
    return {shots_.begin() + static_cast<std::ptrdiff_t>(next_), shots_.end()};
}

}  // namespace app
