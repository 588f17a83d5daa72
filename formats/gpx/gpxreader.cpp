// The GPX reader; see gpxreader.h.
#include "formats/gpx/gpxreader.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/bounds.h"
#include "core/text/calendar.h"
#include "core/text/coordtext.h"
#include "core/text/cp1252.h"
#include "core/text/vocabulary.h"

namespace dedevuru {

namespace {

// Turns a stream of XML events into waypoints, routes and tracks for a PointSink. StartElement
// counts the depth and marks where a point, route, track, segment, extensions block or text field
// opened; EndElement compares the current depth with these marks to know what closes. Text gathers
// characters while a field is open, EndField stores or forwards them, and EndPoint converts and
// delivers the finished point. As a point is delivered at its end tag, its name, time and symbol
// may come in any order within it.
bool ReadNumber(std::string_view text, double& value) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                             text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    // std::from_chars takes a minus sign but no plus sign, so "+59.5" would fail without this.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto res = std::from_chars(text.data(), end, value);
    // The whole text must be used up, so "59.5N" fails; isfinite turns away "inf" and "nan", which
    // from_chars reads as numbers.
    return !text.empty() && res.ec == std::errc() && res.ptr == end && std::isfinite(value);
}

// n digits at text[at] as a number; false when they are not all digits.
bool Digits(std::string_view text, std::size_t at, std::size_t n, int& value) {
    if (at + n > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

// Reads date and clock at fixed positions, then an optional fraction and an optional zone; any
// text left over makes the result 0. A time without a zone counts as UTC.
double ParseGpxTime(std::string_view text) {
    text = Trim(text);
    int year, month, day, hour, minute, second;
    // The length test stands before text[4], so the fixed positions read after it are inside the
    // text.
    if (!Digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !Digits(text, 5, 2, month) ||
        text[7] != '-' || !Digits(text, 8, 2, day) || (text[10] != 'T' && text[10] != 't' && text[10] != ' ') ||
        !Digits(text, 11, 2, hour) || text[13] != ':' || !Digits(text, 14, 2, minute) || text[16] != ':' ||
        !Digits(text, 17, 2, second))
        return 0;
    // Second 60 is let through for leap seconds: 23:59:60 comes out as 00:00:00 of the next day.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return 0;
    std::size_t at = 19;
    double fraction = 0;
    if (at < text.size() && text[at] == '.') {
        double scale = 0.1;
        ++at;
        const std::size_t first = at;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10) fraction += (text[at] - '0') * scale;
        // A point with no digit after it is no valid fraction.
        if (at == first) return 0;
    }
    int64_t offset = 0;  // seconds east of UTC
    if (at < text.size()) {
        const char sign = text[at];
        int zh = 0, zm = 0;
        // Z must be the last character. Otherwise the zone may be +02:00, +0200 or +02, up to 14
        // hours, with nothing behind it.
        if ((sign == 'Z' || sign == 'z') && at + 1 == text.size()) {
        } else if ((sign == '+' || sign == '-') && Digits(text, at + 1, 2, zh) && zh <= 14 &&
                   ((text.size() == at + 6 && text[at + 3] == ':' && Digits(text, at + 4, 2, zm)) ||
                    (text.size() == at + 5 && Digits(text, at + 3, 2, zm)) || text.size() == at + 3) &&
                   zm <= 59) {
            // East of UTC is positive and is subtracted below: 12:00:00+02:00 gives 7200 and so
            // 10:00:00 UTC.
            offset = (sign == '-' ? -1 : 1) * (zh * 3600 + zm * 60);
        } else {
            return 0;
        }
    }
    // 25569 is the day count of 1970-01-01. 1970-01-02T00:00:00Z gives 86400 here and the day
    // count 25570 at the end.
    int64_t unix = (DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - 25569) * 86400 +
                   hour * 3600 + minute * 60 + second - offset;
    // Rounds to whole seconds before the range test, so a time rounded past the last allowed
    // second is refused too.
    if (fraction >= 0.5) ++unix;
    if (unix < kFirstUnixSecond || unix > kLastUnixSecond) return 0;
    const double dayCount = static_cast<double>(unix) / 86400.0 + 25569.0;
    return dayCount == 0 ? 0 : dayCount;
}

std::string GpxReader::Cp1252(std::string_view utf8) {
    std::string out = Utf8ToCp1252(Trim(utf8), '?');
    // Compares counts because the source may hold question marks of its own: "Why?" has one before
    // and after and is no loss. The flag stays set for the rest of the document.
    if (std::count(out.begin(), out.end(), '?') > std::count(utf8.begin(), utf8.end(), '?')) replaced_ = true;
    // Lines of a description are one text to Olex.
    for (char& c : out)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return out;
}

std::string GpxReader::TrackText() const {
    return trackDesc_.empty() ? trackName_ : trackName_ + "|" + trackDesc_;
}

void GpxReader::StartPoint(Point kind, const std::vector<XmlAttribute>& attributes) {
    kind_ = kind;
    pointDepth_ = depth_;
    double lat = NAN, lon = NAN;
    bool haveLat = false, haveLon = false;
    for (const XmlAttribute& a : attributes) {
        if (a.name == "lat") haveLat = ReadNumber(a.value, lat);
        if (a.name == "lon") haveLon = ReadNumber(a.value, lon);
    }
    // A missing or unreadable attribute fails as an out-of-range one does; the limits themselves,
    // such as latitude 90, are valid. EndPoint acts on the result.
    positionValid_ = haveLat && haveLon && lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180;
    if (positionValid_) {
        rec_.Lat = static_cast<double>(lat * DegToRad);
        rec_.Lon = static_cast<double>(lon * DegToRad);
    }
    name_.clear();
    desc_.clear();
    cmt_.clear();
    sym_.clear();
    time_.clear();
    pointStyle_ = BlockStyle();
}

void GpxReader::EndPoint() {
    pointDepth_ = 0;
    if (!positionValid_) {
        ++leftOut_;
        return;
    }
    PointRecord& rec = rec_;
    rec.Ident = Cp1252(name_);
    const std::string& about = desc_.empty() ? cmt_ : desc_;
    rec.Comment.clear();
    // Name "Fyr" with description "Red light" gives "Fyr|Red light"; a blank description leaves
    // the comment empty, without the name.
    if (!Trim(about).empty()) rec.Comment = rec.Ident + "|" + Cp1252(about);
    // Cutting by bytes is possible here because the text is already in code page 1252, with one
    // byte to a character.
    if (rec.Comment.size() > kMaxCommentBytes) rec.Comment.resize(kMaxCommentBytes);
    rec.Time = ParseGpxTime(time_);
    const std::string sym = Cp1252(sym_);
    rec.Symbol = SymbolIndex(sym);
    // The spelling of the document is kept only when it names a known symbol; otherwise the
    // default index goes out with no text.
    if (rec.Symbol > 0) {
        rec.SymbolText = sym;
    } else {
        rec.Symbol = kDefaultSymbol;
        rec.SymbolText.clear();
    }
    ++pointsRead_;
    if (kind_ == Point::TrackPoint) {
        // A trkpt without a valid position has returned above, so the flag waits for the first
        // valid point of the segment, which then carries NewTrk 1.
        rec.NewTrk = firstOfSegment_ ? 1 : 0;
        firstOfSegment_ = false;
        sink_.TrackPoint(rec);
    } else if (kind_ == Point::Waypoint && !pointStyle_.empty()) {
        // A wpt is a block of its own: its style ends with it.
        rec.NewTrk = 0;
        sink_.StyleBlock(pointStyle_);
        sink_.Waypoint(rec);
        sink_.StyleBlock(BlockStyle());
    } else {
        rec.NewTrk = 0;
        sink_.Waypoint(rec);
    }
}

void GpxReader::StartField(std::string_view name) {
    if (name == "name") {
        field_ = Field::Name;
    } else if (name == "desc") {
        field_ = Field::Desc;
    } else if (name == "cmt") {
        field_ = Field::Cmt;
    } else if (name == "sym" && pointDepth_) {
        field_ = Field::Sym;
    } else if (name == "time" && pointDepth_) {
        field_ = Field::Time;
    } else {
        return;
    }
    fieldDepth_ = depth_;
    text_.clear();
}

void GpxReader::EndField() {
    // The state is reset before the text is filed, so every return below leaves no field open.
    const Field field = field_;
    field_ = Field::None;
    fieldDepth_ = 0;
    if (field == Field::LineColour || field == Field::RouteType || field == Field::SetName) {
        BlockStyle& style = pointDepth_ ? pointStyle_ : blockStyle_;
        std::string& slot = field == Field::LineColour ? style.LineColour
                          : field == Field::RouteType  ? style.RouteType : style.SetName;
        slot = Cp1252(text_);
        return;
    }
    // The point is tested first, because routeDepth_ or trackDepth_ is also set while a rtept or
    // trkpt is open.
    if (pointDepth_) {
        std::string* slot = field == Field::Name ? &name_ : field == Field::Desc ? &desc_
                          : field == Field::Cmt  ? &cmt_  : field == Field::Sym  ? &sym_ : &time_;
        // Swapping avoids a copy; what it leaves in text_ is cleared when the next field starts.
        slot->swap(text_);
    } else if (routeDepth_ && !trackDepth_) {
        if (field == Field::Name) sink_.RetitleRoute(Cp1252(text_));
    } else if (trackDepth_) {
        if (field == Field::Name) trackName_ = Cp1252(text_);
        // A desc wins over a cmt in either order: it replaces a cmt read earlier, and a later cmt
        // finds the place taken.
        if (field == Field::Desc || (field == Field::Cmt && trackDesc_.empty())) trackDesc_ = Cp1252(text_);
    }
}

void GpxReader::StartExtension(std::string_view name) {
    if (name == "Linjefarge") {
        field_ = Field::LineColour;
    } else if (name == "Rutetype") {
        field_ = Field::RouteType;
    } else if (name == "Plottsett") {
        field_ = Field::SetName;
    } else {
        return;
    }
    fieldDepth_ = depth_;
    text_.clear();
}

void GpxReader::StartElement(std::string_view name, const std::vector<XmlAttribute>& attributes) {
    // Counted before any early return, since EndElement takes one level off for every element;
    // otherwise the marks would match the wrong end tags.
    ++depth_;
    if (depth_ == 1) sawGpx_ = name == "gpx";
    // Text goes on being collected, so <name>A<b>B</b></name> reads as "AB".
    if (fieldDepth_) return;  // markup inside a text element
    // Inside extensions only this program's own are read, and nothing in
    // them is taken for a point or a field of GPX.
    if (extensionsDepth_) {
        if (ownExtensions_ && depth_ == extensionsDepth_ + 1) StartExtension(name);
        return;
    }
    if (name == "extensions") {
        // Ours are in a wpt, rtept, trkpt, rte or trk.
        const uint64_t owner =
            pointDepth_ ? pointDepth_ : segmentDepth_ ? 0 : routeDepth_ ? routeDepth_ : trackDepth_;
        extensionsDepth_ = depth_;
        // The block must be a direct child of its owner: with a rte at depth 2, one at depth 3
        // counts. In a trkseg outside a point the owner is 0, so nothing there is read as the
        // trk's style.
        ownExtensions_ = owner && depth_ == owner + 1;
        return;
    }
    if (pointDepth_) {
        // Direct children only, so a name nested deeper in a point does not become the point's
        // name.
        if (depth_ == pointDepth_ + 1) StartField(name);
        return;
    }
    if (name == "wpt") {
        StartPoint(Point::Waypoint, attributes);
    } else if (name == "rtept") {
        StartPoint(Point::RoutePoint, attributes);
    } else if (name == "trkpt") {
        StartPoint(Point::TrackPoint, attributes);
    } else if (name == "rte") {
        routeDepth_ = depth_;
        blockStyle_ = BlockStyle();
        // The title is not known yet; EndField supplies it through RetitleRoute when the name
        // closes.
        sink_.BeginRoute("");
    } else if (name == "trk") {
        trackDepth_ = depth_;
        trackName_.clear();
        trackDesc_.clear();
        blockStyle_ = BlockStyle();
    } else if (name == "trkseg") {
        segmentDepth_ = depth_;
        sink_.BeginTrack(TrackText());
        // The trk's style is held until a track is open at the sink, and is sent again for each
        // segment, as each is a track of its own.
        if (!blockStyle_.empty()) sink_.StyleBlock(blockStyle_);
        firstOfSegment_ = true;
    } else if ((routeDepth_ && depth_ == routeDepth_ + 1) || (trackDepth_ && depth_ == trackDepth_ + 1)) {
        StartField(name);
    }
}

void GpxReader::EndElement(std::string_view) {
    // An element that is closing has depth 1 or more, so a mark of 0 never matches.
    if (fieldDepth_ == depth_) {
        EndField();
    } else if (extensionsDepth_ == depth_) {
        extensionsDepth_ = 0;
        // A route's points follow its extensions.
        if (ownExtensions_ && !pointDepth_ && routeDepth_ && !blockStyle_.empty()) sink_.StyleBlock(blockStyle_);
    } else if (pointDepth_ == depth_) {
        EndPoint();
    } else if (segmentDepth_ == depth_) {
        segmentDepth_ = 0;
        sink_.DescribeTrack(TrackText());
    } else if (routeDepth_ == depth_) {
        routeDepth_ = 0;
        // An empty style ends the route's own, so that it does not carry over to what follows.
        if (!blockStyle_.empty()) sink_.StyleBlock(BlockStyle());
    } else if (trackDepth_ == depth_) {
        trackDepth_ = 0;
        if (!blockStyle_.empty()) sink_.StyleBlock(BlockStyle());
    }
    --depth_;
}

void GpxReader::Text(std::string_view text) {
    if (field_ == Field::None) return;
    // Appends, so text may arrive in several pieces; the cap bounds the memory one element can
    // take.
    if (text_.size() < kMaxCommentBytes) text_.append(text.substr(0, kMaxCommentBytes - text_.size()));
}

}  // namespace dedevuru
