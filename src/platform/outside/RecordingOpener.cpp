// RecordingOpener: records and logs accepted addresses.
#include "platform/outside/RecordingOpener.h"

#include "platform/log/Log.h"

namespace outside {

bool RecordingOpener::Open(std::string_view address) {
    if (!Admit(address)) return false;
    addresses_.emplace_back(address);
    logging::Info("opening " + addresses_.back());
    return true;
}

}  // namespace outside
