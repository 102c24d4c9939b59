// FlashLimiterTest: the flash the screen shows of the flows' flash, with flash safety on and off.
#include "effects/FlashLimiter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The crazy-mode switch's flash as the flows move it: up in 0.03 s, down over 0.8 s.
std::vector<float> CrazyFlash(float dt) {
    std::vector<float> alpha;
    float a = 0.0f;
    while (a < 1.0f)
        alpha.push_back(a = std::min(1.0f, a + dt / 0.03f));
    while (a > 0.0f)
        alpha.push_back(a = std::max(0.0f, a - dt / 0.8f));
    for (int i = 0; i < 30; ++i)
        alpha.push_back(0.0f);
    return alpha;
}

std::vector<float> Shown(const FlashLimiter& limiter, const std::vector<float>& flash, float dt) {
    std::vector<float> shown;
    float level = 0.0f;
    for (float a : flash)
        shown.push_back(level = limiter.Follow(level, a, dt));
    return shown;
}

TEST(FlashLimiter, OffTheFlashIsShownAsTheFlowsMoveIt) {
    FlashLimiter limiter;
    limiter.safe = false;
    const std::vector<float> flash = CrazyFlash(1.0f / 60);
    EXPECT_EQ(Shown(limiter, flash, 1.0f / 60), flash);
    EXPECT_EQ(limiter.Follow(0.0f, 1.7f, 0.01f), 1.0f);  // a group's alpha as it counts
}

TEST(FlashLimiter, OnItIsDimAndEverySwingTakesASixthOfASecond) {
    FlashLimiter limiter;
    for (float dt : {1.0f / 60, 1.0f / 144, 0.1f}) {
        const std::vector<float> shown = Shown(limiter, CrazyFlash(dt), dt);
        EXPECT_FLOAT_EQ(*std::max_element(shown.begin(), shown.end()), limiter.maxAlpha) << dt;
        const float most = limiter.maxAlpha / limiter.minSwingSeconds * dt;
        for (size_t i = 1; i < shown.size(); ++i)
            ASSERT_LE(std::abs(shown[i] - shown[i - 1]), most + 1e-6f) << dt << " at " << i;
        EXPECT_EQ(shown.back(), 0.0f) << "it ends as the flash does";
    }
    // So a flash up and back never takes less than a third of a second: three a second at most.
    EXPECT_GE(2.0f * limiter.minSwingSeconds, 1.0f / 3.0f - 1e-6f);
}

TEST(FlashLimiter, ADimFlashIsShownAsItIsOnceItHasCaughtUp) {
    FlashLimiter limiter;
    float level = 0.0f;
    for (int i = 0; i < 60; ++i)
        level = limiter.Follow(level, 0.1f, 1.0f / 60);
    EXPECT_FLOAT_EQ(level, 0.1f);
}

}  // namespace
