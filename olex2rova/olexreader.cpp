// The Olex file reader; see olexreader.h.
#include "olexreader.h"

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#ifndef _WIN32
#include <sys/mman.h>
#endif
#include <sys/stat.h>
#include <new>
#include <system_error>
#include <unistd.h>

#include "platform.h"
#include "primfns.h"
#include "targetfile.h"

namespace dedevuru {

namespace {

// Plain sources are read in blocks of this size.
constexpr std::size_t kPlainBlock = 1 << 20;
// Compressed input is read in blocks of this size.
constexpr std::size_t kGzipInBlock = 1 << 16;
// Longest remainder, in bytes, that CutField leaves in the line; what lies beyond it is dropped
// without a message.
constexpr std::size_t kFieldCap = 999;
// Most bytes one "MTekst" line can add to a comment, counted after its colon.
constexpr std::size_t kMTekstPiece = 59;

// The flag given to OlexSourceError is true for a source that could not be opened and false for
// one that failed while being read. The caller owns the descriptor returned.
int OpenReadOnly(const std::string& path) {
    int fd;
    do {
        fd = platform::OpenRead(path);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw OlexSourceError(std::strerror(errno), true);
    return fd;
}

// Wrapping increment: the counters are 32-bit and a source would need more
// than two billion points to reach the end of the range.
int32_t Next32(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u); }

// Rounds num/den to the nearest whole number, halves to the even one.
int64_t RoundHalfEven(uint64_t num, uint64_t den) {
    // Working on whole numbers keeps the tie exact: 5/2 has q = 2 and r = 1, a tie with q even,
    // and stays 2; 7/2 has q = 3, also a tie, and goes to 4. den must not be 0.
    uint64_t q = num / den, r = num % den;
    if (2 * r > den || (2 * r == den && (q & 1))) ++q;
    return static_cast<int64_t>(q);
}

}  // namespace

// ---------------------------------------------------------------------------
// Stores

void TrackPointStore::Free::operator()(Point* p) const { platform::AlignedFree(p); }

// Has to come before the points it is meant to limit: Add compares size_ with the limit point by
// point and moves nothing already stored.
void TrackPointStore::SpillBeyond(std::size_t maxInMemory, std::string folder) {
    maxInMemory_ = maxInMemory;
    spillFolder_ = std::move(folder);
}

// Points stay in the order of arrival. size_ counts those in memory and those in the file together
// and only grows, so once one point has gone to the file every later one does too, and index i -
// InMemory() finds it there.
void TrackPointStore::Add(double lat, double lon, double time) {
    if (size_ >= maxInMemory_) {
        if (!spill_.IsOpen()) spill_.Open(spillFolder_);
        Point p{lat, lon, time};
        spill_.Append(&p, sizeof p);
        ++size_;
        return;
    }
    // A remainder of 0 means that the blocks so far are full, or that there is none yet, so a new
    // one is needed before the store below.
    std::size_t at = size_ % kBlock;
    if (at == 0) {
        // Room first, so that the new block cannot leak.
        if (blocks_.size() == blocks_.capacity()) blocks_.reserve(2 * blocks_.size() + 16);
        // Aligned to its own size, so that the system can back the whole block with large pages.
        void* mem = platform::AlignedAlloc(kBlockBytes, kBlockBytes);
        if (!mem) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        ::madvise(mem, kBlockBytes, MADV_HUGEPAGE);  // only a hint
#endif
        blocks_.emplace_back(static_cast<Point*>(mem));
    }
    blocks_.back().get()[at] = Point{lat, lon, time};
    ++size_;
}

// Flushes what Append may still hold back, since Range reads the file by position. Without a spill
// file there is nothing to do.
void TrackPointStore::EndAdding() {
    if (spill_.IsOpen()) spill_.Flush();
}

// Gives a pointer to count points in a row, from one of two places: straight into a block when the
// range lies wholly in it, else into scratch. Callers must therefore use the returned pointer and
// not scratch, which the first way leaves untouched, and must keep scratch unchanged while they
// use the result.
const TrackPointStore::Point* TrackPointStore::Range(std::size_t first, std::size_t count,
                                                     std::vector<Point>& scratch) const {
    const std::size_t inMemory = InMemory();
    // The test for count comes first because first + count - 1 would wrap around for an empty
    // range at 0.
    if (count > 0 && first + count <= inMemory && first / kBlock == (first + count - 1) / kBlock)
        return blocks_[first / kBlock].get() + first % kBlock;
    scratch.resize(count);
    std::size_t i = 0;
    // A range may cross blocks and also the border between memory and file. With 100 points in
    // memory, first = 98 and count = 5, this loop copies points 98 and 99 and leaves i at 2; the
    // read below then fetches three points from file offset 0.
    for (; i < count && first + i < inMemory; ++i) scratch[i] = (*this)[first + i];
    if (i < count)
        spill_.ReadAt(static_cast<uint64_t>(first + i - inMemory) * sizeof(Point), scratch.data() + i,
                      (count - i) * sizeof(Point));
    return scratch.data();
}

// Gives upper case by the byte values of Windows-1252, whatever the locale of the process.
// CountSetPoint uses the result as its key, so two names count as the same set exactly when they
// fold to the same bytes.
std::string FoldCase1252(std::string_view text) {
    std::string s(text);
    for (char& ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        // The accented small letters E0 to FE lie 0x20 above their capitals, as a to z do. F7 is
        // the division sign in the middle of them and has no capital; DF, the sharp s, lies below
        // the range and stays as it is.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<unsigned char>(c - 0x20);
        } else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
            c = static_cast<unsigned char>(c - 0x20);
        } else if (c == 0x9A || c == 0x9C || c == 0x9E) {
            c = static_cast<unsigned char>(c - 0x10);
        } else if (c == 0xFF) {
            c = 0x9F;
        }
        ch = static_cast<char>(c);
    }
    return s;
}

