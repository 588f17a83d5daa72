// The column layout of ROVA record lines: the separator of a line, the
// layout an "F" header line gives (its words looked up in a table), and the
// layout of a "W" line when no header gave one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dedevuru {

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

// Layout letters of an "F" line whose separators are already blanks. Sets
// SymbolWidth, and may raise IdentWidth, set ValueKind and HasEquals.
std::string ParseFieldLayout(RovaReaderMemory& mem, std::string_view line);

// The layout used for a "W" line when none is in force; empty for other letters.
std::string DefaultLayout(const RovaReaderMemory& mem, char recordLetter);

}  // namespace dedevuru
