// Number and time-zone reading; see numparse.h.
#include "core/text/numparse.h"

#include <charconv>
#include <cstdint>

#include "core/text/fields.h"

namespace dedevuru {

namespace {

// Validates the shape of a decimal number (sign, digits, one ".", exponent),
// with surrounding spaces already removed, then converts it exactly.
double ConvertDecimal(std::string_view t, std::string_view original) {
    // The message quotes the text as ParseFloat or ParseSystemFloat received it, with its spaces
    // and its own decimal mark. The double return type only lets callers write "return fail()";
    // the lambda itself always throws.
    auto fail = [&]() -> double {
        throw ConversionError("'" + std::string(original) + "' is not a valid floating point value");
    };
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    std::size_t digits = 0;
    bool point = false;
    std::size_t bodyStart = i;
    // Digits are counted on both sides of the point together, so ".5" and "5." pass and a lone "."
    // fails with no digits. A second "." ends the loop and is then refused because it is not an
    // exponent letter.
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return fail();
    if (i < t.size()) {
        if (t[i] != 'e' && t[i] != 'E') return fail();
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0 || i != t.size()) return fail();
    }
    // from_chars takes no leading "+" and would accept "inf"/"nan"; the body
    // has been checked above, so only digits, ".", and an exponent reach it.
    std::string_view body = t.substr(bodyStart);
    double value = 0;
    // A number of valid shape can still fail here: "1e999" is out of range for a double and ends
    // in ConversionError.
    auto res = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != body.data() + body.size()) return fail();
    // The sign goes on last, so "-0" gives -0.0.
    return negative ? -value : value;
}

}  // namespace

// Only the first separator is replaced, so "1,5" reads as 1.5, while "1,234,5" becomes "1.234,5"
// and is refused at the remaining comma. Without a separator the text is converted with no copy
// made.
double ParseFloat(std::string_view text, char altDecimalSep) {
    std::size_t alt = altDecimalSep == '.' ? std::string_view::npos : text.find(altDecimalSep);
    if (alt == std::string_view::npos) return ConvertDecimal(StripSpaces(text), text);
    std::string copy(text);
    copy[alt] = '.';
    return ConvertDecimal(StripSpaces(copy), text);
}

double ParseSystemFloat(std::string_view text) { return ConvertDecimal(StripSpaces(text), text); }

int64_t ParseInteger(std::string_view text) {
    std::string_view t = StripSpaces(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    std::string_view digits = t.substr(i);
    uint64_t v = 0;
    auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // The unsigned reading takes no sign of its own, so "+-5" is refused. Limiting the magnitude
    // to INT64_MAX keeps the negation below from overflowing; it also refuses INT64_MIN.
    if (digits.empty() || res.ec != std::errc() || res.ptr != digits.data() + digits.size() ||
        v > static_cast<uint64_t>(INT64_MAX))
        throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
    return negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

void NormaliseTime(std::string& time, std::string& fraction) {
    fraction.clear();
    if (time.find(':') != std::string::npos) {
        std::size_t dot = time.find('.');
        // Only a dot at 0-based index 7 or later starts a fraction: "12:34:56.789" becomes
        // "12:34:56" and "0.789", while "12:34.5" stays whole.
        if (dot != std::string::npos && dot + 1 >= 8) {
            fraction = "0";
            fraction.append(time, dot, 99);
            time.resize(dot);
        }
        return;
    }
    for (int n = 0; n < 2; ++n) {
        std::size_t dot = time.find('.');
        if (dot == std::string::npos) break;
        time[dot] = ':';
    }
}

int32_t TzToMinutes(std::string_view text) {
    std::string_view rest = text;
    int64_t m = 0;
    std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        m = ParseInteger(text.substr(colon + 1, 99));
        rest = text.substr(0, colon);
    }
    int64_t h = ParseInteger(rest);
    // The sign is taken from the text because a parsed zero hour has lost it: "-00:30" has h = 0
    // and m = 30, and gives -30.
    int64_t r = (!rest.empty() && rest[0] == '-') ? h * 60 - m : h * 60 + m;
    if (h > INT32_MAX / 60 || h < INT32_MIN / 60 || m > INT32_MAX / 2 || m < INT32_MIN / 2 || r > INT32_MAX ||
        r < INT32_MIN)
        throw ConversionError("'" + std::string(text) + "' is not a valid time zone");
    return static_cast<int32_t>(r);
}

}  // namespace dedevuru
