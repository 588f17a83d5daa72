// The target file of one conversion run, shared by both directions. Nothing
// is written under the target's name until the run commits: the run writes
// into a temporary file in the target's folder (unnamed where the system
// allows it, so even a killed run leaves nothing behind), and Commit moves it
// over the target in one step. Every other way out (a failure, a cancel, an
// exception) discards the temporary file and leaves an existing target as it
// was. The result takes the target's name only where nothing stands there
// now, or the very file the user agreed to replace: whatever took the name
// meanwhile is asked about again, and a No keeps it and drops the result. A
// target that exists and is not a regular file (a device such as /dev/null)
// is written directly; a pipe or socket is refused before anything is read.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/context.h"
#include "core/returncodes.h"
#include "core/io/pipeline.h"
#include "core/io/sink.h"

namespace dedevuru {

// "Could not open target file", the target and the reason, one to a line.
std::string TargetOpenMessage(const std::string& target, const std::string& reason);

class TargetFile {
public:
    // Settles whether the run may write target, before anything is written:
    // - a target that is the source file itself (same file by identity:
    //   through a symbolic or hard link, or under another name), or, in batch
    //   mode, a file that an earlier run of this Convert wrote, is refused
    //   with a message and rc::TargetOpen;
    // - a named pipe or a socket is refused with a message and rc::TargetOpen;
    // - an existing target (a symbolic link that leads nowhere included) is
    //   overwritten only after the overwrite question (asked unless
    //   ctx.convert.OverwriteAll; No gives rc::Cancelled, All sets ctx.convert.OverwriteAll);
    // - a name too long for the folder is refused with rc::TargetOpen;
    // - the temporary file is created; when that fails, a message with the
    //   system's reason and rc::TargetOpen.
    // Returns rc::OK with *file set when the run may go on; a refusal also
    // puts its reason into *why when why is given.
    static int32_t Open(Context& ctx, const std::string& source, const std::string& target,
                        std::unique_ptr<TargetFile>* file, std::string* why = nullptr);

    ~TargetFile();  // discards unless committed
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;

    // The buffered sink over the temporary file; it reports a failed write
    // with WriteError carrying the system's reason.
    ByteSink& Sink() { return *sink_; }

    // Closes the sink (the caller has flushed and closed any sink stacked on
    // it) and puts the file in the target's place. A file that took the
    // target's name during the run is asked about as at Open; refused, it
    // stays and the result is dropped. Throws WriteError with the reason;
    // the old target then stays as it was. Where the replaced file's owner
    // could not be kept, a warning says so once the file is in place.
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
        bool link = false;        // a symbolic link that leads nowhere; volume and index are its own
        uint64_t volume = 0, index = 0;
        uint32_t mode = 0;        // permission bits, where the system has them
        bool owned = false;       // owner and group known (POSIX)
        uint32_t owner = 0, group = 0;
        uint64_t size = 0;        // bytes, where a replaced file's cache is dropped (POSIX)
        std::string notWritable;  // why the file may not be replaced; empty when it may
        std::string notAFile;     // why nothing is written there at all (a pipe); empty when it may be
    };
    static Found Inspect(const std::string& path);
    static bool IsFile(const std::string& path, const Found& file);
    static bool SameFile(const Found& a, const Found& b);
    // Whether the run may write over what stands at target: rc::OK, or
    // rc::Cancelled after a No, or rc::TargetOpen with *reason.
    static int32_t Settle(Context& ctx, const std::string& source, const std::string& target, const Found& found,
                          std::string* reason);

    TargetFile() = default;
    bool Create(const Found& existing, std::string* reason);
    void ForgetOldData(const Found& old);
    // Gives the result the target's name: where the name is free, then over
    // the file agreed to, asking again about any other.
    void Place();
    // Gives the result the name without replacing anything; false when the
    // name is taken. Throws WriteError on any other failure.
    bool PlaceNew();
    // Puts the result over what stands at the target's place; with adopt,
    // it first takes that file's permissions and owner.
    void Replace(const Found& occupant, bool adopt);
    // The replaced file's permissions and, where allowed, owner and group;
    // ownerNotice_ says what could not be kept.
    void KeepAttributes(const Found& old);

    // An open file whose cached data the helper drops.
    struct OldFile {
        int fd = -1;
    };

    Context* ctx_ = nullptr;
    std::string source_;
    std::string target_;    // as the user named it
    Found agreed_;          // what the user agreed to replace (exists false: nothing)
    std::string ownerNotice_;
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
