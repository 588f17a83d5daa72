// Distinct track names for a ROVA track section, whose readers tell tracks
// apart by name: the second track called "Name" becomes "Name (2)", the
// third "Name (3)", and a name made so is itself taken. Names are compared
// as written, with control characters as spaces, so "A<TAB>B" and "A B" are
// one name. They are remembered as 64-bit hashes, 8 bytes each in one flat
// table, up to a bound far above any real file (kKeptTrackNames); a flood
// of tracks beyond it cannot grow memory further, and MayRepeat() then says
// that a later name may repeat one that was not remembered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dedevuru {

// A set of 64-bit hashes in one open-addressed table that grows to at most
// twice the bound's slots; Insert refuses once the bound is reached.
class HashSet {
public:
    explicit HashSet(std::size_t bound) : bound_(bound) {}
    bool Contains(uint64_t hash) const;
    // False, and nothing stored, when the set holds the bound already.
    bool Insert(uint64_t hash);
    std::size_t size() const { return count_; }

private:
    std::size_t Slot(uint64_t hash) const;
    void Grow();
    std::vector<uint64_t> slots_;  // 0 is an empty slot; a hash of 0 is stored as 1
    std::size_t count_ = 0;
    std::size_t bound_;
};

class DistinctNames {
public:
    // At most remembered names are remembered (kKeptTrackNames in a run).
    explicit DistinctNames(std::size_t remembered) : seen_(remembered) {}
    // name, or name + " (k)" with the least k from 2 on that is not taken.
    std::string Next(std::string_view name);
    // A name could not be remembered (or no free number was found for it),
    // so a later name may repeat an earlier one.
    bool MayRepeat() const { return mayRepeat_; }

private:
    bool Taken(std::string_view name) const;
    void Take(std::string_view name);
    HashSet seen_;
    // Per name taken more than once, the number its next copy tries first,
    // so that many tracks of one name cost no search from 2 each. Bounded;
    // a name beyond it searches from 2, for a bounded number of tries.
    std::unordered_map<uint64_t, uint64_t> nextNumber_;
    bool forgotten_ = false;  // a name was not remembered
    bool mayRepeat_ = false;
};

// The comment of a track's first point when names are kept: text is the
// name, optionally followed by "|" and a description; control characters in
// it are turned into spaces (*blanked is then set), and the name part is made
// distinct while the rest follows unchanged.
std::string DistinctTrackComment(DistinctNames& names, std::string_view text, bool* blanked = nullptr);

}  // namespace dedevuru
