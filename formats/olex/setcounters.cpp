// Set point numbers; see setcounters.h.
#include "formats/olex/setcounters.h"

#include "core/text/cp1252.h"

namespace dedevuru {

int32_t& SetCounters::CounterOf(std::string_view name) {
    std::string key = FoldCase1252(name);
    // Known names are looked up before the budget is tested, so they keep their own counters after
    // the table is full.
    if (auto it = counters_.find(key); it != counters_.end()) return it->second;
    const std::size_t cost = key.size() + kEntryCost;
    // Since bytes_ never exceeds budget_, the subtraction cannot wrap.
    if (full_ || cost > budget_ - bytes_) {
        full_ = true;
        return shared_;
    }
    bytes_ += cost;
    return counters_.emplace(std::move(key), 0).first->second;
}

int32_t SetCounters::Next(std::string_view name) {
    if (!lastCounter_ || name != lastName_) {
        // The pointer stays valid as the table grows, because unordered_map does not move its
        // elements on rehashing.
        lastCounter_ = &CounterOf(name);
        lastName_.assign(name);
    }
    // Wrapping increment, in unsigned arithmetic.
    *lastCounter_ = static_cast<int32_t>(static_cast<uint32_t>(*lastCounter_) + 1u);
    return *lastCounter_;
}

}  // namespace dedevuru
