// Converts one Olex route and mark file (plain or gzip) into one GPX 1.1 file.
#pragma once

#include <string>

#include "convert/runtarget.h"
#include "core/context.h"
#include "core/runresult.h"

namespace dedevuru {

// As OlexToRova, with a GPX target.
RunResult OlexToGpx(Context& ctx, const std::string& source, const std::string& target,
                    const InMemory* memory = nullptr);

}  // namespace dedevuru
