// Reading a gzip file line by line; the writing side is gzipsink.h.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The inflaters' states stay inside gzipsource.cpp.
struct inflate_state;
struct z_stream_s;

#include "core/bounds.h"
#include "core/frontend.h"
#include "core/io/pipeline.h"
#include "core/io/progress.h"
#include "core/io/sourcefile.h"

namespace dedevuru {

// The gzip header is not one this reader accepts; the source yields no lines.
class GzipHeaderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A gzip member does not end with a matching trailer, or a member after it
// does not start with a good header, or bytes other than zeros follow the
// last member: the file is cut short or its data is damaged.
class GzipDamagedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Gzip source: every member of the file, one after another, as one stream of
// lines (a line may go on from one member into the next, as for gzip -dc);
// each header checked here, raw inflate in pieces of at most 4096 bytes, the
// CRC-32 and length of each member's data checked against its trailer.
// Zero bytes after the last member (padding) are ignored with a warning;
// any other bytes after it, and a damaged header of a later member, are
// damage. A member's data is handed out before its trailer is checked (it
// is streamed): whoever keeps what was read must wait for Close() or
// CheckMember() to know whether it was sound. Good members are inflated with ISA-L (several times faster than zlib). When it
// meets anything but a good end (damaged data, a cut, a wrong trailer), the
// batch it was making is made again by zlib, which inflates the member anew
// from the start of its deflate data and skips what was handed out already
// (a batch never holds the data of two members): the
// lines, messages and errors are then exactly zlib's. Sources that cannot be
// read again (pipes), and every source when DEDEVURU_INFLATE is "zlib", are
// inflated by zlib alone.
// Inflating runs on a thread of its own, a few batches of pieces ahead of
// the lines being read; every outcome (the end, a cut-off file, a
// decompression error, a read failure) reaches the reader in order, after
// the pieces that came before it (see pipeline.h).
class GzipLineSource {
public:
    // Lines longer than maxLine bytes end reading with LineTooLongError.
    // Progress is the share of the compressed bytes read, reported at most
    // once per progressSeconds.
    explicit GzipLineSource(FrontEnd& ui, std::size_t maxLine = kMaxLineBytes, double progressSeconds = 0.25);
    ~GzipLineSource();
    GzipLineSource(const GzipLineSource&) = delete;
    GzipLineSource& operator=(const GzipLineSource&) = delete;

    // Throws SourceError (cannot open or read) or GzipHeaderError.
    void Open(const std::string& path);
    // The same for bytes in memory, which must outlive the reading; name
    // stands for the file in messages.
    void OpenBytes(std::string_view bytes, const std::string& name);
    // The next line with its LF, or the rest of the data without one; an
    // empty result means the end of the data (or a decompression error,
    // already shown as "Decompress Error ..."). Throws LineTooLongError.
    const std::string& ReadLine();
    // The same line as ReadLine, valid until the next call: a line that lies
    // whole in the piece being read is not copied.
    std::string_view ReadLineView();
    // Reads on to the end of the data, so that every trailer is checked
    // (throws GzipDamagedError), and releases everything.
    void Close();
    // Releases everything without checking the trailer.
    void Abandon();
    // Reads on to the end of the member that the last line came from and
    // checks its trailer: throws GzipDamagedError when that member (or any
    // it reads) is damaged or cut short. Reading ends here; release the
    // source with Abandon().
    void CheckMember();

    // Inflate with zlib alone from the next Open on (Inflater::Zlib).
    void ForceZlib(bool on) { forceZlib_ = on; }
    // Whether the last file was handed from ISA-L over to zlib (after Close or
    // the end of the data).
    bool FellBackToZlib() const { return fellBack_; }
    // Inflated data goes to the reader in batches of this many bytes (pieces
    // of 4096). Each hand-over may wake a sleeping thread, which costs tens
    // of microseconds on some machines (virtual ones most), so batches are
    // large: 128 KiB batches took 0.04 s longer on 240 MB than these.
    // A batch ends where it ended before storage grew on demand: at this
    // many bytes, the end of a member or a failure.
    static constexpr std::size_t kBatchBytes = std::size_t{128} * 4096;
    // A batch's storage starts at the size of the compressed source, at
    // least this and at most kBatchBytes, and doubles while its data needs
    // more: a small source (a file in memory above all) does not map and
    // clear half a megabyte three times over.
    static constexpr std::size_t kMinBatchStorage = std::size_t{4} * 4096;

