// The GPX writer; see gpxwriter.h.
#include "formats/gpx/gpxwriter.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/text/calendar.h"
#include "formats/gpx/gpxtext.h"

namespace dedevuru {

namespace {

// Takes waypoints, routes and tracks as a reader reports them and puts nothing out until Finish().
// Waypoints and routes become text as they arrive, except that a route's first point is held back
// until it is known whether a second follows. Track points stay numeric and turn into text only in
// WriteTracks(). Waypoint() and TrackPoint() both pass through Extend(), so the bounds are
// complete when WriteHeader() prints them. The flag blanked_ gathers whether point, route or track
// text had to be changed.
constexpr std::size_t kFlushBytes = std::size_t{1} << 20;

// The parts of "name|description".
std::string_view NamePart(std::string_view text) { return text.substr(0, text.find('|')); }
std::string_view DescriptionPart(std::string_view text) {
    // Only the first bar divides: "a|b|c" gives the name "a" and the description "b|c". Without a
    // bar the whole text is the name and the description is empty.
    const std::size_t bar = text.find('|');
    return bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
}

// A route's name from its title: an Olex reader titles a route "Route " and
// the name of its "Rute" line, or by the type alone ("Rute:"), which names
// nothing.
std::string_view RouteName(std::string_view title) {
    // "Route Nord|x" is first cut to "Route Nord" and then to "Nord", while "Rute:" ends in a
    // colon and gives an empty name, for which Waypoint() writes no name element.
    title = NamePart(title);
    if (!title.empty() && title.back() == ':') return {};
    constexpr std::string_view kRoute = "Route ";
    if (title.substr(0, kRoute.size()) == kRoute) title.remove_prefix(kRoute.size());
    return title;
}

}  // namespace

GpxWriter::GpxWriter(ByteSink& sink, GpxWriteOptions options) : sink_(sink), options_(std::move(options)) {
    // The budgets are read from options_, because the parameter has already been moved from.
    waypoints_.Configure(options_.TextSpillBytes, options_.SpillFolder);
    routes_.Configure(options_.TextSpillBytes, options_.SpillFolder);
    trackPoints_.SpillBeyond(options_.TrackSpillPoints, options_.SpillFolder);
    trackOverflow_.Configure(options_.TrackListSpillBytes, options_.SpillFolder);
}

void GpxWriter::Extend(double lat, double lon) {
    // The first point sets all four edges. Starting from the zero initial values instead would
    // pull latitude 0 and longitude 0 into every document's bounds.
    if (!anyPoint_) {
        south_ = north_ = lat;
        west_ = east_ = lon;
        anyPoint_ = true;
        return;
    }
    south_ = std::min(south_, lat);
    north_ = std::max(north_, lat);
    west_ = std::min(west_, lon);
    east_ = std::max(east_, lon);
}

// Writes one wpt or rtept as a single line. The children follow the sequence the GPX 1.1 schema
// demands: time, name, desc, sym, extensions, so a new child has to go in at its schema position.
// Empty parts and a zero time leave their element out. Only a wpt made from a route passes a
// style; rtept elements pass none, as their style stands on the rte.
void GpxWriter::AppendPoint(std::string& out, const char* element, const PointRecord& rec, const BlockStyle* style) {
    out.append("  <").append(element).append(" lat=\"");
    AppendDegrees(out, rec.Lat);
    out.append("\" lon=\"");
    AppendDegrees(out, rec.Lon);
    out.append("\">");
    if (rec.Time != 0) {
        out.append("<time>");
        AppendIsoTime(out, rec.Time);
        out.append("</time>");
    }
    if (std::string_view name = NamePart(rec.Comment); !name.empty()) {
        out.append("<name>");
        AppendXmlText(out, name, &blanked_);
        out.append("</name>");
    }
    if (std::string_view desc = DescriptionPart(rec.Comment); !desc.empty()) {
        out.append("<desc>");
        AppendXmlText(out, desc, &blanked_);
        out.append("</desc>");
    }
    if (!rec.SymbolText.empty()) {
        out.append("<sym>");
        AppendXmlText(out, rec.SymbolText, &blanked_);
        out.append("</sym>");
    }
    if (style) AppendStyleExtensions(out, *style, &blanked_);
    out.append("</").append(element).append(">\n");
}

void GpxWriter::BeginRoute(std::string_view title) {
    // The previous route must be finished first, since the lines below overwrite the title, style
    // and point count that CloseRoute() depends on.
    CloseRoute();
    routeOpen_ = true;
    routeTitle_.assign(title);
    routeStyle_ = BlockStyle();
    routePoints_ = 0;
}

void GpxWriter::RetitleRoute(std::string_view title) {
    // From the second point on, the title is already written into the rte text, so a later change
    // is ignored.
    if (routeOpen_ && routePoints_ < 2) routeTitle_.assign(title);
}

void GpxWriter::StyleBlock(const BlockStyle& style) {
    // As the title: settled once a route holds a second point.
    if (routeOpen_) {
        if (routePoints_ < 2) routeStyle_ = style;
    } else if (!tracks_.empty()) {
        // With no route open the style belongs to the track started last. Its head is rendered
        // again as a whole, so DescribeTrack() and StyleBlock() may come in either order.
        trackStyle_ = style;
        RenderTrackHead();
    }
}

void GpxWriter::CloseRoute() {
    if (!routeOpen_) return;
    routeOpen_ = false;
    // A held first point has not been written anywhere yet, so it goes out here as a wpt with the
    // route's style; the route's title is dropped. A route without points leaves no trace.
    if (routePoints_ == 1) {
        AppendPoint(waypoints_.Text(), "wpt", firstPoint_, &routeStyle_);
        waypoints_.Settle();
    } else if (routePoints_ >= 2) {
        routes_.Text().append(" </rte>\n");
        routes_.Settle();
    }
}

void GpxWriter::Waypoint(const PointRecord& rec) {
    ++points_;
    Extend(rec.Lat, rec.Lon);
    if (!routeOpen_) {
        AppendPoint(waypoints_.Text(), "wpt", rec);
        waypoints_.Settle();
        return;
    }
    // Point 1 is only stored. Point 2 opens the rte, writes the stored point and then itself.
    // Points from the third on are simply appended, and CloseRoute() adds the end tag.
    if (++routePoints_ == 1) {
        firstPoint_ = rec;
        return;
    }
    std::string& out = routes_.Text();
    if (routePoints_ == 2) {
        // The title is settled once the route holds a second point.
        out.append(" <rte>");
        if (std::string_view name = RouteName(routeTitle_); !name.empty()) {
            out.append("<name>");
            AppendXmlText(out, name, &blanked_);
            out.append("</name>");
        }
        AppendStyleExtensions(out, routeStyle_, &blanked_);
        out.push_back('\n');
        AppendPoint(out, "rtept", firstPoint_);
    }
    AppendPoint(out, "rtept", rec);
    routes_.Settle();
}

void GpxWriter::BeginTrack(std::string_view) {
    CloseRoute();
    // Comes before the push_back, so that the new track is still in tracks_ afterwards:
    // RenderTrackHead() and TrackPoint() reach it through tracks_.back().
    trackOverflow_.BeforeNewTrack(tracks_);
    // The new track starts at the current size of the shared point store with a count of 0. Tracks
    // thus lie one after another in the store, which WriteTracks() relies on when it finds them by
    // adding up counts.
    tracks_.push_back(OlexTrack{std::string(), trackPoints_.size(), 0});
    trackText_.clear();
    trackStyle_ = BlockStyle();
    RenderTrackHead();
}

void GpxWriter::DescribeTrack(std::string_view text) {
    if (tracks_.empty()) return;
    trackText_.assign(text);
    RenderTrackHead();
}

void GpxWriter::RenderTrackHead() {
    // Kept as the text the trk element begins with, after a flag byte that
    // tells whether it had a control character blanked: the notice is due
    // only if the track is written, which it is not without points.
    std::string& head = tracks_.back().Name;
    // A local flag, not blanked_, collects the changes, as the head may be rendered several times
    // or never be written.
    bool blanked = false;
    // The text "Tur|langs" gives "0<name>Tur</name><desc>langs</desc>" followed by any style
    // extensions; the leading 0 turns to 1 if a character was blanked.
    head.assign(1, '0');
    if (std::string_view name = NamePart(trackText_); !name.empty()) {
        head.append("<name>");
        AppendXmlText(head, name, &blanked);
        head.append("</name>");
    }
    if (std::string_view desc = DescriptionPart(trackText_); !desc.empty()) {
        head.append("<desc>");
        AppendXmlText(head, desc, &blanked);
        head.append("</desc>");
    }
    AppendStyleExtensions(head, trackStyle_, &blanked);
    if (blanked) head[0] = '1';
}

void GpxWriter::TrackPoint(const PointRecord& rec) {
    // A point before any track start opens a track.
    if (tracks_.empty() && !trackOverflow_.AnyTrack(tracks_)) BeginTrack("");
    ++points_;
    Extend(rec.Lat, rec.Lon);
    // As units and seconds when they give the same text; a "-0" of the
    // source is no unit count.
    if (rec.Exact && !(rec.LatUnits == 0 && std::signbit(rec.Lat)) && !(rec.LonUnits == 0 && std::signbit(rec.Lon))) {
        trackPoints_.AddExact(rec.LatUnits, rec.LonUnits, rec.UnixSeconds);
    } else {
        trackPoints_.Add(rec.Lat, rec.Lon, rec.Time);
    }
    // This count is what ties the point to its track, so it must grow by one for each point added
    // to the store.
    ++tracks_.back().Count;
}

void GpxWriter::WriteHeader() {
    std::string out;
    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"");
    // No flag is passed here, so a change to the creator does not show in NamesChanged().
    AppendXmlText(out, options_.Creator);
    out.append(
        "\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:olex=\"");
    out.append(kOlexNamespace);
    out.append(
        "\" "
        "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\n");
    // The metadata element appears only if it would hold something. Within it the schema wants
    // time before bounds.
    if (options_.Time != 0 || anyPoint_) {
        out.append(" <metadata>");
        if (options_.Time != 0) {
            out.append("<time>");
            AppendIsoTime(out, options_.Time);
            out.append("</time>");
        }
        if (anyPoint_) {
            out.append("<bounds minlat=\"");
            AppendDegrees(out, south_);
            out.append("\" minlon=\"");
            AppendDegrees(out, west_);
            out.append("\" maxlat=\"");
            AppendDegrees(out, north_);
            out.append("\" maxlon=\"");
            AppendDegrees(out, east_);
            out.append("\"/>");
        }
        out.append("</metadata>\n");
    }
    sink_.Write(out);
}

