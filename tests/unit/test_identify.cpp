// Each format says where the first bytes of a file first speak for it; the
// chooser takes the earlier line.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "formats/olex/olexidentify.h"
#include "formats/rova/rovaidentify.h"

namespace dedevuru {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

TEST(Identify, TheFirstLineThatSpeaksForEachFormat) {
    struct Case {
        const char* what;
        std::string head;
        std::size_t olex, rova;  // offsets of the first line speaking for each
    } cases[] = {
        {"empty", "", kNone, kNone},
        {"Olex keyword first", "Rute uten navn\nW A N58 E10\n", 0, 15},
        {"indented keyword", "  \tPlottsett 8\n", 0, kNone},
        {"a keyword needs its word", "Rutex\nNavnet\n", kNone, kNone},
        {"Olex point line", "\n3600.5 -300 1262304000 Anker\n", 1, kNone},
        {"a point without a known symbol", "3600.5 300 1262304000 Nothing\n", kNone, kNone},
        {"ROVA header after blank lines", "\r\n\r\nH  SOFTWARE\r\n", kNone, 4},
        {"ROVA letter alone, with tab or comma", "x\rI\nW\tA\nT,1\n", kNone, 2},
        {"ROVA letter needs a separator", "Hello\nWaypoint\n", kNone, kNone},
        {"the data ends at 1A", std::string("x\n\x1A") + "Rute a\nW A\n", kNone, kNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(olex::Identify(c.head), c.olex) << c.what;
        EXPECT_EQ(rova::Identify(c.head), c.rova) << c.what;
    }
}

TEST(Identify, OnlyOlexFilesCarryTheGzipSignature) {
    EXPECT_TRUE(olex::IsGzip(std::string("\x1F\x8B\x08", 3)));
    EXPECT_FALSE(olex::IsGzip(std::string("\x1F", 1)));
    EXPECT_FALSE(olex::IsGzip("Rute"));
}

}  // namespace
}  // namespace dedevuru
