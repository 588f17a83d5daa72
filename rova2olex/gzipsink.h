// A byte sink that compresses everything written to it into one gzip member
// (RFC 1952) on another sink: a fixed 10-byte header (no name, no time, no
// flags), raw deflate at the default level, and the CRC-32 and length trailer
// written on Close. Input is gathered into large pieces before deflate runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <zlib.h>

#include "sink.h"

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

    void Write(std::string_view bytes) override;
    // Finishes the member (deflate end, trailer) and closes the sink beneath.
    void Close() override;

private:
    void Init();
    void Deflate(int flush);
    std::unique_ptr<ByteSink> owned_;
    ByteSink* under_;
    z_stream strm_{};
    bool ready_ = false;   // deflate state allocated
    bool closed_ = false;
    uint32_t crc_ = 0;
    uint32_t length_ = 0;  // modulo 2^32
    std::string in_;
    std::string out_;
};

}  // namespace dedevuru
