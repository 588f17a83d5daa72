// The signed return codes of a conversion run and their texts: 0 success,
// negative a notice (the target was written), positive a failure.
#pragma once

#include <cstdint>
#include <string>

namespace dedevuru {

namespace rc {
constexpr int32_t TextReplaced = -6;
constexpr int32_t NamesMayRepeat = -5;
constexpr int32_t NamesChanged = -4;
constexpr int32_t PointsLeftOut = -3;
constexpr int32_t SymbolsUnrecognised = -2;
constexpr int32_t Cancelled = -1;
constexpr int32_t OK = 0;
constexpr int32_t NoData = 1;
constexpr int32_t SourceTypeNotSupported = 10;
constexpr int32_t SourceOpen = 11;
constexpr int32_t SourceFormat = 12;
constexpr int32_t TargetTypeNotSupported = 20;
constexpr int32_t TargetOpen = 21;
constexpr int32_t NotRova = 30;
constexpr int32_t NotLatLon = 31;
constexpr int32_t NotWgs84 = 32;
constexpr int32_t TooManyWaypoints = 100;
constexpr int32_t TooManyRoutes = 101;
constexpr int32_t TooManyTrackpoints = 104;
}  // namespace rc

// The text the user sees for a code; maxPoints is the waypoint limit named
// by rc::TooManyWaypoints.
std::string ReturnCodeText(int32_t code, int32_t maxPoints = 999999999);

}  // namespace dedevuru
