// What a file holds, counted the way a conversion of it counts, without
// writing anything: the command's "info" and the window's preview read it.
// The same readers as a conversion feed a summarising sink, so the counts
// cannot drift from what a conversion carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/globals.h"

namespace dedevuru {

enum class FileFormat { Olex, OlexGzip, Rova };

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
    // rc::OK, or the return code a conversion would end with when the file
    // cannot be read; Reason then says why.
    int32_t Code = rc::OK;
    std::string Reason;
};

// Reads path (Olex plain or gzip, or ROVA, told from its content, else from
// its extension). Uses the bounds and the cancel flag of settings; shows
// nothing through its front end. geometry, when given, receives the drawing.
FileSummary SummarizeFile(const ConvContext& settings, const std::string& path, FileGeometry* geometry = nullptr,
                          std::size_t maxGeometryPoints = 100000);

// "YYYY-MM-DDTHH:MM:SSZ".
std::string IsoTime(int64_t secondsSince1970);

}  // namespace dedevuru
