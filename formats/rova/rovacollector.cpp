// The ROVA collecting sink; see rovacollector.h.
#include "formats/rova/rovacollector.h"

namespace dedevuru {

// Writes waypoints straight to the output while gathering routes and tracks as runs in shared
// stores. A route or track holds its first index and a count, and new names and points go to the
// one started last. EndOfSource must follow the last point and come before WriteRoutes.
RovaCollector::RovaCollector(const Context& ctx, RovaWriter& out, const std::string& spillFolder)
    : out_(out), keepNames_(ctx.settings.KeepNames) {
    Points.SpillBeyond(ctx.limits.TrackSpillPoints, spillFolder);
    RouteOverflow.Configure(ctx.limits.RouteSpillBytes, spillFolder);
    TrackOverflow.Configure(ctx.limits.TrackListSpillBytes, spillFolder);
}

void RovaCollector::BeginRoute(std::string_view title) {
    // This must run before Names.size() is read, as it can drop or move stored names and so shift
    // where the new route begins.
    RouteOverflow.BeforeNewRoute(Routes, Names);
    Routes.push_back(OlexRoute{std::string(title), Names.size(), 0});
}

void RovaCollector::RetitleRoute(std::string_view title) {
    if (!Routes.empty()) Routes.back().Title.assign(title);
}

void RovaCollector::Waypoint(const PointRecord& rec) {
    out_.WriteWaypoint(rec, RovaWriter::WaypointForm::Full);
    // A waypoint before any route is written but belongs to none.
    if (Routes.empty()) return;
    // Name and count grow together before AfterName, which may move the names out and relies on
    // both agreeing.
    Names.Add(rec.Ident);
    ++Routes.back().Count;
    RouteOverflow.AfterName(Routes, Names);
}

void RovaCollector::BeginTrack(std::string_view name) {
    TrackOverflow.BeforeNewTrack(Tracks);
    Tracks.push_back(OlexTrack{std::string(name), Points.size(), 0});
    lastTrackDescribed_ = false;
}

void RovaCollector::RenameTrack(std::string_view name) {
    if (!Tracks.empty() && !lastTrackDescribed_) Tracks.back().Name.assign(name);
}

void RovaCollector::DescribeTrack(std::string_view text) {
    if (!keepNames_ || Tracks.empty() || text.empty()) return;
    Tracks.back().Name.assign(text);
    lastTrackDescribed_ = true;
}

void RovaCollector::TrackPoint(const PointRecord& rec) {
    Points.Add(rec.Lat, rec.Lon, rec.Time);
    // A point before any track is stored but counted in none.
    if (!Tracks.empty()) ++Tracks.back().Count;
}

void RovaCollector::EndOfSource() {
    Points.EndAdding();
    RouteOverflow.EndOfSource(Routes, Names);
}

void RovaCollector::WriteRoutes() { RouteOverflow.WriteRoutes(Routes, Names, routeRec_, out_); }

}  // namespace dedevuru
