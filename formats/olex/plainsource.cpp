// The plain-text Olex source; see plainsource.h.
#include "formats/olex/plainsource.h"

#include <cerrno>
#include <cstring>

#include "core/text/fields.h"

namespace dedevuru {

namespace {

// Plain sources are read in blocks of this size.
constexpr std::size_t kPlainBlock = 1 << 20;

// Rounds num/den to the nearest whole number, halves to the even one.
int64_t RoundHalfEven(uint64_t num, uint64_t den) {
    uint64_t q = num / den, r = num % den;
    // Comparing 2 * r with den avoids fractions: 5/2 gives q = 2, r = 1, a tie on an even q, so 2;
    // 7/2 is a tie on the odd 3, so 4.
    if (2 * r > den || (2 * r == den && (q & 1))) ++q;
    return static_cast<int64_t>(q);
}

}  // namespace

PlainLineSource::PlainLineSource(FrontEnd& ui, std::size_t maxLine, double progressSeconds)
    : ui_(ui), maxLine_(maxLine), meter_(ui, progressSeconds, false) {}

PlainLineSource::~PlainLineSource() { Close(); }

void PlainLineSource::Open(const std::string& path) {
    Close();
    src_.OpenFile(path);
    // Only file reading needs the block buffer; bytes in memory are handed out in place by Fill.
    buf_.resize(kPlainBlock);
    Start();
}

void PlainLineSource::OpenBytes(std::string_view bytes) {
    Close();
    src_.OpenMemory(bytes);
    Start();
}

void PlainLineSource::Start() {
    bufStart_ = 0;
    // With bufLen_ at 0 no position lies in the buffer, so Fill cannot hand out bytes left from an
    // earlier source.
    bufLen_ = 0;
    haveRaw_ = false;
    nextRaw_ = 0;
    lastPercent_ = 0;
    lineNo_ = 0;
    meter_.Start(src_.Sized() ? src_.Size() : 0);
    const char* d;
    std::size_t n = Fill(0, d);
    // Probing the first byte makes AtEnd true at once for a source that is empty or begins with
    // 1A. The test of n must come first, as Fill may leave d unset when it returns 0.
    dataEnded_ = n == 0 || d[0] == '\x1A';
}

void PlainLineSource::Close() { src_.Close(); }

// Serves pos from the buffered block if it lies there, else from memory in place, else by a new
// read that replaces the block. A pointer into the block therefore holds only until a later call
// has to read again.
std::size_t PlainLineSource::Fill(uint64_t pos, const char*& data) {
    if (pos >= bufStart_ && pos < bufStart_ + bufLen_) {
        data = buf_.data() + (pos - bufStart_);
        return static_cast<std::size_t>(bufStart_ + bufLen_ - pos);
    }
    if (!src_.IsOpen()) return 0;
    if (src_.InMemory()) {
        const std::string_view all = src_.Memory();
        if (pos >= all.size()) return 0;
        data = all.data() + pos;
        return static_cast<std::size_t>(all.size() - pos);
    }
    const long long n = src_.ReadAt(buf_.data(), buf_.size(), pos);
    if (n < 0) throw SourceError(std::strerror(errno), false);
    bufStart_ = pos;
    bufLen_ = static_cast<std::size_t>(n);
    data = buf_.data();
    return bufLen_;
}

// Finds where the raw line starting at nextRaw_ ends (the first CR or 1A, or
// the end of the file), and where the one after it starts.
void PlainLineSource::StartRawLine() {
    rawStart_ = nextRaw_;
    meter_.Update(rawStart_);
    uint64_t pos = rawStart_;
    char term = 0;
    for (;;) {
        const char* d;
        std::size_t n = Fill(pos, d);
        if (n == 0) break;
        const char* cr = static_cast<const char*>(std::memchr(d, '\r', n));
        std::size_t k = cr ? static_cast<std::size_t>(cr - d) : n;
        // The search covers only the k bytes before the CR, so whichever of the two marks comes
        // first ends the raw line.
        const char* sub = static_cast<const char*>(std::memchr(d, '\x1A', k));
        if (sub) k = static_cast<std::size_t>(sub - d);
        if (k < n) {
            term = d[k];
            pos += k;
            break;
        }
        pos += n;
    }
    rawLen_ = pos - rawStart_;
    rawPos_ = 0;
    haveRaw_ = true;
    if (term == '\r') {
        uint64_t next = pos + 1;
        const char* d;
        // Going through Fill finds the LF of a CR LF pair even when the pair is split between two
        // blocks.
        std::size_t n = Fill(next, d);
        if (n > 0 && d[0] == '\n') {
            ++next;
            n = Fill(next, d);
        }
        nextRaw_ = next;
        // Looking one byte past the line end lets AtEnd turn true with the last raw line. For "A",
        // CR, 1A the data ends after "A", with no extra empty line.
        dataEnded_ = n == 0 || d[0] == '\x1A';
    } else {
        nextRaw_ = pos;
        dataEnded_ = true;
    }
}

void PlainLineSource::Progress() {
    // With rawLen_ 200 and the first LF at offset 49, rawPos_ is 50 here, and 5100/200 = 25.5 is
    // shown as 26. After an LF in the last byte the value exceeds 100, which counts as finalising.
    int64_t p = RoundHalfEven((rawPos_ + 1) * 100, rawLen_);
    if (p == lastPercent_) return;
    lastPercent_ = static_cast<int32_t>(p);
    ui_.Progress(p < 100 ? std::to_string(p) + "% processed." : std::string("Finalising data."));
    meter_.ReportNow(rawStart_ + rawPos_, "");
}

const std::string& PlainLineSource::ReadLine() {
    if (!haveRaw_) StartRawLine();
    line_.clear();
    for (;;) {
        // What follows the last LF is returned as a line too, even when empty: "A", LF gives "A"
        // and then an empty line.
        if (rawPos_ >= rawLen_) {
            haveRaw_ = false;
            ++lineNo_;
            return line_;
        }
        const char* d;
        std::size_t n = Fill(rawStart_ + rawPos_, d);
        if (n == 0) {
            // The file has become shorter since its raw line was measured.
            haveRaw_ = false;
            dataEnded_ = true;
            return line_;
        }
        // The block may already hold bytes of later raw lines; they must not be searched or
        // copied.
        if (n > rawLen_ - rawPos_) n = static_cast<std::size_t>(rawLen_ - rawPos_);
        const char* lf = static_cast<const char*>(std::memchr(d, '\n', n));
        std::size_t k = lf ? static_cast<std::size_t>(lf - d) : n;
        // Nothing beyond the limit is collected.
        if (line_.size() + k > maxLine_)
            throw LineTooLongError(lineNo_ + 1, line_.empty() ? std::string_view(d, k) : line_, maxLine_);
        if (lf) {
            line_.append(d, k);
            rawPos_ += k + 1;
            ++lineNo_;
            Progress();
            return line_;
        }
        // No LF in this piece: either the block ended and the loop fetches more, or the raw line
        // is used up and the next round returns it.
        line_.append(d, n);
        rawPos_ += n;
    }
}

}  // namespace dedevuru
