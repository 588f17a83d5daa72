// Unnamed temporary file; see spillfile.h.
#include "core/io/spillfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/io/platform.h"
#include "core/io/sink.h"

namespace dedevuru {

namespace {

constexpr std::size_t kSpillBuffer = std::size_t{1} << 20;

std::string Reason(int err) { return std::strerror(err); }

}  // namespace

SpillFile::~SpillFile() { Close(); }

void SpillFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buf_.clear();
    buf_.shrink_to_fit();
    written_ = 0;
}

namespace {

// A new unnamed file in dir, for reading and writing; -1 with *why.
int OpenIn(const std::string& dir, std::string* why) {
    int fd = -1;
#ifdef O_TMPFILE
    do {
        fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    } while (fd < 0 && errno == EINTR);
#endif
#ifdef _WIN32
    // Windows: a hidden file that the system deletes when it is closed.
    std::string reason;
    fd = platform::OpenDeleteOnClose(dir, &reason);
    if (fd < 0) *why = "cannot make a temporary file in " + dir + ": " + reason;
#else
    if (fd < 0) {
        // No unnamed files here (an older kernel or a file system without
        // them): a unique name, removed at once, so it lives only while open.
        std::string templ = dir + (dir.back() == '/' ? "" : "/") + ".dedevuru-spill-XXXXXX";
        fd = ::mkstemp(templ.data());
        if (fd < 0) {
            *why = "cannot make a temporary file in " + dir + ": " + Reason(errno);
            return -1;
        }
        ::unlink(templ.c_str());
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
#endif
    return fd;
}

}  // namespace

void SpillFile::Open(const std::string& folder) {
    Close();
    std::string why;
    int fd = OpenIn(folder.empty() ? std::string(".") : folder, &why);
    if (fd < 0) {
        // A folder that takes no files of this user (that of /dev/null, say):
        // the system's temporary folder instead.
        std::error_code ec;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        std::string whyTemp;
        if (!ec) fd = OpenIn(platform::PathText(temp), &whyTemp);
        if (fd < 0) throw WriteError(why + (whyTemp.empty() ? std::string() : "; " + whyTemp));
    }
    fd_ = fd;
    // The buffer grows with what is appended: most spills are small.
}

void SpillFile::Append(const void* data, std::size_t n) {
    if (buf_.size() + n > kSpillBuffer) Flush();
    buf_.append(static_cast<const char*>(data), n);
}

void SpillFile::Flush() {
    const char* p = buf_.data();
    std::size_t left = buf_.size();
    while (left > 0) {
        ssize_t k = platform::WriteAt(fd_, p, left, written_);
        if (k < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            buf_.clear();
            throw WriteError("cannot write a temporary file: " + Reason(err));
        }
        p += k;
        left -= static_cast<std::size_t>(k);
        written_ += static_cast<uint64_t>(k);
    }
    buf_.clear();
}

void SpillFile::ReadAt(uint64_t offset, void* out, std::size_t n) const {
    char* p = static_cast<char*>(out);
    while (n > 0) {
        ssize_t k = platform::ReadAt(fd_, p, n, offset);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) throw WriteError("cannot read back a temporary file: " + Reason(k < 0 ? errno : EIO));
        p += k;
        n -= static_cast<std::size_t>(k);
        offset += static_cast<uint64_t>(k);
    }
}

}  // namespace dedevuru
