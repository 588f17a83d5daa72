// The summarising sink; see summarysink.h.
#include "convert/summarysink.h"

#include <algorithm>
#include <optional>

#include "core/text/calendar.h"
#include "core/text/coordtext.h"

namespace dedevuru {

namespace {

bool ClosedTitle(std::string_view title) { return !title.empty() && title[0] == 'A'; }

void Widen(std::optional<double>& low, std::optional<double>& high, double v) {
    low = low ? std::min(*low, v) : v;
    high = high ? std::max(*high, v) : v;
}

}  // namespace

GeoPoint SummarySink::Note(const PointRecord& rec) {
    GeoPoint p{static_cast<double>(rec.Lat * RadToDeg), static_cast<double>(rec.Lon * RadToDeg)};
    Widen(s_.South, s_.North, p.Lat);
    Widen(s_.West, s_.East, p.Lon);
    bool hasTime = rec.Time != 0;
    if (timesFromColumns_) hasTime = hasTime && !rec.DateText.empty() && !rec.TimeText.empty();
    if (hasTime) {
        const int64_t t = rec.Exact ? rec.UnixSeconds : UnixSeconds(rec.Time);
        s_.FirstTime = s_.FirstTime ? std::min(*s_.FirstTime, t) : t;
        s_.LastTime = s_.LastTime ? std::max(*s_.LastTime, t) : t;
    }
    return p;
}

void SummarySink::BeginRoute(std::string_view title) {
    EndRoute();
    routeOpen_ = true;
    routeClosed_ = ClosedTitle(title);
    routeCount_ = 0;
}

void SummarySink::RetitleRoute(std::string_view title) {
    if (routeOpen_) routeClosed_ = ClosedTitle(title);
}

void SummarySink::Waypoint(const PointRecord& rec) {
    ++s_.Waypoints;
    GeoPoint p = Note(rec);
    if (geo_) geo_->AddWaypoint(p);
    // A waypoint before any route belongs to none.
    if (!routeOpen_) return;
    ++routeCount_;
    if (geo_) geo_->AddLinePoint(GeometryThinner::LineKind::Route, p);
}

void SummarySink::BeginTrack(std::string_view) {
    EndTrack();
    trackOpen_ = true;
    trackCount_ = 0;
}

void SummarySink::TrackPoint(const PointRecord& rec) {
    if (!trackOpen_) {
        trackOpen_ = true;
        trackCount_ = 0;
    }
    if (trackCount_++ == 0) ++s_.Tracks;
    ++s_.TrackPoints;
    GeoPoint p = Note(rec);
    if (geo_) geo_->AddLinePoint(GeometryThinner::LineKind::Track, p);
}

void SummarySink::EndRoute() {
    if (!routeOpen_) return;
    const bool kept = routeCount_ >= 2;
    if (kept) {
        ++s_.Routes;
        s_.RoutePoints += routeCount_ + (routeClosed_ ? 1 : 0);
    }
    if (geo_) geo_->EndLine(GeometryThinner::LineKind::Route, kept, routeClosed_);
    routeOpen_ = false;
}

void SummarySink::EndTrack() {
    if (!trackOpen_) return;
    if (geo_) geo_->EndLine(GeometryThinner::LineKind::Track, true);
    trackOpen_ = false;
}

void SummarySink::Finish() {
    EndRoute();
    EndTrack();
}

}  // namespace dedevuru
