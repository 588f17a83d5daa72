// SOURCE_DATE_EPOCH fixes "now" (the time given to waypoints without one),
// so that every front end can reproduce its results byte for byte.
#pragma once

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "core/frontend.h"

namespace dedevuru {

// The day count of SOURCE_DATE_EPOCH (whole Unix seconds), or false when it
// is not set or not a number.
inline bool SourceDateEpoch(double* dayCount) {
    const char* sde = std::getenv("SOURCE_DATE_EPOCH");
    if (!sde) return false;
    std::string_view s = sde;
    long long secs = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), secs);
    if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
    *dayCount = static_cast<double>(secs) / 86400.0 + 25569.0;
    return true;
}

// The clock of a program: the time of SOURCE_DATE_EPOCH when it is set (read
// once, here), else the system's.
class ProgramClock : public Clock {
public:
    ProgramClock() { fixed_ = SourceDateEpoch(&day_); }
    double UtcNow() const override { return fixed_ ? day_ : system_.UtcNow(); }

private:
    SystemClock system_;
    double day_ = 0;
    bool fixed_ = false;
};

}  // namespace dedevuru
