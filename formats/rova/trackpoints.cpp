// Track point storage; see trackpoints.h.
#include "formats/rova/trackpoints.h"

#include <cstdlib>
#include <new>
#ifndef _WIN32
#include <sys/mman.h>
#endif

#include "core/platform.h"

namespace dedevuru {

void TrackPointStore::Free::operator()(Point* p) const { platform::AlignedFree(p); }

void TrackPointStore::SpillBeyond(std::size_t maxInMemory, std::string folder) {
    maxInMemory_ = maxInMemory;
    spillFolder_ = std::move(folder);
}

void TrackPointStore::Add(double lat, double lon, double time) {
    if (size_ >= maxInMemory_) {
        if (!spill_.IsOpen()) spill_.Open(spillFolder_);
        Point p{lat, lon, time};
        spill_.Append(&p, sizeof p);
        ++size_;
        return;
    }
    std::size_t at = size_ % kBlock;
    if (at == 0) {
        // Room first, so that the new block cannot leak.
        if (blocks_.size() == blocks_.capacity()) blocks_.reserve(2 * blocks_.size() + 16);
        void* mem = platform::AlignedAlloc(kBlockBytes, kBlockBytes);
        if (!mem) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        ::madvise(mem, kBlockBytes, MADV_HUGEPAGE);  // only a hint
#endif
        blocks_.emplace_back(static_cast<Point*>(mem));
    }
    blocks_.back().get()[at] = Point{lat, lon, time};
    ++size_;
}

void TrackPointStore::EndAdding() {
    if (spill_.IsOpen()) spill_.Flush();
}

const TrackPointStore::Point* TrackPointStore::Range(std::size_t first, std::size_t count,
                                                     std::vector<Point>& scratch) const {
    const std::size_t inMemory = InMemory();
    if (count > 0 && first + count <= inMemory && first / kBlock == (first + count - 1) / kBlock)
        return blocks_[first / kBlock].get() + first % kBlock;
    scratch.resize(count);
    std::size_t i = 0;
    for (; i < count && first + i < inMemory; ++i) scratch[i] = (*this)[first + i];
    if (i < count)
        spill_.ReadAt(static_cast<uint64_t>(first + i - inMemory) * sizeof(Point), scratch.data() + i,
                      (count - i) * sizeof(Point));
    return scratch.data();
}

}  // namespace dedevuru
