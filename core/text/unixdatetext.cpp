// Date-time texts of Unix seconds; see unixdatetext.h.
#include "core/text/unixdatetext.h"

#include <cstring>

#include "core/text/calendar.h"
#include "core/text/digits.h"

namespace dedevuru {

namespace {
// Seconds from 30 December 1899, where day counts start, to 1 January 1970.
constexpr int64_t kDayCountEpoch = 25569 * int64_t{86400};
}  // namespace

void UnixDateTimeText::NewDay(int64_t day) {
    int64_t year;
    unsigned month, dayOfMonth;
    CivilFromDays(day, year, month, dayOfMonth);
    Put2(date_, dayOfMonth);
    date_[2] = '/';
    Put2(date_ + 3, month);
    date_[5] = '/';
    const auto y = static_cast<unsigned>(year);  // 1 to 9999
    Put2(date_ + 6, y / 100);
    Put2(date_ + 8, y % 100);
    date_[10] = ' ';
    day_ = day;
}

void UnixDateTimeText::Put(char* p, int64_t unixSeconds) {
    const int64_t s = unixSeconds + kDayCountEpoch;
    int64_t day = s / 86400;
    int64_t second = s - day * 86400;
    if (second < 0) {  // before 1899: the day that holds the second
        --day;
        second += 86400;
    }
    if (day != day_) NewDay(day);
    std::memcpy(p, date_, sizeof date_);
    const auto sec = static_cast<unsigned>(second);
    Put2(p + 11, sec / 3600);
    p[13] = ':';
    Put2(p + 14, sec / 60 % 60);
    p[16] = ':';
    Put2(p + 17, sec % 60);
}

}  // namespace dedevuru
