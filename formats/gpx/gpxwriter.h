// The GPX 1.1 writer: the sink that turns what a reader hands on into a GPX
// document. GPX puts the bounds of all points first and every waypoint before
// any route and every route before any track, so nothing reaches the target
// before Finish(): waypoint and route text is kept (beyond a budget in
// temporary files), track points as numbers in the stores the ROVA writer
// uses, and Finish() writes the document in its order.
//
// A route of one point is a waypoint (an Olex mark is a route of its own); a
// route of two or more points is a rte, its points not repeated as wpt. A
// point's name is the text of its comment before the first "|", its
// description the rest; a track's name and description come from
// DescribeTrack the same way. What StyleBlock gives goes into an extensions
// element of the wpt (a route of one point), rte or trk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bounds.h"
#include "core/pointsink.h"
#include "core/record.h"
#include "core/io/sink.h"
#include "formats/gpx/deferredtext.h"
#include "formats/rova/tracklist.h"
#include "formats/rova/trackpoints.h"

namespace dedevuru {

struct GpxWriteOptions {
    std::string Creator = "dedevuru";
    // The time of the metadata (a day count); 0 writes none.
    double Time = 0;
    // Where temporary files go, and the memory kept before they are used.
    std::string SpillFolder;
    std::size_t TextSpillBytes = kWaypointSpillBytes;
    std::size_t TrackSpillPoints = kTrackSpillPoints;
    std::size_t TrackListSpillBytes = kTrackListSpillBytes;
};

class GpxWriter : public PointSink {
public:
    GpxWriter(ByteSink& sink, GpxWriteOptions options);

    void BeginRoute(std::string_view title) override;
    void RetitleRoute(std::string_view title) override;
    void Waypoint(const PointRecord& rec) override;
    void BeginTrack(std::string_view name) override;
    // Track names other than the one DescribeTrack gives are the reader's
    // own numbering, which GPX has no use for.
    void RenameTrack(std::string_view) override {}
    void DescribeTrack(std::string_view text) override;
    void TrackPoint(const PointRecord& rec) override;
    void StyleBlock(const BlockStyle& style) override;

    // The whole document to the sink. Throws WriteError.
    void Finish();

    // Waypoints, route points and track points taken.
    uint64_t PointsTaken() const { return points_; }
    // Some text held a control character, written as a space.
    bool NamesChanged() const { return blanked_; }

private:
    void CloseRoute();
    void AppendPoint(std::string& out, const char* element, const PointRecord& rec,
                     const BlockStyle* style = nullptr);
    // The start of the last track's trk element from its text and style.
    void RenderTrackHead();
    void Extend(double lat, double lon);
    void WriteHeader();
    void WriteTracks();

    ByteSink& sink_;
    GpxWriteOptions options_;
    DeferredText waypoints_;
    DeferredText routes_;
    // The route open now: its title, its first point until a second comes,
    // and whether its rte element was begun.
    bool routeOpen_ = false;
    std::string routeTitle_;
    std::size_t routePoints_ = 0;
    PointRecord firstPoint_;
    BlockStyle routeStyle_;
    // The text and style of the track started last.
    std::string trackText_;
    BlockStyle trackStyle_;
    std::vector<OlexTrack> tracks_;
    TrackPointStore trackPoints_;
    TrackListSpill trackOverflow_;
    uint64_t points_ = 0;
    bool blanked_ = false;
    bool anyPoint_ = false;
    double south_ = 0, north_ = 0, west_ = 0, east_ = 0;
};

}  // namespace dedevuru
