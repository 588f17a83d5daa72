// Text primitives and Olex vocabularies; see primfns.h.
#include "core/primfns.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>

#include "core/frontend.h"

namespace dedevuru {

namespace {

// Unlike substr, which throws when from lies past the end, this gives an empty view, so a caller
// may pass a position beyond the text.
std::string_view Sub(std::string_view s, std::size_t from, std::size_t count = std::string_view::npos) {
    if (from >= s.size()) return {};
    return s.substr(from, count);
}

// An int, so that differences such as width - n in the padding and field functions can go below
// zero instead of wrapping.
int Len(std::string_view s) { return static_cast<int>(s.size()); }

// Validates the shape of a decimal number (sign, digits, one ".", exponent),
// with surrounding spaces already removed, then converts it exactly.
double ConvertDecimal(std::string_view t, std::string_view original) {
    // Messages quote the text as the caller had it, not the stripped or altered copy that is being
    // converted.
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
    // One digit on either side of the point is enough: ".5" and "5." pass, while "", "-" and "."
    // fail here.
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
        // An exponent needs digits and must end the text, so "1e", "1e+" and "1e5x" are all
        // refused.
        if (expDigits == 0 || i != t.size()) return fail();
    }
    // from_chars takes no leading "+" and would accept "inf"/"nan"; the body
    // has been checked above, so only digits, ".", and an exponent reach it.
    std::string_view body = t.substr(bodyStart);
    double value = 0;
    auto res = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    // A well-formed number can still fail here: "1e999" is out of a double's range and is reported
    // like a malformed one.
    if (res.ec != std::errc() || res.ptr != body.data() + body.size()) return fail();
    // The sign is put on last, so "-0" comes out as negative zero.
    return negative ? -value : value;
}

// Strips blanks alone, not tabs or line ends. The result is a view into s and lives no longer than
// the text behind it.
std::string_view StripSpaces(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

void AppendUInt(std::string& out, uint64_t v) {
    // The largest 64-bit value has 20 digits, so the conversion cannot run out of room and its
    // error code need not be looked at.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

// Writes the last two digits, with a leading zero where needed: 7 gives "07", and 123 would give
// "23".
void Append2(std::string& out, unsigned v) {
    out.push_back(static_cast<char>('0' + v / 10 % 10));
    out.push_back(static_cast<char>('0' + v % 10));
}

}  // namespace

// The result is exactly width characters long: a short text gets blanks on the right, a long one
// keeps its beginning. With width 3, "ab" becomes "ab " and "abcde" becomes "abc". A width of zero
// or less gives an empty string.
std::string PadRight(std::string_view text, int width) {
    int n = Len(text);
    if (width - n >= 1) return std::string(text) + std::string(static_cast<std::size_t>(width - n), ' ');
    if (width <= 0) return {};
    return std::string(text.substr(0, static_cast<std::size_t>(width)));
}

// The mirror of PadRight: blanks go on the left, and a text that is too long keeps its end, so
// "12345" at width 3 becomes "345".
std::string PadLeft(std::string_view text, int width) {
    int n = Len(text);
    if (width - n >= 1) return std::string(static_cast<std::size_t>(width - n), ' ') + std::string(text);
    if (width <= 0) return {};
    return std::string(text.substr(static_cast<std::size_t>(n - width)));
}

std::string TrimSpaces(std::string_view text) { return std::string(StripSpaces(text)); }

namespace {
// NextWord and NextField share one shape: skip runs of `skip`, take up to the next `skip`.
std::string_view NextToken(std::string_view line, int& pos, char skip) {
    // Positions count from 1, and a pos below 1 is taken as 1. Runs of skip count as one
    // separator, so empty fields vanish: "a;;b" gives "a" with pos 2, then "b" with pos 5, which
    // is one past the end.
    int len = Len(line);
    if (pos > len) return {};
    int i = pos < 1 ? 1 : pos;
    while (i <= len && line[static_cast<std::size_t>(i - 1)] == skip) ++i;
    if (i > len) {
        pos = len + 1;
        return {};
    }
    int j = i;
    while (j <= len && line[static_cast<std::size_t>(j - 1)] != skip) ++j;
    // pos is left on the separator itself; the next call steps over it.
    pos = j;
    return line.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - i));
}
}  // namespace

