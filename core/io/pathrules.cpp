// Path rules; see pathrules.h.
#include "core/io/pathrules.h"

#include <algorithm>

#include "core/io/platform.h"
#include "core/text/fields.h"

namespace dedevuru {

namespace {
bool IsFolderSeparator(char c) {
#ifdef _WIN32
    // Counting the colon splits a drive-relative path such as "C:a.txt" into "C:" and "a.txt".
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

std::size_t NameStart(std::string_view path) {
    // i stays one past the byte tested, so the unsigned index never wraps and an empty path gives
    // 0.
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsFolderSeparator(path[i - 1])) return i;
    return 0;
}

std::size_t ExtensionStart(std::string_view path) {
    std::size_t start = NameStart(path);
    std::size_t dot = path.rfind('.');
    // A dot before the name belongs to a folder: "a.b/c" has no extension, and the returned size
    // makes the callers' substr empty.
    if (dot == std::string_view::npos || dot < start) return path.size();
    return dot;
}
}  // namespace

std::string FolderPart(std::string_view path) { return std::string(path.substr(0, NameStart(path))); }

std::string FileNamePart(std::string_view path) { return std::string(path.substr(NameStart(path))); }

std::string ExtensionOf(std::string_view path) { return std::string(path.substr(ExtensionStart(path))); }

std::string ShortenedName(std::string_view name, std::size_t maxBytes) {
    if (name.size() <= maxBytes) return std::string(name);
    // name[cut] is the first byte dropped; while it is a UTF-8 continuation byte, the cut would
    // split a character. "aé" (3 bytes) at 2 backs up to "a".
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return std::string(name.substr(0, cut));
}

std::string StripExt(std::string_view name) {
    // The 10 includes the dot: "a.abcdefghijkl" has a 13-byte extension and becomes "a.ab".
    std::size_t k = std::min<std::size_t>(name.size() - ExtensionStart(name), 10);
    return std::string(name.substr(0, name.size() - k));
}

bool SameExtension(std::string_view a, std::string_view b) {
    return FoldCase(ExtensionOf(a)) == FoldCase(ExtensionOf(b));
}

bool WildcardMatch(std::string_view mask, std::string_view name) {
    std::string m = FoldCase(mask), n = FoldCase(name);
    // Iterative matcher with one backtrack point for the last "*".
    std::size_t mi = 0, ni = 0, starM = std::string::npos, starN = 0;
    while (ni < n.size()) {
        if (mi < m.size() && (m[mi] == '?' || m[mi] == n[ni])) {
            ++mi;
            ++ni;
        } else if (mi < m.size() && m[mi] == '*') {
            // The star first matches nothing; both positions are kept for a retry.
            starM = mi++;
            starN = ni;
        } else if (starM != std::string::npos) {
            // The last star takes one more byte and matching resumes behind it: "*ab" on "aab"
            // fails at the second "a", then succeeds from there.
            mi = starM + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == '*') ++mi;
    return mi == m.size();
}

std::vector<std::string> MatchingFiles(const std::string& pattern) {
    std::vector<std::string> names;
    const std::string mask = FileNamePart(pattern);
    // A pattern ending in a separator lists nothing.
    if (mask.empty()) return names;
    std::vector<std::string> files;
    // A false return looks the same to the caller as no match.
    if (!platform::RegularFilesIn(FolderPart(pattern), files)) return names;
    for (std::string& name : files)
        if (WildcardMatch(mask, name)) names.push_back(std::move(name));
    // Byte order, so "B" comes before "a" although matching ignores case.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace dedevuru
