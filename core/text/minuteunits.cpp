// Minutes of arc as whole units; see minuteunits.h.
#include "core/text/minuteunits.h"

#include <bit>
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

namespace {

// The eight decimal digits of n (below 10^8, leading zeros kept) as text,
// the first digit in the lowest byte, by splitting into fours, twos and
// ones in lanes of one word (little-endian only).
uint64_t EightDigits(uint32_t n) {
    const uint64_t fours = (n / 10000) | (uint64_t{n % 10000} << 32);
    const uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000007F0000007Fu;  // each four / 100
    const uint64_t twos = hundreds | ((fours - hundreds * 100) << 16);
    const uint64_t tens = ((twos * 103) >> 10) & 0x000F000F000F000Fu;  // each two / 10
    return (tens | ((twos - tens * 10) << 8)) + 0x3030303030303030u;
}

// "  +5", " +56", "+123", and the same with "-": the sign and whole degrees
// (below 360) right-aligned in four columns.
struct SignedDegrees {
    char text[2][360][4];
};
constexpr SignedDegrees MakeSignedDegrees() {
    SignedDegrees t{};
    for (int sign = 0; sign < 2; ++sign) {
        for (int d = 0; d < 360; ++d) {
            char* c = t.text[sign][d];
            c[0] = c[1] = c[2] = ' ';
            int i = 3;
            int v = d;
            do {
                c[i--] = static_cast<char>('0' + v % 10);
                v /= 10;
            } while (v > 0);
            c[i] = sign == 0 ? '+' : '-';
        }
    }
    return t;
}
constexpr SignedDegrees kSignedDegrees = MakeSignedDegrees();

}  // namespace

void PutDegMinUnitsColumn(char* p, int32_t units, std::size_t width) {
    uint32_t a = units < 0 ? 0u - static_cast<uint32_t>(units) : static_cast<uint32_t>(units);
    const uint32_t whole = a / kDegreeUnits;  // below 358
    a -= whole * kDegreeUnits;
    const std::size_t n = whole < 10 ? 12 : whole < 100 ? 13 : 14;
    if constexpr (std::endian::native == std::endian::little) {
        if (n <= width && width >= 8) {
            // The column in two overlapping words of spaces, then "MM.mmmmm'"
            // from the digits of the minutes in units, a word and a byte.
            const uint64_t spaces = 0x2020202020202020u;
            std::memcpy(p, &spaces, 8);
            std::memcpy(p + width - 8, &spaces, 8);
            char* const e = p + width;
            const uint64_t digits = EightDigits(a) >> 8;  // "MMmmmmm" (a below 6000000: the first is 0)
            const uint64_t text = (digits & 0xFFFF) | (uint64_t{'.'} << 16) | ((digits >> 16) << 24);
            std::memcpy(e - 9, &text, 8);
            e[-1] = '\'';
            e[-10] = '\xB0';
            // The sign and the degrees right-aligned in four columns, from a
            // table: no branch on the number of digits, which varies from
            // point to point near the meridian.
            const char* const lead = kSignedDegrees.text[units < 0 ? 1 : 0][whole];
            // n <= width: what does not fit in the column is spaces.
            if (width >= 14) {
                std::memcpy(e - 14, lead, 4);
            } else if (width == 13) {
                std::memcpy(e - 13, lead + 1, 3);
            } else {
                std::memcpy(e - 12, lead + 2, 2);  // width 12, n 12
            }
            return;
        }
    }
    const uint32_t minutes = a / kMinuteUnits;
    uint32_t fraction = a - minutes * kMinuteUnits;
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