std::string NextWord(std::string_view line, int& pos) { return std::string(NextToken(line, pos, ' ')); }

// Blanks are stripped after the field is cut out, so a field of blanks comes back empty although
// more fields may follow. An empty result therefore does not prove that the line has ended. The
// view points into line.
std::string_view NextFieldView(std::string_view line, int& pos, char delimiter) {
    return StripSpaces(NextToken(line, pos, delimiter));
}

std::string NextField(std::string_view line, int& pos, char delimiter) {
    return std::string(NextFieldView(line, pos, delimiter));
}

// Takes width characters from the first one that is not blank, then moves pos past the rest of the
// word they end in. With width 3, "abcdef gh" gives "abc" and pos 7, so "def" is dropped. Blanks
// inside the width are kept, and pos may end up more than one past the line.
std::string FixedField(std::string_view line, int& pos, int width) {
    int len = Len(line);
    if (pos > len) return {};
    if (width < 0) width = 0;
    int s = pos < 1 ? 1 : pos;
    while (s <= len && line[static_cast<std::size_t>(s - 1)] == ' ') ++s;
    if (s > len) {
        pos = len + 1;
        return {};
    }
    std::string result = TrimSpaces(Sub(line, static_cast<std::size_t>(s - 1), static_cast<std::size_t>(width)));
    int p = s + width;
    while (p <= len && line[static_cast<std::size_t>(p - 1)] != ' ') ++p;
    pos = p;
    return result;
}

// Leading blanks are skipped, but no further than width columns. In contrast to FixedField the
// rest of a longer word is left for the next call, and trailing blanks stay. With width 3, "
// abcd" gives "abc" and pos 6.
std::string WidthField(std::string_view line, int& pos, int width) {
    int len = Len(line);
    if (pos > len) {
        pos = len + 1;
        return {};
    }
    if (width < 0) width = 0;
    int p0 = pos < 1 ? 1 : pos;
    int b = p0;
    for (;;) {
        // Nothing but blanks in the whole width is an empty field: at width 3, "   abc" gives ""
        // and pos 4, so that the next call finds "abc". A width of 0 ends here at once without
        // moving on.
        if (b == p0 + width) {
            pos = p0 + width;
            return {};
        }
        if (b > len) {
            pos = len + 1;
            return {};
        }
        if (line[static_cast<std::size_t>(b - 1)] != ' ') break;
        ++b;
    }
    int rest = len - b + 1;
    // With more text left than the field takes, pos stops right behind the field; otherwise the
    // remainder is the field and pos marks the end of the line.
    if (rest > width) {
        pos = b + width;
        return std::string(line.substr(static_cast<std::size_t>(b - 1), static_cast<std::size_t>(width)));
    }
    pos = len + 1;
    return std::string(line.substr(static_cast<std::size_t>(b - 1)));
}

void ReplaceChar(char from, char to, std::string& text) {
    if (from == to) return;
    for (char& c : text)
        if (c == from) c = to;
}

void BlankChar(char c, std::string& text) { ReplaceChar(c, ' ', text); }

// altDecimalSep is accepted beside ".", and passing "." itself means there is no other separator.
// Surrounding blanks are ignored, and ConversionError is thrown for text that is not a number.
double ParseFloat(std::string_view text, char altDecimalSep) {
    std::size_t alt = altDecimalSep == '.' ? std::string_view::npos : text.find(altDecimalSep);
    if (alt == std::string_view::npos) return ConvertDecimal(StripSpaces(text), text);
    std::string copy(text);
    // Just the first separator is turned into a point, so "1,5" reads as 1.5, while "1,234,5"
    // becomes "1.234,5" and is refused.
    copy[alt] = '.';
    return ConvertDecimal(StripSpaces(copy), text);
}

double ParseSystemFloat(std::string_view text) { return ConvertDecimal(StripSpaces(text), text); }

