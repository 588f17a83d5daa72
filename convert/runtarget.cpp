// The target of a run; see runtarget.h.
#include "convert/runtarget.h"

namespace dedevuru {

// Sends a run's output to a file or into memory. Open must come first: a file_ left null is what
// makes Sink and Commit use memory.
int32_t RunTarget::Open(Context& ctx, const std::string& source, const std::string& target,
                        const InMemory* memory, std::string* why) {
    if (memory) {
        memoryTarget_ = memory->Target;
        return rc::OK;
    }
    return TargetFile::Open(ctx, source, target, &file_, why);
}

void RunTarget::Commit() {
    if (file_) {
        file_->Commit();
        return;
    }
    memorySink_.Close();
    // With a null Target the collected bytes are dropped.
    if (memoryTarget_) *memoryTarget_ = memorySink_.data();
}

}  // namespace dedevuru