// ---------------------------------------------------------------------------
// Plain-text line source

PlainLineSource::PlainLineSource(FrontEnd& ui, std::size_t maxLine, double progressSeconds)
    : ui_(ui), maxLine_(maxLine), meter_(ui, progressSeconds, false) {}

PlainLineSource::~PlainLineSource() { Close(); }

// Sets the source back to its start and looks at the first byte, so that an empty file, or one
// that begins with the end mark 1A, counts as ended before any line is read.
void PlainLineSource::Open(const std::string& path) {
    Close();
    fd_ = OpenReadOnly(path);
    buf_.resize(kPlainBlock);
    bufStart_ = 0;
    bufLen_ = 0;
    haveRaw_ = false;
    nextRaw_ = 0;
    lastPercent_ = 0;
    lineNo_ = 0;
    struct stat info {};
    // Only a regular file has a size worth measuring progress against; for a pipe or a device the
    // meter gets 0.
    meter_.Start(::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0);
    const char* d;
    std::size_t n = Fill(0, d);
    dataEnded_ = n == 0 || d[0] == '\x1A';
}

void PlainLineSource::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Points data at the bytes from file position pos on and returns how many are at hand, which may
// be fewer than the caller wants. 0 means the end of the file or a closed source, and data is then
// not set. A call outside the window overwrites the buffer, so pointers from earlier calls must
// not be used after it.
std::size_t PlainLineSource::Fill(uint64_t pos, const char*& data) {
    if (pos >= bufStart_ && pos < bufStart_ + bufLen_) {
        data = buf_.data() + (pos - bufStart_);
        return static_cast<std::size_t>(bufStart_ + bufLen_ - pos);
    }
    if (fd_ < 0) return 0;
    ssize_t n;
    do {
        // Reads by position, not from a running file offset: StartRawLine scans ahead to the end
        // of a raw line, and ReadLine then goes back to its start, which may have left the window
        // by then.
        n = platform::ReadAt(fd_, buf_.data(), buf_.size(), pos);
    } while (n < 0 && errno == EINTR);
    if (n < 0) throw OlexSourceError(std::strerror(errno), false);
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
        // Searched only in the k bytes before the CR, so whichever of the two comes first ends the
        // raw line. A 1A ends the data for good, whatever follows it in the file.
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
        // Steps over the CR and one LF after it. For "ab", CR, LF, "cd" the raw line has length 2
        // and the next one starts at 4.
        uint64_t next = pos + 1;
        const char* d;
        std::size_t n = Fill(next, d);
        if (n > 0 && d[0] == '\n') {
            ++next;
            n = Fill(next, d);
        }
        nextRaw_ = next;
        // Looking one byte ahead here keeps a line end at the very end of the file from being
        // followed by one more, empty raw line.
        dataEnded_ = n == 0 || d[0] == '\x1A';
    } else {
        nextRaw_ = pos;
        dataEnded_ = true;
    }
}

void PlainLineSource::Progress() {
    // Called only after an LF was found in the raw line, so rawLen_ is not 0. With rawLen_ = 200
    // and rawPos_ = 50 this is 5100/200 = 25.5, a tie that goes to the even 26. After an LF as the
    // last byte the value passes 100, which the text below covers.
    int64_t p = RoundHalfEven((rawPos_ + 1) * 100, rawLen_);
    // Lines are far more frequent than changes of the percentage; this keeps the front end from
    // being called for each of them.
    if (p == lastPercent_) return;
    lastPercent_ = static_cast<int32_t>(p);
    ui_.Progress(p < 100 ? std::to_string(p) + "% processed." : std::string("Finalising data."));
    meter_.ReportNow(rawStart_ + rawPos_, "");
}

