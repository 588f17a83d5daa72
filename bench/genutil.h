// Shared pieces of the benchmark input generators: a seeded random source that
// gives the same numbers on every platform, a chunked file writer, integer
// number formats, a boat-like track walk and the command-line reading.
// Coordinates are whole hundred-thousandths of a minute of arc, so every text
// is made from integers and the files are identical from run to run.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace benchgen {

constexpr int64_t kUnitsPerMinute = 100000;
constexpr int64_t kUnitsPerDegree = 60 * kUnitsPerMinute;

// xoshiro256** seeded through splitmix64. A fixed algorithm (not <random>'s
// distributions, which differ between libraries) keeps the output portable.
class Random {
public:
    explicit Random(uint64_t seed) {
        for (uint64_t& w : s_) {
            seed += 0x9E3779B97F4A7C15ull;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            w = z ^ (z >> 31);
        }
    }
    uint64_t Next() {
        const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 45);
        return result;
    }
    // Uniform enough in [lo, hi] (the modulo bias is irrelevant for test data).
    int64_t Range(int64_t lo, int64_t hi) {
        return lo + static_cast<int64_t>(Next() % static_cast<uint64_t>(hi - lo + 1));
    }
    bool Chance(int percent) { return static_cast<int>(Next() % 100) < percent; }
    template <std::size_t N>
    const char* Pick(const char* const (&items)[N]) { return items[Next() % N]; }

private:
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t s_[4];
};

[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

// Text is built in memory and written in large pieces: no stream call per line.
class Output {
public:
    explicit Output(const std::string& path) : path_(path) {
        file_ = std::fopen(path.c_str(), "wb");
        if (!file_) Fail("cannot create " + path + ": " + std::strerror(errno));
        buf_.reserve(kChunk + 64 * 1024);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() {
        if (file_) std::fclose(file_);
    }
    std::string& Buf() { return buf_; }
    // Call after each record: writes once a chunk is full.
    void Tick() {
        if (buf_.size() >= kChunk) Flush();
    }
    void Close() {
        Flush();
        FILE* f = file_;
        file_ = nullptr;
        if (std::fclose(f) != 0) Fail("cannot write " + path_ + ": " + std::strerror(errno));
    }
    uint64_t Bytes() const { return written_ + buf_.size(); }

private:
    static constexpr std::size_t kChunk = 4u << 20;
    void Flush() {
        if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), file_) != buf_.size())
            Fail("cannot write " + path_ + ": " + std::strerror(errno));
        written_ += buf_.size();
        buf_.clear();
    }
    std::string path_;
    FILE* file_ = nullptr;
    std::string buf_;
    uint64_t written_ = 0;
};

inline void AppendUInt(std::string& out, uint64_t v) {
    char tmp[20];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) out.push_back(tmp[--n]);
}

inline void AppendInt(std::string& out, int64_t v) {
    if (v < 0) {
        out.push_back('-');
        AppendUInt(out, static_cast<uint64_t>(-(v + 1)) + 1);
    } else {
        AppendUInt(out, static_cast<uint64_t>(v));
    }
}

// v with exactly `digits` digits, zeros in front.
inline void AppendZeroPadded(std::string& out, uint64_t v, int digits) {
    std::size_t at = out.size();
    out.append(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0 && v != 0; --i, v /= 10)
        out[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
}

inline uint64_t Magnitude(int64_t v) { return v < 0 ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v); }

// Olex form: minutes of arc with five decimals, "-" when negative ("-0.50000").
inline void AppendOlexMinutes(std::string& out, int64_t units) {
    if (units < 0) out.push_back('-');
    uint64_t a = Magnitude(units);
    AppendUInt(out, a / kUnitsPerMinute);
    out.push_back('.');
    AppendZeroPadded(out, a % kUnitsPerMinute, 5);
}

// ROVA form, right-justified in `width` columns: "+60\xB0" "23.45678'".
inline void AppendDegMin(std::string& out, int64_t units, std::size_t width) {
    char text[32];
    std::size_t n = 0;
    text[n++] = units < 0 ? '-' : '+';
    uint64_t a = Magnitude(units);
    uint64_t deg = a / kUnitsPerDegree, rest = a % kUnitsPerDegree;
    char digits[20];
    int d = 0;
    do {
        digits[d++] = static_cast<char>('0' + deg % 10);
        deg /= 10;
    } while (deg != 0);
    while (d > 0) text[n++] = digits[--d];
    text[n++] = '\xB0';
    uint64_t minutes = rest / kUnitsPerMinute, frac = rest % kUnitsPerMinute;
    text[n++] = static_cast<char>('0' + minutes / 10);
    text[n++] = static_cast<char>('0' + minutes % 10);
    text[n++] = '.';
    for (uint64_t div = 10000; div != 0; div /= 10) text[n++] = static_cast<char>('0' + frac / div % 10);
    text[n++] = '\'';
    if (n < width) out.append(width - n, ' ');
    out.append(text, n);
}

// Where boats go: a box of start positions (minutes of arc), a longitude
// stretch (percent: one minute of longitude is shorter than one of latitude
// away from the equator) and a speed range in tenths of a knot.
struct Region {
    int64_t latMin, latMax, lonMin, lonMax;
    int lonStretch;
    int speedMin, speedMax;
};

