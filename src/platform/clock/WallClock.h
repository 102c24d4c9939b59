// WallClock: the device's date and time, in local wall-clock terms, for things that happen on
// the calendar (reminders) rather than in game time.
//
// now is the source of "the time on the device" as Unix seconds; the engine's default reads the
// system clock, tests set a fixed or stepping source. Local time follows the process's time zone
// (TZ, else /etc/localtime), as the C library sees it.
// Resolve turns a local date and time into an instant: a wall time that occurs twice (the hour a
// daylight-saving change repeats) is its first occurrence; one that a change skips moves forward
// to the first time that exists, the moment of the change. Main thread only (tzset and TZ are
// process-wide).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace clocks {

// A civil date and a time of day, with no zone.
struct LocalDateTime {
    int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0;

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
    // The same time of day, `days` calendar days later (earlier when negative).
    LocalDateTime PlusDays(int days) const;
};

// An instant with the wall time and UTC offset it has where it happens.
struct LocalInstant {
    int64_t utc = 0;        // Unix seconds
    LocalDateTime wall;     // local date and time at that instant
    int offsetSeconds = 0;  // local minus UTC
    // "2027-03-28T23:30:00+02:00"
    std::string Iso() const;
};

class WallClock {
  public:
    std::function<int64_t()> now = SystemNow;

    // One reading of the clock.
    int64_t Now() const { return now(); }

    static int64_t SystemNow();
    static LocalInstant Local(int64_t utc);
    static LocalInstant Resolve(const LocalDateTime& wall);
};

}  // namespace clocks
