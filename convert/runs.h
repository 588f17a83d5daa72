// The runs a Convert offers: one row for each pair of formats, each run the
// one skeleton (conversion.h) over the source driver of the one format and
// the target writer of the other (formatdrivers.h).
#pragma once

#include <string>

#include "convert/driver.h"
#include "convert/formatdrivers.h"
#include "convert/runtarget.h"
#include "core/context.h"
#include "core/runresult.h"

namespace dedevuru {

// A pair of formats a run converts between.
struct RunRow {
    const FormatDriver& from;
    const FormatDriver& to;
};

// Converts source (of format from) into target (of format to): the return
// code (see ReturnCodeText) with the reason of a failure and its source
// line; messages and the overwrite question go through ctx.ui. With memory,
// on bytes under those names (runtarget.h). A pair without a row is an
// internal fault.
RunResult RunFormats(Context& ctx, DataFormat from, DataFormat to, const std::string& source,
                     const std::string& target, const InMemory* memory = nullptr);

// The run of a pair, for the Convert action (driver.h).
RunFn RunOf(DataFormat from, DataFormat to);

// The rows by name.
RunResult OlexToRova(Context& ctx, const std::string& source, const std::string& target,
                     const InMemory* memory = nullptr);
RunResult RovaToOlex(Context& ctx, const std::string& source, const std::string& target,
                     const InMemory* memory = nullptr);
RunResult OlexToGpx(Context& ctx, const std::string& source, const std::string& target,
                    const InMemory* memory = nullptr);
RunResult GpxToOlex(Context& ctx, const std::string& source, const std::string& target,
                    const InMemory* memory = nullptr);
RunResult RovaToGpx(Context& ctx, const std::string& source, const std::string& target,
                    const InMemory* memory = nullptr);

}  // namespace dedevuru
