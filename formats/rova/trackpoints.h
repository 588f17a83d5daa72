// The track points an Olex source yields, kept for the ROVA track section.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/io/pipeline.h"
#include "core/io/spillfile.h"

namespace dedevuru {

// Track points of all tracks, packed: a point in the exact form that follows
// another one within a small step takes 7 bytes instead of 24, so that
// millions of points cost a third of the memory, the page faults and the
// stores to fresh memory. Growth never copies what is already stored. The
// text of a point is made only when it is written. Beyond a set number of
// points the rest go to a temporary file, so that memory stays bounded
// however long the track.
class TrackPointStore {
public:
    // Radians and a day count; or, in the exact form, the position in units
    // of 10^-5 minutes of arc and the time in Unix seconds, as the source
    // wrote them: Lat is then a NaN of its own (no stored position is a
    // NaN), Lon holds the two unit counts and Time the seconds, bit for bit.
    struct Point {
        double Lat;
        double Lon;
        double Time;

        static Point Exact(int32_t latUnits, int32_t lonUnits, int64_t unixSeconds) {
            Point p;
            std::memcpy(&p.Lat, &kExactMark, sizeof kExactMark);
            const int32_t units[2] = {latUnits, lonUnits};
            std::memcpy(&p.Lon, units, sizeof units);
            std::memcpy(&p.Time, &unixSeconds, sizeof unixSeconds);
            return p;
        }
        bool IsExact() const {
            uint64_t bits;
            std::memcpy(&bits, &Lat, sizeof bits);
            return bits == kExactMark;
        }
        // The parts of the exact form.
        int32_t LatUnits() const { return Units(0); }
        int32_t LonUnits() const { return Units(1); }
        int64_t UnixSeconds() const {
            int64_t s;
            std::memcpy(&s, &Time, sizeof s);
            return s;
        }

    private:
        static constexpr uint64_t kExactMark = 0x7FF8DEDE00000001u;
        int32_t Units(int i) const {
            int32_t units[2];
            std::memcpy(units, &Lon, sizeof units);
            return units[i];
        }
    };
    TrackPointStore() = default;
    TrackPointStore(const TrackPointStore&) = delete;
    TrackPointStore& operator=(const TrackPointStore&) = delete;

    // Points after the first maxInMemory go to a temporary file made in
    // folder when the first of them arrives.
    void SpillBeyond(std::size_t maxInMemory, std::string folder);
    // Throws WriteError when a point cannot go to the temporary file.
    void Add(double lat, double lon, double time);
    // A point in the exact form (see Point). Inline: the common case, a
    // small step from the point before within a group, is a few
    // instructions for each of millions of points.
    void AddExact(int32_t latUnits, int32_t lonUnits, int64_t unixSeconds) {
        if constexpr (std::endian::native == std::endian::little) {
            const int64_t dLat = int64_t{latUnits} - last_.lat;
            const int64_t dLon = int64_t{lonUnits} - last_.lon;
            if (last_.exact && size_ % kGroup != 0 && size_ < maxInMemory_ &&
                static_cast<std::size_t>(end_ - at_) >= kMaxPacked && FitsStep(dLat) && FitsStep(dLon) &&
                NearSeconds(unixSeconds, last_.seconds)) {
                PutStep(dLat, dLon, unixSeconds - last_.seconds);
                last_ = Last{latUnits, lonUnits, unixSeconds, true};
                ++size_;
                return;
            }
        }
        Put(Point::Exact(latUnits, lonUnits, unixSeconds));
    }
    // After the last Add: every point becomes readable through Range.
    void EndAdding();
    std::size_t size() const { return size_; }
    // Points that went to the temporary file.
    std::size_t spilled() const { return size_ - InMemory(); }
    // A point kept in memory (i below the number kept in memory).
    Point operator[](std::size_t i) const;
    // count points from first on, unpacked into scratch (or read back from
    // the temporary file into it). Safe from several threads at once.
    const Point* Range(std::size_t first, std::size_t count, std::vector<Point>& scratch) const;

private:
    // The packed forms, each after a byte that tells it.
    enum Tag : unsigned char {
        kStep = 0,   // an exact point as 16-bit steps from the one before
        kExact = 1,  // an exact point whole
        kPlain = 2,  // a Point whole
    };
    static constexpr std::size_t kMaxPacked = 1 + sizeof(Point);
    static constexpr std::size_t kStepBytes = 1 + 3 * sizeof(int16_t);
    // Points are unpacked from the start of their group, which never starts
    // with a step.
    static constexpr std::size_t kGroup = 64;
    // The first block is small and of the usual heap: most sources have few
    // track points, and a run should not map 2 MiB for them. The others are
    // of 2 MiB, aligned so that each may be backed by one large page. They
    // are asked for only while many are free: where that is done on
    // request, a request makes the system defragment memory on the spot
    // when none is free, which took 1.5 s for 120 MiB here.
    static constexpr std::size_t kFirstBlockBytes = std::size_t{1} << 16;
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 21;
    static std::size_t BlockBytes(std::size_t block) { return block == 0 ? kFirstBlockBytes : kBlockBytes; }
    struct Free {
        void operator()(unsigned char* p) const;
    };
    using Block = std::unique_ptr<unsigned char, Free>;
    static Block NewBlock(std::size_t bytes);