// The Norwegian coast takes most; the others bring negative coordinates, and
// values between -60 and 0 minutes (degrees 0 with a sign) near the equator.
inline const Region kRegions[] = {
    {3480, 4260, 300, 1800, 200, 20, 120},   // Norway, 58 to 71 N
    {3300, 3600, -180, -1, 180, 30, 110},    // North Sea west of Greenwich
    {-50, 50, -50, 50, 100, 5, 30},          // Gulf of Guinea, slow drift across 0/0
    {-2100, -1980, 1000, 1100, 120, 20, 90}, // off Cape Town
    {-3180, -3060, -3600, -3480, 170, 20, 90}, // Falklands
};

inline const Region& PickRegion(Random& rnd) {
    int r = static_cast<int>(rnd.Range(0, 99));
    if (r < 70) return kRegions[0];
    if (r < 80) return kRegions[1];
    if (r < 88) return kRegions[2];
    if (r < 94) return kRegions[3];
    return kRegions[4];
}

inline void RandomPosition(Random& rnd, const Region& g, int64_t& lat, int64_t& lon) {
    lat = rnd.Range(g.latMin * kUnitsPerMinute, g.latMax * kUnitsPerMinute);
    lon = rnd.Range(g.lonMin * kUnitsPerMinute, g.lonMax * kUnitsPerMinute);
    if (lat == 0 && lon == 0) lon = 1;  // 0/0 means "no position" to an Olex reader
}

// A boat track: steady speed and logging interval, a heading that drifts now
// and then, a little position noise, time always increasing.
class TrackWalk {
public:
    TrackWalk(Random& rnd, int64_t& clock) : rnd_(rnd), clock_(clock) {}

    void Start() {
        const Region& g = PickRegion(rnd_);
        RandomPosition(rnd_, g, lat_, lon_);
        stretch_ = g.lonStretch;
        speed_ = static_cast<int>(rnd_.Range(g.speedMin, g.speedMax));
        static const int kIntervals[] = {1, 5, 10, 10, 10, 30, 60};
        interval_ = kIntervals[rnd_.Next() % (sizeof kIntervals / sizeof kIntervals[0])];
        heading_ = static_cast<int>(rnd_.Range(0, 15));
        clock_ += rnd_.Range(3600, 3 * 86400);  // in harbour between trips
        WrapClock();
    }

    // Moves on to the next logged point.
    void Step() {
        if (rnd_.Chance(5)) heading_ = (heading_ + (rnd_.Chance(50) ? 1 : 15)) % 16;
        int64_t dt = interval_;
        if (rnd_.Chance(1)) dt += rnd_.Range(1, 600);  // a gap in the log
        clock_ += dt;
        WrapClock();
        // Distance in units: knots/10 * seconds / 3600 nautical miles; 1 nm = 1 minute.
        int64_t dist = speed_ * dt * kUnitsPerMinute / 36000;
        int64_t dlat = dist * kSin16[(heading_ + 4) % 16] / 1000 + rnd_.Range(-30, 30);
        int64_t dlon = dist * kSin16[heading_] / 1000 * stretch_ / 100 + rnd_.Range(-30, 30);
        lat_ += dlat;
        lon_ += dlon;
        if (lat_ > 5300 * kUnitsPerMinute || lat_ < -5300 * kUnitsPerMinute) {
            lat_ -= 2 * dlat;
            heading_ = (heading_ + 8) % 16;
        }
        if (lon_ > 180 * 60 * kUnitsPerMinute) lon_ -= 360 * 60 * kUnitsPerMinute;
        if (lon_ < -180 * 60 * kUnitsPerMinute) lon_ += 360 * 60 * kUnitsPerMinute;
        if (lat_ == 0 && lon_ == 0) lon_ = 1;
    }

    int64_t Lat() const { return lat_; }
    int64_t Lon() const { return lon_; }

private:
    // Unix seconds stay a signed 32-bit number however many points are made.
    void WrapClock() {
        if (clock_ > 2000000000) clock_ = 1262304000 + clock_ % 86400;
    }
    // sin(k * 22.5 degrees) * 1000; cos is four steps on.
    static constexpr int kSin16[16] = {0, 383, 707, 924, 1000, 924, 707, 383, 0, -383, -707, -924, -1000, -924, -707, -383};

    Random& rnd_;
    int64_t& clock_;
    int64_t lat_ = 0, lon_ = 0;
    int stretch_ = 100, speed_ = 50, interval_ = 10, heading_ = 0;
};

// Reads "--name VALUE" options with non-negative integer values (and --out).
class Args {
public:
    Args(int argc, char** argv, const char* usage) : argc_(argc), argv_(argv), usage_(usage) {}
    // Walks the options; returns false at the end. Name and value of the
    // current option in name() and value().
    bool Next() {
        if (i_ >= argc_) return false;
        name_ = argv_[i_++];
        if (name_ == "-h" || name_ == "--help") {
            std::fputs(usage_, stdout);
            std::exit(0);
        }
        if (i_ >= argc_) Usage(std::string(name_) + " needs a value");
        value_ = argv_[i_++];
        return true;
    }
    std::string_view name() const { return name_; }
    std::string value() const { return std::string(value_); }
    int64_t Count() const {
        char* end = nullptr;
        errno = 0;
        long long v = std::strtoll(value_.data(), &end, 10);
        if (value_.empty() || *end != '\0' || errno != 0 || v < 0)
            Usage(std::string(name_) + ": not a count: " + std::string(value_));
        return v;
    }
    [[noreturn]] void Usage(const std::string& why) const {
        std::fprintf(stderr, "%s\n\n%s", why.c_str(), usage_);
        std::exit(2);
    }

private:
    int argc_;
    char** argv_;
    const char* usage_;
    int i_ = 1;
    std::string_view name_, value_;
};

}  // namespace benchgen
