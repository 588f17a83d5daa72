// The summarising sink; see summarysink.h.
#include "convert/summarysink.h"

#include <algorithm>
#include <optional>

#include "core/text/calendar.h"
#include "core/text/coordtext.h"
#include "core/text/minuteunits.h"

namespace dedevuru {

namespace {

bool ClosedTitle(std::string_view title) { return !title.empty() && title[0] == 'A'; }

// An empty edge takes v as it is, so the first value sets both low and high: 5 then 3 gives 3 and
// 5.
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
    // With ROVA columns, a nonzero Time is not enough: a line that lacks its date or its time text
    // still widens the box but leaves FirstTime and LastTime alone.
    if (timesFromColumns_) hasTime = hasTime && !rec.DateText.empty() && !rec.TimeText.empty();
    if (hasTime) NoteTime(rec.Exact ? rec.UnixSeconds : UnixSeconds(rec.Time));
    return p;
}

void SummarySink::NoteTime(int64_t t) {
    s_.FirstTime = s_.FirstTime ? std::min(*s_.FirstTime, t) : t;
    s_.LastTime = s_.LastTime ? std::max(*s_.LastTime, t) : t;
}

void SummarySink::NoteExact(const PointRecord& rec) {
    // The first point seeds all four extremes; starting from their initial 0 would stretch the box
    // to the equator and the zero meridian.
    if (!anyUnits_) {
        anyUnits_ = true;
        southUnits_ = northUnits_ = rec.LatUnits;
        westUnits_ = eastUnits_ = rec.LonUnits;
    } else {
        southUnits_ = std::min(southUnits_, rec.LatUnits);
        northUnits_ = std::max(northUnits_, rec.LatUnits);
        westUnits_ = std::min(westUnits_, rec.LonUnits);
        eastUnits_ = std::max(eastUnits_, rec.LonUnits);
    }
    // Day count 0 is "no time".
    if (rec.UnixSeconds != kNoTimeUnixSeconds) NoteTime(rec.UnixSeconds);
}

// Converts just the extremes and merges them with what Note has already put in the box, such as
// points with a unit of 0. Clearing anyUnits_ makes a second call do nothing.
void SummarySink::AddUnitBounds() {
    if (!anyUnits_) return;
    anyUnits_ = false;
    auto degrees = [](int32_t units) { return static_cast<double>(MinuteUnitsToRadians(units) * RadToDeg); };
    Widen(s_.South, s_.North, degrees(southUnits_));
    Widen(s_.South, s_.North, degrees(northUnits_));
    Widen(s_.West, s_.East, degrees(westUnits_));
    Widen(s_.West, s_.East, degrees(eastUnits_));
}

void SummarySink::BeginRoute(std::string_view title) {
    // Must come before the resets below, because EndRoute still needs the previous route's count
    // and closed flag.
    EndRoute();
    routeOpen_ = true;
    routeClosed_ = ClosedTitle(title);
    routeCount_ = 0;
}

void SummarySink::RetitleRoute(std::string_view title) {
    // The latest title decides, so a route may become closed or open until EndRoute reads the
    // flag.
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
    // A track counts at its first point, so one begun and ended without points leaves Tracks
    // unchanged.
    if (trackCount_++ == 0) ++s_.Tracks;
    ++s_.TrackPoints;
    // Units of 0 may stand for "-0", whose sign only Lat and Lon keep.
    if (rec.Exact && SummarySink::ExactTrackPointsSuffice() && rec.LatUnits != 0 && rec.LonUnits != 0) {
        // This path is taken only when geo_ is null, so returning early leaves no point out of a
        // drawing.
        NoteExact(rec);
        return;
    }
    GeoPoint p = Note(rec);
    if (geo_) geo_->AddLinePoint(GeometryThinner::LineKind::Track, p);
}

void SummarySink::EndRoute() {
    if (!routeOpen_) return;
    const bool kept = routeCount_ >= 2;
    if (kept) {
        ++s_.Routes;
        // Three waypoints under a title beginning with "A" give 4 entries; a single waypoint gives
        // none, closed or not.
        s_.RoutePoints += routeCount_ + (routeClosed_ ? 1 : 0);
    }
    // A dropped route is ended here too, with kept false, since its points have already gone to
    // the thinner.
    if (geo_) geo_->EndLine(GeometryThinner::LineKind::Route, kept, routeClosed_);
    routeOpen_ = false;
}

void SummarySink::EndTrack() {
    if (!trackOpen_) return;
    if (geo_) geo_->EndLine(GeometryThinner::LineKind::Track, true);
    trackOpen_ = false;
}

void SummarySink::Finish() {
    AddUnitBounds();
    EndRoute();
    EndTrack();
}

}  // namespace dedevuru
