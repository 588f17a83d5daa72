// What a file holds, counted the way a conversion of it counts, without
// writing anything: the command's "info" and the window's preview read it.
// The same readers as a conversion feed a summarising sink, so the counts
// cannot drift from what a conversion carries.
//
// Definitions (summarysink.h has them in full):
// - Waypoints: the waypoints the target gets, one for each the reader hands
//   on (Olex: every mark and route point; ROVA: "W" lines outside route
//   sections that have a readable position).
// - Routes and RoutePoints: routes of two or more points with the entries
//   their route sections list (a closed route, whose title begins with "A",
//   lists its first point again at its end). ROVA routes are not converted,
//   so a ROVA file has none.
// - Tracks and TrackPoints: tracks with at least one point, and their points.
// - Times: only those the file holds (a ROVA point without a date and a
//   time has none, although a conversion stamps it with the current time).
// - Box: plain minimum and maximum of latitude and longitude; a file whose
//   points straddle the 180th meridian gets a box around the long way.
// - The format comes from the content (gzip signature, Olex keywords, ROVA
//   header and record lines), the extension only when the content does not
//   tell (formatdetect.h). Gzip or plain Olex is told by the name, as a
//   conversion tells it (olexsource.h), with a warning when the content
//   says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "core/returncodes.h"
#include "core/runresult.h"

namespace dedevuru {

enum class FileFormat { Olex, OlexGzip, Rova, Gpx };

// "olex", "olex-gzip" or "rova".
const char* FileFormatName(FileFormat format);

// A position in decimal degrees, north and east positive.
struct GeoPoint {
    double Lat = 0;
    double Lon = 0;
};

// A drawing of the file for a preview: every waypoint on its own, each
// route and track as a line through its points. Long lines are thinned so
// the whole drawing stays within a fixed number of points; the thinning
// keeps the first and last point of each line.
struct FileGeometry {
    std::vector<GeoPoint> Waypoints;
    std::vector<std::vector<GeoPoint>> Routes;
    std::vector<std::vector<GeoPoint>> Tracks;
};

struct FileSummary {
    std::string File;
    FileFormat Format = FileFormat::Olex;
    uint64_t Waypoints = 0;
    uint64_t Routes = 0;  // routes of two or more points, as a conversion keeps them
    uint64_t RoutePoints = 0;
    uint64_t Tracks = 0;
    uint64_t TrackPoints = 0;
    // Times present in the file, in seconds since 1970-01-01 00:00 UTC.
    std::optional<int64_t> FirstTime;
    std::optional<int64_t> LastTime;
    // Bounding box in decimal degrees; empty when the file has no position.
    std::optional<double> South, North, West, East;
    // The warnings a conversion would give, in the order it would give them.
    std::vector<std::string> Warnings;
    // rc::OK, or the failure code a conversion would end with: when the file
    // cannot be read (missing, bad gzip, not ROVA 30/31/32, no data 1, a bad
    // line 11 wherever it lies), and also for a file it converts with a positive code
    // (12 a misplaced "Rutetype", 100 the waypoint limit), whose counts are
    // then those of what was read. rc::Cancelled when settings.CancelFlag
    // stopped the reading. Reason then says why. Notices (negative codes of
    // a conversion) appear only among the warnings. Damaged gzip data
    // counts for nothing: no counts, times, box or drawing.
    int32_t Code = rc::OK;
    std::string Reason;
    // What happened, as a conversion's result says it; out of memory and
    // unforeseen faults keep the code of an unreadable source.
    RunStatus Status = RunStatus::Success;
};

// Reads path (Olex plain or gzip, or ROVA, told from its content, else from
// its extension). Uses the bounds, the waypoint limit and the cancel flag of
// settings; shows nothing through its front end and writes no file, not
// even a temporary one. Memory stays bounded whatever the file's size.
// geometry, when given, receives the drawing, at most maxGeometryPoints
// points in all. May run on any thread, while no other thread changes
// settings.
FileSummary SummarizeFile(const Context& settings, const std::string& path, FileGeometry* geometry = nullptr,
                          std::size_t maxGeometryPoints = 100000);
// The same for a file's bytes in memory, which name stands for (its
// extension counts where the content does not tell the format).
FileSummary SummarizeBytes(const Context& settings, const std::string& name, std::string_view bytes);

// "YYYY-MM-DDTHH:MM:SSZ".
std::string IsoTime(int64_t secondsSince1970);

// A box edge as shown to people: whole degrees and minutes to a thousandth
// (about 2 m), rounded once, so that 59.9996' shows as the next degree.
struct ShownDegrees {
    long long thousandths = 0;  // the size in thousandths of a minute
    bool negative = false;      // south or west (never for what rounds to 0)
    long long Degrees() const { return thousandths / 60000; }
    long long MinuteThousandths() const { return thousandths % 60000; }  // within the degree
};
ShownDegrees ShowDegrees(double degrees);

}  // namespace dedevuru
