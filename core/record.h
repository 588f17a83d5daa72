// The point record that readers fill and writers drain: one waypoint, route
// point or track point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dedevuru {

// Text with a fixed capacity: storing a longer text keeps its first N bytes.
template <std::size_t N>
class ShortText {
public:
    ShortText() = default;
    ShortText(std::string_view s) { assign(s); }  // NOLINT: implicit on purpose
    ShortText& operator=(std::string_view s) { assign(s); return *this; }
    ShortText& operator=(const std::string& s) { assign(s); return *this; }
    ShortText& operator=(const char* s) { assign(s); return *this; }

    const std::string& str() const { return text_; }
    operator const std::string&() const { return text_; }  // NOLINT
    bool empty() const { return text_.empty(); }
    std::size_t size() const { return text_.size(); }
    static constexpr std::size_t capacity() { return N; }
    bool operator==(std::string_view other) const { return text_ == other; }

private:
    void assign(std::string_view s) { text_.assign(s.substr(0, N)); }
    std::string text_;
};

// Angles in radians (north and east positive); Time is a UTC day count since
// 30 December 1899, 0 meaning "no time".
struct PointRecord {
    std::string Ident;
    double Lat = 0;
    double Lon = 0;
    int32_t Symbol = 0;
    // The symbol name as the source spells it (empty when it has none).
    std::string SymbolText;
    uint8_t NewTrk = 0;
    std::string Comment;
    double Time = 0;
    ShortText<6> Zone;
    ShortText<16> LatText;
    ShortText<16> LonText;
    ShortText<8> AltText;
    ShortText<12> DateText;
    ShortText<11> TimeText;
    int32_t RouteNo = 0;
    float Value = 0;
    // Set by a reader when the source wrote the position in units of 10^-5
    // minutes of arc and the time in whole seconds: then these hold them
    // exactly, and Lat, Lon and Time the same values as always.
    bool Exact = false;
    int32_t LatUnits = 0;
    int32_t LonUnits = 0;
    int64_t UnixSeconds = 0;
};

}  // namespace dedevuru
