// The note on a thinned drawing; see drawnnote.h.
#include "convert/drawnnote.h"

#include <vector>

namespace dedevuru {

std::string ReadableCount(uint64_t n) {
    if (n >= 1000000) {
        // One decimal, rounded: 1 249 999 is "1.2 M", 1 250 000 "1.3 M".
        uint64_t tenths = (n + 50000) / 100000;
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " M";
    }
    std::string digits = std::to_string(n);
    if (digits.size() <= 3) return digits;
    return digits.substr(0, digits.size() - 3) + " " + digits.substr(digits.size() - 3);
}

namespace {
uint64_t PointsOf(const std::vector<std::vector<GeoPoint>>& lines) {
    uint64_t n = 0;
    for (const auto& line : lines) n += line.size();
    return n;
}
}  // namespace

std::string DrawnNote(const FileSummary& s, const FileGeometry& g) {
    std::vector<std::string> parts;
    const uint64_t waypoints = g.Waypoints.size();
    if (waypoints < s.Waypoints)
        parts.push_back(ReadableCount(waypoints) + " of " + ReadableCount(s.Waypoints) + " waypoints");
    // A closed route is drawn with its first point again, so a line may
    // hold more points than it counts; only fewer means thinning.
    if (PointsOf(g.Routes) < s.RoutePoints || g.Routes.size() < s.Routes)
        parts.push_back(ReadableCount(s.RoutePoints) + " route points thinned");
    if (PointsOf(g.Tracks) < s.TrackPoints || g.Tracks.size() < s.Tracks)
        parts.push_back(ReadableCount(s.TrackPoints) + " track points thinned");
    if (parts.empty()) return {};
    std::string note = "drawn: ";
    for (std::size_t i = 0; i < parts.size(); ++i) note += (i ? ", " : "") + parts[i];
    return note;
}

}  // namespace dedevuru
