// The ROVA text writer; see rovatext.h.
#include "formats/rova/rovatext.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/text/calendar.h"
#include "core/text/coordtext.h"
#include "core/text/digits.h"
#include "core/text/fields.h"
#include "core/text/minuteunits.h"

namespace dedevuru {

namespace {

// Buffered bytes are handed to the sink once they pass this size.
constexpr std::size_t kFlushAt = 1 << 16;

// Written for a comma where a reader would take it for the separator.
constexpr char kCommaStandIn = '_';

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

}  // namespace

namespace {

// The degree-minute text of x right-aligned in width columns at p, with the
// arithmetic of AppendDegMinColumn: the same rounding of the minutes, their
// digits from a table. False (nothing written that counts) for what is left
// to it: minutes within a hair of a rounding tie, 1000 degrees and more, a
// text wider than the column, values not finite.
bool FastDegMinColumn(double x, std::size_t width, char* p) {
    const long double a = std::fabs(static_cast<long double>(x));
    const double d = static_cast<double>(a * RadToDeg + 1.666666666666666667e-8L);
    if (!(d < 1000.0)) return false;
    const unsigned whole = static_cast<unsigned>(d);
    const double fraction = d - static_cast<double>(whole);
    const double y = fraction * 6000000.0;
    const unsigned fl = static_cast<unsigned>(y);
    const double rest = y - static_cast<double>(fl);
    if (!(std::fabs(rest - 0.5) > 1e-3)) return false;
    unsigned units = fl + (rest > 0.5 ? 1u : 0u);  // minutes times 1e5, 0 to 6000000
    const std::size_t n = whole < 10 ? 12 : whole < 100 ? 13 : 14;
    if (n > width) return false;
    std::memset(p, ' ', width);
    char* e = p + width;
    const unsigned minutes = units / 100000;  // 60 when the minutes round up to it
    PutDegMinDigits(e, whole, minutes, units - minutes * 100000);
    e[-static_cast<std::ptrdiff_t>(n)] = x >= 0 ? '+' : '-';
    return true;
}

}  // namespace

void TrackPointFormatter::Append(std::string& out, double lat, double lon, double time) {
    // The common case is made in buf and appended at once; anything left to
    // the general routines goes straight to out after what buf holds.
    char buf[13 + 1 + 14 + 1 + sizeof datePrefix_ + 8];
    std::size_t n = 0;
    if (FastDegMinColumn(lat, 13, buf)) {
        n = 13;
    } else {
        AppendDegMinColumn(out, lat, 13);
    }
    buf[n++] = ' ';
    if (FastDegMinColumn(lon, 14, buf + n)) {
        n += 14;
    } else {
        out.append(buf, n);
        n = 0;
        AppendDegMinColumn(out, lon, 14);
    }
    buf[n++] = ' ';
    if (std::size_t k = SameDayDateTime(time, buf + n)) {
        out.append(buf, n + k);
        return;
    }
    out.append(buf, n);
    AppendDateTime(out, time);
}

std::size_t TrackPointFormatter::SameDayDateTime(double t, char* p) const {
    if (!haveDay_) return 0;
    const int64_t ms = DayCountMilliseconds(t);
    if (ms < 0 || ms / 86400000 != day_) return 0;
    const unsigned secs = static_cast<unsigned>((ms - day_ * 86400000) / 1000);
    std::memcpy(p, datePrefix_, datePrefixLen_);
    p += datePrefixLen_;
    Put2(p, secs / 3600);
    p[2] = ':';
    Put2(p + 3, secs / 60 % 60);
    p[5] = ':';
    Put2(p + 6, secs % 60);
    return datePrefixLen_ + 8;
}

void TrackPointFormatter::AppendDateTime(std::string& out, double t) {
    int64_t ms = DayCountMilliseconds(t);
    if (ms < 0) {  // before 1900: no cached date
        AppendDateTimeText(out, t);
        return;
    }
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
    char buf[sizeof datePrefix_ + 8];
    out.append(buf, SameDayDateTime(t, buf));
}

void AppendTrackPointText(std::string& out, double lat, double lon, double time) {
    AppendDegMinColumn(out, lat, 13);
    out.push_back(' ');
    AppendDegMinColumn(out, lon, 14);
    out.push_back(' ');
    AppendDateTimeText(out, time);
}

std::string TrackPointText(const PointRecord& rec) {
    std::string s;
    AppendTrackPointText(s, rec.Lat, rec.Lon, rec.Time);
    return s;
}

// The buffer starts small and grows to the flush size only for a target that
// needs it: most are small, and many runs end before their first point.
RovaText::RovaText(ByteSink& sink) : sink_(sink) { buf_.reserve(4096); }

void RovaText::Append(std::string_view bytes) { buf_.append(bytes); }

void RovaText::EndLine() {
    buf_.append("\r\n");
    if (buf_.size() >= kFlushAt) Flush();
}

void RovaText::Flush() { FlushBuffer(sink_, buf_); }

void RovaText::WriteLine(std::string_view text) {
    Append(text);
    EndLine();
}

void RovaText::WriteHeader() {
    for (const char* line : kHeader) WriteLine(line);
}

void RovaText::BlankControlsFrom(std::size_t from) {
    if (BlankControls(buf_, from)) namesChanged_ = true;
}

void RovaText::WriteWaypoint(const PointRecord& rec, WaypointForm form) {
    buf_.append("W ");
    // A name never begins with a blank: readers start the name's column at
    // its first non-blank, and the fields after it would shift.
    std::string_view ident = rec.Ident;
    while (!ident.empty() && static_cast<unsigned char>(ident.front()) <= 0x20) {
        if (ident.front() != ' ') namesChanged_ = true;
        ident.remove_prefix(1);
    }
    const std::size_t name = buf_.size();
    AppendPadRight(buf_, ident, 10);
    BlankControlsFrom(name);
    // Readers take a line's separator from its first four characters: a
    // comma there ("W 5,2-1") would make the line comma-separated and lose
    // the point. Tabs are blanked above already.
    for (std::size_t i = name; i < name + 2; ++i) {
        if (buf_[i] == ',') {
            buf_[i] = kCommaStandIn;
            namesChanged_ = true;
        }
    }
    if (form == WaypointForm::Full) {
        buf_.push_back(' ');
        AppendDegMinColumn(buf_, rec.Lat, 13);
        buf_.push_back(' ');
        AppendDegMinColumn(buf_, rec.Lon, 14);
        buf_.push_back(' ');
        AppendPadRight(buf_, SymbolName(rec.Symbol), 16);
        buf_.push_back(' ');
        AppendDateTimeText(buf_, rec.Time);
        buf_.push_back(' ');
        const std::size_t comment = buf_.size();
        buf_.append(rec.Comment);
        BlankControlsFrom(comment);
    }
    EndLine();
}

void RovaText::WriteRouteHeader(const PointRecord& rec) {
    WriteLine("");
    buf_.append("R ");
    if (rec.RouteNo >= 0 && rec.RouteNo <= 9) buf_.push_back('0');
    buf_.append(std::to_string(rec.RouteNo));
    buf_.push_back(' ');
    const std::size_t title = buf_.size();
    buf_.append(rec.Ident);
    BlankControlsFrom(title);
    EndLine();
    WriteLine("F ID--------");
}

void RovaText::WriteTrackHeader() {
    WriteLine("");
    WriteLine("F Latitude        Longitude    Date       Time     S Comment");
    trkStarted_ = false;
}

namespace {
// What surrounds a point's text on the lines after a track's first.
constexpr std::string_view kTrackLead = "T ";
constexpr std::string_view kTrackTail = " 0\r\n";
}  // namespace

void TrackPointFormatter::AppendLine(std::string& out, double lat, double lon, double time) {
    out.append(kTrackLead);
    Append(out, lat, lon, time);
    out.append(kTrackTail);
}

void TrackPointFormatter::AppendLine(std::string& out, const TrackPointStore::Point& p) {
    if (!p.IsExact()) {
        AppendLine(out, p.Lat, p.Lon, p.Time);
        return;
    }
    char line[kExactLineBytes];
    PutExactLine(line, p.LatUnits(), p.LonUnits(), p.UnixSeconds());
    out.append(line, sizeof line);
}

char* TrackPointFormatter::PutExactLine(char* q, int32_t latUnits, int32_t lonUnits, int64_t unixSeconds) {
    static_assert(kExactLineBytes == kTrackLead.size() + 13 + 1 + 14 + 1 + UnixDateTimeText::kLength +
                                         kTrackTail.size());
    std::memcpy(q, kTrackLead.data(), kTrackLead.size());
    q += kTrackLead.size();
    PutDegMinUnitsColumn(q, latUnits, 13);
    q[13] = ' ';
    PutDegMinUnitsColumn(q + 14, lonUnits, 14);
    q[28] = ' ';
    exactDate_.Put(q + 29, unixSeconds);
    q += 29 + UnixDateTimeText::kLength;
    std::memcpy(q, kTrackTail.data(), kTrackTail.size());
    return q + kTrackTail.size();
}

std::string_view TrackPointFormatter::TextOfLine(std::string_view line) {
    return line.substr(kTrackLead.size(), line.size() - kTrackLead.size() - kTrackTail.size());
}

void RovaText::WriteTrackPoint(std::string_view text, std::string_view name) {
    buf_.append(kTrackLead);
    buf_.append(text);
    if (trkStarted_) {
        buf_.append(" 0");
    } else {
        buf_.append(" 1 ");
        const std::size_t from = buf_.size();
        buf_.append(name);
        BlankControlsFrom(from);
        trkStarted_ = true;
    }
    EndLine();
}

void RovaText::WriteTrackLines(std::string_view lines) {
    if (buf_.size() + lines.size() < kFlushAt) {
        buf_.append(lines);
        return;
    }
    // A long run goes to the sink as it is, not through the buffer.
    Flush();
    sink_.Write(lines);
}

}  // namespace dedevuru
