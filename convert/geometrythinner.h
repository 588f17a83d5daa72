// Collects the drawing of a file for a preview within a fixed number of
// points, however large the file: waypoints, route lines and track lines
// arrive one point at a time, and whenever the points kept exceed the budget
// the drawing is thinned while it is being made.
//
// Thinning: waypoints and the points of a line are kept at every k-th place
// (k a power of two, doubled whenever the budget fills; a line always keeps
// its first and last point). When there are so many lines that their first
// and last points alone would take more than half the budget, every other
// line is left out instead (again by doubling a stride). A budget too small
// for even that (fewer than about four points) gives an empty drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "convert/summary.h"

namespace dedevuru {

class GeometryThinner {
public:
    enum class LineKind { Route = 0, Track = 1 };

    explicit GeometryThinner(std::size_t budget) : budget_(budget) {}

    void AddWaypoint(GeoPoint p);
    // A point of the open line of that kind; the first point opens it. A
    // route and a track may be open at the same time.
    void AddLinePoint(LineKind kind, GeoPoint p);
    // Ends the open line of that kind: kept (closed with its first point
    // again when closeLoop is set), or dropped when keep is false.
    void EndLine(LineKind kind, bool keep, bool closeLoop = false);

    // Points kept now (never more than the budget after a call returns).
    std::size_t Stored() const { return stored_; }
    // The drawing; open lines are ended (kept) first.
    FileGeometry Take();

private:
    struct Line {
        std::vector<GeoPoint> points;
        uint64_t ordinal = 0;  // place among all lines, for leaving lines out
        LineKind kind = LineKind::Route;
    };
    // The line being received: its kept points sit at the received places
    // that are multiples of pointStride_; the last point received is held
    // apart, so that it can end the line.
    struct OpenLine {
        Line line;
        bool started = false;
        bool skipped = false;  // left out by the line stride
        uint64_t received = 0;
        GeoPoint last;
    };

    void Reduce();
    bool CanThinPoints() const;
    void ThinPoints();
    void ThinLines();
    void Clear();
    std::size_t LineCount() const;

    std::size_t budget_;
    std::size_t stored_ = 0;
    bool empty_ = false;  // gave up: the budget cannot hold a drawing
    uint64_t pointStride_ = 1;
    uint64_t lineStride_ = 1;
    uint64_t waypointsSeen_ = 0;
    uint64_t linesSeen_ = 0;
    std::vector<GeoPoint> waypoints_;
    std::vector<Line> lines_;  // finished lines in the order they ended
    OpenLine open_[2];
};

}  // namespace dedevuru
