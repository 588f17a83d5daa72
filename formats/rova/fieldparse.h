// Turns the raw position and time columns of a ROVA record line into numbers:
// coordinates in the notations ROVA layouts allow (decimal degrees, packed
// DDDMM.mmm, degree/minute/second marks, hemisphere letter or sign, "." or ","
// as decimal mark) and dates in three orders with numeric or English month
// names, moved to UTC by the file's time zone. A field that cannot be read is
// simply not set: nothing here reports an error or throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/frontend.h"
#include "core/record.h"

namespace dedevuru {

// A latitude or longitude text in radians (north and east positive), or
// nothing when it cannot be read.
std::optional<double> ParseCoord(std::string_view text, char altDecimalSep = ',');

// Fills Lat and Lon from Zone, LatText and LonText and tells whether the
// point has a position: both coordinates read and lie on the globe (they are
// then stored together; the height never matters). Otherwise the record
// keeps its position, except that a zone beginning with "#", which marks a
// point without position, sets Lat 3.14159265526 and Lon 0. Any other zone
// but "--" is a grid zone, which is not converted.
bool SetPointPosition(PointRecord& rec, char altDecimalSep = ',');

// "JAN".."DEC" in any letter case -> "01".."12"; anything else "00".
std::string MonthNumber(std::string_view text);
// One character gets a leading "0"; anything else is returned as it is.
std::string PadDay(std::string_view text);
// Two characters stay; fewer get a leading "0"; three or more are a month name.
std::string NormMonth(std::string_view text);
// Two digits become a four-digit year (below 80: 20xx, else 19xx); other
// lengths stay. Two characters that are not a number: nothing.
std::optional<std::string> ExpandYear(std::string_view text);

// Date text, one blank and time text -> UTC day count. dateFormat (lower case,
// from "S DateFormat=") decides day-first, month-first or year-first where the
// date itself does not; tzMinutes is the file's offset from UTC. Nothing when
// the date or time does not exist, has text left over, or no date format is
// known.
std::optional<double> ParseRovaDateTime(std::string_view text, std::string_view dateFormat, int32_t tzMinutes);

// Hours ":" minutes, optionally ":" seconds, as a fraction of a day.
std::optional<double> ParseTimeOfDay(std::string_view text);

// Fills Time from DateText and TimeText (0 when it cannot be read). A track
// line without date and time gets the current time; a waypoint gets 0.
void SetPointTime(PointRecord& rec, bool trackLine, std::string_view dateFormat, int32_t tzMinutes,
                  const Clock& clock);

}  // namespace dedevuru
