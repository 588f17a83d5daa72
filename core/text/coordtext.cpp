// Fixed-point and coordinate formats; see coordtext.h.
#include "core/text/coordtext.h"

#include <charconv>
#include <cmath>

#include "core/text/digits.h"
#include "core/text/fields.h"

namespace dedevuru {

void AppendFixed(std::string& out, long double v, int decimals) {
    static constexpr long double kPow10[] = {1.0L, 10.0L, 100.0L, 1000.0L, 10000.0L, 100000.0L, 1000000.0L};
    if (decimals >= 0 && decimals <= 6) {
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
                for (int k = 0; k < decimals; ++k) {
                    *--p = static_cast<char>('0' + r % 10);
                    r /= 10;
                }
                if (decimals > 0) *--p = '.';
                do {
                    *--p = static_cast<char>('0' + r % 10);
                    r /= 10;
                } while (r != 0);
                if (std::signbit(v)) *--p = '-';
                out.append(p, end);
                return;
            }
        }
    }
    char buf[128];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (res.ec == std::errc()) {
        out.append(buf, res.ptr);
    } else {
        // Beyond any coordinate or time this system meets; keep it short.
        auto r2 = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, decimals);
        out.append(buf, r2.ptr);
    }
}

namespace {

// f * 6000000 rounded to a whole number, halves to the even one, computed
// exactly; f is the fraction of a degree (0 <= f < 1), so the result is the
// minutes in units of 1e-5. Returns false when f is too small to matter here.
bool ExactMinuteUnits(double f, uint64_t& units) {
    int e;
    double m = std::frexp(f, &e);  // f = m * 2^e, 0.5 <= m < 1
    if (m == 0) return false;
    uint64_t fm = static_cast<uint64_t>(std::ldexp(m, 53));  // f = fm / 2^s
    int s = 53 - e;
    // N = fm * 6000000 = H * 2^32 + L, exactly.
    uint64_t lo = (fm & 0xFFFFFFFFu) * 6000000u;
    uint64_t H = (fm >> 32) * 6000000u + (lo >> 32);
    uint64_t L = lo & 0xFFFFFFFFu;
    int t = s - 32;  // N / 2^s = H / 2^t + L / 2^s
    if (t < 1 || t > 62) return false;
    uint64_t q = H >> t;
    uint64_t restHigh = H & ((uint64_t{1} << t) - 1);  // remainder = restHigh * 2^32 + L
    uint64_t half = uint64_t{1} << (t - 1);            // half of 2^s, in units of 2^32
    bool above = restHigh > half || (restHigh == half && L > 0);
    bool tie = restHigh == half && L == 0;
    units = q + ((above || (tie && (q & 1))) ? 1 : 0);
    return true;
}

// Writes DegMinText(x) into buf (room for 32 bytes) with the arithmetic of
// AppendDegMinText. Returns the length, or 0 when the value is left to
// AppendDegMinText (not finite, or beyond any angle).
std::size_t FastDegMin(double x, char* buf) {
    if (!(std::fabs(x) < 1e12)) return 0;
    char* p = buf;
    *p++ = x >= 0 ? '+' : '-';
    long double a = std::fabs(static_cast<long double>(x));
    double d = static_cast<double>(a * RadToDeg + 1.666666666666666667e-8L);
    // d is below 1e14 and not negative: truncation is the integer part, and
    // the fraction is exact.
    uint64_t whole = static_cast<uint64_t>(d);
    double fraction = d - static_cast<double>(whole);
    // Minutes times 1e5, rounded as printf rounds the exact value. The double
    // product is off by less than 1e-9 of a unit, so away from a tie it
    // rounds the same; near one the exact integer computation decides.
    double y = fraction * 6000000.0;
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
    for (int k = 4; k >= 0; --k) {
        p[k] = static_cast<char>('0' + decimals % 10);
        decimals /= 10;
    }
    p += 5;
    *p++ = '\'';
    return static_cast<std::size_t>(p - buf);
}

}  // namespace

void AppendDegMinText(std::string& out, double x) {
    char buf[32];
    if (std::size_t n = FastDegMin(x, buf)) {
        out.append(buf, n);
        return;
    }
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
    if (!std::isfinite(M)) M = 0;
    std::size_t start = out.size();
    AppendFixed(out, M, 5);
    if (out.size() - start < 8) out.insert(start, 1, '0');
    out.push_back('\'');
}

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
    AppendFixed(out, static_cast<long double>(x) * 60.0L * RadToDeg, 5);
}

std::string MinutesText(double x) {
    std::string s;
    AppendMinutesText(s, x);
    return s;
}

}  // namespace dedevuru
