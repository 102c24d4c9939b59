// Handle: names one played tween or sequence; stays safe to use after it has ended.
//
// A handle is the slot the manager keeps the tween in plus that slot's generation, which moves on
// whenever what is in the slot ends. So a handle kept after its tween ended (or after the slot
// went to a newer tween) is simply no longer active: IsActive says false and Kill does nothing.
// Default-constructed, it names nothing.
#pragma once

#include <cstdint>

namespace tween {

struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live slot
    bool operator==(const Handle&) const = default;
};

}  // namespace tween
