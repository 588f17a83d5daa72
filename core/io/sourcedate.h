// SOURCE_DATE_EPOCH fixes "now" (the time given to waypoints without one),
// so that every front end can reproduce its results byte for byte.
#pragma once

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <system_error>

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

}  // namespace dedevuru
