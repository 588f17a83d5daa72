// Minutes of arc as whole units; see minuteunits.h.
#include "core/text/minuteunits.h"

#include <cstring>

#include "core/text/coordtext.h"
#include "core/text/digits.h"

namespace dedevuru {

double MinutesToRadians(double minutes) {
    return static_cast<double>(static_cast<long double>(minutes) / 60.0L * DegToRad);
}

double MinuteUnitsToRadians(int32_t units) {
    // Units and 10^5 are exact doubles: the division gives the minutes the
    // field was read as.
    return MinutesToRadians(static_cast<double>(units) / 1e5);
}

void PutDegMinDigits(char* end, uint32_t whole, uint32_t minutes, uint32_t fraction) {
    char* const e = end;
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
    PutDegMinDigits(e, whole, minutes, fraction);
    e[-static_cast<std::ptrdiff_t>(n)] = units < 0 ? '-' : '+';
    if (n <= width) {
        for (char* q = p; q < e - n; ++q) *q = ' ';
    } else {
        std::memcpy(p, e - width, width);
    }
}

}  // namespace dedevuru
