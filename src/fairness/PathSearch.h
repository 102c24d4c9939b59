// PathSearch: the best way a player could have steered through a recorded run.
//
// The player steers as the game lets them in fixed steps: each key release turns the wanted roll
// by 45 degrees, and every physics step the body rolls towards it as the player controller rolls
// it (PlayerController::RollTowards at the run's turning rate). A person cannot press without
// pause, so presses are at least `pressInterval` apart. The search tries every such sequence of
// presses, one physics step at a time, and keeps for each state the widest gap the best way into
// it has had to squeeze through so far; the run's margin is the widest of those at the end: the
// narrowest squeeze on the best path. A margin of 0 means every way was struck.
//
// States are the wanted lane, the time left before the next press, and the roll held to a
// quarter of a degree (each step of the roll is worked out once per quarter degree and lane;
// the gap error this leaves is below a hundredth of a unit at the hit box). A run of n steps
// costs about n times a few thousand states; keepPresses adds twelve bytes a state a step.
#pragma once

#include <vector>

#include "fairness/Recording.h"

namespace fairness {

struct Steering {
    float pressInterval = 0.1f;  // seconds between two key releases, at least
    float startRoll = 0.0f;      // degrees, a whole lane
    // A person's presses are not timed to the step: the way must stay open when the roll is a
    // physics step behind or ahead of the best path's (the gap is also taken with the roll of
    // the step before, and with this step's roll against the step before's threats).
    bool timingSlack = true;
    // Gaps wider than this all count as this wide.
    float cap = 0.6f;
    // Also say which presses make the best path (memory grows with the run's length).
    bool keepPresses = false;
};

// A key release that turns the wanted roll a lane: +1 to the right, -1 to the left. It takes
// effect at the physics step given (counted from the run's first recorded step).
struct Press {
    int step = 0;
    int turn = 0;
};

struct Path {
    float margin = 0.0f;    // units
    int tightestStep = -1;  // where the best path squeezed through its narrowest gap
    // The step at which every way had been struck (-1: some way got through).
    int blockedStep = -1;
    std::vector<Press> presses;  // with Steering::keepPresses, when some way got through
};

Path BestPath(const Recording& run, const Steering& steering);

}  // namespace fairness
