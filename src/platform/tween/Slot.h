// Slot: the manager's record of one played tween or sequence (tween module bookkeeping only).
//
// Slots are reused: when what a slot holds has ended and the manager has tidied it away, the slot
// goes back on a free list and its generation has moved on (see Handle.h).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/tween/Runner.h"

namespace tween {

struct Slot {
    enum class State : uint8_t {
        Free,   // on a free list
        Live,   // playing (or waiting for its first advance)
        Ended,  // ended, waiting for the end of Advance to be tidied away
    };

    // One step of a sequence: a tween, a wait, or a call.
    struct Step {
        enum class Kind : uint8_t { Tween, Interval, Callback };
        Kind kind = Kind::Interval;
        Runner runner;        // Tween
        float length = 0.0f;  // Interval
        float elapsed = 0.0f;
        std::function<void()> callback;  // Callback
    };

    uint32_t generation = 1;
    State state = State::Free;
    bool isSequence = false;
    bool unscaled = false;
    bool recyclable = false;
    const scene::Behaviour* owner = nullptr;

    // A tween played on its own.
    Runner runner;

    // A sequence.
    std::vector<Step> steps;
    size_t current = 0;  // the step playing; steps.size() once a pass has ended
    int loops = 1;
    int loopsDone = 0;
    float passLength = 0.0f;
    std::function<void()> onComplete;
    std::function<void()> onKill;
};

}  // namespace tween
