// Result: the app's loaders return the engine's value-or-message type.
#pragma once

#include "platform/Result.h"

namespace app {
using platform::Result;
}  // namespace app
