// The Olex file reader; see olexreader.h.
#include "formats/olex/olexreader.h"

#include <charconv>

#include "core/cancel.h"
#include "core/io/gzipsource.h"
#include "core/runresult.h"
#include "core/text/calendar.h"
#include "core/text/fields.h"
#include "core/text/minuteunits.h"
#include "core/io/progress.h"
#include "core/io/targetfile.h"
#include "formats/olex/plainsource.h"

namespace dedevuru {

namespace {

constexpr std::size_t kMTekstPiece = 59;

// Wrapping increment: the counters are 32-bit and a source would need more
// than two billion points to reach the end of the range.
int32_t Next32(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u); }

// ident = head + sep + n, made in place: a mark file names a waypoint every
// few lines.
void AssignNumbered(std::string& ident, std::string_view head, std::string_view sep, int32_t n) {
    char number[16];
    ident.assign(head).append(sep).append(number, std::to_chars(number, number + sizeof number, n).ptr);
}

}  // namespace

void OlexReader::HandOnTrackText() {
    if (!trackTextPending_) return;
    trackTextPending_ = false;
    sink_.DescribeTrack(rec_.Comment);
}

void OlexReader::StartTrack() {
    HandOnTrackText();
    block_ = OlexBlock::Track;
    sink_.BeginTrack("Track-" + std::to_string(tracksStarted_++));
    rec_.Comment.clear();
}

void OlexReader::StartRoute() {
    sink_.BeginRoute("Rute:");
    routeStarted_ = true;
    block_ = OlexBlock::Route;
}

void OlexReader::TakeSymbol(std::string_view name) {
    PointRecord& rec = rec_;
    const bool newSymbol = name != lastSymbolName_;
    if (newSymbol) {
        lastSymbolName_.assign(name);
        lastSymbolIndex_ = SymbolIndex(name);
    }
    if (lastSymbolIndex_ > 0) {
        rec.Symbol = lastSymbolIndex_;
    } else {
        rec.Symbol = kDefaultSymbol;
        ResultCode = rc::SymbolsUnrecognised;
    }
    // Copied only when it differs: a point without time empties it.
    if (newSymbol || rec.SymbolText.size() != lastSymbolName_.size()) rec.SymbolText = lastSymbolName_;
}

bool OlexReader::ExactTrackPoint(std::string_view line) {
    int32_t lat, lon;
    bool negative;
    std::size_t length;
    if (!FiveDecimalUnitsBefore(line, ' ', lat, length) && !PlainUnitsBefore(line, ' ', false, lat, negative, length))
        return false;
    // Cut as the general reading cuts them, so the symbol name is the same.
    std::string_view rest = line.substr(length + 1, kLineRestCap);
    if (!FiveDecimalUnitsBefore(rest, ' ', lon, length) && !PlainUnitsBefore(rest, ' ', false, lon, negative, length))
        return false;
    rest = rest.substr(length + 1, kLineRestCap);
    int64_t seconds;
    if (!PlainUnixSecondsBeforeSpace(rest, seconds, length)) return false;
    // Read this way, 90 and 180 degrees are the last units on the globe.
    constexpr int32_t kMaxLatUnits = 90 * static_cast<int32_t>(kDegreeUnits);
    constexpr int32_t kMaxLonUnits = 180 * static_cast<int32_t>(kDegreeUnits);
    if (lat < -kMaxLatUnits || lat > kMaxLatUnits || lon < -kMaxLonUnits || lon > kMaxLonUnits) return false;
    // A zero (its sign, the dropping of a point without position) is left to
    // the general reading, which sets Lat, Lon and Time as well.
    if (lat == 0 || lon == 0) return false;
    PointRecord& rec = rec_;
    rec.Exact = true;
    rec.LatUnits = lat;
    rec.LonUnits = lon;
    rec.UnixSeconds = seconds;
    TakeSymbol(rest.substr(length + 1, kLineRestCap));
    HandOnTrackPoint();
    return true;
}

