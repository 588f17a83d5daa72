// The Olex file reader: two line sources (plain text and gzip), the field
// splitter with its number conversions, and the line classifier that turns
// Olex blocks into waypoints (written at once), routes and tracks (collected
// for the run to write afterwards).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include <zlib.h>

#include "core/globals.h"
#include "core/bounds.h"
#include "core/progress.h"
#include "formats/rova/outfns.h"
#include "formats/olex/routestore.h"
#include "core/spillfile.h"
#include "formats/olex/tracklist.h"

namespace dedevuru {

// A line the reader cannot accept: a point field that is empty or not a
// number, a time outside the 32-bit range, a waypoint or "Rutetype" line
// before any route. Reading ends at once.
class OlexLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The source file could not be opened (opening() true) or read.
class OlexSourceError : public std::runtime_error {
public:
    OlexSourceError(const std::string& what, bool opening) : std::runtime_error(what), opening_(opening) {}
    bool opening() const { return opening_; }

private:
    bool opening_;
};

// The gzip header is not one this reader accepts; the source yields no lines.
class GzipHeaderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The gzip member does not end with a matching trailer: the file is cut
// short or its data is damaged.
class GzipDamagedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Track points of all tracks, three doubles each, in fixed-size blocks so
// that growth never copies what is already stored. The text of a point is
// made only when it is written. Beyond a set number of points the rest go to
// a temporary file, so that memory stays bounded however long the track.
class TrackPointStore {
public:
    struct Point {
        double Lat;
        double Lon;
        double Time;
    };
    // Points after the first maxInMemory go to a temporary file made in
    // folder when the first of them arrives.
    void SpillBeyond(std::size_t maxInMemory, std::string folder);
    // Throws WriteError when a point cannot go to the temporary file.
    void Add(double lat, double lon, double time);
    // After the last Add: every point becomes readable through Range.
    void EndAdding();
    std::size_t size() const { return size_; }
    // Points that went to the temporary file.
    std::size_t spilled() const { return size_ - InMemory(); }
    // A point kept in memory (i below the number kept in memory).
    const Point& operator[](std::size_t i) const { return blocks_[i / kBlock].get()[i % kBlock]; }
    // count points from first on: in place when they lie in one block of
    // memory, else copied into scratch. Safe from several threads at once.
    const Point* Range(std::size_t first, std::size_t count, std::vector<Point>& scratch) const;

private:
    std::size_t InMemory() const { return size_ < maxInMemory_ ? size_ : maxInMemory_; }
    // Blocks of 2 MiB, aligned so that the system may back each with one
    // large page: millions of points then cost few page faults.
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 21;
    static constexpr std::size_t kBlock = kBlockBytes / sizeof(Point);
    struct Free {
        void operator()(Point* p) const;
    };
    std::vector<std::unique_ptr<Point, Free>> blocks_;
    std::size_t size_ = 0;
    std::size_t maxInMemory_ = SIZE_MAX;
    std::string spillFolder_;
    SpillFile spill_;
};

// Folds the letters of code page 1252 to upper case (a-z, the accented
// letters E0-FE except F7, and 9A, 9C, 9E, FF), so that set names that differ
// only in letter case share one counter.
std::string FoldCase1252(std::string_view text);

struct OlexRunState {
    Trecdata Rec;
    char BlockMode = ' ';        // ' ' before the first "Rute", 'R' route, 'T' track
    bool PointPending = false;   // Rec holds a point whose waypoint is not written yet
    std::string SetName;
    std::string RouteTitle;
    int32_t NextWptNo = 1;
    int32_t WptWritten = 0;
    std::unordered_map<std::string, int32_t> SetCounters;  // keyed by FoldCase1252 of the name
    std::vector<OlexRoute> Routes;                         // the current route is the last
    std::vector<OlexTrack> Tracks;                         // the current track is the last
    NameStore Names;
    TrackPointStore Points;
    int32_t ResultCode = 0;
    // Where track points, routes and tracks beyond the bounds of the
    // context go: the target's folder.
    std::string SpillFolder;
    RouteSpill RouteOverflow;
    TrackListSpill TrackOverflow;
    std::size_t TracksStarted = 0;  // numbers the names "Track-" + number

    // The last symbol name looked up and its index: marks of one file mostly
    // share a few names.
    std::string LastSymbolName;
    int32_t LastSymbolIndex = -1;
};

// Plain-text source: raw lines end at CR (CR LF is one end), a byte 1A ends
// the data, and a raw line is split at its LF characters. The file is
// streamed: only the line being returned is held in memory.
class PlainLineSource {
public:
    // Lines longer than maxLine bytes end reading with LineTooLongError;
    // progressSeconds is the least time between two reports of the share
    // read while no percentage is shown.
    explicit PlainLineSource(FrontEnd& ui, std::size_t maxLine = kMaxLineBytes, double progressSeconds = 0.25);
    ~PlainLineSource();
    PlainLineSource(const PlainLineSource&) = delete;
    PlainLineSource& operator=(const PlainLineSource&) = delete;

    // Throws OlexSourceError.
    void Open(const std::string& path);
    // The data is used up and no raw line is being split.
    bool AtEnd() const { return !haveRaw_ && dataEnded_; }
    // The next line, without its LF; may be empty. Shows the percentage of
    // the raw line read whenever it changes, with the share of the file
    // read. Throws OlexSourceError and LineTooLongError.
    const std::string& ReadLine();
    // Reading is over: the share 1.
    void Finish() { meter_.Finish(); }
    void Close();

    int32_t LastPercent() const { return lastPercent_; }

private:
    // Makes file bytes from pos available; returns how many (0 at the end).
    std::size_t Fill(uint64_t pos, const char*& data);
    void StartRawLine();
    void Progress();

