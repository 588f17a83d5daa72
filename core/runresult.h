// What a conversion run, or a step of one, ends with: what happened (a
// status the code can switch on), the return code the user sees, and for a
// failure the reason as the system or the reader gave it and the source line
// at fault. The messages the user sees are fixed texts; this keeps what they
// leave out. RunFailure carries the same as an exception, from where a
// failure is found to the run that reports it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/returncodes.h"

namespace dedevuru {

// What happened, whatever code the user is shown for it.
enum class RunStatus {
    Success,
    Notice,            // converted, with something the user should know
    Cancelled,         // stopped by the user, or an overwrite was refused
    NoData,            // the source held no point
    SourceDamaged,     // the source was read, but its content is broken
    SourceUnreadable,  // the source could not be opened or read
    TargetFailed,      // the target could not be opened or written
    Refused,           // a source this converter will not take, or the limit
    OutOfMemory,
    InternalFault,     // a failure nobody foresaw
};

// The status a return code stands for when nothing more is known.
RunStatus StatusOfCode(int32_t code);

// True for the statuses that are failures (a positive return code).
bool IsFailure(RunStatus status);

struct RunResult {
    RunResult() = default;
    // A bare code converts, so a run that has no reason to give can return one.
    RunResult(int32_t c, std::string why = {}, uint64_t at = 0)
        : status(StatusOfCode(c)), code(c), reason(std::move(why)), line(at) {}
    // A status the code alone does not tell (a damaged source, a fault).
    RunResult(RunStatus s, int32_t c, std::string why = {}, uint64_t at = 0)
        : status(s), code(c), reason(std::move(why)), line(at) {}

    RunStatus status = RunStatus::Success;
    int32_t code = rc::OK;
    std::string reason;  // empty when the run had nothing to say
    uint64_t line = 0;   // 1-based line of the source at fault; 0 for none
    bool ok() const { return status == RunStatus::Success; }
    bool failed() const { return IsFailure(status); }
};

// A reason that names its source line: "line 12: ...".
std::string AtLine(uint64_t line, const std::string& reason);

// The reason on one line, without a "line N: " of its own (the line is kept
// apart); the code's text when there is no reason.
std::string ReasonText(const RunResult& result, int32_t maxPoints = 999999999);

// The reason and line on one line ("Line 12: ..."); empty without a reason.
std::string ReasonLine(const RunResult& result);

// The exit status of the command for a result: 0 unless it failed.
int ExitStatus(const RunResult& result);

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
