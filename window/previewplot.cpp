// The preview's drawing without a toolkit: frame, grid and the projection
// into pixels; see previewmodel.h.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "window/previewmodel.h"

namespace dedevuru::window {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Grid steps in minutes of arc, as charts use them.
constexpr double kStepMinutes[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5,  1,    2,    5,    10,
                                   15,   30,   60,   120, 300, 600, 900, 1800, 2700, 5400};
constexpr double kMargin = 0.08;
constexpr int kMaxGridLines = 6;

double Clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// Keeps a span of the given width inside [lo, hi], moving it rather than
// shrinking it when it fits.
void KeepInside(double& a, double& b, double lo, double hi) {
    // Tested first, so the branches below only meet a span shorter than the range and can shift it
    // without pushing the other end out. For example, 80 to 95 within -90 to 90 becomes 75 to 90.
    if (b - a >= hi - lo) {
        a = lo;
        b = hi;
    } else if (a < lo) {
        b += lo - a;
        a = lo;
    } else if (b > hi) {
        // a must move before b is overwritten, because the shift is taken from the old b.
        a -= b - hi;
        b = hi;
    }
}

// Index range of the grid lines within [lo, hi] for a step; a small
// tolerance keeps a line that lies on the edge.
std::pair<long long, long long> GridIndexes(double lo, double hi, double step) {
    double eps = step * 1e-9;
    return {static_cast<long long>(std::ceil((lo - eps) / step)), static_cast<long long>(std::floor((hi + eps) / step))};
}
}  // namespace

double GridStep(double span) {
    // The table must stay in ascending order, since the first step that fits is returned. A span
    // of 0.5° is 30': 2' would give 15 intervals, 5' gives 6 and is taken.
    for (double minutes : kStepMinutes) {
        double step = minutes / 60;
        if (span / step <= kMaxGridLines + 1e-9) return step;
    }
    return kStepMinutes[std::size(kStepMinutes) - 1] / 60;
}

std::string GridLabel(double degrees, bool latitude, double step) {
    if (!latitude) {
        // Longitudes read within (-180, 180].
        degrees = std::fmod(degrees, 360.0);
        if (degrees > 180) degrees -= 360;
        if (degrees <= -180) degrees += 360;
    }
    // In hundredths of a minute, so 59.999' never shows as 60'.
    long long hundredths = std::llround(std::fabs(degrees) * 6000);
    long long whole = hundredths / 6000;
    long long rest = hundredths % 6000;
    double stepMinutes = step * 60;
    std::string text = std::to_string(whole) + "\xC2\xB0";
    // Steps of 60' and more put every line on a whole degree, so minutes would add nothing. The
    // small tolerances here and below allow for step * 60 landing just under the round number.
    if (stepMinutes < 60 - 1e-9) {
        int decimals = stepMinutes >= 1 - 1e-9 ? 0 : stepMinutes >= 0.1 - 1e-9 ? 1 : 2;
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(rest) / 100, std::chars_format::fixed,
                               decimals);
        std::string minutes(buf, r.ptr);
        // Two digits, the point and the decimals: with one decimal the width is 4, so "5.5"
        // becomes "05.5".
        std::size_t width = decimals ? static_cast<std::size_t>(3 + decimals) : 2;
        if (minutes.size() < width) minutes.insert(0, width - minutes.size(), '0');
        text += minutes + "'";
    }
    // Tests the rounded value, so a line that misses zero by a rounding error still gets no
    // letter.
    bool noLetter = hundredths == 0 || (!latitude && hundredths == 180LL * 6000);
    if (!noLetter) text += degrees > 0 ? (latitude ? "N" : "E") : (latitude ? "S" : "W");
    return text;
}

PlotFrame FitFrame(const GeoBox& data, double areaWidth, double areaHeight) {
    // Keeps the ratio below free of a division by zero when the area has no size yet.
    areaWidth = std::max(areaWidth, 1.0);
    areaHeight = std::max(areaHeight, 1.0);
    // The clamped latitude serves only the cosine; the box itself is centred on the unclamped
    // middle further down.
    double midLat = Clamp((data.South + data.North) / 2, -85, 85);
    // East-west degrees are shorter away from the equator.
    double k = std::max(std::cos(midLat * kPi / 180), 0.05);
    // The minimum span also keeps the divisors in ProjectPlot's projection above zero when all the
    // data is one point.
    double latSpan = std::max((data.North - data.South) * (1 + 2 * kMargin), kMinPlotSpan);
    double lonSpan = std::max((data.East - data.West) * (1 + 2 * kMargin), kMinPlotSpan);
    // Widen one direction so one degree north looks as long as it is.
    double ratio = areaWidth / areaHeight;
    // Only the direction that falls short grows, so the data stays inside. With both spans 11.6°
    // at latitude 60 (k = 0.5) on an 800 by 400 area, 0.5 is below the ratio 2, and lonSpan
    // becomes 11.6 * 2 / 0.5 = 46.4°.
    if (lonSpan * k / latSpan < ratio)
        lonSpan = latSpan * ratio / k;
    else
        latSpan = lonSpan * k / ratio;
    double midLon = (data.West + data.East) / 2;
    double midLatBox = (data.South + data.North) / 2;
    PlotFrame f;
    f.Shown.South = midLatBox - latSpan / 2;
    f.Shown.North = midLatBox + latSpan / 2;
    f.Shown.West = midLon - lonSpan / 2;
    f.Shown.East = midLon + lonSpan / 2;
    KeepInside(f.Shown.South, f.Shown.North, -90, 90);
    // Longitudes are limited to one full turn but not held within ±180, so the box may run past
    // the 180 meridian; GridLabel wraps the values for display.
    if (f.Shown.East - f.Shown.West > 360) {
        f.Shown.West = midLon - 180;
        f.Shown.East = midLon + 180;
    }
    // The steps come last because the limits above can change the spans.
    f.LatStep = GridStep(f.Shown.North - f.Shown.South);
    f.LonStep = GridStep(f.Shown.East - f.Shown.West);
    return f;
}

