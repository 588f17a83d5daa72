// Progress of reading a source; see progress.h.
#include "core/io/progress.h"

#include <algorithm>

namespace dedevuru {

ProgressMeter::ProgressMeter(FrontEnd& ui, double minSeconds, bool texts)
    : ui_(ui),
      minGap_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(std::max(0.0, minSeconds)))),
      texts_(texts) {}

void ProgressMeter::Start(uint64_t total) {
    total_ = total;
    // The clock is consulted about 400 times over a source at most.
    step_ = std::max<uint64_t>(total / 400, 1);
    next_ = total == 0 ? UINT64_MAX : 0;
    lastPercent_ = -1;
    reported_ = finished_ = false;
}

double ProgressMeter::Share(uint64_t done) const {
    if (total_ == 0) return -1;
    double s = static_cast<double>(std::min(done, total_)) / static_cast<double>(total_);
    // Never backwards, even when a caller's count lags another's.
    return std::max(s, lastShare_);
}

void ProgressMeter::Check(uint64_t done) {
    next_ = done + step_;
    // Below 100 while reading: the full percentage is the end's.
    int percent = static_cast<int>(std::min<uint64_t>(std::min(done, total_) * 100 / total_, 99));
    if (percent == lastPercent_) return;
    auto now = std::chrono::steady_clock::now();
    if (reported_ && now - last_ < minGap_) return;
    lastPercent_ = percent;
    reported_ = true;
    last_ = now;
    lastShare_ = Share(done);
    if (texts_) ui_.Progress(std::to_string(percent) + "% processed.");
    ui_.ProgressShare(lastShare_);
}

void ProgressMeter::ReportNow(uint64_t done, const std::string& text) {
    if (!text.empty()) ui_.Progress(text);
    double s = Share(done);
    if (s >= 0) lastShare_ = s;
    ui_.ProgressShare(s);
    reported_ = true;
    last_ = std::chrono::steady_clock::now();
}

void ProgressMeter::Finish() {
    if (finished_) return;
    finished_ = true;
    next_ = UINT64_MAX;
    if (texts_) ui_.Progress("Finalising data.");
    lastShare_ = 1;
    ui_.ProgressShare(1);
}

}  // namespace dedevuru
