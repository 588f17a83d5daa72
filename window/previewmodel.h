// The preview beside the main window's form, without a toolkit: what the
// two summary columns say (the source, and the target after a Convert),
// reading a file for it, and the drawing's projection into pixels, which a
// shell only has to paint.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "convert/summary.h"

namespace dedevuru::window {

// ---- Reading --------------------------------------------------------------

// One read for the preview: a file, or the first file of a batch pattern.
struct PreviewResult {
    std::string Requested;  // the path or pattern asked for, file-system bytes
    bool Pattern = false;
    // The file read: the path asked for, or the first file of the pattern
    // in name order (the one a batch converts first); empty when no file
    // matches the pattern.
    std::string File;
    std::size_t PatternFiles = 0;
    FileSummary Summary;
    FileGeometry Geometry;
};

// What a read is made of; the logic fills it in, a shell runs read(cancel)
// on a thread of its own. cancel, once true, stops the read at its next
// progress point (the result is then not shown).
struct PreviewRequest {
    std::string path;  // file-system bytes
    bool pattern = false;
    std::function<PreviewResult(const std::atomic<bool>& cancel)> read;
};

// ---- Summary columns --------------------------------------------------------

enum class PreviewSide { Source = 0, Target = 1 };
enum class PreviewRow { File, Format, Waypoints, Routes, Tracks, FirstTime, LastTime, Latitude, Longitude, Notes };
constexpr int kPreviewRows = 10;

// The captions of the rows ("File", "Format", "Waypoints", "Routes",
// "Tracks", "From", "To", "Latitude", "Longitude", "Notes") and the column
// heads "Source" and "Target".
const char* PreviewRowCaption(PreviewRow row);
const char* PreviewSideCaption(PreviewSide side);

// One column as shown: each row's text (a row may hold line breaks), the
// tooltips of the two rows that can be cut short, and whether the notes
// are a failure (shown in red).
struct PreviewColumn {
    std::array<std::string, kPreviewRows> text{};
    std::string fileTip;   // the whole path, when a file is named
    std::string notesTip;  // the whole notes, when they were cut short
    bool failed = false;
    const std::string& operator[](PreviewRow row) const { return text[static_cast<std::size_t>(row)]; }
    bool operator==(const PreviewColumn&) const = default;
};

// A blank column.
PreviewColumn EmptyColumn();
// The file's name and "Reading..." while it is read (path in UTF-8).
PreviewColumn ReadingColumn(const std::string& path);
// Nothing to summarise, and why (in red).
PreviewColumn FailureColumn(const std::string& path, const std::string& reason);
// What the file holds. remark, when given, comes first in the notes (which
// of a batch's files this is), drawn last (what the thinned drawing leaves
// out). A failure that read nothing is a FailureColumn.
PreviewColumn SummaryColumn(const std::string& path, const FileSummary& summary, const std::string& remark = {},
                            const std::string& drawn = {});

// Cell texts (UTF-8): "Olex", "Olex (gzip)", "ROVA";
std::string FormatText(FileFormat format);
// "60°23.457'N", "5°42.000'W"; zero carries no letter;
std::string DegMinText(double degrees, bool latitude);
// "2010-01-01 00:00:00 UTC";
std::string UtcText(int64_t secondsSince1970);
// "4" or "4 (10 points)".
std::string CountText(uint64_t count, uint64_t points);

// ---- Drawing ----------------------------------------------------------------

// A box in decimal degrees, north and east positive.
struct GeoBox {
    double South = 0, North = 0, West = 0, East = 0;
};

// What is shown: the box of the whole drawing area and the grid steps, all
// in degrees.
struct PlotFrame {
    GeoBox Shown;
    double LatStep = 1;
    double LonStep = 1;
};

// Least span shown in either direction, in degrees (0.2 minutes of arc):
// a single point or a tiny box still gets a frame with grid lines.
constexpr double kMinPlotSpan = 0.2 / 60;

// The grid step in degrees for a span in degrees: the smallest of the steps
// a chart would use (0.01' up to 90°) that gives at most six lines.
double GridStep(double span);
// The label of a grid line (UTF-8): degrees and, when the step needs them,
// minutes with as many decimals as the step has ("60°N", "5°12'E",
// "60°23.5'N"); the equator and meridians 0 and 180 carry no letter.
std::string GridLabel(double degrees, bool latitude, double step);
// The shown box for a data box on an area of the given size (pixels): the
// data with a margin of 8% on each side, at least kMinPlotSpan high and
// wide, widened in one direction to the area's proportions, and kept
// between the poles.
PlotFrame FitFrame(const GeoBox& data, double areaWidth, double areaHeight);
// The box around every point of a drawing; empty when it has none.
std::optional<GeoBox> BoxOf(const FileGeometry& geometry);

// What the drawing shows: the geometry fitted to box (the file's bounding
// box, which a thinned geometry may not reach), or a note alone (no file,
// reading, no positions) when box is empty.
struct PlotContent {
    FileGeometry geometry;
    std::optional<GeoBox> box;
    std::string note;
};
// The content for a note alone.
PlotContent NotePlot(const std::string& note);
// The content for a geometry: box, else the geometry's own box; without any
// point, emptyNote alone.
PlotContent GeometryPlot(FileGeometry geometry, std::optional<GeoBox> box, const std::string& emptyNote);

// Pixel coordinates, y downwards.
struct PixelPoint {
    double x = 0, y = 0;
    bool operator==(const PixelPoint&) const = default;
};
// A grid line: its pixel position (y for a latitude, x for a longitude) and label.
struct GridLine {
    double at = 0;
    std::string label;
};
enum class PlotLayer { Waypoints, Routes, Tracks };
// Everything to paint inside (and beside) the map rectangle.
struct PlotPicture {
    PlotFrame frame;
    std::vector<GridLine> latitudes;   // horizontal lines, labels left of the map
    std::vector<GridLine> longitudes;  // vertical lines, labels below the map
    // Tracks and routes as polylines; a point closer than a pixel to the
    // last one kept is left out, and a line of one remaining point is a dot.
    std::vector<std::vector<PixelPoint>> tracks;
    std::vector<std::vector<PixelPoint>> routes;  // each point also gets a small dot
    // One mark per pixel of the map: marks on the same pixel would hide
    // each other.
    std::vector<PixelPoint> waypoints;
    // The legend, in the order it is written left to right, with its texts
    // ("Waypoints", "Routes", "Tracks"): only what the drawing holds.
    std::vector<std::pair<PlotLayer, std::string>> legend;
};
// The map rectangle in pixels (left, top, width, height).
struct MapRect {
    double left = 0, top = 0, width = 1, height = 1;
};
// The picture of content on map; nothing when the content is a note alone.
std::optional<PlotPicture> ProjectPlot(const PlotContent& content, const MapRect& map);

}  // namespace dedevuru::window
