// Converts one GPX file into one Olex route and mark file (gzip when the
// target ends in ".gz").
#pragma once

#include <string>

#include "convert/runtarget.h"
#include "core/context.h"
#include "core/runresult.h"

namespace dedevuru {

// As RovaToOlex, with a GPX source.
RunResult GpxToOlex(Context& ctx, const std::string& source, const std::string& target,
                    const InMemory* memory = nullptr);

}  // namespace dedevuru
