// Track point storage; see trackpoints.h.
#include "formats/rova/trackpoints.h"

#include <cstdlib>
#include <new>

#include "core/io/platform.h"

namespace dedevuru {

void TrackPointStore::Free::operator()(Point* p) const { platform::AlignedFree(p); }

void TrackPointStore::SpillBeyond(std::size_t maxInMemory, std::string folder) {
    maxInMemory_ = maxInMemory;
    spillFolder_ = std::move(folder);
}

void TrackPointStore::Add(double lat, double lon, double time) { Put(Point{lat, lon, time}); }

void TrackPointStore::AddExact(int32_t latUnits, int32_t lonUnits, int64_t unixSeconds) {
    Put(Point::Exact(latUnits, lonUnits, unixSeconds));
}

void TrackPointStore::Put(const Point& point) {
    if (size_ >= maxInMemory_) {
        if (!spill_.IsOpen()) spill_.Open(spillFolder_);
        spill_.Append(&point, sizeof point);
        ++size_;
        return;
    }
    if (size_ < kHead) {
        if (head_.empty()) head_.reserve(kHead);
        head_.push_back(point);
        ++size_;
        return;
    }
    std::size_t at = (size_ - kHead) % kBlock;
    if (at == 0) {
        // Room first, so that the new block cannot leak.
        if (blocks_.size() == blocks_.capacity()) blocks_.reserve(2 * blocks_.size() + 16);
        if (ahead_) {
            toucher_.Finish();  // its pages are ready
            blocks_.push_back(std::move(ahead_));
        } else {
            blocks_.push_back(NewBlock());
        }
        // A source with a second block of points most likely has more; none
        // is taken ahead once the points beyond these blocks go to the file.
        if (blocks_.size() >= 2 && kHead + blocks_.size() * kBlock < maxInMemory_) {
            ahead_ = NewBlock();
            Point* p = ahead_.get();
            toucher_.Hand(p);
        }
    }
    blocks_.back().get()[at] = point;
    ++size_;
}

TrackPointStore::Block TrackPointStore::NewBlock() {
    void* mem = platform::AlignedAlloc(kBlockBytes, kBlockBytes);
    if (!mem) throw std::bad_alloc();
    return Block(static_cast<Point*>(mem));
}

void TrackPointStore::TouchPages(Point* p) {
    if (platform::PopulatePages(p, kBlockBytes)) return;
    // One write per page of the smallest size makes each page present.
    volatile unsigned char* bytes = reinterpret_cast<unsigned char*>(p);
    for (std::size_t i = 0; i < kBlockBytes; i += 4096) bytes[i] = 0;
}

void TrackPointStore::EndAdding() {
    toucher_.Finish();
    ahead_.reset();
    if (spill_.IsOpen()) spill_.Flush();
}

const TrackPointStore::Point* TrackPointStore::Range(std::size_t first, std::size_t count,
                                                     std::vector<Point>& scratch) const {
    const std::size_t inMemory = InMemory();
    if (count > 0 && first + count <= inMemory) {
        const std::size_t last = first + count - 1;
        if (last < kHead) return head_.data() + first;
        if (first >= kHead && (first - kHead) / kBlock == (last - kHead) / kBlock)
            return blocks_[(first - kHead) / kBlock].get() + (first - kHead) % kBlock;
    }
    scratch.resize(count);
    std::size_t i = 0;
    for (; i < count && first + i < inMemory; ++i) scratch[i] = (*this)[first + i];
    if (i < count)
        spill_.ReadAt(static_cast<uint64_t>(first + i - inMemory) * sizeof(Point), scratch.data() + i,
                      (count - i) * sizeof(Point));
    return scratch.data();
}

}  // namespace dedevuru
