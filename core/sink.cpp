// File sink over a POSIX descriptor; see sink.h.
#include "core/sink.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/platform.h"

namespace dedevuru {

namespace {
// Gathers small writes in memory and passes them to a descriptor in large blocks, keeping their
// order. Write fills the buffer, Flush empties it through WriteAll, and Close flushes before
// giving up the descriptor. A failed write surfaces as WriteError, except in the destructor, so
// callers who need to know the outcome must call Close.
constexpr std::size_t kBufferSize = 1 << 18;
}

void FlushBuffer(ByteSink& sink, std::string& buf) {
    if (buf.empty()) return;
    struct Clear {
        std::string& text;
        ~Clear() { text.clear(); }
    } clear{buf};
    // The guard empties buf even when this throws, so the same bytes are not offered again.
    sink.Write(buf);
}

std::unique_ptr<FileSink> FileSink::Create(const std::string& path, std::string* reason) {
    int fd = platform::OpenWrite(path);
    if (fd < 0) {
        if (reason) *reason = std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<FileSink>(new FileSink(fd, path));
}

std::unique_ptr<FileSink> FileSink::Adopt(int fd, std::string path) {
    return std::unique_ptr<FileSink>(new FileSink(fd, std::move(path)));
}

FileSink::FileSink(int fd, std::string path) : fd_(fd), path_(std::move(path)) { buf_.reserve(kBufferSize); }

FileSink::~FileSink() {
    if (fd_ >= 0) {
        try {
            Flush();
        } catch (const WriteError&) {
            // Destruction after a failure: the caller has already reported it.
        }
        ::close(fd_);
    }
}

void FileSink::Write(std::string_view bytes) {
    if (fd_ < 0) throw WriteError("write to a closed file: " + path_);
    // With 200000 bytes held, 100000 more would pass 262144, so the old bytes go out first and the
    // new ones are then buffered.
    if (buf_.size() + bytes.size() > kBufferSize) {
        Flush();
        if (bytes.size() >= kBufferSize) {
            // A writer's own large buffer goes out as it is, not copied.
            WriteAll(bytes.data(), bytes.size());
            return;
        }
    }
    buf_.append(bytes);
}

void FileSink::Flush() {
    try {
        WriteAll(buf_.data(), buf_.size());
    } catch (...) {
        // Part of the buffer may already be written; keeping it would let the destructor's flush
        // send those bytes twice.
        buf_.clear();
        throw;
    }
    buf_.clear();
}

void FileSink::WriteAll(const char* p, std::size_t left) {
    while (left > 0) {
        ssize_t n = platform::Write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw WriteError(std::strerror(errno));
        }
        // A write may accept fewer bytes than asked, so the loop goes on from the first unwritten
        // one.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void FileSink::Close() {
    if (fd_ < 0) return;
    int fd = fd_;
    try {
        Flush();
    } catch (...) {
        // Marked closed before the rethrow, so the destructor does not close the same descriptor
        // number again.
        fd_ = -1;
        ::close(fd);
        throw;
    }
    fd_ = -1;
    if (::close(fd) != 0) throw WriteError(std::strerror(errno));
}

}  // namespace dedevuru
