// The preview's summary columns; see previewmodel.h.
#include <charconv>
#include <string_view>

#include "core/returncodes.h"
#include "core/text/cp1252.h"
#include "core/io/pathrules.h"
#include "window/previewmodel.h"

namespace dedevuru::window {

namespace {
// Index() turns a row into a position in this table and in the column's text alike, so the
// captions must stay in the order of the PreviewRow values.
const char* const kRowCaptions[kPreviewRows] = {"File", "Format", "Waypoints", "Routes",    "Tracks",
                                                "From", "To",     "Latitude",  "Longitude", "Notes"};
const char* const kEllipsis = "\xE2\x80\xA6";
const char* const kDegree = "\xC2\xB0";
// Warnings beyond these are counted, not listed, and each note is cut short
// (the whole text is the tooltip), so the window keeps its size.
constexpr std::size_t kShownWarnings = 2;
// Both limits count characters with the ellipsis included: a longer note line keeps 63 characters
// plus the ellipsis.
constexpr std::size_t kShownNoteChars = 64;
constexpr std::size_t kShownNameChars = 32;

std::size_t Index(PreviewRow row) { return static_cast<std::size_t>(row); }

// Characters, not bytes, are what a reader sees; the texts are UTF-8.
std::vector<std::string_view> Characters(std::string_view s) {
    // Each item is a lead byte with the continuation bytes (10xxxxxx) after it, so C3 A9 is one
    // character and a cut never splits it. The views point into the caller's text, which must
    // outlive them.
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = 1;
        while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

std::string Join(const std::vector<std::string_view>& chars, std::size_t from, std::size_t count) {
    std::string out;
    for (std::size_t i = from; i < from + count && i < chars.size(); ++i) out += chars[i];
    return out;
}

// A long name keeps its beginning and its end, where the extension is.
std::string ShortName(const std::string& path) {
    // A path without a file name part is shown whole rather than as an empty cell.
    std::string name = FileNamePart(path);
    if (name.empty()) name = path;
    std::vector<std::string_view> chars = Characters(name);
    if (chars.size() <= kShownNameChars) return name;
    // With a limit of 32 this keeps 15 characters at each end, so a shortened name has 15 + 1 + 15
    // = 31.
    std::size_t keep = (kShownNameChars - 1) / 2;
    return Join(chars, 0, keep) + kEllipsis + Join(chars, chars.size() - keep, keep);
}

// Text that is valid UTF-8, which includes plain ASCII, passes unchanged; converting it again
// would garble its accented letters.
std::string FromCoreMessage(const std::string& s) { return IsValidUtf8(s) ? s : Cp1252ToUtf8(s); }

// Cuts each line on its own and puts the line breaks back, so text with no overlong line comes out
// identical. That equality decides whether a tooltip is needed.
void SetNotes(PreviewColumn& c, const std::string& text, bool failure) {
    std::string shown;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        std::string_view line = std::string_view(text).substr(start, end == std::string::npos ? end : end - start);
        std::vector<std::string_view> chars = Characters(line);
        if (chars.size() > kShownNoteChars)
            shown += Join(chars, 0, kShownNoteChars - 1) + kEllipsis;
        else
            shown += line;
        // The last line has no break after it, so the loop ends here; empty text passes through
        // once as one empty line.
        if (end == std::string::npos) break;
        shown += '\n';
        start = end + 1;
    }
    c.text[Index(PreviewRow::Notes)] = shown;
    c.notesTip = shown == text ? std::string() : text;
    c.failed = failure;
}

// The width covers the whole number, decimal point included: 5.25 with 3 decimals and width 6
// becomes "5.250", then "05.250". Zeros go in front of everything, so the value must not be
// negative. std::to_chars ignores the locale, which keeps the point a point.
std::string Fixed(double v, int decimals, std::size_t width) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    return s;
}
}  // namespace

const char* PreviewRowCaption(PreviewRow row) { return kRowCaptions[Index(row)]; }
const char* PreviewSideCaption(PreviewSide side) { return side == PreviewSide::Source ? "Source" : "Target"; }

std::string FormatText(FileFormat format) {
    switch (format) {
        case FileFormat::Olex: return "Olex";
        case FileFormat::OlexGzip: return "Olex (gzip)";
        case FileFormat::Rova: return "ROVA";
        case FileFormat::Gpx: return "GPX";
    }
    return {};
}

std::string DegMinText(double degrees, bool latitude) {
    const ShownDegrees d = ShowDegrees(degrees);
    // The minutes arrive in thousandths, so three decimals show them exactly: 5250 gives "05.250".
    const double minutes = static_cast<double>(d.MinuteThousandths()) / 1000;
    std::string text = std::to_string(d.Degrees()) + kDegree + Fixed(minutes, 3, 6) + "'";
    // A position that is zero in the shown precision gets no hemisphere letter.
    if (d.thousandths != 0) text += d.negative ? (latitude ? "S" : "W") : (latitude ? "N" : "E");
    return text;
}