int64_t ParseInteger(std::string_view text) {
    std::string_view t = StripSpaces(text);
    std::size_t i = 0;
    bool negative = false;
    // The sign is taken off here because from_chars reads no "+", and no "-" for an unsigned type.
    // A second sign, as in "+-5", is therefore an error.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    std::string_view digits = t.substr(i);
    uint64_t v = 0;
    auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // The whole text must be digits. The limit applies to the size without its sign, so negating
    // the value cannot overflow; the lowest int64_t, whose size is one larger, is refused.
    if (digits.empty() || res.ec != std::errc() || res.ptr != digits.data() + digits.size() ||
        v > static_cast<uint64_t>(INT64_MAX))
        throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
    return negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

// Brings a time to colons and splits off its fraction. With a colon present, "12:34:56.789"
// becomes "12:34:56" and "0.789". Without one, points are the separators: "12.34.56" becomes
// "12:34:56" and fraction stays empty.
void NormaliseTime(std::string& time, std::string& fraction) {
    fraction.clear();
    if (time.find(':') != std::string::npos) {
        std::size_t dot = time.find('.');
        // The point must have at least seven characters before it, as in "1:23:45.6". In a shorter
        // text such as "12:34.5" it is left alone.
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

// Reads hours, or hours and minutes around a colon: "2" gives 120 and "5:30" gives 330. Parts that
// are not integers throw from ParseInteger.
int32_t TzToMinutes(std::string_view text) {
    std::string_view rest = text;
    int64_t m = 0;
    std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        m = ParseInteger(text.substr(colon + 1, 99));
        rest = text.substr(0, colon);
    }
    int64_t h = ParseInteger(rest);
    // The minutes take the sign of the hours, read from the text because the number 0 has lost it:
    // "-0:30" has h = 0 and must give -30, as "-5:30" gives -330.
    int64_t r = (!rest.empty() && rest[0] == '-') ? h * 60 - m : h * 60 + m;
    if (h > INT32_MAX / 60 || h < INT32_MIN / 60 || m > INT32_MAX / 2 || m < INT32_MIN / 2 || r > INT32_MAX ||
        r < INT32_MIN)
        throw ConversionError("'" + std::string(text) + "' is not a valid time zone");
    return static_cast<int32_t>(r);
}

double SystemClock::UtcNow() const {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Day counts start at 1899-12-30, which puts 1970-01-01 at 25569; noon of that day, 43200000
    // ms later, is 25569.5.
    return static_cast<double>(ms) / 86400000.0 + 25569.0;
}

// Appends v with a fixed number of decimals. Common values go through integer arithmetic, the rest
// through to_chars; both must give the same digits, since a caller cannot tell which one ran.
void AppendFixed(std::string& out, long double v, int decimals) {
    static constexpr long double kPow10[] = {1.0L, 10.0L, 100.0L, 1000.0L, 10000.0L, 100000.0L, 1000000.0L};
    if (decimals >= 0 && decimals <= 6) {
        // Scaled so that the wanted decimals become whole units: -1.2345 at 2 decimals gives
        // 123.45, which rounds to 123 and is written as "-1.23".
        long double yl = std::fabs(v) * kPow10[decimals];
        // Away from a tie, rounding the scaled value gives printf's correctly
        // rounded digits: below 1e12 the product and its conversion to double
        // are off by less than 2e-4, well inside the 1e-3 margin kept from a
        // tie. Ties (and everything large or not finite) take the exact path.
        if (yl < 1e12L) {
            double y = static_cast<double>(yl);
            uint64_t fl = static_cast<uint64_t>(y);
            double frac = y - static_cast<double>(fl);
            if (std::fabs(frac - 0.5) > 1e-3) {
                uint64_t r = fl + (frac > 0.5 ? 1 : 0);
                char buf[32];
                char* end = buf + sizeof buf;
                char* p = end;
                // Digits come out last first, so the buffer is filled from its end. A fixed count
                // of decimals keeps their zeros: 5 units at 2 decimals gives "05" behind the
                // point.
                for (int k = 0; k < decimals; ++k) {
                    *--p = static_cast<char>('0' + r % 10);
                    r /= 10;
                }
                if (decimals > 0) *--p = '.';
                // Runs at least once, which puts the "0" before the point in "0.05".
                do {
                    *--p = static_cast<char>('0' + r % 10);
                    r /= 10;
                } while (r != 0);
                // Asks for the sign bit of v, not of the rounded number, so -0.001 at 2 decimals
                // gives "-0.00", as printf does.
                if (std::signbit(v)) *--p = '-';
                out.append(p, end);
                return;
            }
        }
    }
    char buf[128];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    // This fails when the plain digits do not fit into the buffer, as they would not for 1e300.
    if (res.ec == std::errc()) {
        out.append(buf, res.ptr);
    } else {
        // Beyond any coordinate or time this system meets; keep it short.
        auto r2 = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, decimals);
        out.append(buf, r2.ptr);
    }
}

namespace {

// The floor of v, 0 <= v < 2^52, without touching the x87 rounding mode:
// the nearest double never lies beyond the next integer, so at most one
// step back is needed.
uint64_t FloorNonNegative(long double v) {
    uint64_t f = static_cast<uint64_t>(static_cast<double>(v));
    // A v just below 7 may become 7.0 as a double; comparing in long double notices it and brings
    // f back to 6.
    if (static_cast<long double>(f) > v) --f;
    return f;
}

// f * 6000000 rounded to a whole number, halves to the even one, computed
// exactly; f is the fraction of a degree (0 <= f < 1), so the result is the
// minutes in units of 1e-5. Returns false when f is too small to matter here.
bool ExactMinuteUnits(double f, uint64_t& units) {
    int e;
    double m = std::frexp(f, &e);  // f = m * 2^e, 0.5 <= m < 1
    if (m == 0) return false;
    uint64_t fm = static_cast<uint64_t>(std::ldexp(m, 53));  // f = fm / 2^s
    // For f from 0.5 up to 1, e is 0, s is 53 and t below is 21; each halving of f adds one to s
    // and t.
    int s = 53 - e;
    // N = fm * 6000000 = H * 2^32 + L, exactly.
    uint64_t lo = (fm & 0xFFFFFFFFu) * 6000000u;
    // Split in two because N can need more than 64 bits; neither partial product does. The upper
    // half of lo is carried into H.
    uint64_t H = (fm >> 32) * 6000000u + (lo >> 32);
    uint64_t L = lo & 0xFFFFFFFFu;
    int t = s - 32;  // N / 2^s = H / 2^t + L / 2^s
    // Keeps the shifts below within 64 bits. FastDegMin comes here with f * 6000000 close to a
    // half or more, so its t lies between 21 and 44.
    if (t < 1 || t > 62) return false;
    uint64_t q = H >> t;
    uint64_t restHigh = H & ((uint64_t{1} << t) - 1);  // remainder = restHigh * 2^32 + L
    uint64_t half = uint64_t{1} << (t - 1);            // half of 2^s, in units of 2^32
    bool above = restHigh > half || (restHigh == half && L > 0);
    bool tie = restHigh == half && L == 0;
    // An exact tie: f = 1/256 gives 23437.5, so q = 23437 is odd and goes up to 23438; 3/256 gives
    // 70312.5 and stays at 70312.
    units = q + ((above || (tie && (q & 1))) ? 1 : 0);
    return true;
}

// Writes DegMinText(x) into buf (room for 32 bytes) with the arithmetic of
// AppendDegMinText. Returns the length, or 0 when the value is left to
// AppendDegMinText (not finite, or beyond any angle).
std::size_t FastDegMin(double x, char* buf) {
    // Written as a negated comparison so that NaN, for which every comparison is false, is turned
    // away too. Below this limit the text takes at most 25 bytes.
    if (!(std::fabs(x) < 1e12)) return 0;
    char* p = buf;
    *p++ = x >= 0 ? '+' : '-';
    long double a = std::fabs(static_cast<long double>(x));
    // x is in radians. The constant is a millionth of a minute, a tenth of the last printed unit;
    // AppendDegMinText must add the same one or the two ways would print different digits.
    double d = static_cast<double>(a * RadToDeg + 1.666666666666666667e-8L);
    // d is below 1e14 and not negative: truncation is the integer part, and
    // the fraction is exact.
    uint64_t whole = static_cast<uint64_t>(d);
    double fraction = d - static_cast<double>(whole);
    // Minutes times 1e5, rounded as printf rounds the exact value. The double
    // product is off by less than 1e-9 of a unit, so away from a tie it
    // rounds the same; near one the exact integer computation decides.
    double y = fraction * 6000000.0;
    // For x = 0.5, which is 28.6478898 degrees, y is about 3887338.64. It rounds to 3887339 units,
    // printed as 28 degrees and 38.87339 minutes.
    uint64_t fl = static_cast<uint64_t>(y);
    double rest = y - static_cast<double>(fl);
    uint64_t units;
    if (std::fabs(rest - 0.5) > 1e-3) {
        units = fl + (rest > 0.5 ? 1 : 0);
    } else if (!ExactMinuteUnits(fraction, units)) {
        return 0;
    }
    p = std::to_chars(p, p + 20, whole).ptr;
    *p++ = '\xB0';
    unsigned minutes = static_cast<unsigned>(units / 100000);  // 0 to 60
    unsigned decimals = static_cast<unsigned>(units % 100000);
    *p++ = static_cast<char>('0' + minutes / 10);
    *p++ = static_cast<char>('0' + minutes % 10);
    *p++ = '.';
    // Filled from the back so that leading zeros are kept: 42 units become "00042".
    for (int k = 4; k >= 0; --k) {
        p[k] = static_cast<char>('0' + decimals % 10);
        decimals /= 10;
    }
    p += 5;
    *p++ = '\'';
    return static_cast<std::size_t>(p - buf);
}

}  // namespace

// Tries FastDegMin first and does the same steps in long double for what it declines. A change to
// the format has to be made in both.
void AppendDegMinText(std::string& out, double x) {
    char buf[32];
    if (std::size_t n = FastDegMin(x, buf)) {
        out.append(buf, n);
        return;
    }
    // Negative zero and NaN get a plus sign; the comparison alone would give NaN a minus.
    out.push_back(x >= 0 || std::isnan(x) ? '+' : '-');
    long double a = std::fabs(static_cast<long double>(x));
    double d = static_cast<double>(a * RadToDeg + 1.666666666666666667e-8L);
    double D;
    if (d < 1e15) {
        uint64_t whole = static_cast<uint64_t>(d);
        D = static_cast<double>(whole);
        AppendUInt(out, whole);
    } else {
        D = std::trunc(d);  // huge or not finite: printed as it is
        AppendFixed(out, D, 0);
    }
    out.push_back('\xB0');
    long double M = (static_cast<long double>(d) - D) * 60.0L;
    // For an infinite or NaN angle the subtraction above yields NaN; the minutes are then printed
    // as zero.
    if (!std::isfinite(M)) M = 0;
    std::size_t start = out.size();
    AppendFixed(out, M, 5);
    // Two digits, a point and five decimals make 8 characters. Minutes below 10 have 7, so
    // "5.12345" becomes "05.12345".
    if (out.size() - start < 8) out.insert(start, 1, '0');
    out.push_back('\'');
}

// Right-aligns the text of AppendDegMinText without building a string in the usual case. The
// result matches PadLeft: a text longer than width loses its left end.
void AppendDegMinColumn(std::string& out, double x, std::size_t width) {
    char buf[32];
    std::size_t n = FastDegMin(x, buf);
    if (n == 0) {
        out.append(PadLeft(DegMinText(x), static_cast<int>(width)));
    } else if (n < width) {
        out.append(width - n, ' ');
        out.append(buf, n);
    } else {
        out.append(buf + (n - width), width);
    }
}

std::string DegMinText(double x) {
    std::string s;
    AppendDegMinText(s, x);
    return s;
}

void AppendMinutesText(std::string& out, double x) {
    // The whole angle in minutes, not the part beyond the degrees: 0.01 radians gives "34.37747".
    AppendFixed(out, static_cast<long double>(x) * 60.0L * RadToDeg, 5);
}

std::string MinutesText(double x) {
    std::string s;
    AppendMinutesText(s, x);
    return s;
}

int64_t UnixSeconds(double t) {
    long double s = (static_cast<long double>(t) - 25569.0L) * 86400.0L;
    // NaN and times too far off for int64_t give 0, because converting them would be undefined.
    if (!(std::fabs(s) < 9.0e18L)) return 0;
    return static_cast<int64_t>(std::nearbyint(s));  // default rounding: half to even
}

std::string UnixTimeText(double t) { return std::to_string(UnixSeconds(t)); }

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at the end; January and February
    // belong to the year before.
    y -= m <= 2;
    // Rounds down for negative years as well, so that yoe stays between 0 and 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The days before a month, counted from March: 0 for March, 31 for April. For 1970-01-01 it
    // gives 306, doe is 135080 in era 4, and the result is 25569.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 693899: days from 0000-03-01 to 1899-12-30 in the proleptic Gregorian calendar.
    return era * 146097 + static_cast<int64_t>(doe) - 693899;
}

