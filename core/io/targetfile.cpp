// The target file of a run on POSIX systems; see targetfile.h (Windows:
// targetfile_win.cpp).
#include "core/io/targetfile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "core/io/pathrules.h"
#include "core/io/pipeline.h"
#include "core/io/platform.h"

namespace dedevuru {

namespace {

std::string Reason(int err) { return std::strerror(err); }

// The longest file name the folder takes.
std::size_t NameMax(const std::string& folder) {
    long n = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return n > 0 ? static_cast<std::size_t>(n) : 255;
}

// A hidden name beside the target for a temporary file: never the target's
// own name, so a run that dies leaves no partial file under that name. The
// part taken from the target's name is cut so the whole fits the folder's
// limit wherever the target's name does.
std::string TempName(const std::string& folder, const std::string& name) {
    static std::atomic<unsigned> counter{0};
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    char tag[80];
    std::snprintf(tag, sizeof tag, "%ld-%u-%llx", static_cast<long>(::getpid()), counter++,
                  static_cast<unsigned long long>(ticks));
    const std::string tail = std::string(".dedevuru-") + tag + ".tmp";
    const std::size_t max = NameMax(folder), fixed = 1 + tail.size();
    return folder + "." + ShortenedName(name, max > fixed ? max - fixed : 0) + tail;
}

// Not a file to write into, by its type; empty when it may be one.
std::string NotAFile(mode_t mode) {
    if (S_ISFIFO(mode)) return "It is a named pipe, not a file.";
    if (S_ISSOCK(mode)) return "It is a socket, not a file.";
    return std::string();
}

}  // namespace

TargetFile::Found TargetFile::Inspect(const std::string& path) {
    Found found;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {  // through any links
        // A link that leads nowhere (or round in a loop) still holds the name.
        if (::lstat(path.c_str(), &st) == 0) {
            found.exists = true;
            found.link = true;
            found.volume = static_cast<uint64_t>(st.st_dev);
            found.index = static_cast<uint64_t>(st.st_ino);
        }
        return found;
    }
    found.exists = true;
    found.identified = true;
    found.volume = static_cast<uint64_t>(st.st_dev);
    found.index = static_cast<uint64_t>(st.st_ino);
    found.folder = S_ISDIR(st.st_mode);
    found.inPlace = !S_ISREG(st.st_mode);
    found.mode = st.st_mode & 0777;
    found.owned = true;
    found.owner = static_cast<uint32_t>(st.st_uid);
    found.group = static_cast<uint32_t>(st.st_gid);
    found.notAFile = NotAFile(st.st_mode);
    found.size = static_cast<uint64_t>(st.st_size);
    if (::access(path.c_str(), W_OK) != 0) found.notWritable = Reason(errno);
    return found;
}

bool TargetFile::IsFile(const std::string& path, const Found& file) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_dev) == file.volume &&
           static_cast<uint64_t>(st.st_ino) == file.index;
}

bool TargetFile::Create(const Found& existing, std::string* reason) {
    if (existing.inPlace) {
        // A device or the like: there is nothing to replace atomically. Not
        // blocking: should a pipe have taken the device's place meanwhile,
        // the open fails or the type tells, and the run never waits on it.
        int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            const int err = errno;
            struct stat st {};
            *reason = ::stat(target_.c_str(), &st) == 0 && !NotAFile(st.st_mode).empty() ? NotAFile(st.st_mode)
                                                                                          : Reason(err);
            return false;
        }
        struct stat st {};
        std::string notAFile = ::fstat(fd, &st) == 0 ? NotAFile(st.st_mode) : Reason(errno);
        if (notAFile.empty() && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) notAFile = Reason(errno);
        if (!notAFile.empty()) {
            ::close(fd);
            *reason = notAFile;
            return false;
        }
        direct_ = true;
        sink_ = FileSink::Adopt(fd, target_);
        return true;
    }
    // A file is replaced, or a link that leads nowhere (the link itself).
    const bool replacing = existing.exists && existing.identified;
    // A link to a file is kept: the file it leads to is the one replaced.
    place_ = target_;
    struct stat ls {};
    if (replacing && ::lstat(target_.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode)) {
        std::error_code ec;
        std::filesystem::path real = std::filesystem::canonical(target_, ec);
        if (!ec) place_ = real.string();
    }
    const std::string folder = FolderPart(place_);
    const std::string name = FileNamePart(place_);
    // Found out now, not once the whole source has been converted.
    if (name.size() > NameMax(folder)) {
        *reason = Reason(ENAMETOOLONG);
        return false;
    }
    const mode_t mode = replacing ? static_cast<mode_t>(existing.mode) : 0666;
#ifdef O_TMPFILE
    // An unnamed file needs /proc to be given a name at the end.
    if (::access("/proc/self/fd", X_OK) == 0) {
        int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) {
            fd_ = fd;
            unnamed_ = true;
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            *reason = Reason(errno);
            return false;
        }
    }
