// The preview drawing within a budget; see geometrythinner.h.
#include "convert/geometrythinner.h"

#include <algorithm>
#include <utility>

namespace dedevuru {

namespace {

constexpr uint64_t kMaxStride = uint64_t{1} << 62;

// Keeps the elements at even places.
void KeepEvenPlaces(std::vector<GeoPoint>& v) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < v.size(); i += 2) v[out++] = v[i];
    v.resize(out);
}

}  // namespace

void GeometryThinner::AddWaypoint(GeoPoint p) {
    if (empty_) return;
    if (waypointsSeen_++ % pointStride_ != 0) return;
    waypoints_.push_back(p);
    ++stored_;
    Reduce();
}

void GeometryThinner::AddLinePoint(LineKind kind, GeoPoint p) {
    if (empty_) return;
    OpenLine& o = open_[static_cast<int>(kind)];
    if (!o.started) {
        o.started = true;
        o.line.kind = kind;
        o.line.ordinal = linesSeen_++;
        o.skipped = o.line.ordinal % lineStride_ != 0;
    }
    if (o.skipped) return;
    o.last = p;
    if (o.received++ % pointStride_ != 0) return;
    o.line.points.push_back(p);
    ++stored_;
    Reduce();
}

void GeometryThinner::EndLine(LineKind kind, bool keep, bool closeLoop) {
    OpenLine& o = open_[static_cast<int>(kind)];
    if (o.started && !o.skipped && !empty_) {
        std::vector<GeoPoint>& pts = o.line.points;
        if (!keep) {
            stored_ -= pts.size();
        } else {
            // The last point ends the line even where the stride passed it by.
            if ((o.received - 1) % pointStride_ != 0) {
                pts.push_back(o.last);
                ++stored_;
            }
            if (closeLoop && !pts.empty()) {
                pts.push_back(pts.front());
                ++stored_;
            }
            lines_.push_back(std::move(o.line));
        }
    }
    o = OpenLine{};
    Reduce();
}

std::size_t GeometryThinner::LineCount() const {
    std::size_t n = lines_.size();
    for (const OpenLine& o : open_)
        if (!o.line.points.empty()) ++n;
    return n;
}

bool GeometryThinner::CanThinPoints() const {
    if (waypoints_.size() > 1) return true;
    for (const Line& l : lines_)
        if (l.points.size() > 2) return true;
    for (const OpenLine& o : open_)
        if (o.line.points.size() > 1) return true;
    return false;
}

void GeometryThinner::ThinPoints() {
    pointStride_ *= 2;
    // Waypoints and open lines hold exactly the places that are multiples
    // of the old stride: the even ones among them are the multiples of the
    // new one.
    KeepEvenPlaces(waypoints_);
    for (OpenLine& o : open_) KeepEvenPlaces(o.line.points);
    // A finished line keeps its first point, every other point and its last.
    for (Line& l : lines_) {
        std::vector<GeoPoint>& pts = l.points;
        if (pts.size() <= 2) continue;
        GeoPoint last = pts.back();
        pts.pop_back();
        KeepEvenPlaces(pts);
        pts.push_back(last);
    }
}

void GeometryThinner::ThinLines() {
    lineStride_ *= 2;
    const uint64_t stride = lineStride_;
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(),
                                [stride](const Line& l) { return l.ordinal % stride != 0; }),
                 lines_.end());
    for (OpenLine& o : open_) {
        if (!o.started || o.line.ordinal % stride == 0) continue;
        o.skipped = true;
        o.line.points = {};
    }
}

void GeometryThinner::Clear() {
    empty_ = true;
    waypoints_ = {};
    lines_ = {};
    for (OpenLine& o : open_) o = OpenLine{};
    stored_ = 0;
}

void GeometryThinner::Reduce() {
    while (stored_ > budget_) {
        const std::size_t lines = LineCount();
        // First and last point of every line must fit in half the budget,
        // else lines are left out before points are.
        const bool tooManyLines = lines >= 2 && lines * 2 > budget_ / 2;
        if (!tooManyLines && CanThinPoints() && pointStride_ < kMaxStride) {
            ThinPoints();
        } else if (lines >= 2 && lineStride_ < kMaxStride) {
            ThinLines();
        } else {
            Clear();
            return;
        }
        stored_ = waypoints_.size();
        for (const Line& l : lines_) stored_ += l.points.size();
        for (const OpenLine& o : open_) stored_ += o.line.points.size();
    }
}

FileGeometry GeometryThinner::Take() {
    EndLine(LineKind::Route, true);
    EndLine(LineKind::Track, true);
    FileGeometry g;
    if (empty_) return g;
    g.Waypoints = std::move(waypoints_);
    for (Line& l : lines_) {
        if (l.kind == LineKind::Route) {
            g.Routes.push_back(std::move(l.points));
        } else {
            g.Tracks.push_back(std::move(l.points));
        }
    }
    lines_.clear();
    stored_ = 0;
    return g;
}

}  // namespace dedevuru
