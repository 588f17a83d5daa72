// Text primitives shared by the readers and writers (padding, trimming, the
// tokenizers, number parsing, time and coordinate formats) and the Olex
// vocabularies (symbols, colours, layers). Texts are code page 1252 bytes;
// positions count from 1, and a position past the end means "used up".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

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

// A text that is not a number where one was required.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string PadRight(std::string_view text, int width);
std::string PadLeft(std::string_view text, int width);
std::string TrimSpaces(std::string_view text);

// Tokenizers: pos is 1-based and is advanced past what was read.
std::string NextWord(std::string_view line, int& pos);
std::string NextField(std::string_view line, int& pos, char delimiter);
// NextField as a view into the line, for loops that run per record.
std::string_view NextFieldView(std::string_view line, int& pos, char delimiter);
std::string FixedField(std::string_view line, int& pos, int width);
std::string WidthField(std::string_view line, int& pos, int width);

void ReplaceChar(char from, char to, std::string& text);
void BlankChar(char c, std::string& text);

// A decimal number with "." or altDecimalSep as its decimal mark (the first
// occurrence of altDecimalSep becomes "."). Throws ConversionError.
double ParseFloat(std::string_view text, char altDecimalSep = ',');
// The same, with the decimal mark "." only (the plain system number reading).
double ParseSystemFloat(std::string_view text);
// A signed decimal integer with optional surrounding spaces. Throws ConversionError.
int64_t ParseInteger(std::string_view text);

// Splits a fraction of a second off a time text, or turns "12.34.56" into
// "12:34:56".
void NormaliseTime(std::string& time, std::string& fraction);
// "+01:00" -> 60, "-03:30" -> -210, "5" -> 300. Throws ConversionError.
int32_t TzToMinutes(std::string_view text);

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
// Whole Unix seconds of a day count, rounded half to even.
std::string UnixTimeText(double dayCount);
int64_t UnixSeconds(double dayCount);

// Day count formatted as "DD/MM/YYYY HH:nn:ss" (19 characters for years
// 1000..9999); appended to out.
void AppendDateTimeText(std::string& out, double dayCount);
// Whole milliseconds since 30 December 1899 of a day count, rounded half to
// even (0 for values beyond any date).
int64_t DayCountMilliseconds(double dayCount);
std::string DateTimeText(double dayCount);

// Day count <-> calendar. DayCount is 0 on 30 December 1899.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
void CivilFromDays(int64_t dayCount, int64_t& year, unsigned& month, unsigned& day);

// Formats v with exactly `decimals` decimals, correctly rounded like printf's
// "%.Nf" (round half to even on the exact binary value).
void AppendFixed(std::string& out, long double v, int decimals);

// Upper-cases the ASCII letters a..z only.
std::string FoldCase(std::string_view text);

// Olex symbols: 24 entries, 1-based; "|" separates the spellings of one symbol.
extern const char* const OlexSymbols[24];
constexpr int32_t kDefaultSymbol = 4;  // "Brunsirkel"
int32_t SymbolIndex(std::string_view name);
std::string SymbolName(int32_t index);

int32_t ColourIndex(std::string_view name);
std::string OlexColourWord(int32_t index);
std::string OlexColour(std::string_view name);

int32_t LayerMask(std::string_view codes);

}  // namespace dedevuru
