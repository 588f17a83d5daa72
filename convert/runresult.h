// What a conversion run ends with: its return code, and for a failure the
// reason as the system or the reader gave it and the source line at fault.
// The messages the user sees are fixed texts; this keeps what they leave out.
#pragma once

#include <cstdint>
#include <string>

#include "core/returncodes.h"

namespace dedevuru {

struct RunResult {
    int32_t code = rc::OK;
    std::string reason;  // empty when the run had nothing to say
    uint64_t line = 0;   // 1-based line of the source at fault; 0 for none
};

}  // namespace dedevuru