// Yields the pieces between LFs inside one raw line, and starts the next raw line when that is
// used up. A source with only LF line ends is thus a single raw line as long as the file. The
// string returned is reused by the next call.
const std::string& PlainLineSource::ReadLine() {
    if (!haveRaw_) StartRawLine();
    line_.clear();
    for (;;) {
        // Reached with the last piece, which has no LF after it, or with nothing at all when the
        // raw line was empty or ended in an LF. "a", LF, "b", CR gives "a" and then "b"; "a", LF,
        // CR gives "a" and then an empty line.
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
        // The window may reach past the raw line, into its CR and the lines after it; the search
        // for an LF must not go there.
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
        // No LF in the window: the part is copied before the next Fill can overwrite it, and the
        // loop goes on with the bytes after it.
        line_.append(d, n);
        rawPos_ += n;
    }
}

// ---------------------------------------------------------------------------
// Gzip line source

GzipLineSource::GzipLineSource(FrontEnd& ui, std::size_t maxLine, double progressSeconds)
    : ui_(ui), maxLine_(maxLine), meter_(ui, progressSeconds) {}

GzipLineSource::~GzipLineSource() { Abandon(); }

// Refills in_ from the running offset of the file and returns false at its end. After Open it runs
// on the thread that inflates, except that Close uses it for the trailer once that thread has been
// joined.
bool GzipLineSource::ReadInput() {
    if (fd_ < 0) return false;
    ssize_t n;
    do {
        n = ::read(fd_, in_.data(), in_.size());
    } while (n < 0 && errno == EINTR);
    // Before the deflate data starts, a failure counts as one to open.
    if (n < 0) throw OlexSourceError(std::strerror(errno), !zsInit_);
    inRead_ += static_cast<uint64_t>(n);
    inPos_ = 0;
    inLen_ = static_cast<std::size_t>(n);
    return n > 0;
}

// Used for the header only. Whatever is left in in_ after the header is the start of the deflate
// data, which Open hands to the decompressor.
int GzipLineSource::NextByte() {
    if (inPos_ >= inLen_ && !ReadInput()) return -1;
    return in_[inPos_++];
}

// Reads the member header byte by byte and leaves inPos_ at the first byte of deflate data. The
// optional parts must be skipped in just this order (extra field, name, comment, CRC), since none
// but the extra field tells its length.
void GzipLineSource::ParseHeader() {
    int h[10];
    for (int& b : h) {
        b = NextByte();
        if (b < 0) throw GzipHeaderError("shorter than a gzip header");
    }
    if (h[0] != 0x1F || h[1] != 0x8B) throw GzipHeaderError("no gzip signature");
    if (h[2] != 8) throw GzipHeaderError("unknown compression method");
    int flags = h[3];
    if (flags & 0xE0) throw GzipHeaderError("reserved flag bits set");
    if (flags & 0x04) {  // extra field
        int lo = NextByte(), hi = NextByte();
        if (lo < 0 || hi < 0) throw GzipHeaderError("extra field cut short");
        // The length is stored low byte first: bytes 05 01 mean 5 + 256 = 261 bytes to skip.
        for (int left = lo | (hi << 8); left > 0; --left)
            if (NextByte() < 0) throw GzipHeaderError("extra field cut short");
    }
    for (int bit : {0x08, 0x10}) {  // file name, comment: zero-terminated
        if (!(flags & bit)) continue;
        for (;;) {
            int b = NextByte();
            if (b < 0) throw GzipHeaderError("header text cut short");
            if (b == 0) break;
        }
    }
    if (flags & 0x02) {  // header CRC, not checked
        if (NextByte() < 0 || NextByte() < 0) throw GzipHeaderError("header CRC cut short");
    }
}

void GzipLineSource::Open(const std::string& path) {
    Abandon();
    path_ = path;
    fd_ = OpenReadOnly(path);
    struct stat info {};
    meter_.Start(::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0);
    in_.resize(kGzipInBlock);
    inPos_ = inLen_ = 0;
    inRead_ = 0;
    lineNo_ = 0;
    ParseHeader();
    zs_ = z_stream{};
    // Negative window bits select raw deflate data: the header has been read by ParseHeader and
    // the trailer is checked in Close, so zlib must look for neither.
    int ret = inflateInit2(&zs_, -15);
    if (ret == Z_MEM_ERROR) throw std::bad_alloc();
    if (ret != Z_OK) throw OlexSourceError(zError(ret), true);
    zsInit_ = true;
    zs_.next_in = in_.data() + inPos_;
    zs_.avail_in = static_cast<uInt>(inLen_ - inPos_);
    streamEnd_ = false;
    crc_ = crc32(0L, Z_NULL, 0);
    size_ = 0;

    // Three batches: one being read, one ready, one being inflated.
    while (batches_.size() < 3) batches_.push_back(std::make_unique<Batch>());
    free_.clear();
    ready_.clear();
    free_.reserve(batches_.size());
    ready_.reserve(batches_.size());
    for (auto& b : batches_) free_.push_back(b.get());
    stop_ = false;
    current_ = nullptr;
    nextPiece_ = 0;
    ended_ = failed_ = false;
    chunk_ = nullptr;
    chunkLen_ = chunkPos_ = 0;
    threaded_ = false;
    try {
        // Started last, when all it uses is set up. From here until it is joined, the worker alone
        // may touch zs_, in_, the read positions, streamEnd_, crc_ and size_; the lists of batches
        // and stop_ are shared under mu_.
        worker_ = std::thread(&GzipLineSource::InflateLoop, this);
        threaded_ = true;
    } catch (const std::system_error&) {
        // No thread to be had: pieces are inflated as they are needed.
    }
}

