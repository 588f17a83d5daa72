// The gzip line source; see gzipsource.h.
#include "core/io/gzipsource.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

#ifdef DEDEVURU_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#else
// Without ISA-L the fast path is never taken; the type only has to exist.
struct inflate_state {};
#endif
#include <zlib.h>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define DEDEVURU_SSE2_LINE_ENDS 1
#endif

#include "core/io/platform.h"
#include "core/text/fields.h"

namespace dedevuru {

namespace {

// Compressed input is read in blocks of this size.
constexpr std::size_t kGzipInBlock = 1 << 16;

}  // namespace

GzipLineSource::GzipLineSource(FrontEnd& ui, std::size_t maxLine, double progressSeconds)
    : ui_(ui), maxLine_(maxLine), meter_(ui, progressSeconds) {
    zs_ = std::make_unique<z_stream>();
}

bool GzipLineSource::HasIsal() {
#ifdef DEDEVURU_HAVE_ISAL
    return true;
#else
    return false;
#endif
}

GzipLineSource::~GzipLineSource() { Abandon(); }

bool GzipLineSource::ReadInput() {
    if (!src_.IsOpen()) return false;
    long long n;
    if (src_.InMemory()) {
        // The bytes are used in place, a block at a time as from a file.
        const std::string_view all = src_.Memory();
        n = static_cast<long long>(std::min<uint64_t>(kGzipInBlock, all.size() - std::min<uint64_t>(inRead_, all.size())));
        inData_ = reinterpret_cast<const unsigned char*>(all.data()) + inRead_;
    } else {
        n = src_.Read(in_.data(), in_.size());
        inData_ = in_.data();
    }
    // Before the deflate data starts, a failure counts as one to open.
    if (n < 0) throw SourceError(std::strerror(errno), !zsInit_);
    inRead_ += static_cast<uint64_t>(n);
    inPos_ = 0;
    inLen_ = static_cast<std::size_t>(n);
    return n > 0;
}

int GzipLineSource::NextByte() {
    if (inPos_ >= inLen_ && !ReadInput()) return -1;
    return inData_[inPos_++];
}

// signatureRead: its first two bytes, the signature, were read already.
void GzipLineSource::ParseHeader(bool signatureRead) {
    int h[10] = {0x1F, 0x8B};
    for (int i = signatureRead ? 2 : 0; i < 10; ++i) {
        h[i] = NextByte();
        if (h[i] < 0) throw GzipHeaderError("shorter than a gzip header");
    }
    if (h[0] != 0x1F || h[1] != 0x8B) throw GzipHeaderError("no gzip signature");
    if (h[2] != 8) throw GzipHeaderError("unknown compression method");
    int flags = h[3];
    if (flags & 0xE0) throw GzipHeaderError("reserved flag bits set");
    if (flags & 0x04) {  // extra field
        int lo = NextByte(), hi = NextByte();
        if (lo < 0 || hi < 0) throw GzipHeaderError("extra field cut short");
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
    src_.OpenFile(path);
    Start();
}

void GzipLineSource::OpenBytes(std::string_view bytes, const std::string& name) {
    Abandon();
    path_ = name;
    src_.OpenMemory(bytes);
    Start();
}

void GzipLineSource::Start() {
    meter_.Start(src_.Sized() ? src_.Size() : 0);
    // Inflated data is rarely smaller than the compressed: the source's size
    // in whole pieces is a fair start; a source of unknown size gets it all.
    firstStorage_ = kBatchBytes;
    if (src_.Sized()) {
        const std::size_t size = static_cast<std::size_t>(std::min<uint64_t>(src_.Size(), kBatchBytes));
        firstStorage_ = std::max(kMinBatchStorage, (size + 4095) / 4096 * 4096);
    }
    if (!src_.InMemory()) in_.resize(kGzipInBlock);
    inData_ = in_.data();
    inPos_ = inLen_ = 0;
    inRead_ = 0;
    lineNo_ = 0;
    ParseHeader(false);
    *zs_ = z_stream{};
    int ret = inflateInit2(zs_.get(), -15);
    if (ret == Z_MEM_ERROR) throw std::bad_alloc();
    if (ret != Z_OK) throw SourceError(zError(ret), true);
    zsInit_ = true;
    fellBack_ = false;
    memberEnded_ = false;
    // The ISA-L path needs to read the file again when it hands over to zlib.
    useIsal_ = HasIsal() && src_.Sized() && !forceZlib_;
    StartMember();

    current_ = nullptr;
    nextPiece_ = 0;
    nextLf_ = 0;
    ended_ = failed_ = false;
    endKind_ = End::None;
    memberFailed_ = false;
    damage_.clear();
    chunk_ = nullptr;
    chunkLen_ = chunkPos_ = 0;
    // Three batches: one being read, one ready, one being inflated.
    pipe_ = std::make_unique<Pipeline<Batch>>(3, [this](Batch& b) {
        FillBatch(b);
        FindLineEnds(b);
        return b.end == End::None;
    });
}

// The header of a member has been read: its deflate data starts at inPos_.
void GzipLineSource::StartMember() {
    zs_->next_in = Input(inPos_);
    zs_->avail_in = static_cast<uInt>(inLen_ - inPos_);
    crc_ = crc32(0L, Z_NULL, 0);
    size_ = 0;
    deflateStart_ = inRead_ - (inLen_ - inPos_);
    handedOut_ = 0;
    isalDone_ = false;
    isal_ = nullptr;
#ifdef DEDEVURU_HAVE_ISAL
    // Once zlib has taken over, it reads the rest of the file.
    if (useIsal_ && !fellBack_) {
        // Not cleared (it is large): isal_inflate_init sets what it uses.
        if (!isalState_) isalState_.reset(new inflate_state);
        isal_ = isalState_.get();
        isal_inflate_init(isal_);
        isal_->crc_flag = ISAL_GZIP_NO_HDR_VER;  // the header is checked here, the trailer by ISA-L
        isal_->next_in = Input(inPos_);
        isal_->avail_in = static_cast<uint32_t>(inLen_ - inPos_);
    }
#endif
}

// The deflate data of a member has ended: checks its trailer (ISA-L has
// done so itself) and starts the next member. False, with the end of the
// batch set, when there is none: the end of the file, zero padding (ignored
// with a warning), or damage: a failed trailer (memberFailed), a bad header
// of the next member, or other bytes after the last member.
bool GzipLineSource::NextMember(Batch& b) {
    memberEnded_ = false;
#ifdef DEDEVURU_HAVE_ISAL
    inPos_ = inLen_ - (isalDone_ ? isal_->avail_in : zs_->avail_in);
#else
    inPos_ = inLen_ - zs_->avail_in;
#endif
    if (!isalDone_) {
        unsigned char t[8];
        for (unsigned char& c : t) {
            const int v = NextByte();
            if (v < 0) {
                b.end = End::Damaged;
                b.memberFailed = true;
                b.error = "the trailer is missing";
                return false;
            }
            c = static_cast<unsigned char>(v);
        }
        const uint32_t crc = uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24;
        const uint32_t len = uint32_t(t[4]) | uint32_t(t[5]) << 8 | uint32_t(t[6]) << 16 | uint32_t(t[7]) << 24;
        if (crc != static_cast<uint32_t>(crc_) || len != size_) {
            b.end = End::Damaged;
            b.memberFailed = true;
            b.error = "the trailer does not match the data";
            return false;
        }
    }
    const uint64_t after = inRead_ - (inLen_ - inPos_);  // file offset of the next byte
    const int first = NextByte();
    if (first < 0) {
        b.end = End::Data;
        return false;
    }
    if (first != 0x1F || NextByte() != 0x8B) {
        // Zero padding (tape blocks) is no data; anything else may be a
        // member whose header was damaged, whose data would be lost unseen.
        bool zeros = first == 0;
        for (int v = zeros ? NextByte() : -1; v >= 0 && zeros; v = NextByte()) zeros = v == 0;
        if (zeros) {
            b.end = End::Data;
            b.garbage = true;
        } else {
            b.end = End::Damaged;
            b.error = "the bytes from offset " + std::to_string(after) + " on start no gzip member";
        }
        return false;
    }
    try {
        ParseHeader(true);
    } catch (const GzipHeaderError& e) {
        b.end = End::Damaged;
        b.error = std::string("the header of a member after the first: ") + e.what();
        return false;
    }
    if (inflateReset(zs_.get()) != Z_OK) throw SourceError("zlib reset failed", false);
    StartMember();
    return true;
}

// Gives b storage of at least capacity bytes, keeping its first keep bytes.
void GzipLineSource::Reserve(Batch& b, std::size_t capacity, std::size_t keep) {
    if (b.capacity >= capacity) return;
    std::unique_ptr<unsigned char[]> more(new unsigned char[capacity]);  // not cleared
    if (keep > 0) std::memcpy(more.get(), b.bytes.get(), keep);
    b.bytes = std::move(more);
    b.capacity = capacity;
}

// b's storage is full with made bytes: doubles it, up to a whole batch;
// false when the batch is whole.
bool GzipLineSource::Grow(Batch& b, std::size_t made) {
    if (b.capacity >= kBatchBytes) return false;
    Reserve(b, std::min(2 * b.capacity, kBatchBytes), made);
    return true;
}

void GzipLineSource::FillBatch(Batch& b) {
    Reserve(b, firstStorage_, 0);
    b.count = 0;
    b.end = End::None;
    b.error.clear();
    b.failure = nullptr;
    b.garbage = false;
    b.memberEnd = b.memberFailed = false;
    try {
        if (memberEnded_ && !NextMember(b)) {
            b.inDone = inRead_ - (inLen_ - inPos_);
            return;
        }
        if (isal_ && !FillBatchIsal(b)) {
            // Anything but a good end: zlib makes this batch again, so that
            // where and how the data fails is exactly its own.
            b.count = 0;
            if (!RestartWithZlib(b)) {
                b.inDone = inRead_;
                return;
            }
        }
        if (!isal_) FillBatchZlib(b);
        b.memberEnd = memberEnded_ && b.end == End::None;
    } catch (...) {
        b.count = 0;
        b.failure = std::current_exception();
        b.end = End::Failure;
    }
}

// The reader finds its lines through these: the search for line ends is
// done here, on the inflating thread, which has time to spare, rather than on
// the reading thread, which has none.
void GzipLineSource::FindLineEnds(Batch& b) {
    b.lfs.clear();
    const unsigned char* const base = b.bytes.get();
    for (int i = 0; i < b.count; ++i) {
        const unsigned char* p = base + static_cast<std::size_t>(i) * 4096;
        const unsigned char* const end = p + b.lens[i];
#ifdef DEDEVURU_SSE2_LINE_ENDS
        // 32 bytes at a time: a line is some 50 bytes, so a call of memchr
        // per line would cost more than the search.
        const __m128i lf = _mm_set1_epi8('\n');
        for (; end - p >= 32; p += 32) {
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            auto mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lo, lf))) |
                        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(hi, lf))) << 16;
            const auto at = static_cast<uint32_t>(p - base);
            for (; mask != 0; mask &= mask - 1) b.lfs.push_back(at + static_cast<uint32_t>(std::countr_zero(mask)));
        }