    // Whether this build inflates with ISA-L at all.
    static bool HasIsal();

private:
    // Data: the last member ended well; Damaged: a trailer or a later
    // header is wrong, or bytes after the last member are (error says
    // which); Cut: the file ends inside deflate
    // data; Error: the decompressor refused the data.
    enum class End { None, Data, Damaged, Cut, Error, Failure };
    struct Batch {
        Batch() {}
        static constexpr int kPieces = static_cast<int>(kBatchBytes / 4096);
        // Up to kPieces pieces of 4096 bytes, one after another, in storage
        // of capacity bytes (a whole number of pieces), never cleared: the
        // bytes are written before they are read.
        std::unique_ptr<unsigned char[]> bytes;
        std::size_t capacity = 0;
        int32_t lens[kPieces];
        int count = 0;
        End end = End::None;         // what follows the last piece
        bool garbage = false;        // End::Data with zero bytes after the last member
        bool memberEnd = false;      // End::None: the data ends with the end of its member
        bool memberFailed = false;   // End::Damaged: the trailer of the member before failed
        std::string error;           // the decompressor's description (End::Error), the damage (End::Damaged)
        std::exception_ptr failure;  // a read failure (End::Failure)
        uint64_t inDone = 0;         // compressed bytes used up to the end of this batch
        std::vector<uint32_t> lfs;   // where each LF lies in bytes, in order
    };

    // Inflating side.
    void Start();
    void StartMember();
    bool NextMember(Batch& b);
    void FillBatch(Batch& b);
    static void Reserve(Batch& b, std::size_t capacity, std::size_t keep);
    static bool Grow(Batch& b, std::size_t made);
    static void FindLineEnds(Batch& b);
    void FillBatchZlib(Batch& b);
    bool FillBatchIsal(Batch& b);
    bool RestartWithZlib(Batch& b);
    bool ReadInput();
    // The block at hand from pos, as the decompressors take it (they only
    // read it).
    unsigned char* Input(std::size_t pos) const { return const_cast<unsigned char*>(inData_ + pos); }
    int NextByte();
    void ParseHeader(bool signatureRead);
    void StopInflating();

    // Reading side: points chunk_ at the next piece; false at the end.
    bool NextPiece();

    FrontEnd& ui_;
    std::string path_;  // for the messages

    // Used by the inflating side only, until it has stopped.
    SourceBytes src_;
    std::unique_ptr<z_stream_s> zs_;
    bool zsInit_ = false;
    std::vector<unsigned char> in_;      // a block read from a file
    const unsigned char* inData_ = nullptr;  // the block at hand: in_, or a block of the bytes in memory
    std::size_t inPos_ = 0;  // next unconsumed byte of in_ (header parsing)
    std::size_t inLen_ = 0;
    bool memberEnded_ = false;  // the deflate data of the member ended; its trailer follows
    unsigned long crc_ = 0;  // of the member's data (zlib's uLong)
    uint32_t size_ = 0;  // the member's decompressed length modulo 2^32
    uint64_t inRead_ = 0;  // compressed bytes read from the file
    uint64_t deflateStart_ = 0;  // file offset of the member's deflate data
    uint64_t handedOut_ = 0;     // inflated bytes of the member in the batches made so far
    std::size_t firstStorage_ = kBatchBytes;  // a batch's storage to start with
    std::unique_ptr<inflate_state> isalState_;  // kept from member to member
    inflate_state* isal_ = nullptr;  // isalState_ while ISA-L inflates; null: zlib inflates
    bool useIsal_ = false;   // members start with ISA-L (the source can be read again)
    bool isalDone_ = false;  // ISA-L reached the end of the member and checked its trailer
    bool forceZlib_ = false;
    bool fellBack_ = false;

    // Makes batches ahead of the reading side.
    std::unique_ptr<Pipeline<Batch>> pipe_;

    // Used by the reading side only.
    Batch* current_ = nullptr;
    int nextPiece_ = 0;
    uint32_t chunkAt_ = 0;     // where chunk_ lies in the batch
    std::size_t nextLf_ = 0;   // the first LF of current_ not yet passed
    bool ended_ = false;   // the end of the pieces has been reached
    bool failed_ = false;  // ...through damaged or cut-off data
    End endKind_ = End::None;  // how they ended
    bool memberFailed_ = false;  // ...with a member's trailer that failed
    std::string damage_;       // why, for End::Damaged
    const unsigned char* chunk_ = nullptr;
    int32_t chunkLen_ = 0;
    int32_t chunkPos_ = 0;
    std::string line_;
    std::size_t maxLine_;
    uint64_t lineNo_ = 0;  // lines returned so far
    ProgressMeter meter_;
};

}  // namespace dedevuru