std::optional<GeoBox> BoxOf(const FileGeometry& geometry) {
    std::optional<GeoBox> box;
    // The first point seeds the box, so no artificial start values are needed and a geometry
    // without points leaves it empty.
    auto add = [&box](const GeoPoint& p) {
        if (!box) {
            box = GeoBox{p.Lat, p.Lat, p.Lon, p.Lon};
            return;
        }
        box->South = std::min(box->South, p.Lat);
        box->North = std::max(box->North, p.Lat);
        box->West = std::min(box->West, p.Lon);
        box->East = std::max(box->East, p.Lon);
    };
    for (const GeoPoint& p : geometry.Waypoints) add(p);
    for (const auto& line : geometry.Routes)
        for (const GeoPoint& p : line) add(p);
    for (const auto& line : geometry.Tracks)
        for (const GeoPoint& p : line) add(p);
    return box;
}

PlotContent NotePlot(const std::string& note) { return PlotContent{{}, std::nullopt, note}; }

PlotContent GeometryPlot(FileGeometry geometry, std::optional<GeoBox> box, const std::string& emptyNote) {
    PlotContent c;
    // Must be taken before the geometry is moved from.
    std::optional<GeoBox> own = BoxOf(geometry);
    c.geometry = std::move(geometry);
    // A box passed in wins even when the geometry has no points; the note is then left empty.
    c.box = box ? box : own;
    if (!c.box) c.note = emptyNote;
    return c;
}

std::optional<PlotPicture> ProjectPlot(const PlotContent& content, const MapRect& map) {
    if (!content.box) return std::nullopt;
    PlotPicture pic;
    pic.frame = FitFrame(*content.box, map.width, map.height);
    const GeoBox& s = pic.frame.Shown;
    // Linear in both directions. y is measured down from the northern edge because pixel rows grow
    // downwards.
    auto toPixel = [&](const GeoPoint& g) {
        return PixelPoint{map.left + (g.Lon - s.West) / (s.East - s.West) * map.width,
                          map.top + (s.North - g.Lat) / (s.North - s.South) * map.height};
    };

    auto [latFirst, latLast] = GridIndexes(s.South, s.North, pic.frame.LatStep);
    for (long long i = latFirst; i <= latLast; ++i) {
        // Multiplying the index, rather than adding the step repeatedly, keeps rounding errors
        // from piling up along the grid.
        double lat = static_cast<double>(i) * pic.frame.LatStep;
        pic.latitudes.push_back({toPixel({lat, s.West}).y, GridLabel(lat, true, pic.frame.LatStep)});
    }
    auto [lonFirst, lonLast] = GridIndexes(s.West, s.East, pic.frame.LonStep);
    for (long long i = lonFirst; i <= lonLast; ++i) {
        double lon = static_cast<double>(i) * pic.frame.LonStep;
        pic.longitudes.push_back({toPixel({s.South, lon}).x, GridLabel(lon, false, pic.frame.LonStep)});
    }

    // Points closer than a pixel to the last one kept add nothing to a line.
    auto polyline = [&](const std::vector<GeoPoint>& line) {
        std::vector<PixelPoint> poly;
        poly.reserve(line.size());
        for (const GeoPoint& g : line) {
            PixelPoint pt = toPixel(g);
            // Compares with the last point kept, not the previous one, so slow movement still adds
            // up: x offsets 0, 0.6 and 1.2 keep the first and third.
            if (poly.empty() || std::fabs(pt.x - poly.back().x) >= 1 || std::fabs(pt.y - poly.back().y) >= 1)
                poly.push_back(pt);
        }
        // A line of several points that all fell within a pixel gets its end point back, so it
        // still has two vertices to stroke. A line of a single point stays as one.
        if (line.size() > 1 && poly.size() == 1) poly.push_back(toPixel(line.back()));
        return poly;
    };
    const FileGeometry& g = content.geometry;
    for (const auto& track : g.Tracks) pic.tracks.push_back(polyline(track));
    for (const auto& route : g.Routes) pic.routes.push_back(polyline(route));

    // The extra column and row take points exactly on the right or bottom edge: on a map 300 wide,
    // offset 300 needs column 300.
    const int cols = static_cast<int>(map.width) + 1;
    const int rows = static_cast<int>(map.height) + 1;
    std::vector<bool> marked(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    for (const GeoPoint& w : g.Waypoints) {
        PixelPoint pt = toPixel(w);
        int cx = static_cast<int>(pt.x - map.left);
        int cy = static_cast<int>(pt.y - map.top);
        // A waypoint outside the raster has no cell to mark, so it is kept without a duplicate
        // check.
        if (cx >= 0 && cy >= 0 && cx < cols && cy < rows) {
            // Cells are stored row by row: with 301 columns, column 10 of row 2 is cell 612.
            std::size_t at = static_cast<std::size_t>(cy) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(cx);
            if (marked[at]) continue;
            marked[at] = true;
        }
        pic.waypoints.push_back(pt);
    }

    if (!g.Waypoints.empty()) pic.legend.emplace_back(PlotLayer::Waypoints, "Waypoints");
    if (!g.Routes.empty()) pic.legend.emplace_back(PlotLayer::Routes, "Routes");
    if (!g.Tracks.empty()) pic.legend.emplace_back(PlotLayer::Tracks, "Tracks");
    return pic;
}

}  // namespace dedevuru::window
