// ROVA identification; see rovaidentify.h.
#include "formats/rova/rovaidentify.h"

namespace dedevuru::rova {

namespace {

// Finds the first line of a file's head that looks like a ROVA record, testing each line's first
// byte after blanks and tabs.
bool IsRecordLetter(char c) {
    switch (c) {
        case 'H': case 'I': case 'S': case 'M': case 'U': case 'F': case 'W': case 'T': case 'R':
            return true;
        default:
            return false;
    }
}

bool SpeaksForRova(std::string_view line) {
    std::size_t b = 0;
    while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
    line.remove_prefix(b);
    if (line.empty() || !IsRecordLetter(line[0])) return false;
    // "W 001" passes, "Where" does not.
    return line.size() == 1 || line[1] == ' ' || line[1] == '\t' || line[1] == ',';
}

}  // namespace

std::size_t Identify(std::string_view head) {
    head = head.substr(0, head.find('\x1A'));
    for (std::size_t pos = 0; pos < head.size();) {
        std::size_t end = head.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = head.size();
        if (SpeaksForRova(head.substr(pos, end - pos))) return pos;
        // Between CR and LF this yields an empty line, which is rejected, so CR LF needs no
        // special case.
        pos = end + 1;
    }
    return std::string_view::npos;
}

}  // namespace dedevuru::rova
