// WallClockTest: calendar days added to a wall time, and wall times turned into instants across
// daylight-saving changes.
#include "platform/clock/WallClock.h"

#include <gtest/gtest.h>

#include "platform/clock/ScopedTimeZone.h"

namespace {

using clocks::LocalDateTime;
using clocks::WallClock;

TEST(WallClockTest, PlusDaysWalksTheCalendar) {
    struct Case {
        LocalDateTime from;
        int days;
        LocalDateTime to;
    };
    const Case cases[] = {
        {{2028, 2, 28, 12, 0, 0}, 1, {2028, 2, 29, 12, 0, 0}},   // a leap day
        {{2028, 2, 29, 12, 0, 0}, 1, {2028, 3, 1, 12, 0, 0}},    // and the day after it
        {{2027, 2, 28, 8, 15, 30}, 1, {2027, 3, 1, 8, 15, 30}},  // no leap day in 2027
        {{2100, 2, 28, 0, 0, 0}, 1, {2100, 3, 1, 0, 0, 0}},      // nor in 2100
        {{2026, 12, 31, 23, 59, 59}, 1, {2027, 1, 1, 23, 59, 59}},
        {{2026, 12, 30, 6, 0, 0}, 3, {2027, 1, 2, 6, 0, 0}},
        {{2027, 1, 1, 6, 0, 0}, -1, {2026, 12, 31, 6, 0, 0}},
    };
    for (const Case& c : cases) {
        const LocalDateTime got = c.from.PlusDays(c.days);
        EXPECT_EQ(got, c.to) << c.from.year << "-" << c.from.month << "-" << c.from.day << " + "
                             << c.days << " gave " << got.year << "-" << got.month << "-"
                             << got.day;
    }
}

TEST(WallClockTest, ResolveKeepsTheWallTimeAndFindsItsOffset) {
    const ScopedTimeZone zone(kEurope);
    struct Case {
        const char* what;
        LocalDateTime wall;
        const char* iso;
    };
    const Case cases[] = {
        {"winter", {2027, 1, 15, 12, 0, 0}, "2027-01-15T12:00:00+01:00"},
        {"summer", {2027, 7, 15, 12, 0, 0}, "2027-07-15T12:00:00+02:00"},
        {"just before the spring change", {2027, 3, 28, 1, 59, 59}, "2027-03-28T01:59:59+01:00"},
        // 02:00 to 02:59 do not exist that night: the first time that does is 03:00.
        {"skipped by the spring change", {2027, 3, 28, 2, 30, 0}, "2027-03-28T03:00:00+02:00"},
        {"the start of the skipped hour", {2027, 3, 28, 2, 0, 0}, "2027-03-28T03:00:00+02:00"},
        {"just after the spring change", {2027, 3, 28, 3, 0, 0}, "2027-03-28T03:00:00+02:00"},
        // 02:30 happens twice in October: the first one.
        {"repeated by the autumn change", {2027, 10, 31, 2, 30, 0}, "2027-10-31T02:30:00+02:00"},
        {"after the autumn change", {2027, 10, 31, 3, 30, 0}, "2027-10-31T03:30:00+01:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WallClock::Resolve(c.wall).Iso(), c.iso) << c.what;
}

TEST(WallClockTest, ResolvedInstantsAreTheRightSeconds) {
    const ScopedTimeZone zone(kEurope);
    // 2027-03-28 01:00 UTC is when central Europe moves from +01:00 to +02:00.
    EXPECT_EQ(WallClock::Resolve({2027, 3, 28, 2, 30, 0}).utc, 1806195600);
    EXPECT_EQ(WallClock::Resolve({2027, 3, 28, 1, 0, 0}).utc, 1806195600 - 3600);
    EXPECT_EQ(WallClock::Local(1806195600 - 1).wall, (LocalDateTime{2027, 3, 28, 1, 59, 59}));
}

TEST(WallClockTest, ASouthernSummerChangesAtTheOtherEndOfTheYear) {
    const ScopedTimeZone zone(kSydney);
    EXPECT_EQ(WallClock::Resolve({2027, 1, 10, 9, 0, 0}).Iso(), "2027-01-10T09:00:00+11:00");
    EXPECT_EQ(WallClock::Resolve({2027, 10, 3, 2, 15, 0}).Iso(), "2027-10-03T03:00:00+11:00");
}

}  // namespace
