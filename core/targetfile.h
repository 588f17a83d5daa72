// The target file of one conversion run, shared by both directions. Nothing
// is written under the target's name until the run commits: the run writes
// into a temporary file in the target's folder (unnamed where the system
// allows it, so even a killed run leaves nothing behind), and Commit moves it
// over the target in one step. Every other way out (a failure, a cancel, an
// exception) discards the temporary file and leaves an existing target as it
// was. A target that exists and is not a regular file (a device such as
// /dev/null) is written directly.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/globals.h"
#include "core/pipeline.h"
#include "core/sink.h"

namespace dedevuru {

// Raised inside a run once the front end has asked to stop the Convert.
class RunCancelled : public std::runtime_error {
public:
    RunCancelled() : std::runtime_error("cancelled") {}
};

// Throws RunCancelled when a cancel has been requested.
inline void CheckCancel(const ConvContext& ctx) {
    if (ctx.CancelRequested()) throw RunCancelled();
}

// "Could not open target file", the target and the reason, one to a line.
std::string TargetOpenMessage(const std::string& target, const std::string& reason);

class TargetFile {
public:
    // Settles whether the run may write target, before anything is written:
    // - a target that is the source file itself (same file by identity:
    //   through a symbolic or hard link, or under another name), or, in batch
    //   mode, a file that an earlier run of this Convert wrote, is refused
    //   with a message and rc::TargetOpen;
    // - an existing target is overwritten only after the overwrite question
    //   (asked unless ctx.OverwriteAll; No gives rc::Cancelled, All sets
    //   ctx.OverwriteAll);
    // - the temporary file is created; when that fails, a message with the
    //   system's reason and rc::TargetOpen.
    // Returns rc::OK with *file set when the run may go on; a refusal also
    // puts its reason into *why when why is given.
    static int32_t Open(ConvContext& ctx, const std::string& source, const std::string& target,
                        std::unique_ptr<TargetFile>* file, std::string* why = nullptr);

    ~TargetFile();  // discards unless committed
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;

    // The buffered sink over the temporary file; it reports a failed write
    // with WriteError carrying the system's reason.
    ByteSink& Sink() { return *sink_; }

    // Closes the sink (the caller has flushed and closed any sink stacked on
    // it) and puts the file in the target's place. Throws WriteError with
    // the system's reason; the old target then stays as it was.
    void Commit();
    // Drops the temporary file; an existing target stays as it was.
    void Discard();

    const std::string& Target() const { return target_; }

private:
    // What stands at a path, links followed, as each system tells it.
    struct Found {
        bool exists = false;
        bool identified = false;  // volume and index identify the file
        bool folder = false;
        bool inPlace = false;     // a device or the like: written in place, not replaced
        uint64_t volume = 0, index = 0;
        uint32_t mode = 0;        // permission bits, where the system has them
        uint64_t size = 0;        // bytes, where a replaced file's cache is dropped (POSIX)
        std::string notWritable;  // why the file may not be replaced; empty when it may
    };
    static Found Inspect(const std::string& path);
    static bool IsFile(const std::string& path, const Found& file);

    TargetFile() = default;
    bool Create(const Found& existing, std::string* reason);
    void LinkUnnamed();
    void ForgetOldData(const Found& old);

    // An open file whose cached data the helper drops.
    struct OldFile {
        int fd = -1;
    };

    ConvContext* ctx_ = nullptr;
    std::string target_;    // as the user named it
    std::string place_;     // the path replaced at commit: the target, its links resolved
    std::string tempPath_;  // the named temporary file; empty when unnamed or direct
    int fd_ = -1;
    bool unnamed_ = false;  // created with O_TMPFILE
    bool direct_ = false;   // a device or other non-regular file, written in place
    bool done_ = false;
    std::unique_ptr<FileSink> sink_;
    std::unique_ptr<Consumer<OldFile>> oldData_;  // drops the replaced file's cached data
};

}  // namespace dedevuru