// The inverse of DaysFromCivil, with the same shift and the same years from March; the constants
// of the two belong together.
void CivilFromDays(int64_t dayCount, int64_t& year, unsigned& month, unsigned& day) {
    int64_t z = dayCount + 693899;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters for the final day of
    // an era alone: doe 146096 gives year 399, where it would otherwise give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    // mp runs from 0 for March to 11 for February; the last two months return to the next civil
    // year below.
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int64_t>(yoe) + era * 400 + (month <= 2);
}

int64_t DayCountMilliseconds(double t) {
    long double msl = static_cast<long double>(t) * 86400000.0L;
    if (msl >= 0 && msl < 4.0e15L) {
        // The usual case, without touching the x87 rounding mode.
        uint64_t whole = FloorNonNegative(msl);
        long double rest = msl - static_cast<long double>(whole);
        // Rounds halves to the even number, as nearbyint does by default below: 2.5 gives 2 and
        // 3.5 gives 4.
        return static_cast<int64_t>(whole + ((rest > 0.5L || (rest == 0.5L && (whole & 1))) ? 1 : 0));
    }
    // Reached by negative and very large values. NaN and anything beyond the limit become 0, the
    // start of the day count.
    return std::fabs(msl) < 1.0e17L ? static_cast<int64_t>(std::nearbyint(msl)) : 0;
}

