// File sink over a POSIX descriptor; see sink.h.
#include "core/io/sink.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/io/pipeline.h"
#include "core/io/platform.h"

namespace dedevuru {

namespace {
constexpr std::size_t kBufferSize = 1 << 18;
// Write-out starts in steps of at least this; smaller files never start it.
constexpr uint64_t kWriteOutStep = uint64_t{8} << 20;
// and of at most this, so that closing the file never waits for the helper
// to hand more than this to a slow disk.
constexpr uint64_t kWriteOutMost = uint64_t{32} << 20;
}  // namespace

void FlushBuffer(ByteSink& sink, std::string& buf) {
    if (buf.empty()) return;
    struct Clear {
        std::string& text;
        ~Clear() { text.clear(); }
    } clear{buf};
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

std::unique_ptr<FileSink> FileSink::Adopt(int fd, std::string path, bool writeOutEarly) {
    std::unique_ptr<FileSink> sink(new FileSink(fd, std::move(path)));
    // On a file system that writes a file's data out before it may replace
    // another file (ext4 does), the commit would otherwise wait for all of it;
    // and the writer is never held up, as the helper alone waits for the disk.
    if (writeOutEarly && platform::CanStartWriteOut())
        sink->writeOut_ = std::make_unique<Consumer<Range>>(
            [fd](Range& range) { platform::StartWriteOut(fd, range.from, range.to - range.from); });
    return sink;
}

FileSink::FileSink(int fd, std::string path) : fd_(fd), path_(std::move(path)) { buf_.reserve(kBufferSize); }

FileSink::~FileSink() {
    if (fd_ >= 0) {
        try {
            Flush();
        } catch (const WriteError&) {
            // Destruction after a failure: the caller has already reported it.
        }
        StopWriteOut();
        ::close(fd_);
    }
}

void FileSink::StopWriteOut() {
    // The helper uses the descriptor: it ends (joined) before the descriptor does.
    writeOut_.reset();
}

void FileSink::Write(std::string_view bytes) {
    if (fd_ < 0) throw WriteError("write to a closed file: " + path_);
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
        p += n;
        left -= static_cast<std::size_t>(n);
        written_ += static_cast<uint64_t>(n);
    }
    if (writeOut_ && written_ - handedOut_ >= kWriteOutStep) {
        // While the helper is busy, the next write offers a longer range.
        Range range{handedOut_, std::min(written_, handedOut_ + kWriteOutMost)};
        if (writeOut_->Offer(range)) handedOut_ = range.to;
    }
}

void FileSink::Close() {
    if (fd_ < 0) return;
    int fd = fd_;
    try {
        Flush();
    } catch (...) {
        StopWriteOut();
        fd_ = -1;
        ::close(fd);
        throw;
    }
    StopWriteOut();
    fd_ = -1;
    if (::close(fd) != 0) throw WriteError(std::strerror(errno));
}

}  // namespace dedevuru
