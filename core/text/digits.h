// Small digit helpers shared by the number formats.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace dedevuru {

// The decimal digits of v.
inline void AppendInt(std::string& out, int64_t v) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

inline void AppendUInt(std::string& out, uint64_t v) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

// The last two decimal digits of v.
inline void Append2(std::string& out, unsigned v) {
    out.push_back(static_cast<char>('0' + v / 10 % 10));
    out.push_back(static_cast<char>('0' + v % 10));
}

// "00" to "99" one after another: two digits with one copy and no division.
struct DigitPairs {
    char text[200];
};
constexpr DigitPairs MakeDigitPairs() {
    DigitPairs t{};
    for (int i = 0; i < 100; ++i) {
        t.text[2 * i] = static_cast<char>('0' + i / 10);
        t.text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}
inline constexpr DigitPairs kDigitPairs = MakeDigitPairs();

// The two digits of v (0 to 99) at p.
inline void Put2(char* p, unsigned v) { std::memcpy(p, kDigitPairs.text + 2 * v, 2); }

// The floor of v, 0 <= v < 2^52, without touching the x87 rounding mode:
// the nearest double never lies beyond the next integer, so at most one
// step back is needed.
inline uint64_t FloorNonNegative(long double v) {
    uint64_t f = static_cast<uint64_t>(static_cast<double>(v));
    if (static_cast<long double>(f) > v) --f;
    return f;
}

}  // namespace dedevuru
