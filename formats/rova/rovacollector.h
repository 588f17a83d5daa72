// The sink that turns what a reader hands on into a ROVA text file: each
// waypoint is written at once; routes and track points are kept (beyond
// their memory budgets in unnamed temporary files in a given folder) for
// the route and track sections that follow all waypoints.
#pragma once

#include <string>
#include <vector>

#include "core/context.h"
#include "core/record.h"
#include "core/pointsink.h"
#include "formats/rova/rovawriter.h"
#include "formats/rova/routestore.h"
#include "formats/rova/tracklist.h"
#include "formats/rova/trackpoints.h"

namespace dedevuru {

class RovaCollector : public PointSink {
public:
    // Temporary files, when the bounds of ctx are passed, go to spillFolder.
    RovaCollector(const Context& ctx, RovaWriter& out, const std::string& spillFolder);

    void BeginRoute(std::string_view title) override;
    void RetitleRoute(std::string_view title) override;
    // Writes the waypoint line and files the name in the route started last.
    void Waypoint(const PointRecord& rec) override;
    void BeginTrack(std::string_view name) override;
    void RenameTrack(std::string_view name) override;
    // With names kept, the text names the track (the name, "|" and its
    // description go to the comment of its first point) and later renames
    // are ignored.
    void DescribeTrack(std::string_view text) override;
    void TrackPoint(const PointRecord& rec) override;

    // After the last point: what went to temporary files is complete.
    void EndOfSource();
    // Route sections of two or more points, numbered without gaps; a title
    // beginning with "A" marks a closed route, which ends with its first
    // point again.
    void WriteRoutes();

    std::vector<OlexRoute> Routes;  // the route started last is the last
    std::vector<OlexTrack> Tracks;  // the track started last is the last
    NameStore Names;
    TrackPointStore Points;
    RouteSpill RouteOverflow;
    TrackListSpill TrackOverflow;

private:
    RovaWriter& out_;
    bool keepNames_;
    bool lastTrackDescribed_ = false;
    PointRecord routeRec_;  // carries the route number and texts of the route sections
};

}  // namespace dedevuru
