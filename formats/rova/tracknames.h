// Distinct track names for a ROVA track section, whose readers tell tracks
// apart by name: the second track called "Name" becomes "Name (2)", the
// third "Name (3)", and a name made so is itself taken. Names are
// remembered as 64-bit hashes, at most a bounded number of them, so that a
// flood of tracks cannot grow memory without end; beyond that, names not
// remembered are still checked against those that are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace dedevuru {

class DistinctNames {
public:
    explicit DistinctNames(std::size_t remembered = std::size_t{1} << 19) : max_(remembered) {}
    // name, or name + " (k)" with the least k from 2 on that is not taken.
    std::string Next(std::string_view name);

private:
    bool Taken(std::string_view name) const;
    void Take(std::string_view name);
    std::unordered_set<uint64_t> seen_;
    // Per name taken more than once, the number its next copy tries first,
    // so that many tracks of one name cost no search from 2 each.
    std::unordered_map<uint64_t, uint64_t> nextNumber_;
    std::size_t max_;
};

// The comment of a track's first point when names are kept: text is the
// name, optionally followed by "|" and a description; the name part is made
// distinct and the rest follows unchanged.
std::string DistinctTrackComment(DistinctNames& names, std::string_view text);

}  // namespace dedevuru
