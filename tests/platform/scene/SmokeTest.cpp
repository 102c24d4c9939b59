/*
 * Runs one frame of a sixtieth of a second and checks that the clock counted it.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"

TEST(Smoke, EngineRunsFrames) {
    platform::Engine e(1);
    e.Frame(1.0 / 60.0);
    EXPECT_EQ(e.clock.frameCount(), 1);
}
