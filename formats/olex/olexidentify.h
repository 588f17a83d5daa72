// Whether the first bytes of a file speak for an Olex route and mark file.
#pragma once

#include <cstddef>
#include <string_view>

namespace dedevuru::olex {

// The gzip signature 1F 8B, which only Olex files (gzip-compressed) carry.
bool IsGzip(std::string_view head);

// The offset in head (the first bytes of a plain file) of the first line
// that speaks for Olex, or npos: a keyword line ("Rute", "Plottsett",
// "Navn", "Linjefarge", "MTekst", "Rutetype", "Mtype", "Fikspos", "Ferdig")
// or a point line (latitude, longitude, time and a known symbol name). The
// data ends at a byte 1A.
std::size_t Identify(std::string_view head);

}  // namespace dedevuru::olex
