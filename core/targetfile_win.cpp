// The target file of a run on Windows; see targetfile.h. The temporary file
// has a hidden-style name in the target's folder (Windows has no unnamed
// files that can be given a name later) and is moved over the target with
// MoveFileExW, which replaces it in one step; every other way out deletes it.
// Files are compared by volume serial number and file index, the identity
// that survives hard links and other spellings of a path.
#include "core/targetfile.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>

#include "convert/driver.h"
#include "core/platform.h"

namespace dedevuru {

namespace {

struct FileInfo {
    bool exists = false;
    bool folder = false;
    bool readOnly = false;
    bool disk = true;  // a file on a disk, not a device such as NUL or CON
    uint64_t volume = 0, index = 0;
};

// What stands at path, links followed; exists is false when nothing does.
FileInfo Inspect(const std::string& path, DWORD* error) {
    FileInfo info;
    HANDLE h = ::CreateFileW(platform::Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (error) *error = ::GetLastError();
        return info;
    }
    info.exists = true;
    info.disk = ::GetFileType(h) == FILE_TYPE_DISK;
    BY_HANDLE_FILE_INFORMATION bh{};
    if (info.disk && ::GetFileInformationByHandle(h, &bh)) {
        info.folder = (bh.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        info.readOnly = (bh.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        info.volume = bh.dwVolumeSerialNumber;
        info.index = (static_cast<uint64_t>(bh.nFileIndexHigh) << 32) | bh.nFileIndexLow;
    }
    ::CloseHandle(h);
    return info;
}

std::string TempName(const std::string& folder, const std::string& name) {
    static std::atomic<unsigned> counter{0};
    char tag[80];
    std::snprintf(tag, sizeof tag, "%lu-%u-%llx", static_cast<unsigned long>(::GetCurrentProcessId()), counter++,
                  static_cast<unsigned long long>(::GetTickCount64()));
    return folder + "." + name + ".dedevuru-" + tag + ".tmp";
}

}  // namespace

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
    const FileInfo ti = Inspect(target, nullptr);
    if (ti.exists) {
        if (ti.disk) {
            const FileInfo si = Inspect(source, nullptr);
            if (si.exists && si.disk && si.volume == ti.volume && si.index == ti.index)
                return refuse("It is the source file " + source + " itself.");
            if (ctx.BatchMode && ctx.WrittenTargets.count({ti.volume, ti.index}))
                return refuse("This batch has already written it from another source file.");
            if (ti.folder) return refuse(std::strerror(EISDIR));
        }
        if (!ctx.OverwriteAll) {
            Answer answer = ui.Question("Overwrite existing target file?\r\n" + target, ctx.OverwriteButtons,
                                        kHelpTopicConvert);
            if (answer == Answer::No) return rc::Cancelled;
            if (answer == Answer::All) ctx.OverwriteAll = true;
        }
        // A read-only target stays as it is, although the folder would let
        // it be replaced.
        if (ti.readOnly) return refuse(std::strerror(EACCES));
    }
    std::unique_ptr<TargetFile> t(new TargetFile);
    t->ctx_ = &ctx;
    t->target_ = target;
    std::string reason;
    if (!t->Create(ti.exists && !ti.disk ? target : std::string(), &reason)) return refuse(reason);
    *file = std::move(t);
    return rc::OK;
}

// existing: the target when it is a device, written in place; else empty.
bool TargetFile::Create(const std::string& existing, std::string* reason) {
    place_ = target_;
    HANDLE h = INVALID_HANDLE_VALUE;
    if (!existing.empty()) {
        h = ::CreateFileW(platform::Wide(existing).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            *reason = platform::ErrorText(::GetLastError());
            return false;
        }
        direct_ = true;
    } else {
        const std::string folder = FolderPart(place_), name = FileNamePart(place_);
        for (int tries = 0; h == INVALID_HANDLE_VALUE; ++tries) {
            std::string path = TempName(folder, name);
            h = ::CreateFileW(platform::Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE) {
                tempPath_ = path;
            } else if (DWORD err = ::GetLastError(); (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) || tries >= 100) {
                *reason = platform::ErrorText(err);
                return false;
            }
        }
    }
    // Binary mode: the bytes go out exactly as the writers make them.
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
    if (fd < 0) {
        ::CloseHandle(h);
        *reason = std::strerror(EMFILE);
        Discard();
        return false;
    }
    ::_setmode(fd, _O_BINARY);
    sink_ = FileSink::Adopt(fd, target_);
    return true;
}

TargetFile::~TargetFile() { Discard(); }

void TargetFile::Commit() {
    if (done_) throw WriteError("the target file is already closed");
    // Closed first: a file still open cannot be moved.
    sink_->Close();
    if (!direct_) {
        if (!::MoveFileExW(platform::Wide(tempPath_).c_str(), platform::Wide(place_).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            throw WriteError(platform::ErrorText(::GetLastError()));
        tempPath_.clear();
        if (ctx_->BatchMode) {
            const FileInfo placed = Inspect(place_, nullptr);
            if (placed.exists) ctx_->WrittenTargets.insert({placed.volume, placed.index});
        }
    }
    done_ = true;
    Discard();
}

void TargetFile::Discard() {
    sink_.reset();  // a sink that was not closed flushes into the file about to go
    if (!done_ && !tempPath_.empty()) ::DeleteFileW(platform::Wide(tempPath_).c_str());
    tempPath_.clear();
    done_ = true;
}

}  // namespace dedevuru
