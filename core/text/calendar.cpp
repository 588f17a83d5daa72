// Day counts, Unix times and date texts; see calendar.h.
#include "core/text/calendar.h"

#include <cmath>
#include <string>

#include "core/text/digits.h"

namespace dedevuru {

int64_t UnixSeconds(double t) {
    long double s = (static_cast<long double>(t) - 25569.0L) * 86400.0L;
    if (!(std::fabs(s) < 9.0e18L)) return 0;
    // Rounded half to even, as nearbyint in the default rounding mode, but
    // without its save and restore of the floating-point environment, which
    // cost more than the rest for every track point. The fraction of a
    // floating-point number is exact in its own type.
    const auto whole = static_cast<int64_t>(s);  // toward zero
    const long double fraction = s - static_cast<long double>(whole);
    const bool odd = (whole & 1) != 0;
    if (fraction > 0.5L || (fraction == 0.5L && odd)) return whole + 1;
    if (fraction < -0.5L || (fraction == -0.5L && odd)) return whole - 1;
    return whole;
}

std::string UnixTimeText(double t) { return std::to_string(UnixSeconds(t)); }

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 693899: days from 0000-03-01 to 1899-12-30 in the proleptic Gregorian calendar.
    return era * 146097 + static_cast<int64_t>(doe) - 693899;
}

void CivilFromDays(int64_t dayCount, int64_t& year, unsigned& month, unsigned& day) {
    int64_t z = dayCount + 693899;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int64_t>(yoe) + era * 400 + (month <= 2);
}

int64_t DayCountMilliseconds(double t) {
    long double msl = static_cast<long double>(t) * 86400000.0L;
    if (msl >= 0 && msl < 4.0e15L) {
        // The usual case, without touching the x87 rounding mode.
        uint64_t whole = FloorNonNegative(msl);
        long double rest = msl - static_cast<long double>(whole);
        return static_cast<int64_t>(whole + ((rest > 0.5L || (rest == 0.5L && (whole & 1))) ? 1 : 0));
    }
    return std::fabs(msl) < 1.0e17L ? static_cast<int64_t>(std::nearbyint(msl)) : 0;
}

void AppendDateTimeText(std::string& out, double t) {
    // Whole milliseconds first, as the day count carries float noise.
    int64_t ms = DayCountMilliseconds(t);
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

}  // namespace dedevuru
