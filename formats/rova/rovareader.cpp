// ROVA line reader; see rovareader.h.
#include "formats/rova/rovareader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>

#include "formats/rova/fieldparse.h"
#include "core/text/fields.h"

namespace dedevuru {

namespace {

// A signed integer that fits 32 bits, or nothing.
std::optional<int32_t> Int32(std::string_view text) {
    try {
        // Held in 64 bits so that the range test sees a value such as 3000000000 before it is
        // narrowed.
        int64_t v = ParseInteger(text);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(v);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

// The value column is a 32-bit float; a larger magnitude becomes infinite.
float ToFloat(double v) {
    // Casting a double outside the float range is undefined in C++, so both ends are caught first:
    // 1e39 gives infinity. A NaN fails both tests and stays a NaN through the cast.
    if (v > FLT_MAX) return std::numeric_limits<float>::infinity();
    if (v < -FLT_MAX) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

std::string LowerCase(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Makes rec the empty record with AltText "0". Done field by field, as this
// runs for every record line and most fields are already empty.
void ResetRecord(PointRecord& rec) {
    rec.Ident.clear();
    rec.Lat = 0;
    rec.Lon = 0;
    rec.Symbol = 0;
    rec.NewTrk = 0;
    rec.Comment.clear();
    rec.Time = 0;
    if (!rec.Zone.empty()) rec.Zone = "";
    if (!rec.LatText.empty()) rec.LatText = "";
    if (!rec.LonText.empty()) rec.LonText = "";
    if (!(rec.AltText == "0")) rec.AltText = "0";
    if (!rec.DateText.empty()) rec.DateText = "";
    if (!rec.TimeText.empty()) rec.TimeText = "";
    rec.RouteNo = 0;
    rec.Value = 0;
}

const char* const kSymbolSetWarning = "Symbol Set in file is not Olex Symbol Set.";

}  // namespace

// The clock and the sink are held by reference and must outlive the reader; the options are
// copied.
RovaReader::RovaReader(const RovaReadOptions& options, const Clock& clock, PointSink& sink)
    : options_(options), clock_(clock), sink_(sink) {}

// Walks the layout letter by letter while pos, counted from 1, moves along the line with each
// field read. Texts are collected first and turned into position and time at the end. The symbol
// goes to Memory instead of rec, so a line without that column still has the last one.
bool RovaReader::ParseRecordLine(std::string_view line, char sep, PointRecord& rec) {
    RovaReaderMemory& mem = Memory;
    ResetRecord(rec);
    const char recordLetter = line.empty() ? '\0' : line[0];
    // The default is stored, not just used once: it stays in force for later record lines until an
    // "F" line replaces it or an "H" line clears it.
    if (mem.FieldLayout.empty()) mem.FieldLayout = DefaultLayout(mem, recordLetter);
    const std::string& layout = mem.FieldLayout;

    // The cap leaves room for pos to reach len + 1 without overflowing an int.
    const int len = static_cast<int>(std::min<std::size_t>(line.size(), INT32_MAX - 1));
    int pos = 1;
    (void)NextFieldView(line, pos, sep);  // the record letter
    for (char letter : layout) {
        // A short line is no error: the columns it lacks keep the values ResetRecord gave them.
        if (pos > len) break;
        switch (static_cast<Column>(letter)) {
            case Column::Comment:
            case Column::Legend:
                // The test at the top of the loop keeps pos within the line, so this index is
                // valid. Just one separator is stepped over before the rest is taken.
                if (line[static_cast<std::size_t>(pos - 1)] == sep) ++pos;
                rec.Comment = WidthField(line, pos, len);
                break;
            case Column::Ident:
                // Between blanks a name such as "BAY 1" would break at its own blank, so the
                // column is cut by width; a tab or comma marks the end by itself.
                if (sep == ' ') {
                    rec.Ident = FixedField(line, pos, mem.IdentWidth);
                } else {
                    rec.Ident = NextFieldView(line, pos, sep);
                }
                break;
            case Column::Symbol:
                if (mem.SymbolWidth > 6 && sep == ' ') {
                    mem.SymbolText = FixedField(line, pos, mem.SymbolWidth);
                } else {
                    mem.SymbolText = NextFieldView(line, pos, sep);
                }
                break;
            case Column::Latitude:
            case Column::Northing:
                rec.LatText = NextFieldView(line, pos, sep);
                break;
            case Column::Longitude:
            case Column::Easting:
                rec.LonText = NextFieldView(line, pos, sep);
                break;
            case Column::Zone:
                rec.Zone = NextFieldView(line, pos, sep);
                break;
            case Column::Altitude:
                rec.AltText = NextFieldView(line, pos, sep);
                break;
            case Column::AltitudeZero:
                (void)NextFieldView(line, pos, sep);
                if (!(rec.AltText == "0")) rec.AltText = "0";
                break;
            case Column::Date:
                rec.DateText = NextFieldView(line, pos, sep);
                break;
            case Column::DateClearsTime:
                rec.DateText = NextFieldView(line, pos, sep);
                // Drops a time read earlier on this line; a time column further right still fills
                // it in.
                rec.TimeText = "";
                break;
            case Column::Time:
            case Column::TimeToo:
                rec.TimeText = NextFieldView(line, pos, sep);
                break;
            case Column::NewTrack: {
                std::optional<int32_t> n = Int32(NextFieldView(line, pos, sep));
                // The low byte alone is kept: 1 stays 1, -1 becomes 255 and still starts a track,
                // 256 becomes 0 and does not.
                rec.NewTrk = static_cast<uint8_t>(n.value_or(0) & 0xFF);
                break;
            }
            case Column::NewTrackStrict: {
                std::string_view field = NextFieldView(line, pos, sep);
                std::optional<int32_t> n = Int32(field);
                if (!n) throw ConversionError("'" + std::string(field) + "' is not a valid integer value");
                rec.NewTrk = static_cast<uint8_t>(*n & 0xFF);
                break;
            }
            case Column::Value: {
                std::string_view f = NextFieldView(line, pos, sep);
                // An empty column (only separators left) carries no value.
                if (f.empty()) break;
                const RovaValueKind kind = mem.ValueKind;
                if (kind == RovaValueKind::Height || kind == RovaValueKind::Hdop || kind == RovaValueKind::HeartRate ||
                    kind == RovaValueKind::Temperature) {
                    // The empty field was turned away above, so f[0] exists. A "#" is never handed
                    // to ParseFloat.
                    if (f[0] == '#') {
                        rec.Value = kind == RovaValueKind::Temperature ? 1e25f : 0.0f;
                    } else {
                        rec.Value = ToFloat(ParseFloat(f, options_.AltDecimalSep));
                    }
                    // A zero leaves the flag as it was, so a height column of nothing but "#" and
                    // 0 does not raise it.
                    if (rec.Value != 0) mem.HasValue = true;
                } else if (f[0] == '#' || f.substr(0, 2) == "--") {
                    rec.Value = 1e25f;
                } else {
                    mem.HasValue = true;
                }
                break;
            }
            // A skipped column must still be read, or the next letter would get its text.
            default:
                (void)NextFieldView(line, pos, sep);
                break;
        }
    }
    // Both steps wait for the whole line because a layout may put the columns in any order. The
    // time is set even when the position is unreadable.
    bool located = SetPointPosition(rec, options_.AltDecimalSep);
    SetPointTime(rec, recordLetter == 'T', mem.DateFormat, TzMinutes, clock_);
    return located;
}

void RovaReader::ParseSettingLine(std::string_view line) {
    std::string t = TrimSpaces(Sub(line, 1));
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) return;
    // Five folded characters decide the key: "DateFormat" becomes "DATEF" and "Timezone" becomes
    // "TIMEZ".
    std::string key = FoldCase(std::string_view(t).substr(0, eq)).substr(0, 5);
    std::string value = TrimSpaces(std::string_view(t).substr(eq + 1));
    int pos = 1;
    if (key == "SYMBO") {
        // A value that is no integer counts as 0 and so warns too; the reading goes on either way.
        if (Int32(value).value_or(0) != 20) Notices.push_back(kSymbolSetWarning);
    } else if (key == "DATEF") {
        Memory.DateFormat = LowerCase(TrimSpaces(NextWord(value, pos)));
    } else if (key == "TIMEZ") {
        try {
            TzMinutes = TzToMinutes(NextWord(value, pos));
        } catch (const ConversionError&) {
            // An unreadable zone resets the offset to 0, even if an earlier line had set another.
            TzMinutes = 0;
        }
    }
    // IMAGE, EXTRA, UNITS, REGPO, VIEWP, CALPO, REGOR, REGSC, REGPA, REGST,
    // PRECI, PATH and every other key: nothing to do.
}

void RovaReader::ProcessRovaLine(std::string_view line) {
    // Besides skipping empty lines, this makes the line[0] reads below valid.
    if (line.empty()) return;
    const char sep = LineSeparator(line);
    switch (line[0]) {
        case 'A': case 'C': case 'I': case 'O': case 'R': case 'T': case 'W':
            // These keep their separators (record lines read them as such).
            break;
        default:
            if (sep != ' ') {
                // line is only a view, so the altered copy needs an owner that outlives this
                // block; the member blanked_ is that owner.
                blanked_.assign(line);
                BlankChar(sep, blanked_);
                line = blanked_;
            }
            break;
    }
    RovaReaderMemory& mem = Memory;
    switch (line[0]) {
        case 'I': {
            int pos = 2;
            std::string word = NextWord(line, pos);
            if (FoldCase(word) != "ROVA") throw RunFailure(rc::NotRova, "the \"I\" line names \"" + word + "\", not ROVA");
            mem.IdentWidth = 6;
            break;
        }
        case 'S':
            ParseSettingLine(line);
            break;
        case 'M': {
            // The datum name can hold a blank itself, so it is cut by position and then trimmed,
            // not read as a word.
            std::string datum = TrimSpaces(Sub(line, 4, 20));
            if (datum != "WGS 84" && datum != "WGS84")
                throw RunFailure(rc::NotWgs84, "the datum is \"" + datum + "\", not WGS 84");
            break;
        }
        case 'U': {
            std::string units(Sub(line, 2, 99));
            int pos = 1;
            // "U  LAT LON DM" gives LAT, LON and DM. The second word is merely stepped over, and
            // the third must match in upper case.
            std::string first = NextWord(units, pos);
            (void)NextWord(units, pos);
            std::string third = NextWord(units, pos);
            if (FoldCase(first.substr(0, 4)) != "LAT" || (third != "DEG" && third != "DM" && third != "DMS")) {
                throw RunFailure(rc::NotLatLon, "the units are \"" + TrimSpaces(units) +
                                             "\", not latitude and longitude in DEG, DM or DMS");
            }
            break;
        }
        case 'F':
            mem.FieldLayout = ParseFieldLayout(mem, line);
            break;
        case 'H':
            // Only the layout is dropped; widths, date format and the carried symbol stay. An "F"
            // line therefore has to follow the "H" lines to have an effect.
            mem.FieldLayout.clear();
            break;
        case 'R':
            // Nothing in the reader lowers this again, so "W" lines stay skipped to the end of the
            // file, while "T" lines are still read.
            RouteSeen = true;
            break;
        case 'W': {
            // Route points follow an "R" line; routes are not converted.
            if (RouteSeen) break;
            // Counted before parsing, so points left out use up the limit too: with MaxPoints 2
            // the third "W" line refuses the file.
            ++WptCount;
            if (WptCount > options_.MaxPoints)
                throw RunFailure(rc::TooManyWaypoints, "more than " + std::to_string(options_.MaxPoints) + " waypoints");
            bool located = ParseRecordLine(line, sep, rec_);
            // Noted before the position is checked, so a waypoint that is then left out can still
            // set the flag.
            if (!rec_.DateText.empty() && !rec_.TimeText.empty()) mem.HasDateTime = true;
            if (!located) {
                ++PointsLeftOut;
                break;
            }
            // An unknown symbol becomes the default one, also for the
            // waypoints that follow without a symbol column.
            if (SymbolIndex(mem.SymbolText) < 1) mem.SymbolText = SymbolName(kDefaultSymbol);
            rec_.Symbol = SymbolIndex(mem.SymbolText);
            rec_.SymbolText = mem.SymbolText;
            sink_.Waypoint(rec_);
            break;
        }
        case 'T':
            if (!ParseRecordLine(line, sep, rec_)) {
                ++PointsLeftOut;
                // The start and its name are remembered, since the points after it would otherwise
                // run on in the track before.
                if (rec_.NewTrk != 0 && !trackStartLeftOut_) {
                    trackStartLeftOut_ = true;
                    leftOutTrackName_ = rec_.Comment;
                }
                break;
            }
            // If a start named "Trip" was left out and the next point has flag 0, that point gets
            // flag 1 and the name "Trip". A point that is itself a start keeps its own name, and
            // the remembered one lapses.
            if (trackStartLeftOut_) {
                if (rec_.NewTrk == 0) {
                    rec_.NewTrk = 1;
                    rec_.Comment = leftOutTrackName_;
                }
                trackStartLeftOut_ = false;
            }
            // The track has to be opened before its first point is handed over; the comment of
            // that point serves as the track's name.
            if (rec_.NewTrk != 0) sink_.BeginTrack(rec_.Comment);
            sink_.TrackPoint(rec_);
            break;
        // The letter is looked at after blanking, so a line that began with its tab or comma
        // separator ends up here as well; an empty line does not.
        case ' ':
            // A blank line leaves the open track without a name.
            sink_.RenameTrack("");
            break;
        default:
            break;
    }
}

}  // namespace dedevuru
