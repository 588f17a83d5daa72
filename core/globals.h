// The point record both conversion directions fill and drain, and the
// conversion context: user settings, the state of one Convert action and the
// ROVA reader state of the file being read. The context is passed
// explicitly to everything that needs it, so runs stay independent and testable.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "core/frontend.h"
#include "core/bounds.h"

namespace dedevuru {

// Text with a fixed capacity: storing a longer text keeps its first N bytes.
template <std::size_t N>
class ShortText {
public:
    ShortText() = default;
    ShortText(std::string_view s) { assign(s); }  // NOLINT: implicit on purpose
    ShortText& operator=(std::string_view s) { assign(s); return *this; }
    ShortText& operator=(const std::string& s) { assign(s); return *this; }
    ShortText& operator=(const char* s) { assign(s); return *this; }

    const std::string& str() const { return text_; }
    operator const std::string&() const { return text_; }  // NOLINT
    bool empty() const { return text_.empty(); }
    std::size_t size() const { return text_.size(); }
    static constexpr std::size_t capacity() { return N; }
    bool operator==(std::string_view other) const { return text_ == other; }

private:
    void assign(std::string_view s) { text_.assign(s.substr(0, N)); }
    std::string text_;
};

struct TFullID {
    std::string Ident;
};

// One waypoint, route point or track point. Angles in radians (north and east
// positive); Time is a UTC day count since 30 December 1899, 0 meaning "no time".
struct Trecdata {
    TFullID FullID;
    double Lat = 0;
    double Lon = 0;
    int32_t Symbol = 0;
    // The symbol name as the source spells it (empty when it has none).
    std::string SymbolText;
    uint8_t NewTrk = 0;
    std::string Comment;
    double Time = 0;
    ShortText<6> Zone;
    ShortText<16> LatText;
    ShortText<16> LonText;
    ShortText<8> AltText;
    ShortText<12> DateText;
    ShortText<11> TimeText;
    int32_t RouteNo = 0;
    float Value = 0;
};

// Signed return codes of a conversion run: 0 success, negative a notice,
// positive a failure.
namespace rc {
constexpr int32_t NamesChanged = -4;
constexpr int32_t PointsLeftOut = -3;
constexpr int32_t SymbolsUnrecognised = -2;
constexpr int32_t Cancelled = -1;
constexpr int32_t OK = 0;
constexpr int32_t NoData = 1;
constexpr int32_t SourceTypeNotSupported = 10;
constexpr int32_t SourceOpen = 11;
constexpr int32_t SourceFormat = 12;
constexpr int32_t TargetTypeNotSupported = 20;
constexpr int32_t TargetOpen = 21;
constexpr int32_t NotRova = 30;
constexpr int32_t NotLatLon = 31;
constexpr int32_t NotWgs84 = 32;
constexpr int32_t TooManyWaypoints = 100;
constexpr int32_t TooManyRoutes = 101;
constexpr int32_t TooManyTrackpoints = 104;
}  // namespace rc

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

struct ConvContext {
    ConvContext(FrontEnd& frontEnd, Clock& systemClock) : ui(&frontEnd), clock(&systemClock) {}

    // Settings (persisted by the desktop program).
    std::string InFile;
    std::string OutFile;
    // The exact UTF-8 form of InFile and OutFile when code page 1252 cannot
    // hold it ("?" stands in the code page form); empty when the code page
    // form is exact. Only the desktop program keeps these.
    std::string InFileUtf8;
    std::string OutFileUtf8;
    bool ToOlex = false;
    bool WptsOnly = false;
    bool BatchMode = false;
    std::string LineEnd = "\r\n";
    std::string WptLayers = "J";
    std::string TrkLayers = "B1";
    std::string TrkColour = "Blue";
    // Olex track point lines carry the point's time and a symbol.
    bool TrkTimes = false;
    // ROVA tracks are named by the Olex "Navn" of their block.
    bool KeepNames = false;

    // State of the Convert action.
    int32_t MaxPoints = 999999999;
    int32_t ConvertedCount = 0;
    bool OverwriteAll = false;
    unsigned OverwriteButtons = btnYes | btnNo;
    bool SkipErrorPrompts = false;
    // What the last run said about its failure, one line ("line 12: ..."),
    // for the batch error prompt; empty when it said nothing.
    std::string RunReason;
    bool StopRead = false;
    // A Convert is under way: a second one must not start inside it.
    bool Converting = false;
    // Set by a front end, possibly from another thread, to stop the Convert:
    // no further file starts, and the run under way stops at its next progress
    // point, leaves any old target as it was and returns rc::Cancelled.
    const std::atomic<bool>* CancelFlag = nullptr;
    // Files (device and inode numbers) that runs of this batch have written;
    // a later file of the batch never replaces one of them. Cleared by the
    // Convert action.
    std::set<std::pair<uint64_t, uint64_t>> WrittenTargets;
    bool CancelRequested() const { return CancelFlag && CancelFlag->load(std::memory_order_relaxed); }
    // The system decimal mark is "." here, so the other one is ",".
    char AltDecimalSep = ',';

    // Bounds of a run (bounds.h); tests and the fuzz target lower them to
    // reach them with small inputs.
    std::size_t MaxLineBytes = kMaxLineBytes;
    std::size_t TrackSpillPoints = kTrackSpillPoints;
    std::size_t RouteSpillBytes = kRouteSpillBytes;
    std::size_t TrackListSpillBytes = kTrackListSpillBytes;
    std::size_t WaypointSpillBytes = kWaypointSpillBytes;
    std::size_t SetCounterBytes = kSetCounterBytes;
    // Least time in seconds between two progress reports of a run.
    double ProgressSeconds = 0.25;

    RovaReaderMemory Rova;

    FrontEnd* ui;
    Clock* clock;
};

}  // namespace dedevuru