void OlexReader::PointLine(std::string_view line) {
    if (pointPending_) EmitWaypoint();
    if (block_ == OlexBlock::Track && exactTracks_ && ExactTrackPoint(line)) return;
    PointRecord& rec = rec_;
    std::string_view rest = line;
    bool latExact, lonExact;
    rec.Lat = ReadMinutes(rest, altDecimalSep_, rec.LatUnits, latExact);
    // Track points may stop after the position: the Olex track lines this
    // program writes have no time.
    bool noTime = false;
    if (block_ == OlexBlock::Track) {
        rec.Lon = ReadMinutesOrLast(rest, noTime, altDecimalSep_, rec.LonUnits, lonExact);
    } else {
        rec.Lon = ReadMinutes(rest, altDecimalSep_, rec.LonUnits, lonExact);
    }
    rec.Exact = latExact && lonExact;
    if (rec.Lat == 0 && rec.Lon == 0) return;  // no position: the point is dropped
    if (!OnGlobe(rec.Lat, rec.Lon)) throw OlexLineError("the position is not on the globe");
    if (noTime) {
        rec.Time = 0;
        rec.UnixSeconds = kNoTimeUnixSeconds;
        rec.Symbol = kDefaultSymbol;
        rec.SymbolText.clear();
        HandOnTrackPoint();
        return;
    }
    rec.Time = ReadUnixTime(rest, rec.UnixSeconds);
    TakeSymbol(rest);

    if (block_ == OlexBlock::Track) {
        HandOnTrackPoint();
    } else {
        pointPending_ = true;
    }
}

void OlexReader::HandOnTrackPoint() {
    PointRecord& rec = rec_;
    if (!setName_.empty()) {
        AssignNumbered(rec.Ident, setName_, "-", setCounters_.Next(setName_));
        sink_.RenameTrack("Track-" + rec.Ident);
        setName_.clear();
    }
    sink_.TrackPoint(rec);
    ++trackPoints_;
}

void OlexReader::HandOnStyle() {
    if (block_ != OlexBlock::None) sink_.StyleBlock(style_);
}

void OlexReader::KeywordLine(std::string_view line) {
    std::string_view value = line;
    std::string_view keyword = CutField(value);
    if (keyword == "Plottsett") {
        // The set's counter starts at 0 and is made when its first point is
        // counted, so "Plottsett" lines without points cost no memory.
        setName_.assign(value);
        style_.SetName.assign(value);
        HandOnStyle();
    } else if (keyword == "Rute") {
        HandOnTrackText();
        routeTitle_.clear();
        if (pointPending_) EmitWaypoint();
        // A new block: text of the last one (a track's name) is no comment
        // of the next mark.
        rec_.Comment.clear();
        setName_.clear();
        style_ = BlockStyle();
        if (value == "Slepestrek" || value == "ARPA-strek") {
            StartTrack();
        } else {
            StartRoute();
            routeTitle_.assign("Route ").append(value);
        }
    } else if (keyword == "Navn") {
        rec_.Comment.assign(value);
        if (block_ == OlexBlock::Track) trackTextPending_ = true;
    } else if (keyword == "Linjefarge") {
        StartTrack();
        style_.LineColour.assign(value);
        HandOnStyle();
    } else if (keyword == "MTekst") {
        std::size_t colon = value.find(':');
        std::string_view piece = colon == std::string_view::npos ? value : value.substr(colon + 1);
        piece = piece.substr(0, kMTekstPiece);
        std::string& comment = rec_.Comment;
        if (comment.find('|') == std::string::npos && comment.size() < kMaxCommentBytes) comment.push_back('|');
        if (comment.size() < kMaxCommentBytes)
            comment.append(piece.substr(0, kMaxCommentBytes - comment.size()));
        if (block_ == OlexBlock::Track) trackTextPending_ = true;
    } else if (keyword == "Rutetype") {
        if (value != "Strek" || block_ == OlexBlock::Route) {
            if (!routeStarted_) throw OlexLineError("\"Rutetype\" line before any route");
            sink_.RetitleRoute(!routeTitle_.empty() ? routeTitle_ : std::string(value) + ":");
        } else if (tracksStarted_ > 0) {
            sink_.RenameTrack("Strek:");
        } else {
            ResultCode = rc::SourceFormat;
        }
        style_.RouteType.assign(value);
        HandOnStyle();
    }
}

