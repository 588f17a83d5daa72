// The track points an Olex source yields, kept for the ROVA track section.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/io/pipeline.h"
#include "core/io/spillfile.h"

namespace dedevuru {

// Track points of all tracks, three doubles each, in fixed-size blocks so
// that growth never copies what is already stored. The text of a point is
// made only when it is written. Beyond a set number of points the rest go to
// a temporary file, so that memory stays bounded however long the track.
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
    // Points after the first maxInMemory go to a temporary file made in
    // folder when the first of them arrives.
    void SpillBeyond(std::size_t maxInMemory, std::string folder);
    // Throws WriteError when a point cannot go to the temporary file.
    void Add(double lat, double lon, double time);
    // A point in the exact form (see Point).
    void AddExact(int32_t latUnits, int32_t lonUnits, int64_t unixSeconds);
    // After the last Add: every point becomes readable through Range.
    void EndAdding();
    std::size_t size() const { return size_; }
    // Points that went to the temporary file.
    std::size_t spilled() const { return size_ - InMemory(); }
    // A point kept in memory (i below the number kept in memory).
    const Point& operator[](std::size_t i) const {
        if (i < kHead) return head_[i];
        i -= kHead;
        return blocks_[i / kBlock].get()[i % kBlock];
    }
    // count points from first on: in place when they lie in one block of
    // memory, else copied into scratch. Safe from several threads at once.
    const Point* Range(std::size_t first, std::size_t count, std::vector<Point>& scratch) const;

private:
    void Put(const Point& p);
    std::size_t InMemory() const { return size_ < maxInMemory_ ? size_ : maxInMemory_; }
    // Blocks of 2 MiB, aligned so that a system that hands out large pages
    // unasked may back each with one. They are not asked for: where that is
    // only done on request, a request makes the system defragment memory on
    // the spot when none is free, which took 1.5 s for 120 MiB here.
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 21;
    static constexpr std::size_t kBlock = kBlockBytes / sizeof(Point);
    struct Free {
        void operator()(Point* p) const;
    };
    using Block = std::unique_ptr<Point, Free>;
    static Block NewBlock();
    // The first points, in a small block of the usual heap: most sources
    // have few track points, and a run should not map 2 MiB for them.
    static constexpr std::size_t kHead = 2048;
    std::vector<Point> head_;
    std::vector<Block> blocks_;
    // From the second block on, the next one is taken from the system ahead
    // of need, its pages touched on a helper thread: the system clears a new
    // page on first touch, which for millions of points is a large share of
    // the reading thread's time.
    Block ahead_;
    Consumer<Point*> toucher_{[](Point*& p) { TouchPages(p); }};  // after ahead_: stops before it goes
    static void TouchPages(Point* p);
    std::size_t size_ = 0;
    std::size_t maxInMemory_ = SIZE_MAX;
    std::string spillFolder_;
    SpillFile spill_;
};

}  // namespace dedevuru