    FrontEnd& ui_;
    int fd_ = -1;
    std::vector<char> buf_;
    uint64_t bufStart_ = 0;
    std::size_t bufLen_ = 0;

    uint64_t rawStart_ = 0;   // file offset of the raw line being split
    uint64_t rawLen_ = 0;     // its length, without the line end
    uint64_t rawPos_ = 0;     // 0-based offset of the next unread byte in it
    bool haveRaw_ = false;    // a raw line is being split
    uint64_t nextRaw_ = 0;    // file offset of the next raw line
    bool dataEnded_ = false;  // nothing more is read after the current raw line
    int32_t lastPercent_ = 0;
    std::string line_;
    std::size_t maxLine_;
    uint64_t lineNo_ = 0;  // lines returned so far
    ProgressMeter meter_;
};

// Gzip source: one member, header checked here, raw inflate in pieces of at
// most 4096 bytes, CRC-32 and length of the data checked against the trailer.
// Inflating runs on a thread of its own, a few batches of pieces ahead of
// the lines being read; every outcome (the end, a cut-off file, a
// decompression error, a read failure) reaches the reader in order, after
// the pieces that came before it. Without a thread, pieces are inflated
// when they are needed.
class GzipLineSource {
public:
    // Lines longer than maxLine bytes end reading with LineTooLongError.
    // Progress is the share of the compressed bytes read, reported at most
    // once per progressSeconds.
    explicit GzipLineSource(FrontEnd& ui, std::size_t maxLine = kMaxLineBytes, double progressSeconds = 0.25);
    ~GzipLineSource();
    GzipLineSource(const GzipLineSource&) = delete;
    GzipLineSource& operator=(const GzipLineSource&) = delete;

    // Throws OlexSourceError (cannot open or read) or GzipHeaderError.
    void Open(const std::string& path);
    // The next line with its LF, or the rest of the data without one; an
    // empty result means the end of the data (or a decompression error,
    // already shown as "Decompress Error ..."). Throws LineTooLongError.
    const std::string& ReadLine();
    // Checks the trailer (throws GzipDamagedError) and releases everything.
    void Close();
    // Releases everything without checking the trailer.
    void Abandon();

private:
    enum class End { None, Data, Cut, Error, Failure };
    struct Batch {
        static constexpr int kPieces = 32;
        unsigned char bytes[kPieces * 4096];  // kPieces pieces of 4096 bytes, one after another
        int32_t lens[kPieces];
        int count = 0;
        End end = End::None;         // what follows the last piece
        std::string error;           // the decompressor's description (End::Error)
        std::exception_ptr failure;  // a read failure (End::Failure)
        uint64_t inDone = 0;         // compressed bytes used up to the end of this batch
    };

    // Inflating side.
    void InflateLoop();
    void FillBatch(Batch& b);
    bool ReadInput();
    int NextByte();
    void ParseHeader();
    void StopInflating();

    // Reading side: points chunk_ at the next piece; false at the end.
    bool NextPiece();

    FrontEnd& ui_;
    std::string path_;  // for the messages

    // Used by the inflating side only, until it has stopped.
    int fd_ = -1;
    z_stream zs_{};
    bool zsInit_ = false;
    std::vector<unsigned char> in_;
    std::size_t inPos_ = 0;  // next unconsumed byte of in_ (header parsing)
    std::size_t inLen_ = 0;
    bool streamEnd_ = false;  // the deflate data ended properly
    uLong crc_ = 0;
    uint32_t size_ = 0;  // decompressed length modulo 2^32
    uint64_t inRead_ = 0;  // compressed bytes read from the file

    // Shared between the two sides.
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::unique_ptr<Batch>> batches_;
    // Queues in order; room for every batch is reserved, so that passing a
    // batch on never allocates.
    std::vector<Batch*> free_;
    std::vector<Batch*> ready_;
    bool stop_ = false;
    std::thread worker_;
    bool threaded_ = false;

    // Used by the reading side only.
    Batch* current_ = nullptr;
    int nextPiece_ = 0;
    bool ended_ = false;   // the end of the pieces has been reached
    bool failed_ = false;  // ...through damaged or cut-off data
    const unsigned char* chunk_ = nullptr;
    int32_t chunkLen_ = 0;
    int32_t chunkPos_ = 0;
    std::string line_;
    std::size_t maxLine_;
    uint64_t lineNo_ = 0;  // lines returned so far
    ProgressMeter meter_;
};

// Cuts the text before the first space off line and leaves at most 999
// characters of what follows the space; without a space the field is empty
// and the line keeps its first 999 characters.
std::string_view CutField(std::string_view& line);
std::string CutField(std::string& line);

// A field in minutes of arc ("." or altDecimalSep as decimal mark), in radians.
double ReadMinutes(std::string_view& line, char altDecimalSep = ',');
// A field of signed 32-bit Unix seconds, as a day count.
double ReadUnixTime(std::string_view& line);

// Handles one non-empty line: a point line (first character a digit or "-")
// or a keyword line. Waypoints go to out as soon as they are complete.
void ClassifyLine(ConvContext& ctx, OlexRunState& st, RovaWriter& out, std::string_view line);
// Names the pending point, writes its waypoint line and files it in the
// current route.
void EmitWaypoint(OlexRunState& st, RovaWriter& out);

// Reads a whole source into st and writes its waypoints; ends by writing a
// pending point. Throws OlexSourceError, GzipHeaderError, GzipDamagedError,
// OlexLineError and WriteError.
void ReadOlexSource(ConvContext& ctx, OlexRunState& st, RovaWriter& out, const std::string& path, bool gzip);

}  // namespace dedevuru
