// Message texts made to fit a box; see textwrap.h.
#include "textwrap.h"

#include <string_view>

namespace dedevuru::win {

namespace {
// Splits a text at its line ends and cuts each line that is too long into pieces, copying
// everything into one output string. The outer function finds the lines and passes their ends
// through unchanged; the helper adds CR LF only at its own cuts.
bool BreaksAfter(wchar_t c) { return c == L'\\' || c == L'/' || c == L' '; }

void AppendWrapped(std::wstring& out, std::wstring_view line, std::size_t width) {
    while (line.size() > width) {
        std::size_t cut = width;
        // Searches backwards, so the last separator wins and stays at the end of its piece. With
        // width 12, C:\Trips\2024 is cut after 9 characters, at C:\Trips\.
        for (std::size_t i = width; i > 0; --i) {
            if (BreaksAfter(line[i - 1])) {
                cut = i;
                break;
            }
        }
        out.append(line.substr(0, cut));
        out.append(L"\r\n");
        line.remove_prefix(cut);
    }
    out.append(line);
}
}  // namespace

std::wstring WrapLongLines(const std::wstring& text, std::size_t width) {
    // A width of 0 would cut nothing off and loop without end.
    if (width == 0) return text;
    std::wstring out;
    std::wstring_view rest = text;
    for (;;) {
        const std::size_t end = rest.find_first_of(L"\r\n");
        AppendWrapped(out, rest.substr(0, end), width);
        if (end == std::wstring_view::npos) break;
        // The line end as it was (CR LF, LF or CR).
        std::size_t endLen = rest[end] == L'\r' && end + 1 < rest.size() && rest[end + 1] == L'\n' ? 2 : 1;
        out.append(rest.substr(end, endLen));
        rest.remove_prefix(end + endLen);
    }
    return out;
}

}  // namespace dedevuru::win
