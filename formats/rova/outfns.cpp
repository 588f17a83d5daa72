// The ROVA text writer; see outfns.h.
#include "formats/rova/outfns.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/digits.h"
#include "core/primfns.h"

namespace dedevuru {

namespace {

// Buffered bytes are handed to the sink once they pass this size.
constexpr std::size_t kFlushAt = 1 << 16;

// WriteLine ends each entry with CR LF, so an empty entry becomes a blank line. The last entry
// heads the columns of WriteWaypoint's Full form, ident 10, latitude 13, longitude 14 and symbol
// 16 wide, so the two must change together.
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
    // Text that is too long loses its tail so that the columns after it keep their place: an ident
    // of 12 characters in a width of 10 drops the last two.
    if (text.size() >= width) {
        out.append(text.substr(0, width));
    } else {
        out.append(text);
        out.append(width - text.size(), ' ');
    }
}

}  // namespace

void TrackPointFormatter::Append(std::string& out, double lat, double lon, double time) {
    AppendDegMinColumn(out, lat, 13);
    out.push_back(' ');
    AppendDegMinColumn(out, lon, 14);
    out.push_back(' ');
    AppendDateTime(out, time);
}

// Points of one day share their date text: the general routine runs when the day changes, and for
// the points that follow only the time of day is worked out.
void TrackPointFormatter::AppendDateTime(std::string& out, double t) {
    int64_t ms = DayCountMilliseconds(t);
    // Division rounds toward zero, so -1 ms would otherwise count as day 0 and take that day's
    // date.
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
        // Testing n >= 8 first keeps the unsigned n - 8 from wrapping. When the date does not fit,
        // nothing is cached and the next call takes the general routine again.
        haveDay_ = n >= 8 && n - 8 <= sizeof datePrefix_;
        if (haveDay_) {
            datePrefixLen_ = n - 8;  // the time "HH:nn:ss" is always 8 characters
            std::memcpy(datePrefix_, out.data() + start, datePrefixLen_);
            day_ = days;
        }
        return;
    }
    // The rest is below one day, so the hours stay within 0 to 23: 45296789 ms gives 45296 s,
    // written as 12:34:56.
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

// The extra 4096 bytes take the line that carries the buffer past kFlushAt.
RovaWriter::RovaWriter(ByteSink& sink) : sink_(sink) { buf_.reserve(kFlushAt + 4096); }

void RovaWriter::Append(std::string_view bytes) { buf_.append(bytes); }

void RovaWriter::EndLine() {
    buf_.append("\r\n");
    // Checked at line ends only, so a flush from here never splits a line; a shorter tail stays in
    // buf_ until Flush is called.
    if (buf_.size() >= kFlushAt) Flush();
}

void RovaWriter::Flush() { FlushBuffer(sink_, buf_); }

void RovaWriter::WriteLine(std::string_view text) {
    Append(text);
    EndLine();
}

void RovaWriter::WriteHeader() {
    for (const char* line : kHeader) WriteLine(line);
}

void RovaWriter::WriteWaypoint(const Trecdata& rec, WaypointForm form) {
    buf_.append("W ");
    AppendPadRight(buf_, rec.FullID.Ident, 10);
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
        buf_.append(rec.Comment);
    }
    EndLine();
}

void RovaWriter::WriteRouteHeader(const Trecdata& rec) {
    WriteLine("");
    buf_.append("R ");
    // Route 7 becomes "07", while 12 and negative numbers stay as they are.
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
    // Makes the next point the first of its track, which is marked 1 and carries the name; later
    // ones get 0 and ignore it.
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
