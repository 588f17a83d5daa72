// One conversion run, whatever its formats: the steps every run shares (the
// source looked for and opened, the target settled, the partial result of a
// source that failed delivered or dropped, the result committed, every way
// out turned into a result and a message) around a source driver and a
// target writer (formatdrivers.h).
#pragma once

#include <string>

#include "convert/formatdrivers.h"
#include "convert/runtarget.h"
#include "core/context.h"
#include "core/runresult.h"

namespace dedevuru {

// Reads source with in into out's target (or on the bytes of memory, as
// runtarget.h describes). Messages and the overwrite question go through
// ctx.ui; nothing escapes to the caller.
RunResult RunConversion(Context& ctx, const std::string& source, const std::string& target,
                        const InMemory* memory, SourceDriver& in, TargetWriter& out);

}  // namespace dedevuru