// Inflates up to 4096 bytes into out. End::None while the data goes on;
// otherwise what comes after the len bytes produced. After a decompression
// error nothing of the piece is used.
// Inflates a whole batch in one call to the decompressor (much cheaper than
// one call per piece), then cuts it into pieces of 4096 bytes. On a
// decompression error the piece in which it arose is dropped, exactly as
// when every piece is inflated on its own: all pieces before it are complete.
void GzipLineSource::FillBatch(Batch& b) {
    b.count = 0;
    b.end = End::None;
    b.error.clear();
    b.failure = nullptr;
    try {
        constexpr uInt kRoom = Batch::kPieces * 4096;
        unsigned char* out = b.bytes;
        zs_.next_out = out;
        zs_.avail_out = kRoom;
        End end = End::None;
        while (zs_.avail_out > 0) {
            if (zs_.avail_in == 0) {
                if (!ReadInput()) {
                    end = End::Cut;  // the file ends inside the deflate data
                    break;
                }
                zs_.next_in = in_.data();
                zs_.avail_in = static_cast<uInt>(inLen_);
            }
            int ret = inflate(&zs_, Z_NO_FLUSH);
            if (ret == Z_STREAM_END) {
                streamEnd_ = true;
                end = End::Data;
                break;
            }
            // Z_BUF_ERROR with no input left only says that more is needed, which the top of the
            // loop fetches; with input left it counts as an error.
            if (ret == Z_OK || (ret == Z_BUF_ERROR && zs_.avail_in == 0)) continue;
            b.error = zs_.msg ? zs_.msg : zError(ret);
            end = End::Error;
            break;
        }
        std::size_t made = kRoom - zs_.avail_out;
        // If 10000 bytes were made before the error, 10000 % 4096 = 1808 go and two whole pieces
        // stay. The checksum and the size below then cover just the bytes that are handed out.
        if (end == End::Error) made -= made % 4096;
        crc_ = crc32(crc_, out, static_cast<uInt>(made));
        size_ += static_cast<uint32_t>(made);
        while (made > 0) {
            // Without an error the last piece may be short: 10000 bytes become pieces of 4096,
            // 4096 and 1808.
            int32_t len = static_cast<int32_t>(std::min<std::size_t>(made, 4096));
            b.lens[b.count++] = len;
            made -= static_cast<std::size_t>(len);
        }
        b.end = end;
        // Compressed bytes used up so far, stored with the batch so that the reading thread can
        // show progress without touching the counters of the worker.
        b.inDone = inRead_ - zs_.avail_in;
    } catch (...) {
        // An exception that left the worker thread would end the program, so it travels in the
        // batch and NextPiece throws it again on the reading thread. It arises before the pieces
        // are cut, so count is still 0 and the batch yields none.
        b.failure = std::current_exception();
        b.end = End::Failure;
    }
}

// Takes empty batches, fills them and queues them in order, until one of them carries an end or
// stop_ is set. Filling is done without the lock, so the reader can go on with a batch that is
// ready. Both lists have their room reserved in Open, so the push_back here does not allocate.
void GzipLineSource::InflateLoop() {
    for (;;) {
        Batch* b;
        {
            std::unique_lock<std::mutex> lock(mu_);
            cv_.wait(lock, [this] { return stop_ || !free_.empty(); });
            if (stop_) return;
            b = free_.front();
            free_.erase(free_.begin());
        }
        FillBatch(*b);
        bool last = b->end != End::None;
        {
            std::lock_guard<std::mutex> lock(mu_);
            ready_.push_back(b);
        }
        cv_.notify_all();
        // The batch with the end is the last one: zs_ is then left where the deflate data stopped,
        // with the trailer as its next input.
        if (last) return;
    }
}

// After this the caller may use the decompressor state itself. A worker that has already returned
// is still joinable and is joined here as well; a second call does nothing.
void GzipLineSource::StopInflating() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mu_);
        stop_ = true;
    }
    cv_.notify_all();
    worker_.join();
}

