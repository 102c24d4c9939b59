// RecordingOpener: the headless opener: it opens nothing, and records and logs what it would.
//
// Each accepted address is appended to addresses() and logged as "opening <address>" (info);
// skips and refusals follow Opener's rule and record nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/outside/Opener.h"

namespace outside {

class RecordingOpener : public Opener {
  public:
    bool Open(std::string_view address) override;

    // In the order they were opened.
    const std::vector<std::string>& addresses() const { return addresses_; }

  private:
    std::vector<std::string> addresses_;
};

}  // namespace outside
