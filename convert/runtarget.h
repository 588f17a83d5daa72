// Where a conversion run reads and writes: the source and target files, or,
// for a run given an InMemory, bytes in memory under the same names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/context.h"
#include "core/io/sink.h"
#include "core/io/targetfile.h"

namespace dedevuru {

// A run on bytes instead of files (fuzzing runs thousands a second so):
// the source is read from Source, and the target the run delivers is put
// into *Target, nothing being written under its name. The paths still name
// both, in messages and in the route title of a ROVA-to-Olex run, and the
// target's folder still takes the temporary files of a large source.
struct InMemory {
    std::string_view Source;
    std::string* Target = nullptr;
};

// The target of one run: the target file (targetfile.h), or memory.
class RunTarget {
public:
    // As TargetFile::Open; in memory nothing is asked or refused.
    int32_t Open(Context& ctx, const std::string& source, const std::string& target, const InMemory* memory,
                 std::string* why);
    ByteSink& Sink() { return file_ ? file_->Sink() : memorySink_; }
    // Puts the result in the target's place (see TargetFile::Commit).
    void Commit();

private:
    std::unique_ptr<TargetFile> file_;
    StringSink memorySink_;
    std::string* memoryTarget_ = nullptr;
};

}  // namespace dedevuru