// Makes chunk_ the next piece, taking a new batch when the current one is used up, and returns
// false at the end of the data. The end of a batch is acted on only after all its pieces were
// given out, so good data before an error is still read.
bool GzipLineSource::NextPiece() {
    for (;;) {
        if (ended_) return false;
        if (current_) {
            if (nextPiece_ < current_->count) {
                chunk_ = current_->bytes + static_cast<std::size_t>(nextPiece_) * 4096;
                chunkLen_ = current_->lens[nextPiece_];
                chunkPos_ = 0;
                ++nextPiece_;
                return true;
            }
            switch (current_->end) {
                case End::None:
                    break;
                case End::Data:
                    ended_ = true;
                    meter_.Finish();
                    return false;
                case End::Cut:
                    // No message here: streamEnd_ stays false, and Close reports the damage.
                    ended_ = failed_ = true;
                    return false;
                case End::Error:
                    ended_ = failed_ = true;
                    ui_.Message("Decompress Error " + current_->error + "\r\n" + path_);
                    return false;
                case End::Failure:
                    ended_ = failed_ = true;
                    std::rethrow_exception(current_->failure);
            }
            if (threaded_) {
                {
                    std::lock_guard<std::mutex> lock(mu_);
                    // The worker may overwrite the batch from now on, and chunk_ with it; ReadLine
                    // has copied what it needed into line_ by then.
                    free_.push_back(current_);
                }
                cv_.notify_all();
            }
            current_ = nullptr;
        }
        if (threaded_) {
            std::unique_lock<std::mutex> lock(mu_);
            // The worker queues a batch for every one it takes, and the last has an end, after
            // which ended_ stops further calls before they get here.
            cv_.wait(lock, [this] { return !ready_.empty(); });
            current_ = ready_.front();
            ready_.erase(ready_.begin());
        } else {
            if (!zsInit_) return false;
            // Without a worker one batch is enough: it is filled again only when its pieces are
            // used up.
            current_ = batches_.front().get();
            FillBatch(*current_);
        }
        meter_.Update(current_->inDone);
        nextPiece_ = 0;
    }
}

// The line keeps its LF, so an empty result can only mean the end of the data; a blank line comes
// back as at least one byte. A last line without an LF is returned too, unless the data was
// damaged or cut off.
const std::string& GzipLineSource::ReadLine() {
    line_.clear();
    for (;;) {
        if (chunkPos_ >= chunkLen_) {
            if (!NextPiece()) {
                // Damaged or cut-off data: an unfinished line is not used.
                if (failed_) line_.clear();
                return line_;
            }
        }
        const unsigned char* from = chunk_ + chunkPos_;
        std::size_t n = static_cast<std::size_t>(chunkLen_ - chunkPos_);
        const void* lf = std::memchr(from, '\n', n);
        std::size_t k = lf ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - from) + 1 : n;
        // The limit counts the line without its line end (LF or CR LF);
        // nothing beyond it is collected.
        std::size_t length = line_.size() + k;
        if (lf) {
            --length;
            // The byte before the LF may belong to the piece before, when the LF comes first in
            // this one; then it is the last byte collected so far. "ab", CR, LF has k = 4 and
            // counts as 2.
            char before = k >= 2 ? static_cast<char>(from[k - 2]) : line_.empty() ? '\0' : line_.back();
            if (before == '\r') --length;
        }
        if (length > maxLine_) {
            std::string_view head = line_.empty() ? std::string_view(reinterpret_cast<const char*>(from), k)
                                                  : std::string_view(line_);
            throw LineTooLongError(lineNo_ + 1, head, maxLine_);
        }
        line_.append(reinterpret_cast<const char*>(from), k);
        chunkPos_ += static_cast<int32_t>(k);
        if (lf) {
            ++lineNo_;
            return line_;
        }
    }
}

// Checks that the data was complete, which only makes sense after ReadLine has reached the end; to
// stop earlier, call Abandon. The worker is joined first because streamEnd_ and zs_ belong to it
// while it runs.
void GzipLineSource::Close() {
    StopInflating();
    if (!streamEnd_) {
        Abandon();
        throw GzipDamagedError("the deflate data does not end properly");
    }
    unsigned char t[8];
    // The trailer follows the deflate data directly, so its first bytes are often in the input
    // buffer already and the others have to be read.
    for (unsigned char& b : t) {
        if (zs_.avail_in == 0) {
            if (!ReadInput()) {
                Abandon();
                throw GzipDamagedError("the trailer is missing");
            }
            zs_.next_in = in_.data();
            zs_.avail_in = static_cast<uInt>(inLen_);
        }
        b = *zs_.next_in++;
        --zs_.avail_in;
    }
    uint32_t crc = uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24;
    uint32_t len = uint32_t(t[4]) | uint32_t(t[5]) << 8 | uint32_t(t[6]) << 16 | uint32_t(t[7]) << 24;
    Abandon();
    // The size in the trailer is the length modulo 2^32, and size_ is a 32-bit count that wraps
    // the same way, so sources above 4 GiB compare correctly.
    if (crc != static_cast<uint32_t>(crc_) || len != size_)
        throw GzipDamagedError("the trailer does not match the data");
}

// Gives everything back without any check. The worker has to stop first, as it uses both the
// decompressor and the descriptor. May be called repeatedly: each step looks at whether there is
// something to release.
void GzipLineSource::Abandon() {
    StopInflating();
    if (zsInit_) inflateEnd(&zs_);
    zsInit_ = false;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    current_ = nullptr;
    chunk_ = nullptr;
    chunkLen_ = chunkPos_ = 0;
}

