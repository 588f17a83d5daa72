// Minutes of arc as whole units; see minuteunits.h.
#include "core/text/minuteunits.h"

#include <cstring>

#include "core/text/digits.h"
#include "core/text/plaindecimal.h"

namespace dedevuru {

bool PlainMinuteUnitsBefore(std::string_view s, char stop, bool endStops, MinuteUnits& value,
                            std::size_t& length) {
    using plaindecimal_detail::kPow10Int;
    using plaindecimal_detail::ScanDigits;
    const char* const begin = s.data();
    const char* const end = begin + s.size();
    const char* p = begin;
    const bool negative = p < end && *p == '-';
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
    const uint64_t units = m * kPow10Int[5 - decimals];
    // Both the units and 10^5 are exact doubles: one division rounds as the
    // general reading rounds the text.
    const double v = static_cast<double>(units) / 1e5;
    value.units = static_cast<int32_t>(negative ? -static_cast<int64_t>(units) : static_cast<int64_t>(units));
    value.minutes = negative ? -v : v;
    length = static_cast<std::size_t>(p - begin);
    return true;
}

void PutDegMinUnitsColumn(char* p, int32_t units, std::size_t width) {
    uint32_t a = units < 0 ? 0u - static_cast<uint32_t>(units) : static_cast<uint32_t>(units);
    const uint32_t whole = a / kDegreeUnits;  // below 358
    a -= whole * kDegreeUnits;
    const uint32_t minutes = a / kMinuteUnits;
    uint32_t fraction = a - minutes * kMinuteUnits;
    const std::size_t n = whole < 10 ? 12 : whole < 100 ? 13 : 14;
    // Written in place when it fits, the usual case; else cut from a copy.
    char copy[16];
    char* const e = n <= width ? p + width : copy + sizeof copy;
    e[-1] = '\'';
    Put2(e - 3, fraction % 100);
    fraction /= 100;
    Put2(e - 5, fraction % 100);
    e[-6] = static_cast<char>('0' + fraction / 100);
    e[-7] = '.';
    Put2(e - 9, minutes);
    e[-10] = '\xB0';
    if (whole < 10) {
        e[-11] = static_cast<char>('0' + whole);
    } else if (whole < 100) {
        Put2(e - 12, whole);
    } else {
        Put2(e - 12, whole % 100);
        e[-13] = static_cast<char>('0' + whole / 100);
    }
    e[-static_cast<std::ptrdiff_t>(n)] = units < 0 ? '-' : '+';
    if (n <= width) {
        for (char* q = p; q < e - n; ++q) *q = ' ';
    } else {
        std::memcpy(p, e - width, width);
    }
}

}  // namespace dedevuru
