// ScopedTimeZone: sets TZ for one test and puts the old one back. POSIX rule strings need no
// time-zone database: "CET-1CEST,M3.5.0,M10.5.0/3" is central Europe's rule.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<std::string> old_;
};

// Central Europe, and a southern zone whose summer spans the new year (Sydney).
inline constexpr const char* kEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
inline constexpr const char* kSydney = "AEST-10AEDT,M10.1.0,M4.1.0/3";
