// The preview's rule for reads that overlap, kept by both windows: of the
// reads of one side only the one asked for last shows its result, and none
// does once the side was cancelled. A shell numbers each read it starts and
// asks at its end whether to hand the result to the logic.
#pragma once

#include <cstdint>

namespace dedevuru::window {

class LatestRead {
public:
    // A read starts and overtakes every earlier one; returns its number.
    uint64_t start() {
        pending_ = true;
        return ++last_;
    }
    // No read started so far shows its result.
    void cancel() { pending_ = false; }
    // Read number has ended: whether its result is shown (once at most).
    bool finish(uint64_t number) {
        if (!pending_ || number != last_) return false;
        pending_ = false;
        return true;
    }

private:
    uint64_t last_ = 0;
    bool pending_ = false;
};

}  // namespace dedevuru::window