#endif
        for (; p < end; ++p) {
            p = static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (!p) break;
            b.lfs.push_back(static_cast<uint32_t>(p - base));
        }
    }
}

// Cuts the made bytes of a batch into pieces of 4096 bytes.
static void CutIntoPieces(std::size_t made, int32_t* lens, int& count) {
    while (made > 0) {
        int32_t len = static_cast<int32_t>(std::min<std::size_t>(made, 4096));
        lens[count++] = len;
        made -= static_cast<std::size_t>(len);
    }
}

// Inflates a whole batch with ISA-L, up to the end of the member at most;
// false when it meets anything but good data or a good end (damaged data, a
// cut, a trailer that does not match).
bool GzipLineSource::FillBatchIsal(Batch& b) {
#ifdef DEDEVURU_HAVE_ISAL
    inflate_state& st = *isal_;
    st.next_out = b.bytes.get();
    st.avail_out = static_cast<uint32_t>(b.capacity);
    for (;;) {
        if (st.block_state == ISAL_BLOCK_FINISH) {
            memberEnded_ = isalDone_ = true;
            break;
        }
        if (st.avail_out == 0) {
            // ISA-L keeps its own history: it goes on in the larger storage.
            const std::size_t full = b.capacity;
            if (!Grow(b, full)) break;
            st.next_out = b.bytes.get() + full;
            st.avail_out = static_cast<uint32_t>(b.capacity - full);
        }
        if (st.avail_in == 0) {
            if (!ReadInput()) return false;
            st.next_in = Input(0);
            st.avail_in = static_cast<uint32_t>(inLen_);
        }
        if (isal_inflate(&st) != ISAL_DECOMP_OK) return false;
    }
    const std::size_t made = static_cast<std::size_t>(st.next_out - b.bytes.get());
    handedOut_ += made;
    CutIntoPieces(made, b.lens, b.count);
    b.end = End::None;
    b.inDone = inRead_ - st.avail_in;
    return true;
#else
    (void)b;
    return false;
#endif
}

