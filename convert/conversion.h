// One conversion run, whichever its direction: the steps both directions
// share (the source looked for and opened, the target settled, the partial
// result of a source that failed delivered or dropped, the result committed,
// every way out turned into a result and a message) around what a direction
// does itself: reading its format and writing the other.
#pragma once

#include <cstdint>
#include <string>

#include "convert/runtarget.h"
#include "core/context.h"
#include "core/runresult.h"
#include "core/io/sink.h"

namespace dedevuru {

// How reading a source ended.
struct SourceEnd {
    // rc::OK or a code of the source's own (12, 30 to 32, 100) with its
    // reason and line; for a failed source the failure's code and reason.
    RunResult result;
    bool failed = false;
    std::string message;  // a failed source: the message that tells it
};

// What a direction does in a run.
class RunDirection {
public:
    virtual ~RunDirection() = default;
    // Opens the source (already known to exist, unless in memory); shows
    // nothing. A failure: rc::SourceOpen with the reason.
    virtual RunResult OpenSource() = 0;
    // Sets up the writer over the target's bytes.
    virtual void Begin(ByteSink& target) = 0;
    // Reads the source into the writer. Throws RunCancelled, WriteError and
    // whatever else fails unforeseen.
    virtual SourceEnd Read() = 0;
    // Whether the target gets what was written: after a complete source
    // ending with code, or (complete false) after a source that failed.
    virtual bool Deliverable(bool complete, int32_t code) const = 0;
    // The code of a complete source that delivers nothing.
    virtual int32_t WithoutData(int32_t code) const = 0;
    // Completes the writer (or ends it where a failed source stopped) and
    // hands everything to the target's bytes. Throws WriteError.
    virtual void Finish(bool complete) = 0;
    // The notice of a run whose source ended with rc::OK, or rc::OK.
    virtual int32_t Notice() const = 0;
};

// Runs direction from source to target (or on the bytes of memory, as
// runtarget.h describes). Messages and the overwrite question go through
// ctx.ui; nothing escapes to the caller.
RunResult RunConversion(Context& ctx, const std::string& source, const std::string& target,
                        const InMemory* memory, RunDirection& direction);

}  // namespace dedevuru
