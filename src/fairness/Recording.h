// Recording: what a run put in front of the player, one physics step at a time.
//
// Filled by RunRecorder from the real game scene (or by hand in tests) and read by PathSearch.
// Steps are the game's physics steps (0.02 s): the ones at which the hit box meets threats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fairness/Obstacle.h"

namespace fairness {

// A threat switched on ahead of the player, and how long it took to reach the player's ring.
struct Sighting {
    int threat = -1;
    int step = 0;          // the step it was first there
    float warning = 0.0f;  // seconds from then until it was level with the hit box
};

struct Recording {
    float stepSeconds = 0.02f;
    float speed = 0.0f;          // forward, units a second
    float rotationSpeed = 0.0f;  // the turning rate the roll uses
    Detector detector;
    // Per step: the player's z at the moment threats are met, and the obstacles near it
    // (obstacles[firstObstacle[i] .. firstObstacle[i + 1])).
    std::vector<float> playerZ;
    std::vector<uint32_t> firstObstacle{0};
    std::vector<Obstacle> obstacles;
    // Only threats that did reach the player's ring; those switched off first never mattered.
    std::vector<Sighting> sightings;
    // By threat index: its pattern and the lane it was first seen in, e.g. "Spin, lane 3".
    std::vector<std::string> threatNames;
    int segmentsPassed = 0;
    int threatsPlaced = 0;
    // A shape the gap sums cannot describe, or a run that did not go as set up; empty: none.
    std::string problem;

    int steps() const { return static_cast<int>(playerZ.size()); }
    // Appends a step; obstacles added by AddObstacle after it belong to it.
    void AddStep(float z) {
        playerZ.push_back(z);
        firstObstacle.push_back(firstObstacle.back());
    }
    void AddObstacle(const Obstacle& o) {
        obstacles.push_back(o);
        ++firstObstacle.back();
    }
};

}  // namespace fairness