// Starts zlib on the member's deflate data from its beginning and inflates
// again the bytes of it handed out so far (ISA-L made them from good data, zlib makes the
// same), keeping the CRC-32 and length for the trailer. False, with the end
// of the batch set, when zlib does not get that far.
bool GzipLineSource::RestartWithZlib(Batch& b) {
    fellBack_ = true;
    isal_ = nullptr;
    if (!src_.Seek(deflateStart_)) throw SourceError(std::strerror(errno), false);
    inRead_ = deflateStart_;
    inPos_ = inLen_ = 0;
    if (inflateReset(zs_.get()) != Z_OK) throw SourceError("zlib reset failed", false);
    zs_->next_in = Input(0);
    zs_->avail_in = 0;
    crc_ = crc32(0L, Z_NULL, 0);
    size_ = 0;
    uint64_t skip = handedOut_;
    while (skip > 0) {
        // The batch's own room serves as scratch space.
        uInt room = static_cast<uInt>(std::min<uint64_t>(skip, b.capacity));
        zs_->next_out = b.bytes.get();
        zs_->avail_out = room;
        while (zs_->avail_out > 0) {
            if (zs_->avail_in == 0) {
                if (!ReadInput()) {
                    b.end = End::Cut;
                    return false;
                }
                zs_->next_in = Input(0);
                zs_->avail_in = static_cast<uInt>(inLen_);
            }
            int ret = inflate(zs_.get(), Z_NO_FLUSH);
            if (ret == Z_OK || (ret == Z_BUF_ERROR && zs_->avail_in == 0)) continue;
            // zlib refuses data ISA-L took: it ends here, as a damaged block.
            b.error = ret == Z_STREAM_END ? "the data ends early" : zs_->msg ? zs_->msg : zError(ret);
            b.end = End::Error;
            return false;
        }
        crc_ = crc32(crc_, b.bytes.get(), room);
        size_ += static_cast<uint32_t>(room);
        skip -= room;
    }
    return true;
}

