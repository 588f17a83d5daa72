// Track point storage; see trackpoints.h.
#include "formats/rova/trackpoints.h"

#include <bit>
#include <cstdlib>
#include <limits>
#include <new>

#include "core/io/platform.h"

namespace dedevuru {

namespace {

template <class T>
void Store(unsigned char*& at, T value) {
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
}

template <class T>
T Load(const unsigned char*& at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

}  // namespace

void TrackPointStore::Free::operator()(unsigned char* p) const { platform::AlignedFree(p); }

void TrackPointStore::SpillBeyond(std::size_t maxInMemory, std::string folder) {
    maxInMemory_ = maxInMemory;
    spillFolder_ = std::move(folder);
}

void TrackPointStore::Add(double lat, double lon, double time) { Put(Point{lat, lon, time}); }


void TrackPointStore::Put(const Point& point) {
    if (size_ >= maxInMemory_) {
        if (!spill_.IsOpen()) spill_.Open(spillFolder_);
        spill_.Append(&point, sizeof point);
        ++size_;
        return;
    }
    // A point never straddles two blocks: the unpacking moves on by the
    // same rule.
    if (static_cast<std::size_t>(end_ - at_) < kMaxPacked) StartBlock();
    if (size_ % kGroup == 0) {
        if (groups_.size() == groups_.capacity()) groups_.reserve(2 * groups_.size() + 64);
        groups_.push_back(Place{static_cast<uint32_t>(blocks_.size() - 1),
                                static_cast<uint32_t>(at_ - blocks_.back().get())});
        last_.exact = false;
    }
    if (point.IsExact()) {
        const int32_t lat = point.LatUnits();
        const int32_t lon = point.LonUnits();
        const int64_t seconds = point.UnixSeconds();
        const int64_t dLat = int64_t{lat} - last_.lat;
        const int64_t dLon = int64_t{lon} - last_.lon;
        if (last_.exact && NearSeconds(seconds, last_.seconds) && FitsStep(dLat) && FitsStep(dLon)) {
            if constexpr (std::endian::native == std::endian::little) {
                PutStep(dLat, dLon, seconds - last_.seconds);
            } else {
                *at_++ = kStep;
                Store(at_, static_cast<int16_t>(dLat));
                Store(at_, static_cast<int16_t>(dLon));
                Store(at_, static_cast<int16_t>(seconds - last_.seconds));
            }
        } else {
            *at_++ = kExact;
            Store(at_, lat);
            Store(at_, lon);
            Store(at_, seconds);
        }
        last_ = Last{lat, lon, seconds, true};
    } else {
        *at_++ = kPlain;
        Store(at_, point);
        last_.exact = false;
    }
    ++size_;
}

void TrackPointStore::StartBlock() {
    // Room first, so that the new block cannot leak.
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(2 * blocks_.size() + 16);
    if (ahead_) {
        toucher_.Finish();  // its pages are ready
        blocks_.push_back(std::move(ahead_));
    } else {
        blocks_.push_back(NewBlock(BlockBytes(blocks_.size())));
        // One call makes a large block's pages present instead of a page
        // fault each, which costs more (much more in some virtual machines).
        if (BlockBytes(blocks_.size() - 1) == kBlockBytes)
            platform::PopulatePages(blocks_.back().get(), kBlockBytes);
    }
    at_ = blocks_.back().get();
    end_ = at_ + BlockBytes(blocks_.size() - 1);
    // A source with a second large block of points most likely has more;
    // none is taken ahead once the points to come may all go to the file.
    const std::size_t room = maxInMemory_ - size_;
    if (blocks_.size() >= 3 && room > kBlockBytes / kMaxPacked) {
        ahead_ = NewBlock(kBlockBytes);
        unsigned char* p = ahead_.get();
        toucher_.Hand(p);
    }
}

TrackPointStore::Block TrackPointStore::NewBlock(std::size_t bytes) {
    void* mem = platform::AlignedAlloc(bytes == kBlockBytes ? kBlockBytes : 64, bytes);
    if (!mem) throw std::bad_alloc();
    // A large page is one mapping where small ones are 512, each set up on
    // first touch (which costs much more in some virtual machines).
    if (bytes == kBlockBytes) platform::AskLargePages(mem, bytes);
    return Block(static_cast<unsigned char*>(mem));
}

void TrackPointStore::TouchPages(unsigned char* p) {
    if (platform::PopulatePages(p, kBlockBytes)) return;
    // One write per page of the smallest size makes each page present.
    volatile unsigned char* bytes = p;
    for (std::size_t i = 0; i < kBlockBytes; i += 4096) bytes[i] = 0;
}

void TrackPointStore::EndAdding() {
    toucher_.Finish();
    ahead_.reset();
    if (spill_.IsOpen()) spill_.Flush();
}

TrackPointStore::Point TrackPointStore::Unpack(Place& place, Last& last) const {
    if (BlockBytes(place.block) - place.offset < kMaxPacked) place = Place{place.block + 1, 0};
    const unsigned char* const start = blocks_[place.block].get() + place.offset;
    const unsigned char* at = start;
    Point p;
    switch (*at++) {
        case kStep: {
            const int16_t dLat = Load<int16_t>(at);
            const int16_t dLon = Load<int16_t>(at);
            const int16_t dSeconds = Load<int16_t>(at);
            last.lat = static_cast<int32_t>(last.lat + dLat);
            last.lon = static_cast<int32_t>(last.lon + dLon);
            last.seconds += dSeconds;
            p = Point::Exact(last.lat, last.lon, last.seconds);
            break;
        }
        case kExact: {
            last.lat = Load<int32_t>(at);
            last.lon = Load<int32_t>(at);
            last.seconds = Load<int64_t>(at);
            p = Point::Exact(last.lat, last.lon, last.seconds);
            break;
        }
        default:
            p = Load<Point>(at);
            break;
    }
    place.offset += static_cast<uint32_t>(at - start);
    return p;
}

TrackPointStore::Point TrackPointStore::operator[](std::size_t i) const {
    Place place = groups_[i / kGroup];
    Last last;
    for (std::size_t k = i / kGroup * kGroup; k < i; ++k) Unpack(place, last);
    return Unpack(place, last);
}

const TrackPointStore::Point* TrackPointStore::Range(std::size_t first, std::size_t count,
                                                     std::vector<Point>& scratch) const {
    scratch.resize(count);
    const std::size_t inMemory = InMemory();
    std::size_t i = 0;
    if (first < inMemory && count > 0) {
        Place place = groups_[first / kGroup];
        Last last;
        for (std::size_t k = first / kGroup * kGroup; k < first; ++k) Unpack(place, last);
        for (; i < count && first + i < inMemory; ++i) scratch[i] = Unpack(place, last);
    }
    if (i < count)
        spill_.ReadAt(static_cast<uint64_t>(first + i - inMemory) * sizeof(Point), scratch.data() + i,
                      (count - i) * sizeof(Point));
    return scratch.data();
}

}  // namespace dedevuru