void AppendDateTimeText(std::string& out, double t) {
    // Whole milliseconds first, as the day count carries float noise.
    int64_t ms = DayCountMilliseconds(t);
    // Rounds down, so the time of day stays positive before day 0: -1 ms is day -1 with 86399999
    // ms, printed as 29/12/1899 23:59:59.
    int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
    int64_t msOfDay = ms - days * 86400000;
    int64_t y;
    unsigned mo, d;
    CivilFromDays(days, y, mo, d);
    Append2(out, d);
    out.push_back('/');
    Append2(out, mo);
    out.push_back('/');
    if (y < 0) {
        out.push_back('-');
        y = -y;
    }
    std::string ys = std::to_string(y);
    if (ys.size() < 4) out.append(4 - ys.size(), '0');
    out += ys;
    out.push_back(' ');
    // Milliseconds are cut off, not rounded, so a time of 23:59:59.999 does not show the next
    // day's hour with this day's date.
    unsigned secs = static_cast<unsigned>(msOfDay / 1000);
    Append2(out, secs / 3600);
    out.push_back(':');
    Append2(out, secs / 60 % 60);
    out.push_back(':');
    Append2(out, secs % 60);
}

std::string DateTimeText(double t) {
    std::string s;
    AppendDateTimeText(s, t);
    return s;
}