    // Where a packed point starts: block and offset.
    struct Place {
        uint32_t block;
        uint32_t offset;
    };
    // The last point read or written, which a step starts from.
    struct Last {
        int32_t lat = 0;
        int32_t lon = 0;
        int64_t seconds = 0;
        bool exact = false;
    };
    void Put(const Point& p);
    static bool FitsStep(int64_t step) { return step >= INT16_MIN && step <= INT16_MAX; }
    // Seconds within a step of last (far apart, they may not differ by any
    // int64_t: compared without taking the difference).
    static bool NearSeconds(int64_t seconds, int64_t last) {
        return seconds - INT16_MAX <= last && last <= seconds - INT16_MIN;
    }
    // The tag and three steps as one store of 8 bytes (the block has room
    // for kMaxPacked), of which the next point overwrites the last
    // (little-endian only).
    void PutStep(int64_t dLat, int64_t dLon, int64_t dSeconds) {
        // The memory a few points on is fresh: asked for early, it is in the
        // cache by the time it is written.
        __builtin_prefetch(at_ + 1024, 1);
        const uint64_t packed = uint64_t{kStep} | uint64_t{static_cast<uint16_t>(dLat)} << 8 |
                                uint64_t{static_cast<uint16_t>(dLon)} << 24 |
                                uint64_t{static_cast<uint16_t>(dSeconds)} << 40;
        std::memcpy(at_, &packed, sizeof packed);
        at_ += kStepBytes;
    }
    void StartBlock();
    // Unpacks the point at place (moved on past it).
    Point Unpack(Place& place, Last& last) const;
    std::size_t InMemory() const { return size_ < maxInMemory_ ? size_ : maxInMemory_; }

    std::vector<Block> blocks_;
    unsigned char* at_ = nullptr;   // where the next packed point goes
    unsigned char* end_ = nullptr;  // the end of the block at_ is in
    std::vector<Place> groups_;     // where each group starts
    Last last_;
    // From the second large block on, the next one is taken from the system
    // ahead of need, its pages touched on a helper thread: the system clears
    // a new page on first touch, which for millions of points is a large
    // share of the reading thread's time.
    Block ahead_;
    Consumer<unsigned char*> toucher_{[](unsigned char*& p) { TouchPages(p); }};  // after ahead_: stops before it goes
    static void TouchPages(unsigned char* p);
    std::size_t size_ = 0;
    std::size_t maxInMemory_ = SIZE_MAX;
    std::string spillFolder_;
    SpillFile spill_;
};

}  // namespace dedevuru
