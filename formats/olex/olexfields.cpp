// Olex line fields; see olexfields.h.
#include "formats/olex/olexfields.h"

#include <cstdint>

#include "core/primfns.h"

namespace dedevuru {

namespace {
constexpr std::size_t kFieldCap = 999;
}  // namespace

std::string_view CutField(std::string_view& line) {
    std::size_t sp = line.find(' ');
    if (sp == std::string_view::npos) {
        line = line.substr(0, kFieldCap);
        return {};
    }
    std::string_view field = line.substr(0, sp);
    line = line.substr(sp + 1, kFieldCap);
    return field;
}

std::string CutField(std::string& line) {
    std::string_view rest = line;
    std::string field(CutField(rest));
    line = std::string(rest);
    return field;
}

namespace {

// Point files hold millions of numbers of one plain shape. Those are read
// here directly; anything else (a comma, an exponent, a "+", many digits, a
// malformed field) is left to the general routines, which decide the same
// way and report errors.

// [-]digits[.digits] with at most 19 digits whose value in units of the last
// digit stays below 2^53: both that integer and the power of ten are exact
// doubles, so one division gives the correctly rounded value, as the general
// reading does.
bool PlainDecimal(std::string_view f, double& value) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::size_t i = 0;
    bool negative = false;
    if (i < f.size() && f[i] == '-') {
        negative = true;
        ++i;
    }
    uint64_t m = 0;
    int digits = 0, decimals = -1;
    for (; i < f.size(); ++i) {
        char c = f[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 19) return false;
            m = m * 10 + static_cast<unsigned>(c - '0');
            if (decimals >= 0) ++decimals;
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (digits == 0 || m >= (uint64_t{1} << 53)) return false;
    double v = static_cast<double>(m) / kPow10[decimals < 0 ? 0 : decimals];
    value = negative ? -v : v;
    return true;
}

// [-]digits, at most 18 of them.
bool PlainInteger(std::string_view f, int64_t& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < f.size() && f[i] == '-') {
        negative = true;
        ++i;
    }
    if (i == f.size() || f.size() - i > 18) return false;
    int64_t v = 0;
    for (; i < f.size(); ++i) {
        char c = f[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = negative ? -v : v;
    return true;
}

}  // namespace

double ReadMinutes(std::string_view& line, char altDecimalSep) {
    std::string_view field = CutField(line);
    double minutes;
    if (!PlainDecimal(field, minutes)) {
        try {
            minutes = ParseFloat(field, altDecimalSep);
        } catch (const ConversionError& e) {
            throw OlexLineError(e.what());
        }
    }
    return static_cast<double>(static_cast<long double>(minutes) / 60.0L * DegToRad);
}

double ReadUnixTime(std::string_view& line) {
    std::string_view field = CutField(line);
    int64_t seconds;
    if (!PlainInteger(field, seconds)) {
        try {
            seconds = ParseInteger(field);
        } catch (const ConversionError& e) {
            throw OlexLineError(e.what());
        }
    }
    if (seconds < INT32_MIN || seconds > INT32_MAX)
        throw OlexLineError("'" + std::string(field) + "' is out of the range of Unix times");
    return static_cast<double>(static_cast<long double>(seconds) / 86400.0L + 25569.0L);
}

}  // namespace dedevuru
