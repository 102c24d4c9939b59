// ScreenshotScheduleTest: which shots come out after which frame, once each, earliest first.
#include "app/ScreenshotSchedule.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Files(const std::vector<app::Screenshot>& shots) {
    std::vector<std::string> files;
    for (const app::Screenshot& s : shots)
        files.push_back(s.file.string());
    return files;
}

TEST(ScreenshotSchedule, ShotsComeOutOnceAtTheirFrameEarliestFirst) {
    app::ScreenshotSchedule schedule(
        {{"c.png", 2.0}, {"a.png", 0.5}, {"b.png", 0.5}, {"first.png", 0.0}});
    EXPECT_FALSE(schedule.empty());
    // The first frame ends at 1/60 s: a shot at 0 is that frame.
    EXPECT_EQ(Files(schedule.TakeDue(1.0 / 60.0)), std::vector<std::string>{"first.png"});
    EXPECT_TRUE(schedule.TakeDue(1.0 / 60.0).empty());
    EXPECT_TRUE(schedule.TakeDue(0.49).empty());
    // Same time: the order they were given.
    EXPECT_EQ(Files(schedule.TakeDue(0.5)), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_FALSE(schedule.done());
    EXPECT_EQ(Files(schedule.Pending()), std::vector<std::string>{"c.png"});
    // A frame that jumps past several times takes them all.
    EXPECT_EQ(Files(schedule.TakeDue(10.0)), std::vector<std::string>{"c.png"});
    EXPECT_TRUE(schedule.done());
    EXPECT_TRUE(schedule.Pending().empty());
}

TEST(ScreenshotSchedule, ATimeOfWholeSecondsLandsOnTheFrameThatReachesIt) {
    // Sixty 1/60 s frames add up to a hair under 1.0; the shot at 1 is still frame 60, like a
    // script's "at 1" and --seconds 1.
    app::ScreenshotSchedule schedule({{"one.png", 1.0}});
    double t = 0.0;
    int frame = 0;
    while (!schedule.done() && frame < 1000) {
        t += 1.0 / 60.0;
        ++frame;
        schedule.TakeDue(t);
    }
    EXPECT_EQ(frame, 60);
}

TEST(ScreenshotSchedule, NoShotsIsEmptyAndDoneFromTheStart) {
    app::ScreenshotSchedule schedule({});
    EXPECT_TRUE(schedule.empty());
    EXPECT_TRUE(schedule.done());
    EXPECT_TRUE(schedule.TakeDue(100.0).empty());
}

}  // namespace
