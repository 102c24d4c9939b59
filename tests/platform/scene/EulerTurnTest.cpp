// EulerTurnTest: the kept turn is always the one Euler gives for the angles asked, bit for bit.
#include "platform/scene/EulerTurn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/scene/Transform.h"

namespace {

bool SameBits(const glm::quat& a, const glm::quat& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(EulerTurnTest, EachCallGivesEulerOfItsOwnAnglesWhateverCameBefore) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One turn asked in this order: repeats, changes, a change back, the two zeros and a value
    // that is not a number.
    const glm::vec3 asked[] = {
        {0, 0, 0},    {0, 0, 1.5f},  {0, 0, 1.5f}, {0, 0, -1.5f}, {0, 0, 1.5f}, {30, 45, 60},
        {30, 45, 60}, {-0.0f, 0, 0}, {0, 0, 0},    {0, 0, nan},   {0, 0, nan},  {0, 0, 2.5f},
    };
    scene::EulerTurn turn;
    for (const glm::vec3& d : asked) {
        const glm::quat expected = scene::Euler(d);
        EXPECT_TRUE(SameBits(turn.For(d), expected))
            << "angles (" << d.x << ", " << d.y << ", " << d.z << ")";
    }
}

TEST(EulerTurnTest, RotatingByTheKeptTurnIsRotatingByTheAngles) {
    scene::EulerTurn turn;
    glm::quat byAngles(1, 0, 0, 0), byTurn(1, 0, 0, 0);
    for (int i = 0; i < 50; ++i) {
        const glm::vec3 d(0, 0, i < 25 ? 3.0f : -7.0f);
        byAngles = glm::normalize(byAngles * scene::Euler(d));
        byTurn = glm::normalize(byTurn * turn.For(d));
    }
    EXPECT_TRUE(SameBits(byAngles, byTurn));
}

}  // namespace
