// The fast reading of plain decimal numbers, shared by the readers of both
// formats. Point files hold millions of numbers of one plain shape; those are
// read here directly, and anything else (a comma, an exponent, a "+", too
// many digits, a malformed field) is left to the general ParseFloat, which
// gives the same value and reports errors.
#pragma once

#include <cstdint>
#include <string_view>

namespace dedevuru {

// What a plain decimal may look like: at most maxDigits digits (no more than
// 19), a leading "-" only when minus is set.
struct PlainShape {
    int maxDigits;
    bool minus;
};

// [-]digits[.digits] of the given shape, whose value in units of the last
// digit stays below 2^53: both that integer and the power of ten are exact
// doubles, so one division gives the correctly rounded value, as the general
// reading does. False (value untouched) for anything else.
inline bool PlainDecimal(std::string_view f, double& value, PlainShape shape) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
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
