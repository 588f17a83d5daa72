// Helpers shared by the Olex-to-ROVA tests: gzip members built in memory
// (with chosen header fields and trailers) and the ROVA header as bytes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

namespace dedevuru::testing {

// Raw deflate data of the bytes (no header, no trailer).
inline std::string RawDeflate(const std::string& data) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&zs, static_cast<uLong>(data.size())) + 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    int ret = deflate(&zs, Z_FINISH);
    deflateEnd(&zs);
    if (ret != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(zs.total_out);
    return out;
}

inline std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

inline std::string GzipTrailer(const std::string& data) {
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    return Le32(static_cast<uint32_t>(crc)) + Le32(static_cast<uint32_t>(data.size()));
}

// The plain 10-byte gzip header: no flags, no time, Unix.
inline std::string GzipHeader(unsigned char flags = 0) {
    return std::string("\x1F\x8B\x08", 3) + static_cast<char>(flags) + std::string(4, '\0') + std::string("\x00\x03", 2);
}

// A whole one-member gzip file of the bytes.
inline std::string Gzip(const std::string& data) { return GzipHeader() + RawDeflate(data) + GzipTrailer(data); }

inline std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t e = text.find("\r\n", start);
        if (e == std::string::npos) break;
        lines.push_back(text.substr(start, e - start));
        start = e + 2;
    }
    if (start < text.size()) lines.push_back(text.substr(start));  // an unterminated tail
    return lines;
}

// The 14 header lines every ROVA target starts with.
inline std::string RovaHeaderBytes() {
    return "H  SOFTWARE NAME & VERSION\r\n"
           "I  ROVA 5.12 01 FREEWARE VERSION\r\n"
           "S DateFormat=dd/mm/yy\r\n"
           "S Timezone=+00:00\r\n"
           "S Precision=H\r\n"
           "S SymbolSet=20\r\n"
           "\r\n"
           "H R DATUM\r\n"
           "M E               WGS 84 100  0.0000000E+00  0.0000000E+00 0 0 0\r\n"
           "\r\n"
           "H  COORDINATE SYSTEM\r\n"
           "U  LAT LON DM\r\n"
           "\r\n"
           "F ID-------- Latitude      Longitude      Symbol---------- Date       Time     Comment\r\n";
}

// The lines of a ROVA text that start with prefix.
inline std::vector<std::string> LinesStartingWith(const std::string& rova, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : testing::SplitCrLf(rova))
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

// Content with waypoints, routes and tracks, long enough for several chunks.
inline std::string SampleOlex(int routes = 20) {
    std::string s = "Ferdig forenklet\n";
    for (int r = 0; r < routes; ++r) {
        s += "Rute R" + std::to_string(r) + "\nRutetype Linje\n";
        for (int p = 0; p < 5; ++p)
            s += std::to_string(3600 + r) + "." + std::to_string(p) + " " + std::to_string(300 + p) + ".25 " +
                 std::to_string(1262304000 + 60 * p) + " Anker\n";
        s += "Rute Slepestrek\n";
        for (int p = 0; p < 5; ++p)
            s += std::to_string(3700 + r) + " -" + std::to_string(400 + p) + " " + std::to_string(1262304000 + p) +
                 " Brunsirkel\n";
    }
    return s;
}

}  // namespace dedevuru::testing
