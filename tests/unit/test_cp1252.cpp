// Code page 1252 <-> UTF-8 at the desktop program's edge: the letters the
// vocabularies use, the 0x80-0x9F block, the undefined bytes, characters
// outside the code page and malformed UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "core/text/cp1252.h"

namespace dedevuru {
namespace {

struct Pair {
    const char* cp1252;
    const char* utf8;
};

TEST(Cp1252, BothWaysByTable) {
    const Pair pairs[] = {
        {"", ""},
        {"Olex to ROVA", "Olex to ROVA"},
        {"\xB0", "\xC2\xB0"},                          // degree sign
        {"Bl\xE5kryss", "Bl\xC3\xA5kryss"},            // å
        {"Gr\xF8nn", "Gr\xC3\xB8nn"},                  // ø
        {"\xC5\xD8\xC6", "\xC3\x85\xC3\x98\xC3\x86"},  // ÅØÆ
        {"\xFF", "\xC3\xBF"},                          // ÿ
        {"\xA0", "\xC2\xA0"},                          // no-break space
        {"\x80", "\xE2\x82\xAC"},                      // euro sign
        {"\x8A\x9A", "\xC5\xA0\xC5\xA1"},              // Š š
        {"\x83", "\xC6\x92"},                          // ƒ
        {"\x96\x97", "\xE2\x80\x93\xE2\x80\x94"},      // en and em dash
        {"\x9F", "\xC5\xB8"},                          // Ÿ
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // undefined bytes
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(Cp1252ToUtf8(p.cp1252), p.utf8) << p.cp1252;
        EXPECT_EQ(Utf8ToCp1252(p.utf8), p.cp1252) << p.utf8;
    }
}

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

TEST(Cp1252, WhatTheCodePageCannotHoldIsReplaced) {
    const Pair cases[] = {
        {"a?b", "a\xD0\x96" "b"},          // Cyrillic Ж
        {"?", "\xE2\x82\xAD"},             // U+20AD, next to the euro sign
        {"?", "\xF0\x9F\x98\x80"},         // a four-byte character
        {"x?y", "x\xFFy"},                 // a byte that starts nothing
    };
    for (const Pair& p : cases) EXPECT_EQ(Utf8ToCp1252(p.utf8), p.cp1252) << p.utf8;
    // C3 followed by "(", which is no continuation byte: only C3 goes.
    EXPECT_EQ(Utf8ToCp1252("\xC3("), "?(");
    EXPECT_EQ(Utf8ToCp1252("end\xC3"), "end?");
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82", '#'), "##");
    EXPECT_EQ(Utf8ToCp1252("\xD0\x96", '_'), "_");
}

TEST(Cp1252, Utf8Validity) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA5", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\xE5", false},              // code page 1252 å is not UTF-8
        {"Bl\xE5kryss", false},
        {"\xC0\xAF", false},          // overlong "/"
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\x80", false},              // lone continuation byte
        {"\xC3", false},              // cut short
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace dedevuru
