// Distinct track names; see tracknames.h.
#include "formats/rova/tracknames.h"

#include <functional>

#include "core/text/fields.h"

namespace dedevuru {

namespace {

// Names with their own next number; beyond, a name searches from 2.
constexpr std::size_t kNumberedNames = std::size_t{1} << 19;
// Numbers tried for a name without its own next number before giving up.
constexpr uint64_t kMaxTries = 4096;

uint64_t Hash(std::string_view s) { return std::hash<std::string_view>{}(s); }

}  // namespace

std::size_t HashSet::Slot(uint64_t hash) const {
    // Fibonacci hashing spreads hashes whose low bits repeat.
    return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ULL) >> 20) & (slots_.size() - 1);
}

bool HashSet::Contains(uint64_t hash) const {
    if (slots_.empty()) return false;
    if (hash == 0) hash = 1;
    for (std::size_t i = Slot(hash);; i = (i + 1) & (slots_.size() - 1)) {
        if (slots_[i] == hash) return true;
        if (slots_[i] == 0) return false;
    }
}

void HashSet::Grow() {
    std::vector<uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
    for (uint64_t h : old) {
        if (h == 0) continue;
        std::size_t i = Slot(h);
        while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = h;
    }
}

bool HashSet::Insert(uint64_t hash) {
    if (hash == 0) hash = 1;
    if (Contains(hash)) return true;
    if (count_ >= bound_) return false;
    // At most half full, so that a search ends soon.
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    std::size_t i = Slot(hash);
    while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = hash;
    ++count_;
    return true;
}

bool DistinctNames::Taken(std::string_view name) const { return seen_.Contains(Hash(name)); }

void DistinctNames::Take(std::string_view name) {
    if (!seen_.Insert(Hash(name))) forgotten_ = true;
}

std::string DistinctNames::Next(std::string_view name) {
    // This name may be one that was not remembered.
    if (forgotten_) mayRepeat_ = true;
    std::string result(name);
    if (!Taken(result)) {
        Take(result);
        return result;
    }
    const uint64_t key = Hash(name);
    auto it = nextNumber_.find(key);
    const uint64_t first = it == nextNumber_.end() ? 2 : it->second;
    uint64_t k = first;
    for (;; ++k) {
        result.assign(name).append(" (").append(std::to_string(k)).append(")");
        if (!Taken(result)) break;
        if (it == nextNumber_.end() && k - first >= kMaxTries) {
            // Only a flood of names gets here; the search stays bounded.
            mayRepeat_ = true;
            break;
        }
    }
    if (it != nextNumber_.end()) {
        it->second = k + 1;
    } else if (nextNumber_.size() < kNumberedNames) {
        nextNumber_.emplace(key, k + 1);
    }
    Take(result);
    return result;
}

std::string DistinctTrackComment(DistinctNames& names, std::string_view text, bool* blanked) {
    std::string written(text);
    if (BlankControls(written) && blanked) *blanked = true;
    const std::size_t bar = written.find('|');
    std::string comment = names.Next(std::string_view(written).substr(0, bar));
    if (bar != std::string::npos) comment.append(written, bar);
    return comment;
}

}  // namespace dedevuru