// Inflates a whole batch, up to the end of the member at most, in one call
// to the decompressor for each size of its storage (much cheaper than one
// call per piece), then cuts it into pieces of 4096 bytes. On a
// decompression error the piece in which it arose is dropped, exactly as
// when every piece is inflated on its own: all pieces before it are complete.
void GzipLineSource::FillBatchZlib(Batch& b) {
    {
        zs_->next_out = b.bytes.get();
        zs_->avail_out = static_cast<uInt>(b.capacity);
        End end = End::None;
        for (;;) {
            if (zs_->avail_out == 0) {
                // zlib keeps its own window: it goes on in the larger storage.
                const std::size_t full = b.capacity;
                if (!Grow(b, full)) break;
                zs_->next_out = b.bytes.get() + full;
                zs_->avail_out = static_cast<uInt>(b.capacity - full);
            }
            if (zs_->avail_in == 0) {
                if (!ReadInput()) {
                    end = End::Cut;  // the file ends inside the deflate data
                    break;
                }
                zs_->next_in = Input(0);
                zs_->avail_in = static_cast<uInt>(inLen_);
            }
            int ret = inflate(zs_.get(), Z_NO_FLUSH);
            if (ret == Z_STREAM_END) {
                memberEnded_ = true;
                break;
            }
            if (ret == Z_OK || (ret == Z_BUF_ERROR && zs_->avail_in == 0)) continue;
            b.error = zs_->msg ? zs_->msg : zError(ret);
            end = End::Error;
            break;
        }
        std::size_t made = static_cast<std::size_t>(zs_->next_out - b.bytes.get());
        if (end == End::Error) made -= made % 4096;
        crc_ = crc32(crc_, b.bytes.get(), static_cast<uInt>(made));
        size_ += static_cast<uint32_t>(made);
        handedOut_ += made;
        CutIntoPieces(made, b.lens, b.count);
        b.end = end;
        b.inDone = inRead_ - zs_->avail_in;
    }
}

void GzipLineSource::StopInflating() { pipe_.reset(); }

