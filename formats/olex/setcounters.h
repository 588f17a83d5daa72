// The point numbers of the sets that "Plottsett" lines name: the points of a
// set are numbered 1, 2, 3, ... across all blocks of the source, and names
// that differ only in letter case share one set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace dedevuru {

// Memory stays within a budget whatever the source holds. Each name counts
// its bytes and a fixed cost for its table entry; once a new name no longer
// fits, it and every name new after it are counted by one counter that they
// share. A name's numbers still only grow, so no point name repeats; only
// such a name's first number is no longer 1 (it goes on from the shared
// count). Real files name a handful of sets and never get near the budget.
class SetCounters {
public:
    explicit SetCounters(std::size_t budgetBytes) : budget_(budgetBytes) {}
    SetCounters(const SetCounters&) = delete;
    SetCounters& operator=(const SetCounters&) = delete;

    // Counts a point of the set name and returns its number (wrapping at
    // 2^31, which no real file reaches).
    int32_t Next(std::string_view name);
    // Some new name did not fit: further new names share one counter.
    bool Full() const { return full_; }

    // What a name costs beside its bytes: the node, the string's block and
    // the bucket (about that much with the standard library in use).
    static constexpr std::size_t kEntryCost = 96;

private:
    int32_t& CounterOf(std::string_view name);

    std::unordered_map<std::string, int32_t> counters_;  // keyed by FoldCase1252 of the name
    std::size_t bytes_ = 0;
    std::size_t budget_;
    bool full_ = false;
    int32_t shared_ = 0;  // the counter of the names that did not fit
    // Marks name one set after another: the last name and its counter
    // save the folding and the look-up.
    std::string lastName_;
    int32_t* lastCounter_ = nullptr;
};

}  // namespace dedevuru