// Changes the letters a to z alone, whatever the locale; bytes above 127 stay as they are.
std::string FoldCase(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A symbol's index is its place here plus one, so the order must not change. Each entry has the
// Latin-1 spelling first, the one SymbolName returns, and after a "|" one in plain ASCII. The
// literals with "R\xF8" are split because the "d" would otherwise be read as part of the hex
// escape.
const char* const OlexSymbols[24] = {
    "Anker",
    "Bl\xE5kryss|Blakryss",
    "Bl\xE5ramme|Blaramme",
    "Brunsirkel",
    "Enfisk",
    "Fiskestim",
    "Flyvrak",
    "Garnstart",
    "Garnstopp",
    "Gr\xF8nnkryss|Gronnkryss",
    "Gr\xF8nnpyramide|Gronnpyramide",
    "Gr\xF8nnramme|Gronnramme",
    "Gulfare",
    "Gulkryss",
    "Gulpyramide",
    "Gulramme",
    "Kryss",
    "Notmerke",
    "Pyramide",
    "R\xF8" "dpyramide|Rodpyramide",
    "R\xF8" "dramme|Rodramme",
    "Sp\xF8rsm\xE5l|Sporsmal",
    "Vrak1",
    "Vrak2",
};

namespace {
char FoldChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldChar(a[i]) != FoldChar(b[i])) return false;
    return true;
}
}  // namespace

