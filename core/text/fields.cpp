// Text primitives; see fields.h.
#include "core/text/fields.h"

#include <cstring>

namespace dedevuru {

namespace {

// Signed, so that width - n in the padding functions can go negative instead of wrapping round.
int Len(std::string_view s) { return static_cast<int>(s.size()); }

}  // namespace

std::string_view StripSpaces(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

// Text longer than width loses its end: "abc" becomes "ab" at width 2 and gains two spaces at
// width 5.
std::string PadRight(std::string_view text, int width) {
    int n = Len(text);
    if (width - n >= 1) return std::string(text) + std::string(static_cast<std::size_t>(width - n), ' ');
    if (width <= 0) return {};
    return std::string(text.substr(0, static_cast<std::size_t>(width)));
}

std::string PadLeft(std::string_view text, int width) {
    int n = Len(text);
    if (width - n >= 1) return std::string(static_cast<std::size_t>(width - n), ' ') + std::string(text);
    if (width <= 0) return {};
    // The cut drops the front and keeps the end: "12345" at width 3 gives "345".
    return std::string(text.substr(static_cast<std::size_t>(n - width)));
}

std::string TrimSpaces(std::string_view text) { return std::string(StripSpaces(text)); }

namespace {
// NextWord and NextField share one shape: skip runs of `skip`, take up to the next `skip`.
std::string_view NextToken(std::string_view line, int& pos, char skip) {
    // pos counts from 1, and len + 1 means the line is used up. Because runs of skip are passed
    // over, empty fields are not reported: "a,,b" yields "a", then "b".
    int len = Len(line);
    if (pos > len) return {};
    int i = pos < 1 ? 1 : pos;
    while (i <= len && line[static_cast<std::size_t>(i - 1)] == skip) ++i;
    if (i > len) {
        pos = len + 1;
        return {};
    }
    int j = i;
    while (j <= len && line[static_cast<std::size_t>(j - 1)] != skip) ++j;
    // pos stays on the delimiter itself; the next call skips it.
    pos = j;
    return line.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - i));
}
}  // namespace

std::string NextWord(std::string_view line, int& pos) { return std::string(NextToken(line, pos, ' ')); }

// The result points into line, so it is valid only as long as those characters are. A field of
// spaces alone comes back empty although pos has moved on, so an empty result does not prove the
// end of the line.
std::string_view NextFieldView(std::string_view line, int& pos, char delimiter) {
    return StripSpaces(NextToken(line, pos, delimiter));
}

std::string NextField(std::string_view line, int& pos, char delimiter) {
    return std::string(NextFieldView(line, pos, delimiter));
}

std::string FixedField(std::string_view line, int& pos, int width) {
    int len = Len(line);
    if (pos > len) return {};
    if (width < 0) width = 0;
    int s = pos < 1 ? 1 : pos;
    while (s <= len && line[static_cast<std::size_t>(s - 1)] == ' ') ++s;
    if (s > len) {
        pos = len + 1;
        return {};
    }
    std::string result = TrimSpaces(Sub(line, static_cast<std::size_t>(s - 1), static_cast<std::size_t>(width)));
    // The rest of a word longer than width is passed over, not left for the next call: "abcdef gh"
    // at width 3 gives "abc" and leaves pos at 7, the space.
    int p = s + width;
    while (p <= len && line[static_cast<std::size_t>(p - 1)] != ' ') ++p;
    pos = p;
    return result;
}

std::string WidthField(std::string_view line, int& pos, int width) {
    int len = Len(line);
    if (pos > len) {
        pos = len + 1;
        return {};
    }
    if (width < 0) width = 0;
    int p0 = pos < 1 ? 1 : pos;
    int b = p0;
    for (;;) {
        // Only width columns are searched for a first character; if all are blank, the field is
        // empty and pos still moves past it, which keeps later columns in step.
        if (b == p0 + width) {
            pos = p0 + width;
            return {};
        }
        if (b > len) {
            pos = len + 1;
            return {};
        }
        if (line[static_cast<std::size_t>(b - 1)] != ' ') break;
        ++b;
    }
    int rest = len - b + 1;
    // The width counts from the first non-space, not from pos: "  12345678" at width 4 gives
    // "1234" and sets pos to 7. Trailing spaces are kept.
    if (rest > width) {
        pos = b + width;
        return std::string(line.substr(static_cast<std::size_t>(b - 1), static_cast<std::size_t>(width)));
    }
    pos = len + 1;
    return std::string(line.substr(static_cast<std::size_t>(b - 1)));
}

void ReplaceChar(char from, char to, std::string& text) {
    if (from == to) return;
    for (char& c : text)
        if (c == from) c = to;
}

void BlankChar(char c, std::string& text) { ReplaceChar(c, ' ', text); }

bool BlankControls(std::string& text, std::size_t from) {
    bool any = false;
    for (std::size_t i = from; i < text.size(); ++i) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and
        // accented letters would be blanked too.
        if (static_cast<unsigned char>(text[i]) < 0x20) {
            text[i] = ' ';
            any = true;
        }
    }
    return any;
}

// Only a to z change; accented bytes stay as they are, unlike in FoldCase1252.
std::string FoldCase(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace dedevuru
