// The fields of an Olex line: the splitter and the number conversions of
// point lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dedevuru {

// A line the reader cannot accept: a point field that is empty or not a
// number, a time outside the years 1 to 9999, a waypoint or "Rutetype" line
// before any route. Reading ends at once.
class OlexLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    OlexLineError(const std::string& what, uint64_t line) : std::runtime_error(what), line_(line) {}
    // The 1-based source line, once reading has placed the error; else 0.
    uint64_t line() const { return line_; }

private:
    uint64_t line_ = 0;
};

// What is left of a line after a field and its space is cut to this many
// characters.
inline constexpr std::size_t kLineRestCap = 999;

// Cuts the text before the first space off line and leaves at most 999
// characters of what follows the space; without a space the field is empty
// and the line keeps its first 999 characters.
std::string_view CutField(std::string_view& line);
std::string CutField(std::string& line);

// A field in minutes of arc ("." or altDecimalSep as decimal mark), in radians.
double ReadMinutes(std::string_view& line, char altDecimalSep = ',');
// The same for a field that may be the last of the line: it ends at a space
// or at the end of the line (blanks, tabs and CR after it are not part of
// it). lineEnded tells that nothing but blanks follows it; line is then
// empty.
double ReadMinutesOrLast(std::string_view& line, bool& lineEnded, char altDecimalSep = ',');
// A field of Unix seconds, as a day count: any time from the year 1 to 9999
// (kFirstUnixSecond to kLastUnixSecond), as a ROVA date can hold it; Olex
// files of this program carry times beyond 2038 too.
double ReadUnixTime(std::string_view& line);
// The same, with the seconds as read.
double ReadUnixTime(std::string_view& line, int64_t& seconds);

// A field of Unix seconds before the first space of line in the plain form
// ([-]digits, at most 18), within the years ReadUnixTime takes; length is the
// field's length. False for anything else, which ReadUnixTime decides.
bool PlainUnixSecondsBeforeSpace(std::string_view line, int64_t& seconds, std::size_t& length);

// ReadMinutes and ReadMinutesOrLast that also tell (exact) whether the field
// holds at most five decimals, in the plain form, and then give it in units
// of 10^-5 minutes (units untouched otherwise).
double ReadMinutes(std::string_view& line, char altDecimalSep, int32_t& units, bool& exact);
double ReadMinutesOrLast(std::string_view& line, bool& lineEnded, char altDecimalSep, int32_t& units,
                         bool& exact);

}  // namespace dedevuru