#endif
    for (int tries = 0; fd_ < 0; ++tries) {
        std::string path = TempName(folder, name);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            fd_ = fd;
            tempPath_ = path;
        } else if (errno != EEXIST || tries >= 100) {
            *reason = Reason(errno);
            return false;
        }
    }
    if (replacing) KeepAttributes(existing);
    int sinkFd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (sinkFd < 0) {
        *reason = Reason(errno);
        Discard();
        return false;
    }
    // Put in place over an old file, the data is sent on to the disk there
    // and then (ext4 does so for a file renamed over another): begun early,
    // that work is spread over the writing. Under a new name nothing waits
    // for it, and the system writes the data out later by itself.
    sink_ = FileSink::Adopt(sinkFd, target_, /*writeOutEarly=*/replacing);
    if (replacing) ForgetOldData(existing);
    return true;
}

void TargetFile::ForgetOldData(const Found& old) {
    // Once the run commits, the old target's data in the system's cache is
    // of no more use, and the system would drop it inside the commit, holding
    // that up (a tenth of a second for a few hundred megabytes): it is dropped
    // now instead, on a helper, while the run goes on, when it is all clean
    // (written data not yet on the disk would be written first, for nothing).
    // The file stays whole.
    constexpr uint64_t kWorthIt = uint64_t{8} << 20;
    if (old.size < kWorthIt) return;
    // Not blocking: should a pipe have taken the file's place meanwhile.
    int fd = ::open(place_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return;
    oldData_ = std::make_unique<Consumer<OldFile>>([](OldFile& file) {
        platform::DropCleanCachedData(file.fd);
        ::close(file.fd);
        file.fd = -1;
    });
    OldFile file{fd};
    oldData_->Hand(file);
}

TargetFile::~TargetFile() { Discard(); }

void TargetFile::KeepAttributes(const Found& old) {
    if (!old.identified) return;
    // Owner and group first: a change of owner may clear permission bits.
    struct stat st {};
    if (old.owned && ::fstat(fd_, &st) == 0 && (st.st_uid != old.owner || st.st_gid != old.group) &&
        ::fchown(fd_, static_cast<uid_t>(old.owner), static_cast<gid_t>(old.group)) != 0) {
        const int err = errno;
        // A user may still give the file a group of their own.
        const bool groupKept = st.st_gid == old.group || ::fchown(fd_, static_cast<uid_t>(-1), old.group) == 0;
        const bool ownerKept = st.st_uid == old.owner;
        ownerNotice_ = "The replaced target file\r\n" + target_ + "\r\nnow has " +
                       (ownerKept ? "the group" : groupKept ? "the owner" : "the owner and group") +
                       " of the user who converted it: the old one could not be kept (" + Reason(err) + ").";
    }
    // The replacement keeps the old file's permission bits, whatever the umask.
    (void)::fchmod(fd_, static_cast<mode_t>(old.mode));
}

bool TargetFile::PlaceNew() {
    if (unnamed_) {
        const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, place_.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno == EEXIST) return false;
        throw WriteError(Reason(errno));
    }
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, tempPath_.c_str(), AT_FDCWD, place_.c_str(), RENAME_NOREPLACE) == 0) {
        tempPath_.clear();
        return true;
    }
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) throw WriteError(Reason(errno));
#endif
    // A second name, then the temporary one goes: link never replaces.
    if (::link(tempPath_.c_str(), place_.c_str()) == 0) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
        return true;
    }
    if (errno == EEXIST) return false;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) throw WriteError(Reason(errno));
    // A file system without either: the name checked just before the move.
    struct stat st {};
    if (::lstat(place_.c_str(), &st) == 0) return false;
    if (::rename(tempPath_.c_str(), place_.c_str()) != 0) throw WriteError(Reason(errno));
    tempPath_.clear();
    return true;
}

void TargetFile::Replace(const Found& occupant, bool adopt) {
    if (adopt) KeepAttributes(occupant);
    if (unnamed_) {
        // A temporary name first, then one rename over the old file.
        const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
        const std::string folder = FolderPart(place_), name = FileNamePart(place_);
        for (int tries = 0;; ++tries) {
            std::string path = TempName(folder, name);
            if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                tempPath_ = path;
                break;
            }
            if (errno != EEXIST || tries >= 100) throw WriteError(Reason(errno));
        }
    }
    if (::rename(tempPath_.c_str(), place_.c_str()) != 0) throw WriteError(Reason(errno));
    tempPath_.clear();
}

void TargetFile::Commit() {
    if (done_) throw WriteError("the target file is already closed");
    sink_->Close();
    oldData_.reset();  // done with the old file before it goes
    if (!direct_) {
        Place();
        struct stat st {};
        if (ctx_->settings.BatchMode && ::fstat(fd_, &st) == 0)
            ctx_->convert.WrittenTargets.insert({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
    }
    done_ = true;
    Discard();  // closes what is left; the file itself is in place
    if (!ownerNotice_.empty()) ctx_->ui.Warning(ownerNotice_);
}

void TargetFile::Discard() {
    sink_.reset();  // a sink that was not closed flushes into the file about to go
    if (!done_ && !tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    done_ = true;
}

}  // namespace dedevuru
