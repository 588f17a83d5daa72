// What a reader finds, handed on in source order: routes with their
// waypoints, waypoints on their own, tracks with their points. A writer is
// one kind of sink; a summary or a preview is another. Readers know nothing
// of what a sink does with the points, and a sink nothing of the reader.
#pragma once

#include <string>
#include <string_view>

#include "core/record.h"

namespace dedevuru {

// What an Olex block says of its route, track or mark beyond names and
// points, which other formats have no field for: the colour word of its
// "Linjefarge" line, the value of its "Rutetype" line (area, line, ...) and
// of its "Plottsett" line, as the source spells them (empty: not given).
struct BlockStyle {
    std::string LineColour;
    std::string RouteType;
    std::string SetName;
    bool empty() const { return LineColour.empty() && RouteType.empty() && SetName.empty(); }
    bool operator==(const BlockStyle&) const = default;
};

class PointSink {
public:
    virtual ~PointSink() = default;

    // A route starts; the waypoints that follow belong to it until the next
    // route starts.
    virtual void BeginRoute(std::string_view title) = 0;
    // The route started last gets another title.
    virtual void RetitleRoute(std::string_view title) = 0;
    // A complete waypoint: identifier, position, time, symbol (index, and
    // the name as the source spells it when the source has one), comment.
    virtual void Waypoint(const PointRecord& rec) = 0;

    // A track starts; its points follow. The name may be empty.
    virtual void BeginTrack(std::string_view name) = 0;
    // The track started last gets another name (empty: none).
    virtual void RenameTrack(std::string_view name) = 0;
    // The text that names and describes the track started last, as its
    // source gives it: a name, and after a "|" a description. Handed on once
    // a track's block ends; a sink that keeps only its own names ignores it.
    virtual void DescribeTrack(std::string_view /*text*/) {}
    // A point of the track started last: position and time. NewTrk is set
    // on the point that follows BeginTrack when the source marks it so.
    virtual void TrackPoint(const PointRecord& rec) = 0;
    // True when, for a track point with Exact set, the sink reads only
    // LatUnits, LonUnits and UnixSeconds (a point without time has the
    // seconds of day count 0), and Lat, Lon and Time only when a unit count
    // is 0 (units keep no sign of a zero): a reader may then leave Lat, Lon
    // and Time as they were for the others, and spare millions of
    // conversions.
    virtual bool ExactTrackPointsSuffice() const { return false; }
    // The style of the block at hand: the route or track started last and
    // the waypoints that follow. Comes after BeginRoute or BeginTrack and
    // before the points, again whenever a later line changes it (the last
    // one holds); a route or track starts without one, and an empty style
    // ends one. A sink with no place for it ignores it.
    virtual void StyleBlock(const BlockStyle& /*style*/) {}
};

}  // namespace dedevuru