// ---------------------------------------------------------------------------
// Fields

std::string_view CutField(std::string_view& line) {
    // Cuts at the first space only: "Rute Slepestrek" gives "Rute" and leaves "Slepestrek". Two
    // spaces in a row make the next field empty. Without a space the field returned is empty and
    // the text stays in line. Both views point into the caller's text.
    std::size_t sp = line.find(' ');
    if (sp == std::string_view::npos) {
        line = line.substr(0, kFieldCap);
        return {};
    }
    std::string_view field = line.substr(0, sp);
    line = line.substr(sp + 1, kFieldCap);
    return field;
}

std::string CutField(std::string& line) {
    std::string_view rest = line;
    // The field is copied before line is assigned, because the views point into line.
    std::string field(CutField(rest));
    line = std::string(rest);
    return field;
}

namespace {

// Point files hold millions of numbers of one plain shape. Those are read
// here directly; anything else (a comma, an exponent, a "+", many digits, a
// malformed field) is left to the general routines, which decide the same
// way and report errors.

// [-]digits[.digits] with at most 19 digits whose value in units of the last
// digit stays below 2^53: both that integer and the power of ten are exact
// doubles, so one division gives the correctly rounded value, as the general
// reading does.
bool PlainDecimal(std::string_view f, double& value) {
    // Powers of ten up to 10^22 are exact as doubles. At most 19 decimals get past the digit count
    // below, so the index stays inside the table.
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::size_t i = 0;
    bool negative = false;
    if (i < f.size() && f[i] == '-') {
        negative = true;
        ++i;
    }
    uint64_t m = 0;
    int digits = 0, decimals = -1;
    for (; i < f.size(); ++i) {
        char c = f[i];
        if (c >= '0' && c <= '9') {
            // 19 digits stay below 10^19 and so fit 64 bits without overflow. Leading zeros count
            // as digits too.
            if (++digits > 19) return false;
            m = m * 10 + static_cast<unsigned>(c - '0');
            if (decimals >= 0) ++decimals;
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (digits == 0 || m >= (uint64_t{1} << 53)) return false;
    // "-3541.25" gives m = 354125 and decimals = 2, so 354125 / 100 = 3541.25, and the sign is put
    // on last.
    double v = static_cast<double>(m) / kPow10[decimals < 0 ? 0 : decimals];
    value = negative ? -v : v;
    return true;
}

// [-]digits, at most 18 of them.
bool PlainInteger(std::string_view f, int64_t& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < f.size() && f[i] == '-') {
        negative = true;
        ++i;
    }
    // 18 digits stay below 10^18, well inside int64_t, so the loop needs no check for overflow.
    if (i == f.size() || f.size() - i > 18) return false;
    int64_t v = 0;
    for (; i < f.size(); ++i) {
        char c = f[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = negative ? -v : v;
    return true;
}

}  // namespace

// Takes the next field off line, in minutes of arc, and returns radians: 3600 minutes are 60
// degrees. A field that neither reading accepts becomes an OlexLineError, to which ReadOlexSource
// adds the line number.
double ReadMinutes(std::string_view& line, char altDecimalSep) {
    std::string_view field = CutField(line);
    double minutes;
    if (!PlainDecimal(field, minutes)) {
        try {
            minutes = ParseFloat(field, altDecimalSep);
        } catch (const ConversionError& e) {
            throw OlexLineError(e.what());
        }
    }
    return static_cast<double>(static_cast<long double>(minutes) / 60.0L * DegToRad);
}

double ReadUnixTime(std::string_view& line) {
    std::string_view field = CutField(line);
    int64_t seconds;
    if (!PlainInteger(field, seconds)) {
        try {
            seconds = ParseInteger(field);
        } catch (const ConversionError& e) {
            throw OlexLineError(e.what());
        }
    }
    // The limit is that of a signed 32-bit time.
    if (seconds < INT32_MIN || seconds > INT32_MAX)
        throw OlexLineError("'" + std::string(field) + "' is out of the range of Unix times");
    // Turns seconds into days with a fraction: 0 gives 25569 and 43200, half a day, gives 25569.5.
    return static_cast<double>(static_cast<long double>(seconds) / 86400.0L + 25569.0L);
}

// ---------------------------------------------------------------------------
// Classification

namespace {

// The next number of a set: counters go on across blocks and are shared by
// names that differ only in letter case.
int32_t CountSetPoint(OlexRunState& st) {
    // A name not seen before gets a counter of 0 here, so its first point is number 1.
    int32_t& counter = st.SetCounters[FoldCase1252(st.SetName)];
    counter = Next32(counter);
    return counter;
}

void StartTrack(OlexRunState& st) {
    st.BlockMode = 'T';
    st.TrackOverflow.BeforeNewTrack(st.Tracks);
    // A track is a run of consecutive points in st.Points: it starts at the present size with a
    // count of 0, and PointLine raises the count with each point added.
    st.Tracks.push_back(OlexTrack{"Track-" + std::to_string(st.TracksStarted++), st.Points.size(), 0});
    st.Rec.Comment.clear();
}

void StartRoute(OlexRunState& st) {
    st.RouteOverflow.BeforeNewRoute(st.Routes, st.Names);
    st.BlockMode = 'R';
    // As with tracks, the route is a run in st.Names, which EmitWaypoint extends by one name for
    // each waypoint.
    st.Routes.push_back(OlexRoute{"Rute:", st.Names.size(), 0});
}

void PointLine(ConvContext& ctx, OlexRunState& st, RovaWriter& out, std::string_view line) {
    // A waypoint is written only when what follows it is known, since "Navn" and "MTekst" lines
    // after it still add to its comment. It has to go out before the fields of st.Rec are
    // overwritten below.
    if (st.PointPending) EmitWaypoint(st, out);
    Trecdata& rec = st.Rec;
    std::string_view rest = line;
    rec.Lat = ReadMinutes(rest, ctx.AltDecimalSep);
    rec.Lon = ReadMinutes(rest, ctx.AltDecimalSep);
    if (rec.Lat == 0 && rec.Lon == 0) return;  // no position: the point is dropped
    if (!OnGlobe(rec.Lat, rec.Lon)) throw OlexLineError("the position is not on the globe");
    rec.Time = ReadUnixTime(rest);

    // Neighbouring points mostly share a symbol, so the last one looked up is remembered. An
    // unknown symbol does not stop the run: the point gets the default one and the result code
    // tells of it.
    if (rest != st.LastSymbolName) {
        st.LastSymbolName.assign(rest);
        st.LastSymbolIndex = SymbolIndex(rest);
    }
    if (st.LastSymbolIndex > 0) {
        rec.Symbol = st.LastSymbolIndex;
    } else {
        rec.Symbol = kDefaultSymbol;
        st.ResultCode = rc::SymbolsUnrecognised;
    }

    if (st.BlockMode == 'T') {
        OlexTrack& track = st.Tracks.back();
        // Only the first point of a track takes a number from the set, and the name is then
        // cleared. For a set "Tur" not counted before, the track becomes "Track-Tur-1". Waypoints
        // leave the name in place, so each of them is numbered.
        if (!st.SetName.empty()) {
            rec.FullID.Ident = st.SetName + "-" + std::to_string(CountSetPoint(st));
            track.Name = "Track-" + rec.FullID.Ident;
            st.SetName.clear();
        }
        st.Points.Add(rec.Lat, rec.Lon, rec.Time);
        ++track.Count;
    } else {
        st.PointPending = true;
    }
}

void KeywordLine(OlexRunState& st, RovaWriter& out, std::string_view line) {
    std::string_view value = line;
    std::string_view keyword = CutField(value);
    if (keyword == "Plottsett") {
        // The set's counter starts at 0 and is made when its first point is
        // counted, so "Plottsett" lines without points cost no memory.
        st.SetName.assign(value);
    } else if (keyword == "Rute") {
        st.RouteTitle.clear();
        // Must come before the set name is cleared and a new route starts: the waition waypoint
        // takes its name from the old set and belongs to the old route.
        if (st.PointPending) EmitWaypoint(st, out);
        st.SetName.clear();
        if (value == "Slepestrek" || value == "ARPA-strek") {
            StartTrack(st);
        } else {
            StartRoute(st);
            st.RouteTitle = "Route " + std::string(value);
        }
    } else if (keyword == "Navn") {
        // Replaces the comment, whereas "MTekst" lines append to it.
        st.Rec.Comment.assign(value);
    } else if (keyword == "Linjefarge") {
        StartTrack(st);
    } else if (keyword == "MTekst") {
        std::size_t colon = value.find(':');
        std::string_view piece = colon == std::string_view::npos ? value : value.substr(colon + 1);
        piece = piece.substr(0, kMTekstPiece);
        std::string& comment = st.Rec.Comment;
        // One bar parts the name from the text, however many pieces follow: "Navn Holme", "MTekst
        // 0:stein" and "MTekst 1:bart" give "Holme|steinbart". Both steps keep the comment within
        // kMaxCommentBytes, cutting the last piece if need be.
        if (comment.find('|') == std::string::npos && comment.size() < kMaxCommentBytes) comment.push_back('|');
        if (comment.size() < kMaxCommentBytes)
            comment.append(piece.substr(0, kMaxCommentBytes - comment.size()));
    } else if (keyword == "Rutetype") {
        // "Strek" names the latest track unless a route is being read; any other value titles the
        // latest route, where the title from the "Rute" line goes before the type. A "Strek"
        // without any track only sets the result code.
        if (value != "Strek" || st.BlockMode == 'R') {
            if (st.Routes.empty()) throw OlexLineError("\"Rutetype\" line before any route");
            st.Routes.back().Title = !st.RouteTitle.empty() ? st.RouteTitle : std::string(value) + ":";
        } else if (!st.Tracks.empty()) {
            st.Tracks.back().Name = "Strek:";
        } else {
            st.ResultCode = rc::SourceFormat;
        }
    }
}

}  // namespace

void EmitWaypoint(OlexRunState& st, RovaWriter& out) {
    Trecdata& rec = st.Rec;
    if (st.SetName.empty()) {
        rec.FullID.Ident = "W" + std::to_string(st.NextWptNo);
        st.NextWptNo = Next32(st.NextWptNo);
    } else {
        rec.FullID.Ident = st.SetName + "-" + std::to_string(CountSetPoint(st));
    }
    out.WriteWaypoint(rec, 'W');
    if (st.Routes.empty()) throw OlexLineError("waypoint before any route");
    OlexRoute& route = st.Routes.back();
    // The latest waypoint with a comment gives the route its title.
    if (!rec.Comment.empty()) route.Title = rec.Comment;
    // The name and the count go together, since the route finds its names by start and count; the
    // overflow store is told only when both are done.
    st.Names.Add(rec.FullID.Ident);
    ++route.Count;
    st.RouteOverflow.AfterName(st.Routes, st.Names);
    st.WptWritten = Next32(st.WptWritten);
    st.PointPending = false;
    rec.Comment.clear();
}

void ClassifyLine(ConvContext& ctx, OlexRunState& st, RovaWriter& out, std::string_view line) {
    if (line.empty()) return;
    char c = line[0];
    // Point lines start with the latitude, so a digit or a minus sign is enough to tell them from
    // keyword lines.
    if ((c >= '0' && c <= '9') || c == '-') {
        PointLine(ctx, st, out, line);
    } else {
        KeywordLine(st, out, line);
    }
}

// ---------------------------------------------------------------------------
// Whole source

namespace {

// Spaces and control characters (every byte up to 20) off both ends.
std::string_view TrimControls(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
    return s.substr(b, e - b);
}

}  // namespace

// Sets the spill limits before anything is stored, passes each line to ClassifyLine, and then
// completes what is still open. The two kinds of source differ in how they end: the plain one has
// AtEnd, the gzip one returns an empty string.
void ReadOlexSource(ConvContext& ctx, OlexRunState& st, RovaWriter& out, const std::string& path, bool gzip) {
    st.Points.SpillBeyond(ctx.TrackSpillPoints, st.SpillFolder);
    st.RouteOverflow.Configure(ctx.RouteSpillBytes, st.SpillFolder);
    st.TrackOverflow.Configure(ctx.TrackListSpillBytes, st.SpillFolder);
    // Lines are counted for the messages; a cancel is looked for every few
    // thousand lines.
    uint64_t lineNo = 0;
    auto classify = [&](std::string_view line) {
        try {
            ClassifyLine(ctx, st, out, line);
        } catch (const OlexLineError& e) {
            throw OlexLineError("line " + std::to_string(lineNo) + ": " + e.what());
        }
    };
    auto nextLine = [&]() {
        if ((lineNo++ & 0xFFF) == 0) CheckCancel(ctx);
    };
    if (!gzip) {
        PlainLineSource src(*ctx.ui, ctx.MaxLineBytes, ctx.ProgressSeconds);
        src.Open(path);
        while (!src.AtEnd()) {
            // WptWritten counts waypoints only, so track points do not use up this limit.
            if (st.WptWritten >= ctx.MaxPoints) {
                st.ResultCode = rc::TooManyWaypoints;
                break;
            }
            nextLine();
            const std::string& line = src.ReadLine();
            if (!line.empty()) classify(line);
        }
        src.Finish();
        src.Close();
    } else {
        GzipLineSource src(*ctx.ui, ctx.MaxLineBytes, ctx.ProgressSeconds);
        src.Open(path);
        bool atLimit = false;
        for (;;) {
            nextLine();
            const std::string& raw = src.ReadLine();
            if (raw.empty()) break;
            // Takes off the line end that the gzip reader leaves on. A line of blanks alone
            // becomes empty here and is skipped, while the untrimmed empty string above ends the
            // loop.
            std::string_view line = TrimControls(raw);
            if (line.empty()) continue;
            if (st.WptWritten >= ctx.MaxPoints) {
                st.ResultCode = rc::TooManyWaypoints;
                atLimit = true;
                break;
            }
            classify(line);
        }
        // Stopping at the limit leaves the member unread on purpose: its
        // trailer cannot be checked and says nothing about the data used.
        if (atLimit) {
            src.Abandon();
        } else {
            src.Close();
        }
    }
    // The last waypoint has no line after it that would send it out. This comes before
    // EndOfSource, because it still adds a name to its route.
    if (st.PointPending) EmitWaypoint(st, out);
    st.Points.EndAdding();
    st.RouteOverflow.EndOfSource(st.Routes, st.Names);
}

}  // namespace dedevuru
