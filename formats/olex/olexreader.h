// The Olex file reader: takes the lines of an Olex source (plain or gzip)
// and hands what they hold to a PointSink: waypoints the moment they are
// complete, routes and tracks as they start, track points one by one, and
// new titles or names as later lines give them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/bounds.h"
#include "core/frontend.h"
#include "core/record.h"
#include "core/returncodes.h"
#include "core/pointsink.h"
#include "formats/olex/olexfields.h"
#include "formats/olex/setcounters.h"

namespace dedevuru {

// Which kind of block the lines belong to.
enum class OlexBlock {
    None,   // before the first "Rute"
    Route,  // a route: point lines are its waypoints
    Track,  // a track: point lines are its points
};

// What an Olex reader is told by the run.
struct OlexReadOptions {
    // The decimal mark other than "." that numbers may use.
    char AltDecimalSep = ',';
    // Memory for the plot sets' counters before they spill (setcounters.h).
    std::size_t SetCounterBytes = kSetCounterBytes;
    // Waypoints read before reading stops (ReadOlexSource).
    int32_t MaxPoints = 999999999;
    std::size_t MaxLineBytes = kMaxLineBytes;
    // Least time in seconds between two progress reports.
    double ProgressSeconds = 0.25;
    // Gzip data inflated by zlib alone.
    bool ZlibOnly = false;
    // Looked at every few thousand lines (RunCancelled).
    const std::atomic<bool>* CancelFlag = nullptr;
};

class OlexReader {
public:
    OlexReader(const OlexReadOptions& options, PointSink& sink)
        : altDecimalSep_(options.AltDecimalSep),
          sink_(sink),
          exactTracks_(sink.ExactTrackPointsSuffice()),
          setCounters_(options.SetCounterBytes) {}
    OlexReader(const OlexReader&) = delete;
    OlexReader& operator=(const OlexReader&) = delete;

    // Handles one line: a point line (first character a digit or "-") or a
    // keyword line; an empty line is passed over. Throws OlexLineError.
    void ClassifyLine(std::string_view line);
    // A point is waiting for the lines that may name it.
    bool PointPending() const { return pointPending_; }
    // Names the pending point and hands it on as a waypoint.
    void EmitWaypoint();
    // After the last line: hands on a pending point.
    void Finish() {
        if (pointPending_) EmitWaypoint();
        HandOnTrackText();
    }

    // Waypoints handed on (wrapping at 2^31).
    int32_t WaypointsRead() const { return wptRead_; }
    // Track points handed on.
    uint64_t TrackPointsRead() const { return trackPoints_; }
    // rc::OK, or the notice the file deserves (unrecognised symbols, a
    // misplaced "Rutetype" line, the waypoint limit).
    int32_t ResultCode = rc::OK;
    // The source line left unread at the waypoint limit; 0 when none was.
    uint64_t LimitLine = 0;

private:
    void PointLine(std::string_view line);
    // A track point line in the plain form Olex writes (at most five
    // decimals, whole seconds, a symbol), read straight into the exact form
    // for a sink that needs nothing else. False, nothing done, for any other
    // line: the general reading then takes it, and refuses what it must.
    bool ExactTrackPoint(std::string_view line);
    // The symbol name after the time: its index, and the text as spelt.
    void TakeSymbol(std::string_view name);
    void HandOnTrackPoint();
    void KeywordLine(std::string_view line);
    void StartTrack();
    void StartRoute();
    // The "Navn" and "MTekst" text of a track block, once the block ends.
    void HandOnTrackText();
    // The block's style, after a line that changed it.
    void HandOnStyle();

    char altDecimalSep_;
    PointSink& sink_;
    bool exactTracks_;  // the sink reads only the exact form of a track point
    PointRecord rec_;
    OlexBlock block_ = OlexBlock::None;
    bool pointPending_ = false;  // rec_ holds a point whose waypoint is not handed on yet
    bool trackTextPending_ = false;  // rec_.Comment describes the track started last
    bool routeStarted_ = false;
    std::string setName_;
    // What the "Linjefarge", "Rutetype" and "Plottsett" lines of the block
    // said so far.
    BlockStyle style_;
    std::string routeTitle_;
    int32_t nextWptNo_ = 1;
    int32_t wptRead_ = 0;
    uint64_t trackPoints_ = 0;
    SetCounters setCounters_;
    std::size_t tracksStarted_ = 0;  // numbers the names "Track-" + number
    // The last symbol name looked up and its index: marks of one file mostly
    // share a few names.
    std::string lastSymbolName_;
    int32_t lastSymbolIndex_ = -1;
};

// Reads a whole source (gzip when gzip is set) into reader: the file at
// path, or, when bytes are given, those bytes, which path then only names;
// progress goes to ui. Stops before
// the next line once options.MaxPoints waypoints were read (ResultCode
// rc::TooManyWaypoints), and ends by handing on a pending point. Throws
// SourceError, GzipHeaderError, GzipDamagedError, LineTooLongError,
// OlexLineError, RunCancelled and whatever the sink throws.
// A gzip source hands points on before the member holding them is checked:
// GzipDamagedError means some of them came from damaged data (also when a
// line of it failed, or reading stopped at the limit), and nothing the sink
// got may be kept. Without it, every point handed on came from sound data.
void ReadOlexSource(const OlexReadOptions& options, FrontEnd& ui, OlexReader& reader, const std::string& path,
                    bool gzip, std::optional<std::string_view> bytes = std::nullopt);

}  // namespace dedevuru