std::string UtcText(int64_t secondsSince1970) {
    std::string iso = IsoTime(secondsSince1970);  // "YYYY-MM-DDTHH:MM:SSZ"
    // Turns "2024-05-01T12:30:00Z" into "2024-05-01 12:30:00 UTC"; the checks let a text without
    // the T or Z through.
    std::size_t t = iso.find('T');
    if (t != std::string::npos) iso[t] = ' ';
    if (!iso.empty() && iso.back() == 'Z') iso.pop_back();
    return iso + " UTC";
}

std::string CountText(uint64_t count, uint64_t points) {
    std::string text = std::to_string(count);
    // A count of zero stands alone, while 2 with 57 points reads "2 (57 points)".
    if (count > 0) text += " (" + std::to_string(points) + (points == 1 ? " point)" : " points)");
    return text;
}

PreviewColumn EmptyColumn() { return {}; }

PreviewColumn ReadingColumn(const std::string& path) {
    PreviewColumn c;
    c.text[Index(PreviewRow::File)] = ShortName(path);
    c.fileTip = path;
    c.text[Index(PreviewRow::Format)] = "Reading...";
    return c;
}

PreviewColumn FailureColumn(const std::string& path, const std::string& reason) {
    PreviewColumn c;
    c.text[Index(PreviewRow::File)] = ShortName(path);
    c.fileTip = path;
    SetNotes(c, reason, true);
    return c;
}

// Builds the column in one of two ways: a failure that yielded no data becomes a FailureColumn,
// while a failure with partial data still shows its rows, with the reason among the notes and the
// column marked as failed.
PreviewColumn SummaryColumn(const std::string& path, const FileSummary& s, const std::string& remark,
                            const std::string& drawn) {
    bool failure = IsFailure(s.Status);
    // The summary's own reason wins; the general text for the return code fills in when it is
    // empty.
    std::string reason = failure ? FromCoreMessage(s.Reason.empty() ? ReturnCodeText(s.Code) : s.Reason) : std::string();
    // South stands in for the whole area here: a latitude means some position was read.
    bool nothingRead = s.Waypoints == 0 && s.RoutePoints == 0 && s.TrackPoints == 0 && !s.South;
    // A file that could not be read at all has no format or counts to show.
    if (failure && nothingRead) return FailureColumn(path, remark.empty() ? reason : remark + "\n" + reason);
    PreviewColumn c;
    auto set = [&c](PreviewRow row, std::string text) { c.text[Index(row)] = std::move(text); };
    set(PreviewRow::File, ShortName(path));
    c.fileTip = path;
    set(PreviewRow::Format, FormatText(s.Format));
    set(PreviewRow::Waypoints, std::to_string(s.Waypoints));
    // Routes in a ROVA file are not converted, so none are counted; say
    // why, or a target beside its Olex source would seem to have lost them.
    set(PreviewRow::Routes, s.Format == FileFormat::Rova && s.Routes == 0 ? "0 (not converted from ROVA)"
                                                                          : CountText(s.Routes, s.RoutePoints));
    set(PreviewRow::Tracks, CountText(s.Tracks, s.TrackPoints));
    set(PreviewRow::FirstTime, s.FirstTime ? UtcText(*s.FirstTime) : "-");
    set(PreviewRow::LastTime, s.LastTime ? UtcText(*s.LastTime) : "-");
    // All four limits are needed before any is dereferenced; if one is missing, both rows show a
    // dash.
    if (s.South && s.North && s.West && s.East) {
        set(PreviewRow::Latitude, DegMinText(*s.South, true) + " to " + DegMinText(*s.North, true));
        set(PreviewRow::Longitude, DegMinText(*s.West, false) + " to " + DegMinText(*s.East, false));
    } else {
        set(PreviewRow::Latitude, "-");
        set(PreviewRow::Longitude, "-");
    }
    // The order is remark, failure reason, warnings, then the drawn text. Five warnings give the
    // first two and "(3 more warnings)".
    std::vector<std::string> notes;
    if (!remark.empty()) notes.push_back(remark);
    if (failure) notes.push_back(reason);
    for (std::size_t i = 0; i < s.Warnings.size() && i < kShownWarnings; ++i)
        notes.push_back(FromCoreMessage(s.Warnings[i]));
    if (s.Warnings.size() > kShownWarnings)
        notes.push_back("(" + std::to_string(s.Warnings.size() - kShownWarnings) + " more warnings)");
    if (!drawn.empty()) notes.push_back(drawn);
    if (notes.empty()) notes.push_back("None");
    // One note per line matters, because SetNotes shortens line by line and a long note then
    // leaves the others whole.
    std::string joined;
    for (std::size_t i = 0; i < notes.size(); ++i) joined += (i ? "\n" : "") + notes[i];
    SetNotes(c, joined, failure);
    return c;
}

}  // namespace dedevuru::window
