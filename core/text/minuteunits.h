// Positions as whole units of 10^-5 minutes of arc, the precision of ROVA
// and of most Olex files: read from and written as text with integer
// arithmetic only, so the common path is exact by construction and needs no
// floating point.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/text/plaindecimal.h"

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
// units fit in 32 bits, as units. On success, length is the field's length
// and negative tells a leading "-" (also of "-0"). False (units untouched)
// for anything else, which the general reading decides. Inline: it runs for
// every field of millions of lines.
inline bool PlainUnitsBefore(std::string_view s, char stop, bool endStops, int32_t& units, bool& negative,
                             std::size_t& length) {
    using plaindecimal_detail::kPow10Int;
    using plaindecimal_detail::ScanDigits;
    const char* const begin = s.data();
    const char* const end = begin + s.size();
    const char* p = begin;
    negative = p < end && *p == '-';
    if (negative) ++p;
    uint64_t m = 0;  // wraps only beyond 19 digits, which are refused below
    const char* const digitsFrom = p;
    p = ScanDigits(p, end, m);
    std::ptrdiff_t digits = p - digitsFrom, decimals = 0;
    if (p < end && *p == '.') {
        const char* const fractionFrom = ++p;
        p = ScanDigits(p, end, m);
        decimals = p - fractionFrom;
        digits += decimals;
    }
    const bool ended = p == end ? endStops : *p == stop;
    if (!ended || digits == 0 || digits > 19 || decimals > 5) return false;
    // The largest digit value for each count of decimals whose units still fit.
    static constexpr uint64_t kMaxValue[] = {INT32_MAX / 100000, INT32_MAX / 10000, INT32_MAX / 1000,
                                             INT32_MAX / 100,    INT32_MAX / 10,    INT32_MAX};
    if (m > kMaxValue[decimals]) return false;
    const uint64_t u = m * kPow10Int[5 - decimals];
    units = static_cast<int32_t>(negative ? -static_cast<int64_t>(u) : static_cast<int64_t>(u));
    length = static_cast<std::size_t>(p - begin);
    return true;
}

// The field in the form Olex writes, [-]digits.ddddd with one to seven
// digits before the point and five after, then stop, read from whole words
// (so s must hold at least 17 bytes from the field's start on). The units
// that PlainUnitsBefore gives; false (units untouched) for anything else and
// for a shorter s, which PlainUnitsBefore then decides.
inline bool FiveDecimalUnitsBefore(std::string_view s, char stop, int32_t& units, std::size_t& length) {
    using plaindecimal_detail::CombineDigits8;
    using plaindecimal_detail::NotDigitBits;
    if constexpr (std::endian::native != std::endian::little) return false;
    if (s.size() < 17) return false;
    const char* p = s.data();
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    uint64_t v;
    std::memcpy(&v, p, 8);
    const uint64_t t = v - 0x3030303030303030u;
    const uint64_t notDigit = NotDigitBits(t);
    if (notDigit == 0) return false;
    const unsigned k = static_cast<unsigned>(std::countr_zero(notDigit)) / 8;  // digits before the point
    if (k == 0 || static_cast<char>(v >> (8 * k)) != '.') return false;
    uint64_t f;
    std::memcpy(&f, p + k + 1, 8);
    const uint64_t tf = f - 0x3030303030303030u;
    // Five digits, then the stop.
    if ((NotDigitBits(tf) & 0x0000008080808080u) != 0 || static_cast<char>(f >> 40) != stop) return false;
    const uint64_t whole = CombineDigits8(t << (8 * (8 - k)));
    const uint64_t fraction = CombineDigits8(tf << 24);
    const uint64_t u = whole * 100000 + fraction;
    if (u > INT32_MAX) return false;
    units = static_cast<int32_t>(negative ? -static_cast<int64_t>(u) : static_cast<int64_t>(u));
    length = static_cast<std::size_t>(p - s.data()) + k + 6;
    return true;
}

// The same field as units and as a double in minutes (with the sign as
// written, so "-0" gives -0.0), the correctly rounded value that the general
// reading gives.
inline bool PlainMinuteUnitsBefore(std::string_view s, char stop, bool endStops, MinuteUnits& value,
                                   std::size_t& length) {
    int32_t units;
    bool negative;
    if (!PlainUnitsBefore(s, stop, endStops, units, negative, length)) return false;
    // Both the units and 10^5 are exact doubles: one division rounds as the
    // general reading rounds the text.
    const double v = static_cast<double>(negative ? -static_cast<int64_t>(units) : units) / 1e5;
    value.units = units;
    value.minutes = negative ? -v : v;
    return true;
}

// Minutes of arc in radians, as the readers compute them.
double MinutesToRadians(double minutes);
// Units in radians: the value MinutesToRadians gives for the field they were
// read from (a zero read as "-0" aside: units keep no sign of a zero).
double MinuteUnitsToRadians(int32_t units);

// "D°MM.mmmmm'" (degree sign as byte B0) of whole degrees (below 1000),
// minutes (below 100) and hundred-thousandths of a minute, ending just
// before end: 11, 12 or 13 characters (the sign goes before them).
void PutDegMinDigits(char* end, uint32_t whole, uint32_t minutes, uint32_t fraction);

// "+D°MM.mmmmm'" (degree sign as byte B0) of units, right-justified in width
// columns at p (spaces on the left), or cut to its last width characters:
// the text that AppendDegMinColumn gives for the angle read from that field.
void PutDegMinUnitsColumn(char* p, int32_t units, std::size_t width);

}  // namespace dedevuru
