// gzip member writer over zlib's raw deflate; see gzipsink.h.
#include "core/io/gzipsink.h"

#include <algorithm>

#include <zlib.h>

namespace dedevuru {

namespace {
// Input is compressed in pieces of this size; compressed output is handed on
// in pieces of at most this size.
constexpr std::size_t kInputPiece = 256 * 1024;
constexpr std::size_t kOutputPiece = 256 * 1024;

void PutLE32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

GzipSink::GzipSink(ByteSink& under) : under_(&under), strm_(std::make_unique<z_stream>()) { Init(); }

GzipSink::GzipSink(std::unique_ptr<ByteSink> under)
    : owned_(std::move(under)), under_(owned_.get()), strm_(std::make_unique<z_stream>()) {
    Init();
}

void GzipSink::Init() {
    // ID1 ID2, CM deflate, FLG none, MTIME 0, XFL 0, OS 0.
    static constexpr char kHeader[10] = {'\x1F', '\x8B', '\x08', 0, 0, 0, 0, 0, 0, 0};
    under_->Write(std::string_view(kHeader, sizeof kHeader));
    crc_ = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
}

// The compressor and its buffers (some hundred kilobytes) are set up when
// the first data comes: a run that fails before its first point has none.
void GzipSink::StartDeflate() {
    if (deflateInit2(strm_.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw WriteError("cannot start gzip compression");
    ready_ = true;
    out_.reset(new char[kOutputPiece]);  // written by deflate before it is read: not cleared
}

GzipSink::~GzipSink() {
    helper_.Stop();
    if (ready_) deflateEnd(strm_.get());
}

void GzipSink::Write(std::string_view bytes) {
    if (closed_) throw WriteError("write after close");
    if (!bytes.empty() && in_.capacity() < kInputPiece) in_.reserve(kInputPiece);
    while (!bytes.empty()) {
        std::size_t n = std::min(bytes.size(), kInputPiece - in_.size());
        in_.append(bytes.substr(0, n));
        bytes.remove_prefix(n);
        if (in_.size() == kInputPiece) HandOff();
    }
}

// Runs on the helper thread, or on the caller's while the helper is idle;
// the helper's hand-over orders the two.
void GzipSink::Deflate(std::string& in, bool last) {
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    if (!ready_) StartDeflate();
    strm_->next_in = reinterpret_cast<Bytef*>(in.data());
    strm_->avail_in = static_cast<uInt>(in.size());
    for (;;) {
        strm_->next_out = reinterpret_cast<Bytef*>(out_.get());
        strm_->avail_out = static_cast<uInt>(kOutputPiece);
        int ret = deflate(strm_.get(), flush);
        if (ret == Z_STREAM_ERROR) throw WriteError("gzip compression failed");
        std::size_t produced = kOutputPiece - strm_->avail_out;
        if (produced > 0) under_->Write(std::string_view(out_.get(), produced));
        if (last) {
            if (ret == Z_STREAM_END) break;
        } else if (strm_->avail_in == 0 && strm_->avail_out != 0) {
            break;
        }
    }
    in.clear();
}

// On the caller's thread: the helper's deflate is the slower side.
void GzipSink::Count(const std::string& in) {
    crc_ = static_cast<uint32_t>(crc32(crc_, reinterpret_cast<const Bytef*>(in.data()), static_cast<uInt>(in.size())));
    length_ += static_cast<uint32_t>(in.size());
}

void GzipSink::HandOff() {
    Count(in_);
    try {
        helper_.Hand(in_);
    } catch (...) {
        closed_ = true;  // nothing more can be made of this member
        throw;
    }
    if (in_.capacity() < kInputPiece) in_.reserve(kInputPiece);
}

void GzipSink::Close() {
    if (closed_) return;
    closed_ = true;  // also when a failure of an earlier piece surfaces here
    helper_.Finish();
    helper_.Stop();
    Count(in_);
    Deflate(in_, true);
    std::string trailer;
    PutLE32(trailer, crc_);
    PutLE32(trailer, length_);
    under_->Write(trailer);
    under_->Close();
}

}  // namespace dedevuru
