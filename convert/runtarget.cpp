// The target of a run; see runtarget.h.
#include "convert/runtarget.h"

namespace dedevuru {

RunResult RunTarget::Open(Context& ctx, const std::string& source, const std::string& target,
                          const InMemory* memory) {
    if (memory) {
        memoryTarget_ = memory->Target;
        return RunResult();
    }
    OpenedTarget opened = TargetFile::Open(ctx, source, target);
    file_ = std::move(opened.file);
    return std::move(opened.result);
}

void RunTarget::Commit() {
    if (file_) {
        file_->Commit();
        return;
    }
    memorySink_.Close();
    if (memoryTarget_) *memoryTarget_ = memorySink_.data();
}

}  // namespace dedevuru
