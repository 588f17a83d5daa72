// Coordinate and date parsing of ROVA record lines; see fieldparse.h.
// Positions in the comments count from 1, as in the ROVA column descriptions.
#include "formats/rova/fieldparse.h"

#include "core/text/plaindecimal.h"
#include "core/text/fields.h"

namespace dedevuru {

namespace {

// Characters from..to (1-based, inclusive) of s; empty when to < from, and
// never beyond the end of s.
std::string_view Mid(std::string_view s, std::size_t from, std::size_t to) {
    // The first test also keeps from - 1 from wrapping round. Mid(s, 2, 5) asks for 4 characters
    // from offset 1.
    if (from < 1 || to < from) return {};
    return Sub(s, from - 1, to - from + 1);
}

// Coordinate fields: no sign (the hemisphere letter carries it), up to 15
// digits.
constexpr PlainShape kCoordinateField{15, false};

std::optional<long double> Number(std::string_view text, char altDecimalSep) {
    // The plain shape is tried first; whatever it does not take goes to ParseFloat, whose
    // ConversionError becomes an empty result.
    if (double v; PlainDecimal(text, v, kCoordinateField)) return static_cast<long double>(v);
    try {
        return static_cast<long double>(ParseFloat(text, altDecimalSep));
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

// Only the digits 0-9, between minLen and maxLen of them.
std::optional<unsigned> Digits(std::string_view s, std::size_t minLen, std::size_t maxLen) {
    // The length limit also keeps v from overflowing: callers here allow at most 4 digits.
    if (s.size() < minLen || s.size() > maxLen) return std::nullopt;
    unsigned v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    return v;
}

std::string_view StripBlanks(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

bool IsLeapYear(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(unsigned y, unsigned m) {
    static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12, since it indexes the table; DayCountOf checks the month before it calls
    // this.
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

constexpr const char* kMonthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Splits at the first occurrence of sep: the part before it, and the rest
// after it (empty when sep does not occur).
std::string_view SplitAt(std::string_view& rest, char sep) {
    std::size_t i = rest.find(sep);
    // Without a separator i is npos, and substr then takes the whole text as the head.
    std::string_view head = rest.substr(0, i);
    rest = i == std::string_view::npos ? std::string_view() : rest.substr(i + 1);
    return head;
}

// Day count of a checked calendar date and time, shifted to UTC.
std::optional<double> DayCountOf(unsigned year, unsigned month, unsigned day, double timeOfDay, int32_t tzMinutes,
                                 long double seconds) {
    // The order matters: the month is known to be in range before DaysInMonth uses it as an index.
    // Month 0, which an unknown month name produces, is turned away here.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    // Local time minus the offset gives UTC: with tzMinutes 120, 12:00 becomes 10:00 of the same
    // day. The long double divisors keep the division from being done in whole numbers.
    long double t = static_cast<long double>(DaysFromCivil(year, month, day)) + timeOfDay - tzMinutes / 1440.0L +
                    seconds / 86400.0L;
    // The zone can move a date at either end of the calendar out of the
    // years an Olex reader takes back; such a date is not read.
    const double dayCount = static_cast<double>(t);
    const int64_t unixSeconds = UnixSeconds(dayCount);
    if (unixSeconds < kFirstUnixSecond || unixSeconds > kLastUnixSecond) return std::nullopt;
    return dayCount;
}

// The usual shape "NN/NN/YYYY HH:MM:SS" (or with "-" or "." between the
// date parts), read directly; it gives what the general reading gives for
// it: day-first, or month-first when the date format begins with "m".
// Nothing for any other shape.
std::optional<double> ParseCommonDateTime(std::string_view t, char formatLetter, int32_t tzMinutes) {
    if (t.size() != 19) return std::nullopt;
    const char sep = t[2];
    // The second separator must equal the first, so a mixed "01/02-2020" is left to the general
    // reading.
    if ((sep != '/' && sep != '-' && sep != '.') || t[5] != sep || t[10] != ' ' || t[13] != ':' || t[16] != ':')
        return std::nullopt;
    // Returns -1 at the first character that is not a digit; a real value is never negative, so
    // one test below covers all six fields.
    auto num = [&](std::size_t at, std::size_t n) -> int {
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (t[i] < '0' || t[i] > '9') return -1;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    int a = num(0, 2), b = num(3, 2), year = num(6, 4), h = num(11, 2), mi = num(14, 2), sec = num(17, 2);
    if (a < 0 || b < 0 || year < 0 || h < 0 || mi < 0 || sec < 0) return std::nullopt;
    if (h > 23 || mi > 59 || sec > 59) return std::nullopt;
    // "03/04/2020" is 4 March with the letter M and 3 April with any other letter, Y included,
    // because the year stands last in this shape.
    int month = formatLetter == 'M' ? a : b;
    int day = formatLetter == 'M' ? b : a;
    double timeOfDay = static_cast<double>((h * 3600 + mi * 60 + sec) / 86400.0L);
    return DayCountOf(static_cast<unsigned>(year), static_cast<unsigned>(month), static_cast<unsigned>(day), timeOfDay,
                      tzMinutes, 0);
}

}  // namespace

// Works in 1-based positions throughout: it finds the marks, cuts out degrees, minutes and seconds
// between them, adds these up in degrees and converts to radians at the end. For N45^30'15" the
// caret is at 4, the apostrophe at 7 and the quote at 10, so the parts are 45, 30 and 15 and the
// sum is 45.504167.
std::optional<double> ParseCoord(std::string_view s, char altDecimalSep) {
    const std::size_t L = s.size();
    const char c0 = L > 0 ? s[0] : '\0';
    const bool signed0 = c0 == 'N' || c0 == 'S' || c0 == 'E' || c0 == 'W' || c0 == '+' || c0 == '-';
    // A hemisphere letter or sign is skipped here and applied only to the finished sum.
    const std::size_t start = signed0 ? 2 : 1;

    // 1-based first positions of the marks, 0 when absent; one pass.
    std::size_t caret = 0, degSign = 0, dMark = 0, star = 0, dot = 0, comma = 0, apos = 0, mMark = 0, quote = 0;
    for (std::size_t i = 0; i < L; ++i) {
        std::size_t* slot = nullptr;
        switch (s[i]) {
            case '^': slot = &caret; break;
            case '\xB0': slot = &degSign; break;
            case 'd': slot = &dMark; break;
            case '*': slot = &star; break;
            case '.': slot = &dot; break;
            case ',': slot = &comma; break;
            case '\'': slot = &apos; break;
            case 'm': slot = &mMark; break;
            case '"': slot = &quote; break;
            default: break;
        }
        // Only the first occurrence is kept; a repeated mark stays inside a part's text and is
        // left to Number to judge.
        if (slot != nullptr && *slot == 0) *slot = i + 1;
    }

    // The first kind of degree mark found wins.
    std::size_t p = caret != 0 ? caret : degSign != 0 ? degSign : dMark != 0 ? dMark : star;

    std::string_view degText;
    std::size_t ms;               // where the minutes begin
    bool closedMinutes = false;   // packed DDDMM.mmm: an apostrophe follows the text
    if (p != 0) {
        degText = Mid(s, start, p - 1);
        ms = p + 1;
    } else {
        // The decimal mark decides only when there is no degree mark; a dot is preferred to a
        // comma.
        p = dot != 0 ? dot : comma;
        // A mark at position 5 or before leaves room for a sign and three digits of degrees.
        // "N45.5" has its dot at 4 and is read as 45.5 degrees.
        if (p != 0 && p <= 5) {  // decimal degrees
            degText = Mid(s, start, L);
            // Past the end of the text, so no minutes are looked for below.
            ms = L + 1;
        } else if (p != 0) {  // the two digits before the mark begin the minutes
            // "N4530.50" has its dot at 6, so the minutes begin at 4: degrees "45", minutes
            // "30.50", together 45.508333. As p is at least 6 here, neither subtraction can wrap.
            ms = p - 2;
            degText = Mid(s, start, p - 3);
            closedMinutes = true;
        } else if (L <= 5) {  // whole degrees
            degText = Mid(s, start, L);
            // Whole degrees have at most 5 characters, so 99 lies beyond any of them and no
            // minutes are read, as for decimal degrees.
            ms = 99;
        } else {
            return std::nullopt;
        }
    }
    std::optional<long double> deg = Number(degText, altDecimalSep);
    if (!deg) return std::nullopt;
    long double value = *deg;

    std::size_t q = apos;
    // Packed minutes without an apostrophe run to the end of the text. This comes before the test
    // of mMark, so an "m" does not close packed minutes.
    if (q == 0 && closedMinutes) q = L + 1;
    if (q == 0) q = mMark;
    // Text after the degree mark counts as minutes even when no mark closes it: "N45^30.5" gives
    // 45 degrees and 30.5 minutes. With nothing after the mark, as in "N45^", q stays 0 and the
    // degrees stand alone.
    if (q == 0 && ms <= L) q = L + 1;
    if (q != 0) {
        // The minute mark must leave at least one character for the minutes, so "45^'" is not
        // read.
        if (q <= ms) return std::nullopt;
        std::optional<long double> minutes = Number(Mid(s, ms, q - 1), altDecimalSep);
        if (!minutes) return std::nullopt;
        value += *minutes / 60.0L;

        std::size_t r = quote;
        // Seconds may lack their closing quote: in "45^30'15" they run to the end. When the minute
        // mark is the last character, or was assumed at L + 1, there are none.
        if (r == 0 && q < L) r = L + 1;
        if (r != 0) {
            std::optional<long double> seconds = Number(Mid(s, q + 1, r - 1), altDecimalSep);
            if (!seconds) return std::nullopt;
            value += *seconds / 3600.0L;
        }
    }
    value *= DegToRad;
    // Negating the whole sum carries minutes and seconds the same way as the degrees: "S45^30'" is
    // -45.5 degrees, not -44.5.
    if (c0 == 'S' || c0 == 'W' || c0 == '-') value = -value;
    return static_cast<double>(value);
}

bool SetPointPosition(PointRecord& rec, char altDecimalSep) {
    // A longitude text or a zone is needed to go on; with neither, the record stays as it is.
    if (rec.LonText.empty() && rec.Zone.empty()) return false;
    const std::string& zone = rec.Zone;
    if (!zone.empty() && zone != "--") {
        // A grid zone is not converted: the point keeps its position.
        if (zone[0] != '#') return false;
        rec.Lat = 3.14159265526;
        rec.Lon = 0;
        return false;
    }
    std::optional<double> lat = ParseCoord(rec.LatText.str(), altDecimalSep);
    if (!lat) return false;
    std::optional<double> lon = ParseCoord(rec.LonText.str(), altDecimalSep);
    // Both values are checked before either is stored, so a bad longitude cannot leave a new
    // latitude beside an old longitude.
    if (!lon || !OnGlobe(*lat, *lon)) return false;
    rec.Lat = *lat;
    rec.Lon = *lon;
    return true;
}

std::string MonthNumber(std::string_view text) {
    std::string upper = FoldCase(text);
    for (int i = 0; i < 12; ++i) {
        if (upper == kMonthNames[i]) {
            int m = i + 1;
            // Always two digits: index 2 gives "03", index 9 gives "10".
            return std::string{static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10)};
        }
    }
    // "00" still passes as digits in ParseRovaDateTime; DayCountOf then rejects month 0, so an
    // unknown name leaves the date unread.
    return "00";
}

namespace {
std::string ZeroPrefixed(std::string_view text) {
    std::string s(1, '0');
    s.append(text);
    return s;
}
}  // namespace

std::string PadDay(std::string_view text) {
    // An empty text stays empty, and the digit check in ParseRovaDateTime then refuses the date.
    if (text.size() == 1) return ZeroPrefixed(text);
    return std::string(text);
}

std::string NormMonth(std::string_view text) {
    if (text.size() == 2) return std::string(text);
    if (text.size() < 2) return ZeroPrefixed(text);
    return MonthNumber(text);
}

std::optional<std::string> ExpandYear(std::string_view text) {
    if (text.size() != 2) return std::string(text);
    int64_t n = 0;
    try {
        n = ParseInteger(text);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
    // "79" becomes "2079" and "80" becomes "1980". The original text is appended rather than n, so
    // "05" keeps its zero and gives "2005".
    return (n < 80 ? "20" : "19") + std::string(text);
}

std::optional<double> ParseTimeOfDay(std::string_view text) {
    std::string_view t = StripBlanks(text);
    std::size_t c1 = t.find(':');
    if (c1 == std::string_view::npos) return std::nullopt;
    std::size_t c2 = t.find(':', c1 + 1);
    std::optional<unsigned> h = Digits(t.substr(0, c1), 1, 2);
    // With no second colon the count is npos, so the minutes take the rest of the text.
    std::optional<unsigned> m = Digits(t.substr(c1 + 1, c2 == std::string_view::npos ? c2 : c2 - c1 - 1), 1, 2);
    // Missing seconds count as 0, but a second colon with nothing after it fails, as Digits wants
    // at least one digit. A third colon would fall into the seconds and fail as well.
    std::optional<unsigned> s =
        c2 == std::string_view::npos ? std::optional<unsigned>(0) : Digits(t.substr(c2 + 1), 1, 2);
    if (!h || !m || !s || *h > 23 || *m > 59 || *s > 59) return std::nullopt;
    // "12:30" is 45000 seconds, or 0.5208333 of a day.
    return static_cast<double>((*h * 3600 + *m * 60 + *s) / 86400.0L);
}

// Tries the fixed 19-character shape first, then splits the text into three date parts and a time.
// The lengths of the parts settle their order where they can, and the format letter settles the
// rest. Each failed step ends with no result.
std::optional<double> ParseRovaDateTime(std::string_view text, std::string_view dateFormat, int32_t tzMinutes) {
    if (dateFormat.empty()) return std::nullopt;
    char k = dateFormat[0];
    if (k >= 'a' && k <= 'z') k = static_cast<char>(k - 'a' + 'A');
    if (std::optional<double> t = ParseCommonDateTime(text, k, tzMinutes)) return t;

    // The dot is only the fallback because the time may contain one: in "2020-03-04 12:30:15.5"
    // the hyphen is chosen.
    char sep = '.';
    if (text.find('/') != std::string_view::npos) {
        sep = '/';
    } else if (text.find('-') != std::string_view::npos) {
        sep = '-';
    }
    std::string_view rest = text;
    std::string a(SplitAt(rest, sep));
    std::string b(SplitAt(rest, sep));
    std::size_t blank = rest.find(' ');
    std::string c(rest.substr(0, blank));
    // The time keeps its leading blank; ParseTimeOfDay strips blanks at both ends.
    std::string timePart(blank == std::string_view::npos ? std::string_view() : rest.substr(blank));

    enum class Order { MonthDayYear, YearMonthDay, DayMonthYear } order;
    auto expand = [](std::string& part) {
        std::optional<std::string> y = ExpandYear(part);
        if (!y) return false;
        part = *y;
        return true;
    };
    if (a.size() == 3) {  // a month name first
        a = NormMonth(a);
        b = PadDay(b);
        if (!expand(c)) return std::nullopt;
        order = Order::MonthDayYear;
    } else {
        if (b.size() == 3) b = NormMonth(b);
        // A four-character first part is the year whatever the format says: "2020-03-04" is 4
        // March 2020 even with a format beginning with "d".
        if (a.size() == 4) {
            c = PadDay(c);
            order = Order::YearMonthDay;
        } else if (c.size() == 4) {
            // With a four-character year in last place only month-first and day-first remain, so a
            // format beginning with "y" is read day-first here.
            if (k == 'M') {
                a = NormMonth(a);
                b = PadDay(b);
                order = Order::MonthDayYear;
            } else {
                a = PadDay(a);
                b = NormMonth(b);
                order = Order::DayMonthYear;
            }
        } else if (k == 'M') {
            a = NormMonth(a);
            b = PadDay(b);
            if (!expand(c)) return std::nullopt;
            order = Order::MonthDayYear;
        } else if (k == 'Y') {
            // No part shows which is the year, so the format letter decides: "20-03-04" is 4 March
            // 2020 with Y and 20 March 2004 in the day-first branch below, while with M it asks
            // for month 20 and is refused.
            if (!expand(a)) return std::nullopt;
            b = NormMonth(b);
            c = PadDay(c);
            order = Order::YearMonthDay;
        } else {
            a = PadDay(a);
            b = NormMonth(b);
            if (!expand(c)) return std::nullopt;
            order = Order::DayMonthYear;
        }
    }
    // The pointers start out in month-day-year order; the two other orders redirect them.
    const std::string* monthText = &a;
    const std::string* dayText = &b;
    const std::string* yearText = &c;
    if (order == Order::YearMonthDay) {
        yearText = &a;
        monthText = &b;
        dayText = &c;
    } else if (order == Order::DayMonthYear) {
        dayText = &a;
        monthText = &b;
    }
    std::optional<unsigned> month = Digits(*monthText, 1, 2);
    std::optional<unsigned> day = Digits(*dayText, 1, 2);
    // A year of one or three digits passes here unexpanded; the range test in DayCountOf has the
    // last word.
    std::optional<unsigned> year = Digits(*yearText, 1, 4);
    if (!month || !day || !year) return std::nullopt;

    // The fraction travels apart from the whole seconds, because ParseTimeOfDay accepts only
    // digits there. DayCountOf adds it, so 0.5 adds half a second.
    std::string fraction;
    NormaliseTime(timePart, fraction);
    std::optional<double> timeOfDay = ParseTimeOfDay(timePart);
    if (!timeOfDay) return std::nullopt;
    long double seconds = 0;
    if (!fraction.empty()) {
        try {
            seconds = ParseSystemFloat(fraction);
        } catch (const ConversionError&) {
            return std::nullopt;
        }
    }
    return DayCountOf(*year, *month, *day, *timeOfDay, tzMinutes, seconds);
}

void SetPointTime(PointRecord& rec, bool trackLine, std::string_view dateFormat, int32_t tzMinutes,
                  const Clock& clock) {
    const std::string& date = rec.DateText;
    const std::string& time = rec.TimeText;
    if (!date.empty() && !time.empty()) {
        // Both texts are short (12 and 11 characters at most).
        char buf[decltype(PointRecord::DateText)::capacity() + 1 + decltype(PointRecord::TimeText)::capacity()];
        std::size_t n = date.copy(buf, date.size());
        buf[n++] = ' ';
        n += time.copy(buf + n, time.size());
        rec.Time = ParseRovaDateTime(std::string_view(buf, n), dateFormat, tzMinutes).value_or(0);
    } else if (!time.empty()) {
        // Without a date the result is just the fraction of a day, and tzMinutes is not applied.
        rec.Time = ParseTimeOfDay(time).value_or(0);
    } else if (!date.empty()) {
        // A date without a time is not used, even on a track line; the current time is taken only
        // when both texts are empty.
        rec.Time = 0;
    } else {
        rec.Time = trackLine ? clock.UtcNow() : 0;
    }
}

}  // namespace dedevuru
