// Reading numbers and time texts: decimal numbers with either decimal mark,
// integers, fractions of a second, time zones. No locale is involved.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dedevuru {

// A text that is not a number where one was required.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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

}  // namespace dedevuru
