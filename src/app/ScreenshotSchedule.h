// ScreenshotSchedule: which --screenshot is due after which frame.
//
// The window host makes one from the options and, after each frame is drawn, asks TakeDue with
// the frame's unscaled time: every shot whose time is at or before it (within the scripts'
// tolerance, so "--at 1" is the frame at which "at 1 ..." commands apply, frame 60 of 1/60 s
// frames) comes out once, earliest first, shots given for the same time in the order they
// were given. A time before the first frame's end is the first frame. done() once every shot came
// out.
#pragma once

#include <cstddef>
#include <vector>

#include "app/Options.h"

namespace app {

class ScreenshotSchedule {
  public:
    explicit ScreenshotSchedule(std::vector<Screenshot> shots);

    std::vector<Screenshot> TakeDue(double unscaledTime);

    bool empty() const { return shots_.empty(); }
    bool done() const { return next_ == shots_.size(); }
    // The shots not yet taken, earliest first.
    std::vector<Screenshot> Pending() const;

  private:
    std::vector<Screenshot> shots_;  // by time
    size_t next_ = 0;
};

}  // namespace app
