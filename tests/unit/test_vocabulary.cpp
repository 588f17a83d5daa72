// Olex symbol, colour and layer vocabularies.
#include <gtest/gtest.h>

#include "core/text/fields.h"

namespace dedevuru {
namespace {

TEST(Vocabulary, SymbolIndexFoldsOnlyAsciiLetters) {
    struct Case {
        const char* name;
        int32_t index;
    } cases[] = {
        {"brunsirkel", 4}, {"Sporsmal", 22}, {"Vrak3", -1}, {"", -1}, {"Anker", 1}, {"VRAK2", 24},
        {"gr\xF8nnkryss", 10},  // first spelling, "ø" compared exactly
        {"GRONNKRYSS", 10},     // second spelling
        {"GR\xD8NNKRYSS", -1},  // capital "Ø" is not folded
        {"Bl\xE5kryss", 2}, {"blakryss", 2}, {"Blakryss|Blaramme", -1}, {" Anker", -1},
        {"Gronnpyramide", 11}, {"Gronnpyramidene", -1}, {"Gronnpyramid", -1},  // the longest, and around it
    };
    for (const Case& c : cases) EXPECT_EQ(SymbolIndex(c.name), c.index) << c.name;
}

TEST(Vocabulary, SymbolNameIsFirstSpelling) {
    EXPECT_EQ(SymbolName(22), "Sp\xF8rsm\xE5l");
    EXPECT_EQ(SymbolName(1), "Anker");
    EXPECT_EQ(SymbolName(4), "Brunsirkel");
    EXPECT_EQ(SymbolName(20), "R\xF8" "dpyramide");
    for (int32_t i = 1; i <= 24; ++i) EXPECT_EQ(SymbolIndex(SymbolName(i)), i) << i;
}

TEST(Vocabulary, Colours) {
    EXPECT_EQ(ColourIndex("blue"), 1);
    EXPECT_EQ(ColourIndex("Orange"), 0);
    EXPECT_EQ(ColourIndex("YELLOW"), 6);
    EXPECT_EQ(OlexColour("Purple"), "Lilla");
    EXPECT_EQ(OlexColour("Blue"), "Bl\xE5");
    EXPECT_EQ(OlexColour("green"), "Gr\xF8nn");
    EXPECT_EQ(OlexColour("Red"), "R\xF8" "d");
    EXPECT_EQ(OlexColourWord(7), "Svart");
    EXPECT_EQ(OlexColourWord(-1), "Svart");
    EXPECT_EQ(OlexColourWord(6), "Gul");
    // Black is a name although its index is that of any unknown text.
    const std::pair<const char*, bool> names[] = {{"black", true}, {"BROWN", true}, {"Yellow", true},
                                                  {"Orange", false}, {"", false}, {"Blu", false}, {"Bl\xE5", false}};
    for (auto [name, known] : names) EXPECT_EQ(IsColourName(name), known) << name;
}

TEST(Vocabulary, LayerMaskSumsCodes) {
    struct Case {
        const char* codes;
        int32_t mask;
    } cases[] = {
        {"J", 512}, {"b1", 2048}, {"A,B", 3}, {"A, B", 1}, {"", 0}, {"A3", 1073741824},
        {"K,J2", 536870912}, {"A,A", 2}, {"B3", 0}, {"A4", 0}, {"J1", 524288}, {"A2", 1048576},
        {"A,", 1}, {",A", 1}, {"a,b,c,d,e,f,g,h,i,j", 1023}, {"AB", 0},
        {"A3,A3", INT32_MIN},  // the sum wraps like the 32-bit mask it is
    };
    for (const Case& c : cases) EXPECT_EQ(LayerMask(c.codes), c.mask) << c.codes;
}

}  // namespace
}  // namespace dedevuru
