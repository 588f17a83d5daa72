// Olex line fields; see olexfields.h.
#include "formats/olex/olexfields.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/text/calendar.h"
#include "core/text/minuteunits.h"
#include "core/text/plaindecimal.h"
#include "core/text/fields.h"

namespace dedevuru {

namespace {
constexpr std::size_t kFieldCap = kLineRestCap;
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

// Point fields: a sign, and up to 19 digits.
constexpr PlainShape kPointField{19, true};

// [-]digits, at most 18 of them, before the first space of line, in one
// pass; length is the field's length. False for anything else.
bool PlainIntegerBeforeSpace(std::string_view line, int64_t& value, std::size_t& length) {
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* p = begin;
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    const char* const digitsFrom = p;
    uint64_t v = 0;  // wraps only beyond 19 digits, which are refused below
    p = plaindecimal_detail::ScanDigits(p, end, v);
    const std::ptrdiff_t digits = p - digitsFrom;
    if (p == end || *p != ' ' || digits == 0 || digits > 18) return false;
    value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    length = static_cast<std::size_t>(p - begin);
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

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool OnlyBlanks(std::string_view s) {
    for (char c : s)
        if (!IsBlank(c)) return false;
    return true;
}

// A field the fast path did not take, in the general way.
double SlowMinutes(std::string_view field, char altDecimalSep) {
    double minutes;
    if (PlainDecimal(field, minutes, kPointField)) return minutes;
    try {
        return ParseFloat(field, altDecimalSep);
    } catch (const ConversionError& e) {
        throw OlexLineError(e.what());
    }
}

}  // namespace

double ReadMinutes(std::string_view& line, char altDecimalSep, int32_t& units, bool& exact) {
    MinuteUnits m;
    if (std::size_t length; PlainMinuteUnitsBefore(line, ' ', false, m, length)) {
        line = line.substr(length + 1, kFieldCap);
        units = m.units;
        exact = true;
        return MinutesToRadians(m.minutes);
    }
    exact = false;
    return ReadMinutes(line, altDecimalSep);
}

double ReadMinutesOrLast(std::string_view& line, bool& lineEnded, char altDecimalSep, int32_t& units,
                         bool& exact) {
    MinuteUnits m;
    if (std::size_t length; PlainMinuteUnitsBefore(line, ' ', true, m, length)) {
        line = length == line.size() ? std::string_view() : line.substr(length + 1, kFieldCap);
        lineEnded = line.empty() || (IsBlank(line[0]) && OnlyBlanks(line));
        if (lineEnded) line = {};
        units = m.units;
        exact = true;
        return MinutesToRadians(m.minutes);
    }
    exact = false;
    return ReadMinutesOrLast(line, lineEnded, altDecimalSep);
}

double ReadMinutes(std::string_view& line, char altDecimalSep) {
    double minutes;
    if (std::size_t length; PlainDecimalBefore(line, ' ', minutes, length, kPointField)) {
        line = line.substr(length + 1, kFieldCap);
    } else {
        minutes = SlowMinutes(CutField(line), altDecimalSep);
    }
    return MinutesToRadians(minutes);
}

double ReadMinutesOrLast(std::string_view& line, bool& lineEnded, char altDecimalSep) {
    double minutes;
    if (std::size_t length; PlainDecimalBeforeOrEnd(line, ' ', minutes, length, kPointField)) {
        line = length == line.size() ? std::string_view() : line.substr(length + 1, kFieldCap);
    } else {
        // Blanks at the end of the line belong to no field.
        std::string_view field = line;
        while (!field.empty() && IsBlank(field.back())) field.remove_suffix(1);
        if (field.find(' ') == std::string_view::npos) {
            line = {};
        } else {
            field = CutField(line);
        }
        minutes = SlowMinutes(field, altDecimalSep);
    }
    // A number field after it starts with a digit or "-": one look decides.
    lineEnded = line.empty() || (IsBlank(line[0]) && OnlyBlanks(line));
    if (lineEnded) line = {};
    return MinutesToRadians(minutes);
}

namespace {

// [-]digits, one to fifteen of them, before a space, read from two whole
// words (so line must hold at least 17 bytes). False for anything else and
// for a shorter line, which PlainIntegerBeforeSpace then decides.
bool ShortIntegerBeforeSpace(std::string_view line, int64_t& value, std::size_t& length) {
    using plaindecimal_detail::CombineDigits8;
    using plaindecimal_detail::kPow10Int;
    using plaindecimal_detail::NotDigitBits;
    if constexpr (std::endian::native != std::endian::little) return false;
    if (line.size() < 17) return false;
    const char* p = line.data();
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    uint64_t v;
    std::memcpy(&v, p, 8);
    const uint64_t t = v - 0x3030303030303030u;
    uint64_t notDigit = NotDigitBits(t);
    uint64_t u;
    unsigned digits;
    if (notDigit != 0) {
        digits = static_cast<unsigned>(std::countr_zero(notDigit)) / 8;
        if (digits == 0 || static_cast<char>(v >> (8 * digits)) != ' ') return false;
        u = CombineDigits8(t << (8 * (8 - digits)));
    } else {
        uint64_t w;
        std::memcpy(&w, p + 8, 8);
        const uint64_t tw = w - 0x3030303030303030u;
        notDigit = NotDigitBits(tw);
        if (notDigit == 0) return false;
        const unsigned more = static_cast<unsigned>(std::countr_zero(notDigit)) / 8;
        if (static_cast<char>(w >> (8 * more)) != ' ') return false;
        u = CombineDigits8(t) * kPow10Int[more] + (more == 0 ? 0 : CombineDigits8(tw << (8 * (8 - more))));
        digits = 8 + more;
    }
    value = negative ? -static_cast<int64_t>(u) : static_cast<int64_t>(u);
    length = (negative ? 1 : 0) + digits;
    return true;
}

}  // namespace

bool PlainUnixSecondsBeforeSpace(std::string_view line, int64_t& seconds, std::size_t& length) {
    return (ShortIntegerBeforeSpace(line, seconds, length) || PlainIntegerBeforeSpace(line, seconds, length)) &&
           seconds >= kFirstUnixSecond && seconds <= kLastUnixSecond;
}

double ReadUnixTime(std::string_view& line) {
    int64_t seconds;
    return ReadUnixTime(line, seconds);
}

double ReadUnixTime(std::string_view& line, int64_t& seconds) {
    std::size_t length;
    std::string_view field;
    if (PlainIntegerBeforeSpace(line, seconds, length)) {
        field = line.substr(0, length);
        line = line.substr(length + 1, kFieldCap);
    } else if (field = CutField(line); !PlainInteger(field, seconds)) {
        try {
            seconds = ParseInteger(field);
        } catch (const ConversionError& e) {
            throw OlexLineError(e.what());
        }
    }
    if (seconds < kFirstUnixSecond || seconds > kLastUnixSecond)
        throw OlexLineError("'" + std::string(field) + "' is out of the range of Unix times (years 1 to 9999)");
    return static_cast<double>(static_cast<long double>(seconds) / 86400.0L + 25569.0L);
}

}  // namespace dedevuru
