// Progress of reading one source, reported through the front end as a text
// ("NN% processed.", then "Finalising data.") and as a share of the source's
// bytes. Cheap to call for every line or buffer: the clock is looked at only
// when the byte count has moved on by a step, and a report goes out only when
// the percentage changed and the least time between reports has passed.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "core/frontend.h"

namespace dedevuru {

class ProgressMeter {
public:
    // texts false: only shares are reported (a source whose texts are fixed
    // elsewhere). minSeconds: least time between two reports.
    ProgressMeter(FrontEnd& ui, double minSeconds, bool texts = true);

    // The source's size in bytes; 0 when it is not known (shares are then
    // reported as unknown, and no percentage is shown).
    void Start(uint64_t total);
    // Bytes of the source read so far.
    void Update(uint64_t done) {
        if (done >= next_) Check(done);
    }
    // Reports the share now, with the given text (none when empty), whatever
    // the time; for sources that decide the moments themselves.
    void ReportNow(uint64_t done, const std::string& text);
    // The whole source has been read: "Finalising data." (when texts are on)
    // and the share 1, once.
    void Finish();

    double LastShare() const { return lastShare_; }

private:
    void Check(uint64_t done);
    double Share(uint64_t done) const;

    FrontEnd& ui_;
    std::chrono::steady_clock::duration minGap_;
    bool texts_;
    uint64_t total_ = 0;
    uint64_t step_ = 1;
    uint64_t next_ = 0;
    int lastPercent_ = -1;
    double lastShare_ = -1;
    bool reported_ = false;
    bool finished_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace dedevuru
