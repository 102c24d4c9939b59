// Obstacle: gaps between rectangles, prisms along the tunnel's axis and balls.
#include "fairness/Obstacle.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>

namespace fairness {

namespace {

// Finds how near the player's rolled hit box comes to one obstacle. Clearance places the box in
// the world, tries two cheap lower bounds that may settle the answer as cap, then combines the
// cross-section distance with the one along z by Pythagoras. Boxes go through Gap, which
// RectangleGap also exposes, and spheres through PointGap.
constexpr float kDegrees = 3.14159265358979f / 180.0f;

struct Rect {
    glm::vec2 centre, half, axisX, axisY;
};

Rect MakeRect(glm::vec2 centre, glm::vec2 half, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {centre, half, {c, s}, {-s, c}};
}

std::array<glm::vec2, 4> Corners(const Rect& r) {
    const glm::vec2 x = r.axisX * r.half.x, y = r.axisY * r.half.y;
    return {r.centre + x + y, r.centre + x - y, r.centre - x - y, r.centre - x + y};
}

// Distance from a point to a rectangle (0 inside).
float PointGap(glm::vec2 p, const Rect& r) {
    // In the rectangle's own axes, abs folds all four quadrants into one. With half size (2, 1), a
    // point at local (5, 5) exceeds it by (3, 4), so the gap is 5.
    const glm::vec2 d = p - r.centre;
    const glm::vec2 local{std::abs(glm::dot(d, r.axisX)), std::abs(glm::dot(d, r.axisY))};
    return glm::length(glm::max(local - r.half, glm::vec2(0.0f)));
}

// Whether some axis of a separates the two (they touch at most).
bool Separates(const Rect& a, const Rect& b) {
    for (const glm::vec2& axis : {a.axisX, a.axisY}) {
        const float centre = glm::dot(b.centre - a.centre, axis);
        // The loop's axis is an exact copy of one of a's, so == reliably picks the matching half
        // size. b may be turned, so both of its half sizes add to its shadow on the axis.
        const float extentA = axis == a.axisX ? a.half.x : a.half.y;
        const float extentB = b.half.x * std::abs(glm::dot(b.axisX, axis)) +
                              b.half.y * std::abs(glm::dot(b.axisY, axis));
        if (std::abs(centre) >= extentA + extentB) return true;
    }
    return false;
}

float Gap(const Rect& a, const Rect& b) {
    // This test must come first: two bars crossed like a plus overlap with no corner inside the
    // other, and corner distances alone would report a gap. Both calls are needed, as the
    // separating axis may belong to either rectangle.
    if (!Separates(a, b) && !Separates(b, a)) return 0.0f;
    // Two convex shapes apart: the nearest pair of points has a corner of one of them.
    float best = 1e30f;
    for (const glm::vec2& p : Corners(a))
        best = std::min(best, PointGap(p, b));
    for (const glm::vec2& p : Corners(b))
        best = std::min(best, PointGap(p, a));
    return best;
}

}  // namespace

float RectangleGap(glm::vec2 centreA, glm::vec2 halfA, float angleA, glm::vec2 centreB,
                   glm::vec2 halfB, float angleB) {
    return Gap(MakeRect(centreA, halfA, angleA), MakeRect(centreB, halfB, angleB));
}

float Clearance(const Detector& detector, float rollDegrees, float playerZ,
                const Obstacle& obstacle, float cap) {
    const float roll = rollDegrees * kDegrees;
    const float c = std::cos(roll), s = std::sin(roll);
    // The offset swings round the tunnel's axis with the body: (0, -1.75) at a roll of 90 degrees
    // becomes (1.75, 0).
    const glm::vec2 at{c * detector.offset.x - s * detector.offset.y,
                       s * detector.offset.x + c * detector.offset.y};
    const float z = playerZ + detector.offset.z;
    const glm::vec2 half{detector.halfExtents.x, detector.halfExtents.y};
    const glm::vec2 other{obstacle.centre.x, obstacle.centre.y};
    const float reach = glm::length(half) + (obstacle.kind == Obstacle::Kind::Sphere
                                                 ? obstacle.radius
                                                 : glm::length(glm::vec2(obstacle.halfExtents)));

    // Far apart along the axis or across it: nothing to work out.
    const float alongOnly =
        std::abs(obstacle.centre.z - z) - detector.halfExtents.z -
        (obstacle.kind == Obstacle::Kind::Sphere ? obstacle.radius : obstacle.halfExtents.z);
    if (alongOnly >= cap) return cap;
    // reach adds the radii of circles around both shapes, so this difference never exceeds the
    // true gap and returning early cannot change the result.
    if (glm::length(other - at) - reach >= cap) return cap;

    const Rect box = MakeRect(at, half, roll);
    float gap;
    if (obstacle.kind == Obstacle::Kind::Sphere) {
        const float across = PointGap(other, box);
        const float along =
            std::max(0.0f, std::abs(obstacle.centre.z - z) - detector.halfExtents.z);
        // The radius comes off the combined distance, not each part: across 3, along 4 and radius
        // 2 give 5 - 2 = 3. That is why alongOnly, already less the radius, is not reused here.
        gap = std::sqrt(across * across + along * along) - obstacle.radius;
    } else {
        const float across = Gap(
            box, MakeRect(other, {obstacle.halfExtents.x, obstacle.halfExtents.y}, obstacle.angle));
        // A negative alongOnly means the z ranges overlap, leaving just the cross-section gap.
        const float along = std::max(0.0f, alongOnly);
        gap = std::sqrt(across * across + along * along);
    }
    // A sphere reaching into the box gives a negative gap, which becomes 0.
    return std::clamp(gap, 0.0f, cap);
}

}  // namespace fairness