// Accepts either spelling in any ASCII case: "gronnkryss" gives 10. The result is 1 to 24, or -1
// for an empty or unknown name.
int32_t SymbolIndex(std::string_view name) {
    if (name.empty()) return -1;
    for (int32_t i = 0; i < 24; ++i) {
        std::string_view rest = OlexSymbols[i];
        for (;;) {
            std::size_t bar = rest.find('|');
            // Without a bar, substr takes the whole remainder, so the last spelling is compared as
            // well before the loop ends.
            if (EqualFolded(rest.substr(0, bar), name)) return i + 1;
            if (bar == std::string_view::npos) break;
            rest.remove_prefix(bar + 1);
        }
    }
    return -1;
}

std::string SymbolName(int32_t index) {
    // Covers the -1 of SymbolIndex too, so an unknown name turns into the default symbol.
    if (index < 1 || index > 24) index = kDefaultSymbol;
    std::string_view entry = OlexSymbols[index - 1];
    return std::string(entry.substr(0, entry.find('|')));
}

namespace {
// In upper case because ColourIndex folds the name first. The order is tied to the cases of
// OlexColourWord.
constexpr const char* kColourNames[7] = {"BLACK", "BLUE", "BROWN", "GREEN", "PURPLE", "RED", "YELLOW"};
}

int32_t ColourIndex(std::string_view name) {
    std::string folded = FoldCase(name);
    for (int32_t i = 0; i < 7; ++i)
        if (folded == kColourNames[i]) return i;
    // An unknown colour counts as black, so the caller cannot tell it from a real "BLACK".
    return 0;
}

std::string OlexColourWord(int32_t index) {
    switch (index) {
        case 1: return "Bl\xE5";
        case 2: return "Brun";
        case 3: return "Gr\xF8nn";
        case 4: return "Lilla";
        case 5: return "R\xF8" "d";
        case 6: return "Gul";
        default: return "Svart";
    }
}

std::string OlexColour(std::string_view name) { return OlexColourWord(ColourIndex(name)); }

// Turns a list of codes into bits: a letter A to J, and a digit 1 to 3 that moves it up by ten
// bits each. "A,B2" sets bits 0 and 21, which is 2097153. Codes of another shape, also those with
// blanks, are passed over.
int32_t LayerMask(std::string_view codes) {
    std::string text = FoldCase(codes);
    uint32_t mask = 0;  // unsigned: "A3,A3" wraps instead of overflowing
    bool more = !text.empty();
    while (more) {
        std::string token;
        std::size_t comma = text.find(',');
        if (comma != std::string::npos) {
            token = text.substr(0, comma);
            text = text.substr(comma + 1, 999);
            more = !text.empty();
        } else {
            token = text;
            more = false;
        }
        if (token.size() < 1 || token.size() > 2) continue;
        char letter = token[0];
        if (letter < 'A' || letter > 'J') continue;
        unsigned n = 0;
        if (token.size() == 2) {
            char digit = token[1];
            if (digit < '1' || digit > '3') continue;
            n = static_cast<unsigned>(digit - '0');
            // A3 takes bit 30; later letters with a 3 would reach the sign bit or shift beyond the
            // 32 bits.
            if (n == 3 && letter != 'A') continue;
        }
        mask += 1u << (10 * n + static_cast<unsigned>(letter - 'A'));
    }
    return static_cast<int32_t>(mask);
}

}  // namespace dedevuru