bool GzipLineSource::NextPiece() {
    for (;;) {
        if (ended_) return false;
        if (current_) {
            if (nextPiece_ < current_->count) {
                chunkAt_ = static_cast<uint32_t>(nextPiece_) * 4096;
                chunk_ = current_->bytes.get() + chunkAt_;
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
                    endKind_ = End::Data;
                    if (current_->garbage) ui_.Warning("Trailing garbage ignored after the gzip data:\r\n" + path_);
                    meter_.Finish();
                    return false;
                case End::Damaged:
                    // The file fails; an unfinished line is not used: it
                    // may go on into the data that failed or was not reached.
                    ended_ = failed_ = true;
                    memberFailed_ = current_->memberFailed;
                    endKind_ = End::Damaged;
                    damage_ = current_->error;
                    return false;
                case End::Cut:
                    ended_ = failed_ = true;
                    endKind_ = End::Cut;
                    return false;
                case End::Error:
                    ended_ = failed_ = true;
                    endKind_ = End::Error;
                    ui_.Message("Decompress Error " + current_->error + "\r\n" + path_);
                    return false;
                case End::Failure:
                    ended_ = failed_ = true;
                    endKind_ = End::Failure;
                    std::rethrow_exception(current_->failure);
            }
            pipe_->Release();
            current_ = nullptr;
        }
        if (!pipe_) return false;
        current_ = pipe_->Next();
        if (!current_) return false;
        meter_.Update(current_->inDone);
        nextPiece_ = 0;
        nextLf_ = 0;
    }
}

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

std::string_view GzipLineSource::ReadLineView() {
    if (chunkPos_ < chunkLen_) {
        // The next LF at or after the line's start, if it is in this piece
        // (lines read the general way may have passed some).
        const std::vector<uint32_t>& lfs = current_->lfs;
        const uint32_t at = chunkAt_ + static_cast<uint32_t>(chunkPos_);
        while (nextLf_ < lfs.size() && lfs[nextLf_] < at) ++nextLf_;
        if (nextLf_ < lfs.size() && lfs[nextLf_] < chunkAt_ + static_cast<uint32_t>(chunkLen_)) {
            const unsigned char* from = chunk_ + chunkPos_;
            const std::size_t k = lfs[nextLf_] - at + 1;
            const std::size_t length = k - 1 - (k >= 2 && from[k - 2] == '\r' ? 1 : 0);
            if (length <= maxLine_) {
                // The bytes were made on the inflating thread's processor:
                // asked for a little ahead, they are here when read.
                __builtin_prefetch(from + 1024);
                chunkPos_ += static_cast<int32_t>(k);
                ++nextLf_;
                ++lineNo_;
                return std::string_view(reinterpret_cast<const char*>(from), k);
            }
        }
    }
    // Across pieces, at the end of the data or too long: the general way.
    return ReadLine();
}

void GzipLineSource::Close() {
    // Each trailer is checked as its member ends: the rest is read for them.
    try {
        while (NextPiece()) chunkPos_ = chunkLen_;
    } catch (...) {
        Abandon();
        throw;
    }
    const End end = endKind_;
    Abandon();
    if (end == End::Damaged) throw GzipDamagedError(damage_);
    if (end != End::Data) throw GzipDamagedError("the deflate data does not end properly");
}

void GzipLineSource::CheckMember() {
    chunkPos_ = chunkLen_;
    try {
        for (;;) {
            // The rest of the batch at hand is passed over; once the batch
            // that ends the member is passed, the next piece comes from a
            // later member only if this one's trailer matched.
            const bool lastOfMember = current_ && current_->memberEnd;
            if (current_) nextPiece_ = current_->count;
            if (!NextPiece()) break;
            if (lastOfMember) return;
            chunkPos_ = chunkLen_;
        }
    } catch (...) {
        Abandon();
        throw;
    }
    // The end of the data: bytes after a member that was checked (padding,
    // a bad header of another member, other bytes) leave it good.
    if (endKind_ == End::Data || (endKind_ == End::Damaged && !memberFailed_)) return;
    const std::string why = endKind_ == End::Damaged ? damage_ : "the deflate data does not end properly";
    Abandon();
    throw GzipDamagedError(why);
}

void GzipLineSource::Abandon() {
    StopInflating();
    isal_ = nullptr;
    isalState_.reset();
    if (zsInit_) inflateEnd(zs_.get());
    zsInit_ = false;
    src_.Close();
    current_ = nullptr;
    chunk_ = nullptr;
    chunkLen_ = chunkPos_ = 0;
}

}  // namespace dedevuru
