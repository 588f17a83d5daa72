// Angles and fixed-point numbers as text: degrees and minutes, minutes of
// arc, the fixed-decimal formatter they share.
#pragma once

#include <cstddef>
#include <string>

namespace dedevuru {

// Radians per degree and degrees per radian as this system uses them (each the
// reciprocal of the other, not the exact pi/180 and 180/pi).
constexpr long double DegToRad = 0.01745329252921124L;
constexpr long double RadToDeg = 57.29577948265745472L;

// A position on the globe: latitude within 90 degrees and longitude within
// 180 degrees of zero (radians as this system makes them, with a hair of
// rounding allowed). NaN is not.
inline bool OnGlobe(double lat, double lon) {
    constexpr double kMaxLat = static_cast<double>(90 * DegToRad) * (1 + 1e-12);
    constexpr double kMaxLon = static_cast<double>(180 * DegToRad) * (1 + 1e-12);
    return lat >= -kMaxLat && lat <= kMaxLat && lon >= -kMaxLon && lon <= kMaxLon;
}

// "+60°23.45678'" (degree sign as byte B0).
std::string DegMinText(double radians);
// Appends DegMinText(radians) to out; the fast path used per track point.
void AppendDegMinText(std::string& out, double radians);
// Appends DegMinText(radians) right-justified in width columns: padded with
// spaces on the left, or cut to its last width characters.
void AppendDegMinColumn(std::string& out, double radians, std::size_t width);
// Minutes of arc with five decimals, "-" when negative: "3510.00000".
std::string MinutesText(double radians);
void AppendMinutesText(std::string& out, double radians);
// Formats v with exactly `decimals` decimals, correctly rounded like printf's
// "%.Nf" (round half to even on the exact binary value).
void AppendFixed(std::string& out, long double v, int decimals);

}  // namespace dedevuru
