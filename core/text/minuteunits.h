// Positions as whole units of 10^-5 minutes of arc, the precision of ROVA
// and of most Olex files: read from and written as text with integer
// arithmetic only, so the common path is exact by construction and needs no
// floating point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dedevuru {

// Units per minute of arc and per degree.
constexpr uint32_t kMinuteUnits = 100000;
constexpr uint32_t kDegreeUnits = 60 * kMinuteUnits;

// A field of minutes read as units: units, and the same number as a double
// in minutes (with the sign as written, so "-0" gives -0.0).
struct MinuteUnits {
    int32_t units;
    double minutes;
};

// Reads [-]digits[.digits] with at most five decimals and at most 19 digits
// before the first `stop` in s (or, with endStops, up to the end of s), whose
// units fit in 32 bits. On success, length is the field's length. False
// (value untouched) for anything else, which the general reading decides.
// The double is the correctly rounded value, as the general reading gives.
bool PlainMinuteUnitsBefore(std::string_view s, char stop, bool endStops, MinuteUnits& value,
                            std::size_t& length);

// "+D°MM.mmmmm'" (degree sign as byte B0) of units, right-justified in width
// columns at p (spaces on the left), or cut to its last width characters:
// the text that AppendDegMinColumn gives for the angle read from that field.
void PutDegMinUnitsColumn(char* p, int32_t units, std::size_t width);

}  // namespace dedevuru
