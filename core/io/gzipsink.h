// A byte sink that compresses everything written to it into one gzip member
// (RFC 1952) on another sink: a fixed 10-byte header (no name, no time, no
// flags), raw deflate at the default level, and the CRC-32 and length trailer
// written on Close. Input is gathered into large pieces; once a file is large
// enough to fill one, each full piece is compressed on a helper thread while
// the caller goes on producing the next, so producing the text and
// compressing it overlap. The bytes written do not depend on this.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>


#include "core/io/pipeline.h"
#include "core/io/sink.h"

struct z_stream_s;

namespace dedevuru {

class GzipSink : public ByteSink {
public:
    // Writes into `under`, which must outlive this sink.
    explicit GzipSink(ByteSink& under);
    // Takes ownership of `under`.
    explicit GzipSink(std::unique_ptr<ByteSink> under);
    ~GzipSink() override;
    GzipSink(const GzipSink&) = delete;
    GzipSink& operator=(const GzipSink&) = delete;

    // A failure of the sink beneath (WriteError) may surface on a later Write
    // or on Close, as the compression of earlier pieces runs behind.
    void Write(std::string_view bytes) override;
    // Finishes the member (deflate end, trailer) and closes the sink beneath.
    void Close() override;

private:
    void Init();
    void HandOff();  // gives the full input piece to the helper
    void Count(const std::string& in);  // the trailer's CRC-32 and length
    void StartDeflate();
    // Compresses in; last ends the deflate stream.
    void Deflate(std::string& in, bool last);

    std::unique_ptr<ByteSink> owned_;
    ByteSink* under_;
    std::unique_ptr<z_stream_s> strm_;  // zlib's state, inside gzipsink.cpp
    bool ready_ = false;   // deflate state allocated
    bool closed_ = false;
    uint32_t crc_ = 0;
    uint32_t length_ = 0;  // modulo 2^32
    std::string in_;       // the piece being filled
    std::unique_ptr<char[]> out_;
    // Compresses the full pieces; last, so it stops before what it uses goes.
    Consumer<std::string> helper_{[this](std::string& piece) { Deflate(piece, false); }};
};

}  // namespace dedevuru
