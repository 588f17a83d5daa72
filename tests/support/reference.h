// Reference texts of ROVA track point lines, made apart from the converter:
// the degrees and minutes come from the Olex field's decimal text by integer
// arithmetic, the date from the standard library's calendar. Tests compare
// the converter's output with these.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace dedevuru::testing {

// Degrees and minutes of an Olex minutes field ("3623.45678", "-312.25"),
// right-aligned in width columns: sign, degrees, B0, two minute digits, five
// decimals, "'". The converter rounds a sixth decimal digit of 5 to 9 up and
// 0 to 3 down; a 4 there (or a seventh digit) would sit on a rounding tie, so
// the reference refuses it and returns "<undecided>", as it does for minutes
// that round up to 60.
inline std::string RefDegMin(std::string_view field, std::size_t width) {
    bool negative = !field.empty() && field[0] == '-';
    if (negative) field.remove_prefix(1);
    uint64_t whole = 0;
    std::size_t i = 0;
    for (; i < field.size() && field[i] != '.'; ++i) whole = whole * 10 + static_cast<uint64_t>(field[i] - '0');
    std::string decimals = i < field.size() ? std::string(field.substr(i + 1)) : std::string();
    if (decimals.size() > 6) return "<undecided>";
    decimals.resize(6, '0');
    uint64_t micro = whole * 1000000;  // minutes times 1e6
    uint64_t fraction = 0;
    for (char c : decimals) fraction = fraction * 10 + static_cast<uint64_t>(c - '0');
    micro += fraction;
    const uint64_t degrees = micro / 60000000, rest = micro % 60000000;
    const uint64_t sixth = rest % 10;
    // A 4 in the sixth place sits on the tie, and minutes that round up to
    // 60 sit on the edge of the next degree.
    if (sixth == 4 || rest >= 59999995) return "<undecided>";
    const uint64_t units = rest / 10 + (sixth >= 5 ? 1 : 0);  // minutes times 1e5
    char buf[64];
    std::snprintf(buf, sizeof buf, "%c%llu\xB0%02llu.%05llu'", negative && micro != 0 ? '-' : '+',
                  static_cast<unsigned long long>(degrees), static_cast<unsigned long long>(units / 100000),
                  static_cast<unsigned long long>(units % 100000));
    std::string s = buf;
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

// "DD/MM/YYYY HH:MM:SS" of Unix seconds.
inline std::string RefDateTime(int64_t unixSeconds) {
    using namespace std::chrono;
    const sys_seconds t{seconds{unixSeconds}};
    const sys_days day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> hms{t - day};
    char buf[80];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04d %02lld:%02lld:%02lld", static_cast<unsigned>(ymd.day()),
                  static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()),
                  static_cast<long long>(hms.hours().count()), static_cast<long long>(hms.minutes().count()),
                  static_cast<long long>(hms.seconds().count()));
    return buf;
}

// The 48 characters of a "T" line between "T " and the new-track marker.
inline std::string RefTrackPointText(std::string_view lat, std::string_view lon, int64_t unixSeconds) {
    return RefDegMin(lat, 13) + " " + RefDegMin(lon, 14) + " " + RefDateTime(unixSeconds);
}

}  // namespace dedevuru::testing
