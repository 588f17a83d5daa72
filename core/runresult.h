// What a conversion run, or a step of one, ends with: its return code, and
// for a failure the reason as the system or the reader gave it and the
// source line at fault. The messages the user sees are fixed texts; this
// keeps what they leave out. RunFailure carries the same as an exception,
// from where a failure is found to the run that reports it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/returncodes.h"

namespace dedevuru {

struct RunResult {
    RunResult() = default;
    // A bare code converts, so a run that has no reason to give can return one.
    RunResult(int32_t c, std::string why = {}, uint64_t at = 0) : code(c), reason(std::move(why)), line(at) {}

    int32_t code = rc::OK;
    std::string reason;  // empty when the run had nothing to say
    uint64_t line = 0;   // 1-based line of the source at fault; 0 for none
    bool ok() const { return code == rc::OK; }
};

// A failure with its return code (rc::), reason and, where known, line;
// what() is the reason.
class RunFailure : public std::runtime_error {
public:
    RunFailure(int32_t code, const std::string& reason, uint64_t line = 0)
        : std::runtime_error(reason), code_(code), line_(line) {}
    int32_t code() const { return code_; }
    uint64_t line() const { return line_; }
    RunResult result() const { return RunResult(code_, what(), line_); }

private:
    int32_t code_;
    uint64_t line_;
};

// The reason given for a source that is not there, the same in every
// direction and in a summary.
inline const char* const kNoSuchSource = "the file does not exist";

}  // namespace dedevuru
