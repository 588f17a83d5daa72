// Buffered line reader over a POSIX descriptor; see linereader.h.
#include "formats/rova/linereader.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace dedevuru {

namespace {
constexpr std::size_t kBufferSize = 256 * 1024;
constexpr char kEndOfData = '\x1A';
}  // namespace

LineReader::~LineReader() { Close(); }

bool LineReader::Open(const std::string& path, std::string* reason) {
    Close();
    try {
        src_.OpenFile(path, true);
    } catch (const SourceError& e) {
        if (reason) *reason = e.what();
        return false;
    }
    buf_.resize(kBufferSize);
    Start();
    return true;
}

void LineReader::OpenBytes(std::string_view bytes) {
    Close();
    src_.OpenMemory(bytes);
    Start();
}

void LineReader::Start() {
    data_ = buf_.data();
    pos_ = end_ = 0;
    eof_ = false;
    skipLF_ = false;
    lineNo_ = 0;
    read_ = 0;
    if (meter_) meter_->Start(src_.Sized() ? src_.Size() : 0);
}

void LineReader::Close() {
    src_.Close();
    eof_ = true;
}

bool LineReader::Fill() {
    if (eof_) return false;
    long long n = 0;
    if (src_.InMemory()) {
        // Everything at once, in place.
        const std::string_view all = src_.Memory();
        data_ = all.data();
        n = read_ == 0 ? static_cast<long long>(all.size()) : 0;
    } else {
        n = src_.Read(buf_.data(), buf_.size());
        if (n < 0) throw std::runtime_error(std::string("cannot read source: ") + std::strerror(errno));
    }
    if (n == 0) {
        eof_ = true;
        if (meter_) meter_->Finish();
        return false;
    }
    pos_ = 0;
    end_ = static_cast<std::size_t>(n);
    read_ += static_cast<uint64_t>(n);
    if (meter_) meter_->Update(read_);
    return true;
}

bool LineReader::ReadLine(std::string& line) {
    std::string_view view;
    bool more = ReadLine(view, line);
    if (more && view.data() != line.data()) line.assign(view);
    return more;
}

bool LineReader::ReadLine(std::string_view& line, std::string& scratch) {
    scratch.clear();
    line = {};
    bool started = false;   // some byte of this line (or its end) has been seen
    bool inScratch = false; // the line began in an earlier buffer fill
    for (;;) {
        if (pos_ == end_ && !Fill()) break;
        if (skipLF_) {
            skipLF_ = false;
            if (data_[pos_] == '\n') {
                ++pos_;
                continue;
            }
        }
        const char* p = data_ + pos_;
        const char* e = data_ + end_;
        // CR is the usual line end; look for it first, then for an earlier LF
        // or end-of-data byte within the stretch before it.
        const char* q = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(e - p)));
        if (q == nullptr) q = e;
        if (const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(q - p))) q = static_cast<const char*>(lf);
        if (const void* sub = std::memchr(p, kEndOfData, static_cast<std::size_t>(q - p)))
            q = static_cast<const char*>(sub);
        pos_ = static_cast<std::size_t>(q - data_);
        // Nothing beyond the limit is collected.
        if (scratch.size() + static_cast<std::size_t>(q - p) > maxLine_)
            throw LineTooLongError(lineNo_ + 1, scratch.empty() ? std::string_view(p, static_cast<std::size_t>(q - p)) : std::string_view(scratch), maxLine_);
        if (q == e) {
            // The line goes on in the next fill: keep what we have.
            scratch.append(p, q);
            inScratch = true;
            started = started || q != p;
            continue;
        }
        started = started || q != p;
        if (inScratch) {
            scratch.append(p, q);
            line = scratch;
        } else {
            line = std::string_view(p, static_cast<std::size_t>(q - p));
        }
        if (*q == kEndOfData) {
            // Nothing after this byte is data.
            eof_ = true;
            pos_ = end_ = 0;
            if (meter_) meter_->Finish();
            if (started) ++lineNo_;
            return started;
        }
        skipLF_ = *q == '\r';
        ++pos_;
        ++lineNo_;
        return true;
    }
    line = scratch;
    if (started) ++lineNo_;
    return started;
}

}  // namespace dedevuru
