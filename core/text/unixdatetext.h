// The ROVA date-time text of whole Unix seconds, with integer arithmetic
// only, the date made once for each run of points on one day.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dedevuru {

class UnixDateTimeText {
public:
    static constexpr std::size_t kLength = 19;
    // "DD/MM/YYYY HH:nn:ss" of unixSeconds (kFirstUnixSecond to
    // kLastUnixSecond) at p: the text that AppendDateTimeText gives for the
    // day count read from those seconds.
    void Put(char* p, int64_t unixSeconds);

private:
    void NewDay(int64_t day);
    int64_t day_ = INT64_MIN;  // the day count of date_
    char date_[11] = {};       // "DD/MM/YYYY "
};

}  // namespace dedevuru
