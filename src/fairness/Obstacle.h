// Obstacle: a threat's volume at one physics step, and how close the player's hit box comes to it.
//
// Everything in the tunnel turns about the tunnel's axis only (slots are rolled, threats spin
// about their own z, the player rolls), so every box is a rectangle in the tunnel's cross-section
// stretched along z, and the distance between two of them splits into a cross-section part and
// an along-the-axis part. Spheres are exact too. The recorder refuses a threat turned any other
// way, so these sums never meet a shape they do not describe.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace fairness {

struct Obstacle {
    enum class Kind { Box, Sphere };
    Kind kind = Kind::Box;
    glm::vec3 centre{0.0f};
    glm::vec3 halfExtents{0.0f};  // box, in its own axes
    float angle = 0.0f;           // box: radians about +z, world
    float radius = 0.0f;          // sphere
    int threat = -1;              // which threat of the run (an index of the recording)
};

// The player's hit box: where it sits under the player's body, and its half size. It rolls
// with the body.
struct Detector {
    glm::vec3 offset{0.0f, -1.75f, 0.0f};
    glm::vec3 halfExtents{0.25f};
};

// The gap, in world units, between the hit box of a player at playerZ rolled by rollDegrees and
// the obstacle; 0 when they overlap (the hit). Never above `cap`: gaps beyond it are all "wide".
float Clearance(const Detector& detector, float rollDegrees, float playerZ,
                const Obstacle& obstacle, float cap);

// The same for a cross-section alone: the gap between two rectangles (centre, half size, angle
// in radians), 0 when they overlap.
float RectangleGap(glm::vec2 centreA, glm::vec2 halfA, float angleA, glm::vec2 centreB,
                   glm::vec2 halfB, float angleB);

}  // namespace fairness
