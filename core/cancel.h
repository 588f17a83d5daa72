// Stopping a run that the user cancelled: the front end sets a flag, possibly
// from another thread, and the run checks it at its progress points.
#pragma once

#include <atomic>
#include <stdexcept>

namespace dedevuru {

// Raised inside a run once the front end has asked to stop the Convert.
class RunCancelled : public std::runtime_error {
public:
    RunCancelled() : std::runtime_error("cancelled") {}
};

inline bool CancelRequested(const std::atomic<bool>* flag) {
    return flag && flag->load(std::memory_order_relaxed);
}

// Throws RunCancelled when a cancel has been requested.
inline void CheckCancel(const std::atomic<bool>* flag) {
    if (CancelRequested(flag)) throw RunCancelled();
}

}  // namespace dedevuru
