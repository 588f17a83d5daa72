// Format detection; see formatdetect.h.
#include "convert/formatdetect.h"

#include <array>
#include <optional>

#include "convert/driver.h"
#include "core/text/fields.h"
#include "core/text/vocabulary.h"

namespace dedevuru {

namespace {

constexpr std::array<std::string_view, 9> kOlexKeywords = {
    "Rute", "Plottsett", "Navn", "Linjefarge", "MTekst", "Rutetype", "Mtype", "Fikspos", "Ferdig",
};

bool IsRovaLetter(char c) {
    switch (c) {
        case 'H': case 'I': case 'S': case 'M': case 'U': case 'F': case 'W': case 'T': case 'R':
            return true;
        default:
            return false;
    }
}

// A point line: latitude, longitude, time and a known symbol name.
bool IsOlexPointLine(std::string_view line) {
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
    return SymbolIndex(line.substr(pos)) > 0;
}

// What one line says: Olex, ROVA, or nothing.
std::optional<FileFormat> LineVerdict(std::string_view line) {
    std::size_t b = 0;
    while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
    line.remove_prefix(b);
    if (line.empty()) return std::nullopt;
    std::string_view keyword = line.substr(0, line.find(' '));
    for (std::string_view k : kOlexKeywords)
        if (keyword == k) return FileFormat::Olex;
    const char c = line[0];
    if ((c >= '0' && c <= '9') || c == '-') {
        if (IsOlexPointLine(line)) return FileFormat::Olex;
        return std::nullopt;
    }
    if (IsRovaLetter(c) && (line.size() == 1 || line[1] == ' ' || line[1] == '\t' || line[1] == ','))
        return FileFormat::Rova;
    return std::nullopt;
}

}  // namespace

FileFormat FormatFromExtension(std::string_view path) {
    const std::string ext = FoldCase(ExtensionOf(path));
    if (ext == ".GZ") return FileFormat::OlexGzip;
    if (ext == ".OLX") return FileFormat::Olex;
    return FileFormat::Rova;
}

FileFormat DetectFileFormat(std::string_view head, std::string_view path) {
    if (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1F && static_cast<unsigned char>(head[1]) == 0x8B)
        return FileFormat::OlexGzip;
    // Both formats end their data at a byte 1A.
    head = head.substr(0, head.find('\x1A'));
    std::size_t pos = 0;
    while (pos < head.size()) {
        std::size_t end = head.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = head.size();
        if (std::optional<FileFormat> f = LineVerdict(head.substr(pos, end - pos))) return *f;
        pos = end + 1;
    }
    return FormatFromExtension(path);
}

}  // namespace dedevuru
