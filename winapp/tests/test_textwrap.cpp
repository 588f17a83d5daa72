// Long lines of a message broken for the boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "textwrap.h"

namespace dedevuru::win {
namespace {

struct WrapCase {
    const wchar_t* text;
    std::size_t width;
    const wchar_t* wrapped;
};

class WrapLongLinesTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapLongLinesTest, BreaksOnlyTooLongLines) {
    EXPECT_EQ(WrapLongLines(GetParam().text, GetParam().width), GetParam().wrapped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapLongLinesTest,
    ::testing::Values(
        // Short lines and their line ends stay as they are.
        WrapCase{L"File does not exist:\r\nC:\\a.gz", 20, L"File does not exist:\r\nC:\\a.gz"},
        WrapCase{L"a\nb\r\n\r\nc", 1, L"a\nb\r\n\r\nc"},
        // After the last separator within the width.
        WrapCase{L"C:\\Trips\\2024\\summer\\a.gz", 12, L"C:\\Trips\\\r\n2024\\summer\\\r\na.gz"},
        WrapCase{L"D:/x/yyyyyyy/z.gz", 9, L"D:/x/\r\nyyyyyyy/\r\nz.gz"},
        // No separator within the width: at the width.
        WrapCase{L"abcdefghij", 4, L"abcd\r\nefgh\r\nij"},
        // Exactly the width: no break.
        WrapCase{L"C:\\abc\\def", 10, L"C:\\abc\\def"},
        // Only the long line of several.
        WrapCase{L"Source = C:\\abcdef\\gh.gz\r\nTarget = x", 12,
                 L"Source = C:\\\r\nabcdef\\gh.gz\r\nTarget = x"}));

TEST(WrapLongLines, LosesNoCharacterOfALongPath) {
    std::wstring path = L"\\\\?\\C:";
    for (int i = 0; i < 40; ++i) path += L"\\folder-" + std::to_wstring(i);
    const std::wstring wrapped = WrapLongLines(L"File does not exist:\r\n" + path, 80);
    std::wstring joined;
    std::size_t longest = 0, line = 0;
    for (wchar_t c : wrapped) {
        if (c == L'\r' || c == L'\n') {
            line = 0;
            if (c == L'\n') continue;
        } else {
            longest = std::max(longest, ++line);
        }
        if (c != L'\r') joined += c;
    }
    EXPECT_LE(longest, 80u);
    EXPECT_EQ(joined, L"File does not exist:" + path);
}

}  // namespace
}  // namespace dedevuru::win
