// Reads ROVA text files line by line: header lines ("I", "S", "M", "U", "H",
// "F") set the reader state or refuse the file, "W" and "T" record lines are
// read by the current column layout into point records and handed to a
// PointSink. Column layouts, the ident and symbol widths, the date format, the
// value-column facts, the waypoint count, route flag and time zone belong to
// one reader, so a file reads the same alone or anywhere in a batch.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <stdexcept>
#include <utility>
#include <vector>

#include "core/bounds.h"
#include "core/frontend.h"
#include "core/pointsink.h"
#include "core/record.h"
#include "core/runresult.h"
#include "formats/rova/rovalayout.h"

namespace dedevuru {

// What a ROVA reader is told by the run.
struct RovaReadOptions {
    // The decimal mark other than "." that numbers may use.
    char AltDecimalSep = ',';
    // Waypoints a file may hold (rc::TooManyWaypoints beyond).
    int32_t MaxPoints = 999999999;
    std::size_t MaxLineBytes = kMaxLineBytes;
    // Looked at every few thousand lines (RunCancelled).
    const std::atomic<bool>* CancelFlag = nullptr;
};

class RovaReader {
public:
    // clock: the time of points without one.
    RovaReader(const RovaReadOptions& options, const Clock& clock, PointSink& sink);

    // Handles one source line (without its line end). Throws RunFailure (rc::NotRova,
    // NotLatLon, NotWgs84 or TooManyWaypoints, without a line) to refuse the file, which ends the reading; a "P" or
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
    // Warnings for the user, in the order the lines gave them (a symbol set
    // other than Olex's); whoever reads tells them.
    std::vector<std::string> Notices;

private:
    RovaReadOptions options_;
    const Clock& clock_;
    PointSink& sink_;
    PointRecord rec_;         // reused for every record line
    std::string blanked_;  // a header line with its separators made blanks
    // A track's first point was left out: its next written point starts it.
    bool trackStartLeftOut_ = false;
    std::string leftOutTrackName_;
};

}  // namespace dedevuru
