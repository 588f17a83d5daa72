// The checks and the question before a run writes its target, the same on
// every system; what stands at a path is asked of the system (targetfile.cpp,
// targetfile_win.cpp).
#include <cerrno>
#include <cstring>

#include "core/io/targetfile.h"

namespace dedevuru {

std::string TargetOpenMessage(const std::string& target, const std::string& reason) {
    return "Could not open target file\r\n" + target + "\r\n" + reason;
}

int32_t TargetFile::Settle(Context& ctx, const std::string& source, const std::string& target,
                           const Found& found, std::string* reason) {
    auto refuse = [&](const std::string& why) {
        *reason = why;
        return rc::TargetOpen;
    };
    // A pipe would hold the run up until someone reads it, for nothing.
    if (!found.notAFile.empty()) return refuse(found.notAFile);
    if (!found.exists) return rc::OK;
    if (found.identified) {
        if (IsFile(source, found)) return refuse("It is the source file " + source + " itself.");
        if (ctx.settings.BatchMode && ctx.convert.WrittenTargets.count({found.volume, found.index}))
            return refuse("This batch has already written it from another source file.");
    }
    if (found.folder) return refuse(std::strerror(EISDIR));
    if (!ctx.convert.OverwriteAll) {
        Answer answer = ctx.ui.Question("Overwrite existing target file?\r\n" + target, ctx.convert.OverwriteButtons,
                                         kHelpTopicConvert);
        if (answer == Answer::No) return rc::Cancelled;
        if (answer == Answer::All) ctx.convert.OverwriteAll = true;
    }
    // A write-protected target stays protected, although replacing it
    // needs only the folder's permission.
    if (!found.notWritable.empty()) return refuse(found.notWritable);
    return rc::OK;
}

int32_t TargetFile::Open(Context& ctx, const std::string& source, const std::string& target,
                         std::unique_ptr<TargetFile>* file, std::string* why) {
    auto refuse = [&](const std::string& reason) {
        if (why) *why = reason;
        ctx.ui.Message(TargetOpenMessage(target, reason));
        return rc::TargetOpen;
    };
    const Found found = Inspect(target);
    std::string reason;
    const int32_t settled = Settle(ctx, source, target, found, &reason);
    if (settled == rc::TargetOpen) return refuse(reason);
    if (settled != rc::OK) return settled;
    std::unique_ptr<TargetFile> t(new TargetFile);
    t->ctx_ = &ctx;
    t->source_ = source;
    t->target_ = target;
    t->agreed_ = found;
    if (!t->Create(found, &reason)) return refuse(reason);
    *file = std::move(t);
    return rc::OK;
}

bool TargetFile::SameFile(const Found& a, const Found& b) {
    return a.exists && b.exists && (a.identified || a.link) && a.identified == b.identified && a.link == b.link &&
           a.volume == b.volume && a.index == b.index;
}

void TargetFile::Place() {
    for (int round = 0;; ++round) {
        if (PlaceNew()) return;
        const Found now = Inspect(place_);
        // Taken and freed again meanwhile: another try.
        if (!now.exists && round < 3) continue;
        if (SameFile(now, agreed_)) {
            Replace(now, false);
            return;
        }
        // Something the user was not asked about took the name.
        std::string reason;
        const int32_t settled = Settle(*ctx_, source_, target_, now, &reason);
        if (settled == rc::Cancelled)
            throw WriteError("A file took this name during the conversion; it was left as it is and the result dropped.");
        if (settled != rc::OK) throw WriteError(reason);
        agreed_ = now;
        Replace(now, now.exists);
        return;
    }
}

}  // namespace dedevuru
