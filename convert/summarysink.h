// The sink behind a file summary: counts what a reader hands on the way the
// conversion of that file turns it into output, notes the times and the
// bounding box, and feeds the preview drawing when one is wanted.
//
// Counts, as the two conversion runs make them:
// - Waypoints: every waypoint handed on; each becomes a waypoint of the
//   target (a ROVA "W" line, or an Olex mark block).
// - Routes: routes that end with two or more waypoints; shorter routes are
//   not written, and their waypoints stay waypoints only.
// - RoutePoints: the entries of those routes as the route section lists
//   them; a route whose final title begins with "A" (a closed route) lists
//   its first waypoint once more at its end.
// - Tracks: tracks that get at least one point (a track without points
//   writes nothing). Track points that arrive before any track has started
//   count as one track of their own.
// - TrackPoints: every track point handed on.
// Times: a point's time counts when the file holds it. Olex point lines
// always carry one. A ROVA line carries one only with both its date and its
// time column read: a line without them would get the time of the
// conversion, and a time of day without a date names no day.
#pragma once

#include <cstdint>
#include <string_view>

#include "convert/geometrythinner.h"
#include "convert/summary.h"
#include "core/pointsink.h"

namespace dedevuru {

class SummarySink : public PointSink {
public:
    // timesFromColumns: the times come from ROVA date and time columns.
    // geometry may be null.
    SummarySink(FileSummary& summary, GeometryThinner* geometry, bool timesFromColumns)
        : s_(summary), geo_(geometry), timesFromColumns_(timesFromColumns) {}

    void BeginRoute(std::string_view title) override;
    void RetitleRoute(std::string_view title) override;
    void Waypoint(const PointRecord& rec) override;
    void BeginTrack(std::string_view name) override;
    void RenameTrack(std::string_view) override {}
    void TrackPoint(const PointRecord& rec) override;
    // Without geometry, exact track points are noted by their units.
    bool ExactTrackPointsSuffice() const override { return geo_ == nullptr && !timesFromColumns_; }

    // After the last point (or a failure): the open route and track end.
    void Finish();

private:
    GeoPoint Note(const PointRecord& rec);
    // An exact point by its units (ExactTrackPointsSuffice).
    void NoteExact(const PointRecord& rec);
    void NoteTime(int64_t unixSeconds);
    // Widens the box by the extremes of the units noted (once, at Finish).
    void AddUnitBounds();
    void EndRoute();
    void EndTrack();

    FileSummary& s_;
    GeometryThinner* geo_;
    bool timesFromColumns_;
    bool routeOpen_ = false;
    bool routeClosed_ = false;  // the open route's title begins with "A"
    uint64_t routeCount_ = 0;
    bool trackOpen_ = false;
    uint64_t trackCount_ = 0;
    // The extremes of the units of the exact points noted by NoteExact:
    // radians grow with units, so the extremes give the same box as every
    // point's conversion would.
    bool anyUnits_ = false;
    int32_t southUnits_ = 0, northUnits_ = 0, westUnits_ = 0, eastUnits_ = 0;
};

}  // namespace dedevuru
