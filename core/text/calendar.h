// Day counts (days since 30 December 1899, UTC) and the calendar, Unix
// seconds and the date-time text of ROVA files.
#pragma once

#include <cstdint>
#include <string>

namespace dedevuru {

// The Unix seconds of 0001-01-01 00:00:00 and 9999-12-31 23:59:59 UTC: the
// times whose ROVA date has a year of four digits, so the times that an Olex
// and a ROVA file can both hold, and the range that each reader accepts.
constexpr int64_t kFirstUnixSecond = -62135596800;
constexpr int64_t kLastUnixSecond = 253402300799;
// The Unix second of day count 0 (30 December 1899, 00:00), which stands for
// "no time" in a point.
constexpr int64_t kNoTimeUnixSeconds = -25569 * int64_t{86400};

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

}  // namespace dedevuru
