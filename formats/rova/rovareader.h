// Reads ROVA text files line by line: header lines ("I", "S", "M", "U", "H",
// "F") set the reader state or refuse the file, "W" and "T" record lines are
// read by the current column layout into point records and handed to a
// PointSink. Column layouts, the ident and symbol widths, the date format, the
// value-column facts, the waypoint count, route flag and time zone belong to
// one reader, so a file reads the same alone or anywhere in a batch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <stdexcept>
#include <utility>

#include "core/context.h"
#include "core/pointsink.h"
#include "core/record.h"

namespace dedevuru {

// Raised by the ROVA reader to refuse a file; the message is the decimal text
// of a return code ("30", "31", "32", "100"), the reason what the line held.
class EInFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    EInFileError(const std::string& code, std::string reason) : std::runtime_error(code), reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// What the value column of a ROVA layout holds, from its header word
// ("Hrate", "Hdop", "Height", "Temp", "Dist").
enum class RovaValueKind : char {
    None = ' ',
    HeartRate = 'H',
    Hdop = 'E',
    Height = 'B',
    Temperature = 'T',
    Distance = 'X',
};

// ROVA reader state that lasts for one file: layouts, widths, the symbol
// carried from line to line and the date format. Each run starts from a fresh
// one, so a file converts to the same bytes alone or anywhere in a batch.
struct RovaReaderMemory {
    std::string DateFormat;       // from "S DateFormat=", lower case
    int32_t IdentWidth = 0;       // 0 until an "I" line or ident header word
    int32_t SymbolWidth = 0;
    std::string FieldLayout;
    std::string SymbolText;
    RovaValueKind ValueKind = RovaValueKind::None;
    bool HasEquals = false;
    bool HasValue = false;
    bool HasDateTime = false;
};

// Column codes of a field layout, one per column of a record line; a layout
// is kept as the string of their characters. The skipped columns are named
// after the header words that give them.
enum class Column : char {
    Ident = 'I',
    Latitude = 'K',
    Northing = 'N',
    Longitude = 'L',
    Easting = 'E',
    Zone = 'Z',
    Altitude = 'H',
    AltitudeZero = 'h',  // read, but the altitude stays "0"
    Date = 'D',
    DateClearsTime = 'v',
    Time = 'T',
    TimeToo = '%',
    Symbol = 'S',
    Comment = 'C',       // the rest of the line
    Legend = 'G',        // the rest of the line
    NewTrack = 'Q',      // 0 when not an integer
    NewTrackStrict = 'P',  // an error when not an integer
    Value = '+',
    Equals = '=',
    SkipDT = 'M',        // the words "D" and "T" alone
    SkipO = 'O',
    SkipCl = 'R',
    SkipPr = 'X',
    SkipAv = 'A',
    SkipAc = '$',
    SkipAxe = '!',       // a word beginning "A" with "E" third
    SkipB = 'b',
    SkipBo = '}',
    SkipCc = 'U',
    SkipCxl = '{',       // a word beginning "C" with "L" third
    SkipEl = 'V',
    SkipF = 'F',
    SkipFi = 'f',
    SkipNa = 'n',
    SkipP = '~',
    SkipRn = '#',
    SkipSt = 'Y',
    SkipWi = 'w',
    SkipWa = 'p',
    SkipW = 'W',
    SkipY = 'y',
};

// The separator of one line, from its first four characters: a tab if there
// is one, else a comma if there is one, else a blank.
char LineSeparator(std::string_view line);

// The return code an EInFileError carries ("30", "31", "32", "100"), or
// nothing when its message is not a decimal integer.
std::optional<int32_t> RefusalCode(const EInFileError& e);

// Layout letters of an "F" line whose separators are already blanks. Sets
// SymbolWidth, and may raise IdentWidth, set ValueKind and HasEquals.
std::string ParseFieldLayout(RovaReaderMemory& mem, std::string_view line);

// The layout used for a "W" line when none is in force; empty for other letters.
std::string DefaultLayout(const RovaReaderMemory& mem, char recordLetter);

class RovaReader {
public:
    RovaReader(Context& ctx, PointSink& sink);

    // Handles one source line (without its line end). Throws EInFileError("30", "31",
    // "32" or "100") to refuse the file, which ends the reading; a "P" or
    // value column that is not a number throws ConversionError.
    void ProcessRovaLine(std::string_view line);

    // Reads a "W" or "T" line into rec (replacing it) by Memory.FieldLayout,
    // which becomes the default layout when it is empty. False when the
    // point has no readable position on the globe.
    bool ParseRecordLine(std::string_view line, char separator, PointRecord& rec);

    // Applies an "S" line: symbol set check, date format, time zone.
    void ParseSettingLine(std::string_view line);

    // Layouts, widths and formats read from the header lines so far.
    RovaReaderMemory Memory;
    // State of this run.
    int64_t WptCount = 0;
    bool RouteSeen = false;
    int32_t TzMinutes = 0;
    // "W" and "T" points left out for want of a readable position.
    int64_t PointsLeftOut = 0;

private:
    Context& ctx_;
    PointSink& sink_;
    PointRecord rec_;         // reused for every record line
    std::string blanked_;  // a header line with its separators made blanks
    // A track's first point was left out: its next written point starts it.
    bool trackStartLeftOut_ = false;
    std::string leftOutTrackName_;
};

}  // namespace dedevuru
