// Opening a source file; see sourcefile.h.
#include "core/io/sourcefile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "core/io/platform.h"

namespace dedevuru {

// Gives one reading interface over a descriptor or a caller's memory block, with inMemory_
// choosing the branch in each read and seek. Both open methods first call Close, so a failed
// OpenFile leaves the object closed. Memory reads keep their own position in memPos_, while file
// reads use the descriptor's.
int OpenReadOnly(const std::string& path) {
    int fd;
    do {
        fd = platform::OpenRead(path);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw SourceError(std::strerror(errno), true);
    return fd;
}

void SourceBytes::OpenFile(const std::string& path, bool fileOnly) {
    Close();
    const int fd = OpenReadOnly(path);
    struct stat info {};
    // The error is saved in err because the close below may overwrite errno.
    const int err = ::fstat(fd, &info) != 0 ? errno : fileOnly && S_ISDIR(info.st_mode) ? EISDIR : 0;
    if (err != 0) {
        ::close(fd);
        throw SourceError(std::strerror(err), true);
    }
    fd_ = fd;
    sized_ = S_ISREG(info.st_mode);
    size_ = sized_ ? static_cast<uint64_t>(info.st_size) : 0;
}

void SourceBytes::OpenMemory(std::string_view bytes) {
    Close();
    inMemory_ = true;
    memory_ = bytes;
    // Close leaves memPos_ alone, so it must be rewound here.
    memPos_ = 0;
    sized_ = true;
    size_ = bytes.size();
}

long long SourceBytes::Read(void* into, std::size_t n) {
    if (inMemory_) {
        // In memory ReadAt returns no negative count, so the cast below cannot wrap.
        const long long got = ReadAt(into, n, memPos_);
        memPos_ += static_cast<uint64_t>(got);
        return got;
    }
    long long got;
    do {
        got = platform::Read(fd_, into, n);
    } while (got < 0 && errno == EINTR);
    return got;
}

long long SourceBytes::ReadAt(void* into, std::size_t n, uint64_t offset) {
    if (inMemory_) {
        // Seek accepts offsets past the end; without this test the unsigned subtraction would
        // wrap. With 10 bytes, offset 8 and n 4, k is 2.
        if (offset >= memory_.size()) return 0;
        const std::size_t k = std::min<uint64_t>(n, memory_.size() - offset);
        std::memcpy(into, memory_.data() + offset, k);
        return static_cast<long long>(k);
    }
    long long got;
    do {
        got = platform::ReadAt(fd_, into, n, offset);
    } while (got < 0 && errno == EINTR);
    return got;
}

bool SourceBytes::Seek(uint64_t offset) {
    if (inMemory_) {
        memPos_ = offset;
        return true;
    }
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

void SourceBytes::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    inMemory_ = false;
    memory_ = {};
    sized_ = false;
    size_ = 0;
}

}  // namespace dedevuru
