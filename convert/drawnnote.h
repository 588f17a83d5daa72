// What a preview's drawing leaves out: a drawing is thinned to a fixed
// number of points, and the user is told so rather than shown fewer
// waypoints than the file holds without a word.
#pragma once

#include <cstdint>
#include <string>

#include "convert/summary.h"

namespace dedevuru {

// "2 000", "15 300", "1.2 M": a count as people read it at a glance.
std::string ReadableCount(uint64_t n);

// "drawn: 130 of 2 000 waypoints, 1.2 M track points thinned"; empty when
// the drawing holds every waypoint and every point of every route and track
// that the summary counts.
std::string DrawnNote(const FileSummary& summary, const FileGeometry& drawn);

}  // namespace dedevuru
