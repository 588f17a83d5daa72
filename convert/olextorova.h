// Converts one Olex route and mark file (plain or gzip) into one ROVA text file.
#pragma once

#include <string>

#include "convert/runtarget.h"
#include "core/context.h"
#include "core/runresult.h"

namespace dedevuru {

// The return code (see ReturnCodeText) with the reason of a failure and its
// source line; messages and the overwrite question go through ctx.ui. With
// memory, on bytes under those names (runtarget.h).
RunResult OlexToRova(Context& ctx, const std::string& source, const std::string& target,
                     const InMemory* memory = nullptr);

}  // namespace dedevuru
