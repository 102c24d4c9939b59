// WallClock: civil-date arithmetic and the local-time lookups, daylight-saving changes included.
#include "platform/clock/WallClock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace clocks {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (Howard Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// The wall time read as if it were UTC.
int64_t AsUtc(const LocalDateTime& w) {
    return DaysFromCivil(w.year, w.month, w.day) * 86400 + w.hour * 3600 + w.minute * 60 + w.second;
}

int OffsetAt(int64_t utc) {
    return WallClock::Local(utc).offsetSeconds;
}

}  // namespace

LocalDateTime LocalDateTime::PlusDays(int days) const {
    LocalDateTime out = *this;
    CivilFromDays(DaysFromCivil(year, month, day) + days, out.year, out.month, out.day);
    return out;
}

std::string LocalInstant::Iso() const {
    const int off = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", wall.year,
                  wall.month, wall.day, wall.hour, wall.minute, wall.second,
                  offsetSeconds < 0 ? '-' : '+', off / 3600, off / 60 % 60);
    return text;
}

int64_t WallClock::SystemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

LocalInstant WallClock::Local(int64_t utc) {
    tzset();
    const auto t = static_cast<std::time_t>(utc);
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalInstant out;
    out.utc = utc;
    out.wall = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    out.offsetSeconds = static_cast<int>(tm.tm_gmtoff);
    return out;
}

LocalInstant WallClock::Resolve(const LocalDateTime& wall) {
    // Zones change their offset at most once within a day or so of any moment (true of every
    // zone in use), so the offsets a day either side are the only ones the wall time can have.
    const int64_t asUtc = AsUtc(wall);
    const int before = OffsetAt(asUtc - 86400);
    const int after = OffsetAt(asUtc + 86400);
    const int64_t a = asUtc - before, b = asUtc - after;
    bool found = false;
    int64_t best = 0;
    for (const int64_t candidate : {a, b}) {
        if (Local(candidate).wall != wall) continue;
        if (!found || candidate < best) best = candidate;
        found = true;
    }
    if (found) return Local(best);
    // Skipped: the change happened between the two readings; find its first second.
    int64_t lo = a < b ? a : b, hi = a < b ? b : a;  // offset(lo) == before, offset(hi) == after
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        (OffsetAt(mid) == before ? lo : hi) = mid;
    }
    return Local(hi);
}

}  // namespace clocks
