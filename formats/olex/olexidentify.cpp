// Olex identification; see olexidentify.h.
#include "formats/olex/olexidentify.h"

#include <array>

#include "core/text/vocabulary.h"

namespace dedevuru::olex {

namespace {

constexpr std::array<std::string_view, 9> kKeywords = {
    "Rute", "Plottsett", "Navn", "Linjefarge", "MTekst", "Rutetype", "Mtype", "Fikspos", "Ferdig",
};

// A point line: latitude, longitude, time and a known symbol name.
bool IsPointLine(std::string_view line) {
    // Each of the three fields must be non-empty and end at exactly one space, so a doubled space
    // fails the line. Only the characters are checked, so "1-2,.3" passes as a number.
    std::size_t pos = 0;
    for (int field = 0; field < 3; ++field) {
        std::size_t space = line.find(' ', pos);
        if (space == std::string_view::npos || space == pos) return false;
        for (std::size_t i = pos; i < space; ++i) {
            char c = line[i];
            if (!((c >= '0' && c <= '9') || c == '-' || c == '.' || c == ',')) return false;
        }
        pos = space + 1;
    }
    // All that remains is the name, inner spaces included; an index of 0 or below means unknown,
    // as in the reader.
    return SymbolIndex(line.substr(pos)) > 0;
}

bool SpeaksForOlex(std::string_view line) {
    std::size_t b = 0;
    while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
    line.remove_prefix(b);
    if (line.empty()) return false;
    // Without a space, find gives npos and substr keeps the whole line, so a bare "Ferdig" still
    // matches.
    std::string_view keyword = line.substr(0, line.find(' '));
    for (std::string_view k : kKeywords)
        if (keyword == k) return true;
    const char c = line[0];
    return ((c >= '0' && c <= '9') || c == '-') && IsPointLine(line);
}

}  // namespace

bool IsGzip(std::string_view head) {
    return head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1F &&
           static_cast<unsigned char>(head[1]) == 0x8B;
}

std::size_t Identify(std::string_view head) {
    // Without a 1A byte the whole head is kept.
    head = head.substr(0, head.find('\x1A'));
    for (std::size_t pos = 0; pos < head.size();) {
        std::size_t end = head.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = head.size();
        if (SpeaksForOlex(head.substr(pos, end - pos))) return pos;
        // CR LF yields an empty line between the two, which SpeaksForOlex refuses: "x\r\nRute"
        // gives offset 3.
        pos = end + 1;
    }
    return std::string_view::npos;
}

}  // namespace dedevuru::olex
