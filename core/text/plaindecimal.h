// The fast reading of plain decimal numbers, shared by the readers of both
// formats. Point files hold millions of numbers of one plain shape; those are
// read here directly, and anything else (a comma, an exponent, a "+", too
// many digits, a malformed field) is left to the general ParseFloat, which
// gives the same value and reports errors.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace dedevuru {

// What a plain decimal may look like: at most maxDigits digits (no more than
// 19), a leading "-" only when minus is set.
struct PlainShape {
    int maxDigits;
    bool minus;
};

namespace plaindecimal_detail {
inline constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
inline constexpr uint64_t kPow10Int[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// The value of eight digit values 0 to 9, one a byte, the first in the
// lowest byte (little-endian text order): pairs, fours and the eight
// combined.
inline uint64_t CombineDigits8(uint64_t d) {
    d = d * 10 + (d >> 8);
    return (((d & 0x000000FF000000FFu) * (100 + (uint64_t{1000000} << 32))) +
            (((d >> 16) & 0x000000FF000000FFu) * (1 + (uint64_t{10000} << 32)))) >> 32;
}

// The top bit of each byte of the 8 bytes (less '0' each) that is not a
// digit: below '0' the byte wraps to 0xD0 and above; above '9' adding 0x76
// reaches 0x80. Borrows and carries go only from a non-digit upwards, past
// the first one that counts.
inline uint64_t NotDigitBits(uint64_t t) { return (t | (t + 0x7676767676767676u)) & 0x8080808080808080u; }

// The number of decimal digits at the start of the 8 bytes at p (0 to 8),
// and their value, found together in a few word operations (little-endian
// only).
inline unsigned LeadingDigits8(const char* p, uint64_t& value) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    const uint64_t t = v - 0x3030303030303030u;  // each digit byte to 0..9
    const uint64_t notDigit = NotDigitBits(t);
    const unsigned n = notDigit == 0 ? 8u : static_cast<unsigned>(std::countr_zero(notDigit)) / 8;
    if (n == 0) {
        value = 0;
        return 0;
    }
    // The n digits to the top, zeros (leading zeros) below.
    value = CombineDigits8(t << (8 * (8 - n)));
    return n;
}

// Reads the decimal digits from p on into m (m * 10 + digit for each, wrapping
// beyond 19 digits); returns where they end.
inline const char* ScanDigits(const char* p, const char* end, uint64_t& m) {
    if constexpr (std::endian::native == std::endian::little) {
        while (end - p >= 8) {
            uint64_t chunk;
            const unsigned n = LeadingDigits8(p, chunk);
            m = m * kPow10Int[n] + chunk;
            p += n;
            if (n < 8) return p;
        }
    }
    for (unsigned d; p < end && (d = static_cast<unsigned char>(*p) - static_cast<unsigned>('0')) < 10; ++p)
        m = m * 10 + d;
    return p;
}
}  // namespace plaindecimal_detail

namespace plaindecimal_detail {
// The field ends at stop, or also at the end of s when endStops is set.
template <bool endStops>
inline bool PlainDecimalUpTo(std::string_view s, char stop, double& value, std::size_t& length, PlainShape shape) {
    const char* const begin = s.data();
    const char* const end = begin + s.size();
    const char* p = begin;
    const bool negative = shape.minus && p < end && *p == '-';
    if (negative) ++p;
    uint64_t m = 0;  // wraps only when there are too many digits, which is refused below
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
    if (!ended || digits == 0 || digits > shape.maxDigits || m >= (uint64_t{1} << 53)) return false;
    const double v = static_cast<double>(m) / kPow10[decimals];
    value = negative ? -v : v;
    length = static_cast<std::size_t>(p - begin);
    return true;
}
}  // namespace plaindecimal_detail

// The same reading of the text before the first `stop` in s, in one pass
// (no separate search for the end of the field): on success, length is the
// field's length (s[length] is the stop). False (value untouched) when there
// is no stop or the field is anything else.
inline bool PlainDecimalBefore(std::string_view s, char stop, double& value, std::size_t& length, PlainShape shape) {
    return plaindecimal_detail::PlainDecimalUpTo<false>(s, stop, value, length, shape);
}

// As PlainDecimalBefore, but the field may also run to the end of s (then
// length is s.size()).
inline bool PlainDecimalBeforeOrEnd(std::string_view s, char stop, double& value, std::size_t& length,
                                    PlainShape shape) {
    return plaindecimal_detail::PlainDecimalUpTo<true>(s, stop, value, length, shape);
}

// [-]digits[.digits] of the given shape, whose value in units of the last
// digit stays below 2^53: both that integer and the power of ten are exact
// doubles, so one division gives the correctly rounded value, as the general
// reading does. False (value untouched) for anything else.
inline bool PlainDecimal(std::string_view f, double& value, PlainShape shape) {
    using plaindecimal_detail::kPow10;
    std::size_t i = 0;
    bool negative = false;
    if (shape.minus && i < f.size() && f[i] == '-') {
        negative = true;
        ++i;
    }
    uint64_t m = 0;
    int digits = 0, decimals = -1;  // -1: no "." yet
    for (; i < f.size(); ++i) {
        const char c = f[i];
        if (c >= '0' && c <= '9') {
            if (++digits > shape.maxDigits) return false;
            m = m * 10 + static_cast<unsigned>(c - '0');
            if (decimals >= 0) ++decimals;
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (digits == 0 || m >= (uint64_t{1} << 53)) return false;
    const double v = static_cast<double>(m) / kPow10[decimals < 0 ? 0 : decimals];
    value = negative ? -v : v;
    return true;
}

}  // namespace dedevuru
