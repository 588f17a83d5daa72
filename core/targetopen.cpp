// The checks and the question before a run writes its target, the same on
// every system; what stands at a path is asked of the system (targetfile.cpp,
// targetfile_win.cpp).
#include <cerrno>
#include <cstring>

#include "core/targetfile.h"

namespace dedevuru {

std::string TargetOpenMessage(const std::string& target, const std::string& reason) {
    return "Could not open target file\r\n" + target + "\r\n" + reason;
}

int32_t TargetFile::Open(ConvContext& ctx, const std::string& source, const std::string& target,
                         std::unique_ptr<TargetFile>* file, std::string* why) {
    FrontEnd& ui = *ctx.ui;
    auto refuse = [&](const std::string& reason) {
        if (why) *why = reason;
        ui.Message(TargetOpenMessage(target, reason));
        return rc::TargetOpen;
    };
    const Found found = Inspect(target);
    if (found.exists) {
        if (found.identified) {
            if (IsFile(source, found)) return refuse("It is the source file " + source + " itself.");
            if (ctx.BatchMode && ctx.WrittenTargets.count({found.volume, found.index}))
                return refuse("This batch has already written it from another source file.");
        }
        if (found.folder) return refuse(std::strerror(EISDIR));
        if (!ctx.OverwriteAll) {
            Answer answer = ui.Question("Overwrite existing target file?\r\n" + target, ctx.OverwriteButtons,
                                        kHelpTopicConvert);
            if (answer == Answer::No) return rc::Cancelled;
            if (answer == Answer::All) ctx.OverwriteAll = true;
        }
        // A write-protected target stays protected, although replacing it
        // needs only the folder's permission.
        if (!found.notWritable.empty()) return refuse(found.notWritable);
    }
    std::unique_ptr<TargetFile> t(new TargetFile);
    t->ctx_ = &ctx;
    t->target_ = target;
    std::string reason;
    if (!t->Create(found, &reason)) return refuse(reason);
    *file = std::move(t);
    return rc::OK;
}

}  // namespace dedevuru
