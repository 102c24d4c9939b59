// BoundsTest: growing, overlap at the faces, and boxes moved by a matrix.
#include <cmath>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Bounds.h"

namespace {

using render::Bounds;

void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(Bounds, EncapsulateAndFaces) {
    Bounds b(glm::vec3(0), glm::vec3(2));
    b.Encapsulate(glm::vec3(3, 0, 0));
    EXPECT_EQ(b.min(), glm::vec3(-1, -1, -1));
    EXPECT_EQ(b.max(), glm::vec3(3, 1, 1));
    EXPECT_TRUE(b.Contains(glm::vec3(3, 1, -1)));  // a corner is inside
    EXPECT_FALSE(b.Contains(glm::vec3(3.01f, 0, 0)));
    // Touching faces overlap; a gap does not.
    EXPECT_TRUE(b.Intersects(Bounds(glm::vec3(4, 0, 0), glm::vec3(2))));
    EXPECT_FALSE(b.Intersects(Bounds(glm::vec3(4.5f, 0, 0), glm::vec3(2))));
}

TEST(Bounds, TransformedHoldsTheMovedCorners) {
    const Bounds b(glm::vec3(1, 0, 0), glm::vec3(2, 4, 6));
    glm::mat4 m = glm::translate(glm::mat4(1), glm::vec3(10, 0, 0));
    m = glm::rotate(m, glm::radians(90.0f), glm::vec3(0, 1, 0));
    m = glm::scale(m, glm::vec3(2));
    const Bounds t = b.Transformed(m);
    // 90 degrees about y sends +x to -z, and +z to +x.
    ExpectNear(t.center, glm::vec3(10, 0, -2));
    ExpectNear(t.extents, glm::vec3(6, 4, 2));
    // A 45 degree turn: the box grows to hold the turned square.
    const Bounds r =
        Bounds(glm::vec3(0), glm::vec3(2))
            .Transformed(glm::rotate(glm::mat4(1), glm::radians(45.0f), glm::vec3(0, 0, 1)));
    ExpectNear(r.extents, glm::vec3(std::sqrt(2.0f), std::sqrt(2.0f), 1));
}

}  // namespace
