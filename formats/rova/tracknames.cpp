// Distinct track names; see tracknames.h.
#include "formats/rova/tracknames.h"

#include <functional>

namespace dedevuru {

namespace {

uint64_t Hash(std::string_view s) { return std::hash<std::string_view>{}(s); }

}  // namespace

bool DistinctNames::Taken(std::string_view name) const { return seen_.count(Hash(name)) != 0; }

void DistinctNames::Take(std::string_view name) {
    if (seen_.size() < max_) seen_.insert(Hash(name));
}

std::string DistinctNames::Next(std::string_view name) {
    std::string result(name);
    if (!Taken(result)) {
        Take(result);
        return result;
    }
    const uint64_t key = Hash(name);
    auto it = nextNumber_.find(key);
    uint64_t k = it == nextNumber_.end() ? 2 : it->second;
    for (;; ++k) {
        result.assign(name).append(" (").append(std::to_string(k)).append(")");
        if (!Taken(result)) break;
    }
    if (it != nextNumber_.end()) {
        it->second = k + 1;
    } else if (nextNumber_.size() < max_) {
        nextNumber_.emplace(key, k + 1);
    }
    Take(result);
    return result;
}

std::string DistinctTrackComment(DistinctNames& names, std::string_view text) {
    const std::size_t bar = text.find('|');
    std::string comment = names.Next(text.substr(0, bar));
    if (bar != std::string_view::npos) comment.append(text.substr(bar));
    return comment;
}

}  // namespace dedevuru