void GpxWriter::WriteTracks() {
    trackPoints_.EndAdding();
    if (!trackOverflow_.AnyTrack(tracks_)) return;
    std::string out;
    std::vector<TrackPointStore::Point> scratch;
    IsoTimeText times;
    std::size_t next = 0;  // the first point of the track at hand
    trackOverflow_.ForEach(tracks_, [&](std::string_view head, std::size_t count) {
        if (count == 0) return;
        if (head.empty()) return;  // every track has its flag byte
        // Only now does a track's change reach blanked_, so NamesChanged() is complete for tracks
        // only after Finish().
        if (head.front() == '1') blanked_ = true;
        out.append(" <trk>").append(head.substr(1)).append("<trkseg>\n");
        for (std::size_t done = 0; done < count;) {
            // Points are fetched in blocks of at most 4096, so a track of 10000 is read as 4096,
            // 4096 and 1808. This bounds what has to be in memory at once.
            const std::size_t n = std::min<std::size_t>(count - done, 4096);
            const TrackPointStore::Point* p = trackPoints_.Range(next + done, n, scratch);
            for (std::size_t i = 0; i < n; ++i) {
                out.append("  <trkpt lat=\"");
                int64_t seconds;
                if (p[i].IsExact()) {
                    AppendDegreeUnits(out, p[i].LatUnits());
                    out.append("\" lon=\"");
                    AppendDegreeUnits(out, p[i].LonUnits());
                    seconds = p[i].UnixSeconds();
                } else {
                    AppendDegrees(out, p[i].Lat);
                    out.append("\" lon=\"");
                    AppendDegrees(out, p[i].Lon);
                    // Both kinds of point end up as seconds with one marker for "no time", so the
                    // code below needs a single test.
                    seconds = p[i].Time != 0 ? UnixSeconds(p[i].Time) : kNoTimeUnixSeconds;
                }
                if (seconds != kNoTimeUnixSeconds) {
                    out.append("\"><time>");
                    times.Append(out, seconds);
                    out.append("</time></trkpt>\n");
                } else {
                    // Without a time the trkpt has no children and closes itself.
                    out.append("\"/>\n");
                }
            }
            done += n;
            // Tested after each block rather than each point, so the buffer can exceed the limit
            // by up to one block of text.
            if (out.size() >= kFlushBytes) FlushBuffer(sink_, out);
        }
        // Moves on to where the next track's points begin in the shared store.
        next += count;
        out.append(" </trkseg></trk>\n");
    });
    FlushBuffer(sink_, out);
}

void GpxWriter::Finish() {
    // Must come before anything is written: it may still add a wpt to the waypoint text or the end
    // tag to the last rte.
    CloseRoute();
    WriteHeader();
    waypoints_.CopyTo(sink_);
    routes_.CopyTo(sink_);
    WriteTracks();
    sink_.Write("</gpx>\n");
}

}  // namespace dedevuru
