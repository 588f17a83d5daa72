// The ROVA text writer; see outfns.h.
#include "outfns.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "primfns.h"

namespace dedevuru {

namespace {

// Buffered bytes are handed to the sink once they pass this size.
constexpr std::size_t kFlushAt = 1 << 16;

const char* const kHeader[] = {
    "H  SOFTWARE NAME & VERSION",
    "I  ROVA 5.12 01 FREEWARE VERSION",
    "S DateFormat=dd/mm/yy",
    // The times written are UTC, so the zone says so; any other offset makes
    // readers shift every time.
    "S Timezone=+00:00",
    "S Precision=H",
    "S SymbolSet=20",
    "",
    "H R DATUM",
    "M E               WGS 84 100  0.0000000E+00  0.0000000E+00 0 0 0",
    "",
    "H  COORDINATE SYSTEM",
    "U  LAT LON DM",
    "",
    "F ID-------- Latitude      Longitude      Symbol---------- Date       Time     Comment",
};

// Appends text left-justified in width columns (cut on the right).
void AppendPadRight(std::string& out, std::string_view text, std::size_t width) {
    if (text.size() >= width) {
        out.append(text.substr(0, width));
    } else {
        out.append(text);
        out.append(width - text.size(), ' ');
    }
}

// Appends DegMinText(x) right-justified in width columns: padded with spaces
// on the left, or cut to its last width characters.
void AppendDegMinColumn(std::string& out, double x, std::size_t width) {
    std::size_t start = out.size();
    AppendDegMinText(out, x);
    std::size_t n = out.size() - start;
    if (n < width) {
        out.insert(start, width - n, ' ');
    } else if (n > width) {
        out.erase(start, n - width);
    }
}

// The floor of v, 0 <= v < 2^52, without touching the x87 rounding mode:
// the nearest double never lies beyond the next integer, so at most one
// step back is needed.
uint64_t FloorNonNegative(long double v) {
    uint64_t f = static_cast<uint64_t>(static_cast<double>(v));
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
    // Minutes times 1e5, rounded as the general routine rounds: by the
    // extended product away from ties, by the exact value near one.
    long double y = static_cast<long double>(fraction) * 60.0L * 100000.0L;
    uint64_t fl = FloorNonNegative(y);
    long double rest = y - static_cast<long double>(fl);
    uint64_t units;
    if (std::fabs(rest - 0.5L) > 1e-3L) {
        units = fl + (rest > 0.5L ? 1 : 0);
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

void AppendFastDegMinColumn(std::string& out, double x, std::size_t width) {
    char buf[32];
    std::size_t n = FastDegMin(x, buf);
    if (n == 0) {
        AppendDegMinColumn(out, x, width);
    } else if (n < width) {
        out.append(width - n, ' ');
        out.append(buf, n);
    } else {
        out.append(buf + (n - width), width);
    }
}

void Append2(std::string& out, unsigned v) {
    char two[2] = {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
    out.append(two, 2);
}

}  // namespace

void TrackPointFormatter::Append(std::string& out, double lat, double lon, double time) {
    AppendFastDegMinColumn(out, lat, 13);
    out.push_back(' ');
    AppendFastDegMinColumn(out, lon, 14);
    out.push_back(' ');
    AppendDateTime(out, time);
}

void TrackPointFormatter::AppendDateTime(std::string& out, double t) {
    // Whole milliseconds, as AppendDateTimeText takes them.
    long double msl = static_cast<long double>(t) * 86400000.0L;
    if (!(msl >= 0 && msl < 4.0e15L)) {  // before 1900 or beyond any Unix time
        AppendDateTimeText(out, t);
        return;
    }
    uint64_t whole = FloorNonNegative(msl);
    long double rest = msl - static_cast<long double>(whole);
    int64_t ms = static_cast<int64_t>(whole + ((rest > 0.5L || (rest == 0.5L && (whole & 1))) ? 1 : 0));
    int64_t days = ms / 86400000;
    if (!haveDay_ || days != day_) {
        // A new day: the general routine writes it, and its date is kept.
        std::size_t start = out.size();
        AppendDateTimeText(out, t);
        std::size_t n = out.size() - start;
        haveDay_ = n >= 8 && n - 8 <= sizeof datePrefix_;
        if (haveDay_) {
            datePrefixLen_ = n - 8;  // the time "HH:nn:ss" is always 8 characters
            std::memcpy(datePrefix_, out.data() + start, datePrefixLen_);
            day_ = days;
        }
        return;
    }
    unsigned secs = static_cast<unsigned>((ms - days * 86400000) / 1000);
    out.append(datePrefix_, datePrefixLen_);
    Append2(out, secs / 3600);
    out.push_back(':');
    Append2(out, secs / 60 % 60);
    out.push_back(':');
    Append2(out, secs % 60);
}

void AppendTrackPointText(std::string& out, double lat, double lon, double time) {
    AppendDegMinColumn(out, lat, 13);
    out.push_back(' ');
    AppendDegMinColumn(out, lon, 14);
    out.push_back(' ');
    AppendDateTimeText(out, time);
}

std::string TrackPointText(const Trecdata& rec) {
    std::string s;
    AppendTrackPointText(s, rec.Lat, rec.Lon, rec.Time);
    return s;
}

RovaWriter::RovaWriter(ByteSink& sink) : sink_(sink) { buf_.reserve(kFlushAt + 4096); }

void RovaWriter::Append(std::string_view bytes) { buf_.append(bytes); }

void RovaWriter::EndLine() {
    buf_.append("\r\n");
    if (buf_.size() >= kFlushAt) Flush();
}

void RovaWriter::Flush() {
    if (buf_.empty()) return;
    // Cleared before writing: after a failed write the same bytes are not
    // offered again.
    std::string pending;
    pending.swap(buf_);
    buf_.reserve(kFlushAt + 4096);
    sink_.Write(pending);
}

void RovaWriter::WriteLine(std::string_view text) {
    Append(text);
    EndLine();
}

void RovaWriter::WriteHeader() {
    for (const char* line : kHeader) WriteLine(line);
}

void RovaWriter::WriteWaypoint(const Trecdata& rec, char kind) {
    buf_.append("W ");
    AppendPadRight(buf_, rec.FullID.Ident, 10);
    if (kind == 'W') {
        buf_.push_back(' ');
        AppendDegMinColumn(buf_, rec.Lat, 13);
        buf_.push_back(' ');
        AppendDegMinColumn(buf_, rec.Lon, 14);
        buf_.push_back(' ');
        AppendPadRight(buf_, SymbolName(rec.Symbol), 16);
        buf_.push_back(' ');
        AppendDateTimeText(buf_, rec.Time);
        buf_.push_back(' ');
        buf_.append(rec.Comment);
    }
    EndLine();
}

void RovaWriter::WriteRouteHeader(const Trecdata& rec) {
    WriteLine("");
    buf_.append("R ");
    if (rec.RouteNo >= 0 && rec.RouteNo <= 9) buf_.push_back('0');
    buf_.append(std::to_string(rec.RouteNo));
    buf_.push_back(' ');
    buf_.append(rec.FullID.Ident);
    EndLine();
    WriteLine("F ID--------");
}

void RovaWriter::WriteTrackHeader() {
    WriteLine("");
    WriteLine("F Latitude        Longitude    Date       Time     S Comment");
    trkStarted_ = false;
}

void RovaWriter::WriteTrackPoint(std::string_view text, std::string_view name) {
    buf_.append("T ");
    buf_.append(text);
    if (trkStarted_) {
        buf_.append(" 0");
    } else {
        buf_.append(" 1 ");
        buf_.append(name);
        trkStarted_ = true;
    }
    EndLine();
}

}  // namespace dedevuru