void OlexReader::EmitWaypoint() {
    PointRecord& rec = rec_;
    if (setName_.empty()) {
        AssignNumbered(rec.Ident, "W", "", nextWptNo_);
        nextWptNo_ = Next32(nextWptNo_);
    } else {
        AssignNumbered(rec.Ident, setName_, "-", setCounters_.Next(setName_));
    }
    // A waypoint's comment titles its route.
    if (routeStarted_ && !rec.Comment.empty()) sink_.RetitleRoute(rec.Comment);
    sink_.Waypoint(rec);
    if (!routeStarted_) throw OlexLineError("waypoint before any route");
    wptRead_ = Next32(wptRead_);
    pointPending_ = false;
    rec.Comment.clear();
}

void OlexReader::ClassifyLine(std::string_view line) {
    if (line.empty()) return;
    char c = line[0];
    if ((c >= '0' && c <= '9') || c == '-') {
        PointLine(line);
    } else {
        KeywordLine(line);
    }
}

// ---------------------------------------------------------------------------
// Whole source

namespace {

// Spaces and control characters (every byte up to 20) off both ends.
std::string_view TrimControls(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
    return s.substr(b, e - b);
}

}  // namespace

void ReadOlexSource(const OlexReadOptions& options, FrontEnd& ui, OlexReader& reader, const std::string& path,
                    bool gzip, std::optional<std::string_view> bytes) {
    // Lines are counted for the messages; a cancel is looked for every few
    // thousand lines.
    uint64_t lineNo = 0;
    auto classify = [&](std::string_view line) {
        try {
            reader.ClassifyLine(line);
        } catch (const OlexLineError& e) {
            throw OlexLineError(AtLine(lineNo, e.what()), lineNo);
        }
    };
    auto nextLine = [&]() {
        if ((lineNo++ & 0xFFF) == 0) CheckCancel(options.CancelFlag);
    };
    if (!gzip) {
        PlainLineSource src(ui, options.MaxLineBytes, options.ProgressSeconds);
        if (bytes) {
            src.OpenBytes(*bytes);
        } else {
            src.Open(path);
        }
        while (!src.AtEnd()) {
            if (reader.WaypointsRead() >= options.MaxPoints) {
                reader.ResultCode = rc::TooManyWaypoints;
                reader.LimitLine = lineNo + 1;
                break;
            }
            nextLine();
            const std::string& line = src.ReadLine();
            if (!line.empty()) classify(line);
        }
        src.Finish();
        src.Close();
    } else {
        GzipLineSource src(ui, options.MaxLineBytes, options.ProgressSeconds);
        src.ForceZlib(options.ZlibOnly);
        if (bytes) {
            src.OpenBytes(*bytes, path);
        } else {
            src.Open(path);
        }
        // Lines come before their member's trailer is checked: where reading
        // stops early, the member is checked before its lines count. A line
        // that fails in a damaged member fails for the damage.
        bool atLimit = false;
        try {
            for (;;) {
                nextLine();
                const std::string_view raw = src.ReadLineView();
                if (raw.empty()) break;
                std::string_view line = TrimControls(raw);
                if (line.empty()) continue;
                if (reader.WaypointsRead() >= options.MaxPoints) {
                    reader.ResultCode = rc::TooManyWaypoints;
                    reader.LimitLine = lineNo;
                    atLimit = true;
                    break;
                }
                classify(line);
            }
        } catch (const OlexLineError&) {
            src.CheckMember();
            throw;
        } catch (const LineTooLongError&) {
            src.CheckMember();
            throw;
        }
        // At the limit the members after this one are left unread.
        if (atLimit) {
            src.CheckMember();
            src.Abandon();
        } else {
            src.Close();
        }
    }
    reader.Finish();
}

}  // namespace dedevuru
