// Converts one Olex route and mark file (plain or gzip) into one ROVA text file.
#pragma once

#include <cstdint>
#include <string>

#include "convert/runresult.h"
#include "convert/runtarget.h"
#include "core/context.h"
#include "core/returncodes.h"

namespace dedevuru {

// Returns a return code (see ReturnCodeText); messages and the overwrite
// question go through ctx.ui.
int32_t OlexToRova(Context& ctx, const std::string& source, const std::string& target);
// The same run, with the reason of a failure and its source line; with
// memory, on bytes under those names (runtarget.h).
RunResult OlexToRovaRun(Context& ctx, const std::string& source, const std::string& target,
                        const InMemory* memory = nullptr);

}  // namespace dedevuru
