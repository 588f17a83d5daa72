// Text primitives: padding, trimming, tokenizers, number parsing, time and
// coordinate formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "core/text/plaindecimal.h"
#include "core/text/fields.h"

namespace dedevuru {
namespace {

// A text longer than the width is cut on the side where the blanks would go: PadRight keeps the
// first 10 characters of "ABCDEFGHIJKL", PadLeft the last 10, which drops "AB". A text of exactly
// the width comes back unchanged.
TEST(Padding, CutsAndPads) {
    EXPECT_EQ(PadRight("ABCDEFGHIJKL", 10), "ABCDEFGHIJ");
    EXPECT_EQ(PadLeft("ABCDEFGHIJKL", 10), "CDEFGHIJKL");
    EXPECT_EQ(PadLeft("AB", 5), "   AB");
    EXPECT_EQ(PadRight("AB", 5), "AB   ");
    EXPECT_EQ(PadRight("AB", 2), "AB");
    EXPECT_EQ(PadLeft("AB", 2), "AB");
    EXPECT_EQ(PadRight("AB", 0), "");
    // A negative width counts as zero and gives an empty text.
    EXPECT_EQ(PadLeft("AB", -3), "");
    EXPECT_EQ(PadRight("", 3), "   ");
}

TEST(Trim, OnlySpaces) {
    EXPECT_EQ(TrimSpaces("  a b  "), "a b");
    // A tab is not trimmed, and it also stops the trimming at the front, while the blank behind
    // the x still goes.
    EXPECT_EQ(TrimSpaces("\tx "), "\tx");
    EXPECT_EQ(TrimSpaces("    "), "");
    EXPECT_EQ(TrimSpaces(""), "");
}

// One tokenizer call: the text it returns and where it leaves the position.
struct TokenStep {
    std::string text;
    // One-based: in a line of 9 characters, 10 is the position just past the end.
    int pos;
};

// Carries one position through all the steps, so a call starts where the one before it stopped and
// a wrong position also shows up in later steps. The reader is a plain function pointer, which
// accepts lambdas without captures; that is why the callers write width and delimiter into their
// lambdas instead of passing them here.
void ExpectSteps(const char* what, std::string_view line, int start,
                 std::string (*read)(std::string_view, int&), const std::vector<TokenStep>& steps) {
    int pos = start;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::string got = read(line, pos);
        EXPECT_EQ(got, steps[i].text) << what << " '" << line << "' step " << i;
        EXPECT_EQ(pos, steps[i].pos) << what << " '" << line << "' step " << i;
    }
}

TEST(Tokenizers, NextWordPositions) {
    auto read = [](std::string_view l, int& p) { return NextWord(l, p); };
    // W1 stands at 3 and 4, so the position stops on the blank at 5 and does not skip it yet. The
    // word abc ends at 9, the end of the line, which gives 10; a further call returns an empty
    // text and stays there.
    ExpectSteps("NextWord", "  W1  abc", 1, read, {{"W1", 5}, {"abc", 10}, {"", 10}});
    // With only blanks left the word is empty, and the position still moves to the end: 5 for four
    // characters.
    ExpectSteps("NextWord", "a   ", 1, read, {{"a", 2}, {"", 5}, {"", 5}});
    ExpectSteps("NextWord", "", 1, read, {{"", 1}});
    // A start beyond the end is left as it is, at 7, and not brought back to 4.
    ExpectSteps("NextWord", "abc", 7, read, {{"", 7}});
    // The blank is what separates words here; the tab stays inside the first one.
    ExpectSteps("NextWord", "a\tb c", 1, read, {{"a\tb", 4}, {"c", 6}});
}

TEST(Tokenizers, NextFieldSkipsDelimiterRunsAndTrims) {
    auto semi = [](std::string_view l, int& p) { return NextField(l, p, ';'); };
    auto comma = [](std::string_view l, int& p) { return NextField(l, p, ','); };
    auto space = [](std::string_view l, int& p) { return NextField(l, p, ' '); };
    // The position stops on the first ';' at 2. The next call passes over the whole run, so ";;"
    // does not produce an empty field between x and y.
    ExpectSteps("NextField", "x;;y", 1, semi, {{"x", 2}, {"y", 5}, {"", 5}});
    ExpectSteps("NextField", "a,,b", 1, comma, {{"a", 2}, {"b", 5}});
    // The leading comma is skipped like any run. The field then reaches from 2 to 6 and is trimmed
    // to "a b", with the position on the comma at 7.
    ExpectSteps("NextField", ", a b ,c", 1, comma, {{"a b", 7}, {"c", 9}});
    // A line of delimiters alone gives one empty field and the position size + 1.
    ExpectSteps("NextField", ",,,", 1, comma, {{"", 4}});
    // With a blank as the delimiter the steps are the same as those of NextWord for this line.
    ExpectSteps("NextField", "  W1  abc", 1, space, {{"W1", 5}, {"abc", 10}, {"", 10}});
}

TEST(Tokenizers, FixedField) {
    // In "ABCDEFGH rest" the field starts at 1, and 1 + 6 lands on the G. The position moves on to
    // the blank at 9, so "GH" is dropped and does not turn up as the next field. The next field
    // starts at 10, and 10 + 6 gives 16, past the 13 characters of the line.
    auto w6 = [](std::string_view l, int& p) { return FixedField(l, p, 6); };
    auto w3 = [](std::string_view l, int& p) { return FixedField(l, p, 3); };
    // The position may run past the end: s + width, then on to a blank.
    ExpectSteps("FixedField", "ABCDEFGH rest", 1, w6, {{"ABCDEF", 9}, {"rest", 16}, {"", 16}});
    // The width counts from the first character that is not blank: 3 + 6 gives 9. The six
    // characters taken are "AB CD ", and the trailing blank is trimmed away.
    ExpectSteps("FixedField", "  AB CD  ", 1, w6, {{"AB CD", 9}, {"", 10}});
    // C stands at 5, so the position becomes 5 + 3 = 8 although the line ends at 5.
    ExpectSteps("FixedField", "A B C", 1, w3, {{"A B", 4}, {"C", 8}});
    ExpectSteps("FixedField", "   ", 1, w3, {{"", 4}});
    ExpectSteps("FixedField", "abc", 9, w3, {{"", 9}});
    // Width 0 (an ident column before any width is known) steps over the text.
    auto w0 = [](std::string_view l, int& p) { return FixedField(l, p, 0); };
    // WPT1 fills 2 to 5. The field comes back empty, but the position still passes the whole word
    // and stops on the blank at 6.
    ExpectSteps("FixedField", " WPT1 x", 1, w0, {{"", 6}});
}

TEST(Tokenizers, WidthFieldKeepsInnerAndTrailingSpaces) {
    // Unlike FixedField, this reader cuts strictly by width: "abcdefgh" gives "abcde" and then
    // "fgh", with no moving on to the next blank.
    auto w5 = [](std::string_view l, int& p) { return WidthField(l, p, 5); };
    auto wide = [](std::string_view l, int& p) { return WidthField(l, p, 1000); };
    ExpectSteps("WidthField", "  ab c  ", 1, wide, {{"ab c  ", 9}});
    ExpectSteps("WidthField", "abcdefgh", 1, w5, {{"abcde", 6}, {"fgh", 9}, {"", 9}});
    // Leading blanks use up the width: five of the six are consumed by the first call, which
    // returns nothing. The second starts at 6, passes the last blank and reads the x at 7.
    ExpectSteps("WidthField", "      x", 1, w5, {{"", 6}, {"x", 8}});  // the width runs out in blanks
    ExpectSteps("WidthField", "   ", 1, w5, {{"", 4}});
    // Here a start beyond the end is brought back to size + 1, so 9 becomes 4. NextWord and
    // FixedField leave such a position alone.
    ExpectSteps("WidthField", "abc", 9, w5, {{"", 4}});
}

TEST(Replace, CharAndBlank) {
    std::string s = "a,b,,c";
    ReplaceChar(',', ';', s);
    EXPECT_EQ(s, "a;b;;c");
    // Replacing a character by itself has to finish and change nothing. A loop that searched again
    // from the start until no ';' was left would not end.
    ReplaceChar(';', ';', s);
    EXPECT_EQ(s, "a;b;;c");
    // A blank takes the place of the character, so the length stays the same and ";;" becomes two
    // blanks.
    BlankChar(';', s);
    EXPECT_EQ(s, "a b  c");
    BlankChar(' ', s);
    EXPECT_EQ(s, "a b  c");
}

TEST(Numbers, ParseFloatAcceptsBothDecimalMarks) {
    struct Case {
        const char* text;
        double value;
    } good[] = {
        {"12,5", 12.5}, {"12.5", 12.5}, {" 7 ", 7}, {"-3", -3}, {"+2.25", 2.25}, {"1e3", 1000},
        {"1,5E-2", 0.015}, {"5.", 5}, {".5", 0.5}, {"3623.45678", 3623.45678}, {"-0.0", -0.0},
    };
    // The comparison is exact: a text must give the very double that the compiler makes of the
    // literal, with no tolerance.
    for (const Case& c : good) EXPECT_EQ(ParseFloat(c.text), c.value) << c.text;
    // At most one decimal mark may occur, whichever of the two it is. "inf", "nan", "0x10" and a
    // leading tab are forms that strtod would accept, so they need refusing on their own account.
    // "1e999" is well formed but too large for a double.
    const char* bad[] = {"1.5.2", "", " ", "abc", "1,5,2", "1.5,2", "12a", "--1", "1e", "e5", "inf", "nan",
                         "0x10", "1 2", "\t1", "1e999", "."};
    for (const char* t : bad) EXPECT_THROW(ParseFloat(t), ConversionError) << t;
    // The plain system reading takes only ".".
    EXPECT_THROW(ParseSystemFloat("12,5"), ConversionError);
    // The sign and the point are read the same way as in ParseFloat; the comma is what differs.
    EXPECT_EQ(ParseSystemFloat("-12.5"), -12.5);
}

// The fast reading takes only the plain shapes it is given, and reads them
// to the correctly rounded value.
TEST(Numbers, PlainDecimalShapes) {
    // The first member is the largest number of digits, the second says whether a minus sign is
    // allowed. Digits on both sides of the point count, leading zeros included:
    // "0.000000000000000001" has 1 + 18 = 19 and just fits a point. Nineteen decimal digits always
    // fit in 64 unsigned bits.
    const PlainShape point{19, true}, coordinate{15, false};
    struct Case {
        const char* text;
        PlainShape shape;
        // False means refused, which does not make the text invalid: "1e5" and "+1" are fine
        // numbers for ParseFloat.
        bool taken;
        double value;
    } cases[] = {
        {"3623.45678", point, true, 3623.45678},
        {"-312.25", point, true, -312.25},
        {"-312.25", coordinate, false, 0},        // no sign in a coordinate
        {"5830.5", coordinate, true, 5830.5},
        {"12.", coordinate, true, 12},
        {".5", coordinate, true, 0.5},
        {"0.1", point, true, 0.1},
        {"123456789012345", coordinate, true, 123456789012345.0},
        {"1234567890123456", coordinate, false, 0},  // 16 digits
        {"1234567890123456", point, true, 1234567890123456.0},
        {"9007199254740991", point, true, 9007199254740991.0},  // 2^53 - 1
        {"9007199254740992", point, false, 0},                  // 2^53: left to the general reading
        {"0.000000000000000001", point, true, 1e-18},  // 19 digits
        {"0.0000000000000000001", point, false, 0},      // 20
        {"", point, false, 0},   {".", point, false, 0},    {"-", point, false, 0},
        {"1.2.3", point, false, 0}, {"1e5", point, false, 0}, {"+1", point, false, 0},
        {"1,5", point, false, 0},   {" 1", point, false, 0},  {"--1", point, false, 0},
    };
    for (const Case& c : cases) {
        // A value that no case expects. After a refusal it must still be there, so a caller can go
        // on to another reading without its variable having been touched.
        double v = -7;
        EXPECT_EQ(PlainDecimal(c.text, v, c.shape), c.taken) << c.text;
        EXPECT_EQ(v, c.taken ? c.value : -7) << c.text;
    }
}

// The one-pass reading of the field before a stop character: the same
// shapes as above, the field's length, and nothing without the stop.
TEST(Numbers, PlainDecimalBeforeAStop) {
    const PlainShape point{19, true}, coordinate{15, false};
    struct Case {
        const char* text;
        char stop;
        PlainShape shape;
        bool taken;
        double value;
        // Characters of the field without the stop, sign and point included: "-312.25" has 7.
        std::size_t length;
    } cases[] = {
        {"3623.45678 -312.25 1262304000 Kryss", ' ', point, true, 3623.45678, 10},
        {"-312.25 1262304000", ' ', point, true, -312.25, 7},
        {"5830.5\t0130.25", '\t', coordinate, true, 5830.5, 6},
        {"-5830.5\t", '\t', coordinate, false, 0, 0},  // no sign in a coordinate
        {"12. x", ' ', point, true, 12, 3},
        {".5 x", ' ', point, true, 0.5, 2},
        {"-.5 x", ' ', point, true, -0.5, 3},
        {"1 2", ' ', point, true, 1, 1},
        {"0.000000000000000001 x", ' ', point, true, 1e-18, 20},                  // 19 digits
        {"0.0000000000000000001 x", ' ', point, false, 0, 0},                     // 20
        {"99999999999999999999999999 x", ' ', point, false, 0, 0},                // too many to hold
        {"9007199254740991 x", ' ', point, true, 9007199254740991.0, 16},         // 2^53 - 1
        {"9007199254740992 x", ' ', point, false, 0, 0},                          // 2^53
        {"3623.45678", ' ', point, false, 0, 0},                                  // no stop
        {"3623.45678\t", ' ', point, false, 0, 0},
        {" 1", ' ', point, false, 0, 0},                                          // empty field
        {"- 1", ' ', point, false, 0, 0},     {". 1", ' ', point, false, 0, 0},
        {"1.2.3 x", ' ', point, false, 0, 0}, {"1e5 x", ' ', point, false, 0, 0},
        {"+1 x", ' ', point, false, 0, 0},    {"1,5 x", ' ', point, false, 0, 0},
        {"--1 x", ' ', point, false, 0, 0},   {"", ' ', point, false, 0, 0},
    };
    for (const Case& c : cases) {
        double v = -7;
        // As with v, a refusal must leave the length as it was, so 99 has to survive the call.
        std::size_t length = 99;
        EXPECT_EQ(PlainDecimalBefore(c.text, c.stop, v, length, c.shape), c.taken) << c.text;
        EXPECT_EQ(v, c.taken ? c.value : -7) << c.text;
        EXPECT_EQ(length, c.taken ? c.length : 99) << c.text;
    }
    // Starts at a positive value, so a set sign bit can only come from the reading. The check goes
    // through signbit because -0.0 == 0.0 is true and a comparison would not see the sign.
    double negativeZero = 1;
    std::size_t length = 0;
    ASSERT_TRUE(PlainDecimalBefore("-0.0 x", ' ', negativeZero, length, point));
    EXPECT_TRUE(std::signbit(negativeZero));
}

// The same reading where the end of the text also ends the field.
TEST(Numbers, PlainDecimalBeforeAStopOrTheEnd) {
    const PlainShape point{19, true};
    struct Case {
        const char* text;
        bool taken;
        double value;
        std::size_t length;
    } cases[] = {
        {"3623.45678", true, 3623.45678, 10},
        {"-312.25", true, -312.25, 7},
        {"-312.25 1262304000", true, -312.25, 7},
        {"12.", true, 12, 3},
        {"0.000000000000000001", true, 1e-18, 20},
        {"0.0000000000000000001", false, 0, 0},  // 20 digits
        {"9007199254740992", false, 0, 0},       // 2^53
        {"3623.45678\t", false, 0, 0},
        {"3623.45678\r", false, 0, 0},
        {"1,5", false, 0, 0},
        {"-", false, 0, 0},
        {".", false, 0, 0},
        {"", false, 0, 0},
    };
    // A field ends at a blank or at the end of the text and nowhere else. A trailing tab or
    // carriage return therefore makes the reading refuse, so a line ending in "\r" must have it
    // removed first to be taken here.
    for (const Case& c : cases) {
        double v = -7;
        std::size_t length = 99;
        EXPECT_EQ(PlainDecimalBeforeOrEnd(c.text, ' ', v, length, point), c.taken) << c.text;
        EXPECT_EQ(v, c.taken ? c.value : -7) << c.text;
        EXPECT_EQ(length, c.taken ? c.length : 99) << c.text;
    }
}

// Digits are taken eight at a time where eight bytes are left: every count
// of digits before the end of a word, the characters next to '0' and '9',
// bytes with the top bit set, and runs longer than a word.
TEST(Numbers, ScanDigitsStopsAtTheFirstNonDigit) {
    struct Case {
        // A std::string and not a char pointer, because one case holds a zero byte in the middle
        // and gives its length of 9 explicitly. In the cases with bytes such as "\xB0" the literal
        // is split, or the hex escape would swallow the digits after it.
        std::string text;
        std::size_t digits;
        uint64_t value;
    } cases[] = {
        {"/12345678", 0, 0},
        {"1/2345678", 1, 1},
        {"12:345678", 2, 12},
        {"123 45678", 3, 123},
        {"1234.5678", 4, 1234},
        {"12345\xB0" "678", 5, 12345},
        {"123456\x80" "78", 6, 123456},
        {"1234567\xFF" "8", 7, 1234567},
        {"12345678", 8, 12345678},
        {"12345678 ", 8, 12345678},
        {"00000009 x", 8, 9},
        {"90000000a", 8, 90000000},
        {"1234567890 x", 10, 1234567890},
        {"1234567890123456789 x", 19, 1234567890123456789u},
        {std::string("4711\0" "0000", 9), 4, 4711},
        {"98", 2, 98},  // fewer than eight bytes left
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        uint64_t m = 0;
        const char* begin = c.text.data();
        // Returns a pointer to the first character that is not a digit, and the number of digits
        // follows from the distance to the start. The end pointer tells the scan whether a whole
        // word of eight bytes is left; "98" has to be read without one.
        const char* end = plaindecimal_detail::ScanDigits(begin, begin + c.text.size(), m);
        EXPECT_EQ(static_cast<std::size_t>(end - begin), c.digits) << c.text;
        EXPECT_EQ(m, c.value) << c.text;
    }
    uint64_t m = 7;  // digits go on from what m holds
    const std::string more = "25 x";
    // Two more digits shift the held value by two places: 7 * 100 + 25 = 725. This lets a caller
    // scan the digits before and after a decimal point into one integer.
    plaindecimal_detail::ScanDigits(more.data(), more.data() + more.size(), m);
    EXPECT_EQ(m, 725u);
}

TEST(Numbers, ParseInteger) {
    EXPECT_EQ(ParseInteger(" -42 "), -42);
    EXPECT_EQ(ParseInteger("+7"), 7);
    // An integer allows blanks around it and a sign, but needs at least one digit and no decimal
    // point. The last text has 20 digits and exceeds 64 bits, which must throw and not wrap
    // around.
    for (const char* t : {"", "-", "1.0", "12x", "99999999999999999999"})
        EXPECT_THROW(ParseInteger(t), ConversionError) << t;
}

TEST(Time, NormaliseTime) {
    struct Case {
        const char* in;
        const char* time;
        const char* fraction;
    } cases[] = {
        {"12:34:56.78", "12:34:56", "0.78"},
        {"1:2:3.5", "1:2:3.5", ""},
        {"12.34.56", "12:34:56", ""},
        {"12.34.56.7", "12:34:56.7", ""},
        {"1234", "1234", ""},
        {"12:30", "12:30", ""},
    };
    for (const Case& c : cases) {
        // Both arguments are rewritten in place. The fraction starts as junk so that the cases
        // without one show that it is cleared.
        std::string time = c.in, fraction = "junk";
        NormaliseTime(time, fraction);
        EXPECT_EQ(time, c.time) << c.in;
        EXPECT_EQ(fraction, c.fraction) << c.in;
    }
}

TEST(Time, TzToMinutes) {
    struct Case {
        const char* text;
        int32_t minutes;
    } cases[] = {{"+01:00", 60}, {"-03:30", -210}, {"5", 300}, {"0", 0}, {"+05:45", 345}, {"-00:30", -30}};
    // A number alone means hours, so "5" is 300. The sign covers hours and minutes together:
    // "-03:30" is -(3 * 60 + 30) = -210, and "-00:30" is -30 although its hours are zero.
    for (const Case& c : cases) EXPECT_EQ(TzToMinutes(c.text), c.minutes) << c.text;
    // The hours may not be missing, the minutes must be digits, and a number too large is an error
    // too.
    for (const char* t : {"", ":30", "1:xx", "a", "99999999999"}) EXPECT_THROW(TzToMinutes(t), ConversionError) << t;
}

// The cast rounds the product to a double before it is passed on, whatever the precision of
// DegToRad.
double Deg(double degrees) { return static_cast<double>(degrees * DegToRad); }

TEST(Format, DegMinText) {
    struct Case {
        double degrees;
        // The degree sign is the single byte 0xB0. The literals are split behind it because the
        // hex escape would otherwise take the digits that follow as part of itself.
        const char* text;
    } cases[] = {
        {0, "+0\xB0" "00.00000'"},
        {-10.5, "-10\xB0" "30.00000'"},
        {-0.5, "-0\xB0" "30.00000'"},  // the sign comes from the angle, not the whole degrees
        {60 + 23.45678 / 60, "+60\xB0" "23.45678'"},
        {5 + 12.34567 / 60, "+5\xB0" "12.34567'"},
        {-(121 + 52.34567 / 60), "-121\xB0" "52.34567'"},
        {59 + 5.1 / 60, "+59\xB0" "05.10000'"},
        {10 + 9.999999 / 60, "+10\xB0" "10.00000'"},  // rounds up to 10 minutes: padded after rounding
        {23, "+23\xB0" "00.00000'"},
    };
    for (const Case& c : cases) EXPECT_EQ(DegMinText(Deg(c.degrees)), c.text) << c.degrees;
}

TEST(Format, DegMinTextDoesNotCarryMinutesIntoDegrees) {
    // 59.999995 minutes and more round to "60.00000" while the degrees stay.
    EXPECT_EQ(DegMinText(Deg(7 + 59.999996 / 60)), "+7\xB0" "60.00000'");
    // Just below the point where the minutes turn into 60.00000. The reference further down adds a
    // millionth of a minute first, which makes 59.999994 here and still rounds down to 59.99999.
    EXPECT_EQ(DegMinText(Deg(7 + 59.999993 / 60)), "+7\xB0" "59.99999'");
}

// DegMinText worked out the plain way, with printf's exact rounding.
std::string ReferenceDegMin(double x) {
    long double a = std::fabs(static_cast<long double>(x));
    // The added 1.67e-8 degrees are one millionth of a minute. The sum is rounded to a double
    // before the degrees are cut off, and that rounding is part of the result to be matched.
    double d = static_cast<double>(a * RadToDeg + 1.666666666666666667e-8L);
    // The degrees are fixed before the minutes are rounded, which is why the minutes can print as
    // 60.00000 without a carry.
    double D = std::trunc(d);
    long double M = (static_cast<long double>(d) - D) * 60.0L;
    char minutes[64], text[128];
    std::snprintf(minutes, sizeof minutes, "%.5Lf", M);
    // Padding is decided on the printed minutes: "5.10000" has 7 characters and gets a zero,
    // "10.00000" has 8 and gets none. The sign is taken from x, since D is 0 for half a degree on
    // either side of zero.
    std::snprintf(text, sizeof text, "%c%.0f\xB0%s%s'", x >= 0 ? '+' : '-', D, std::strlen(minutes) < 8 ? "0" : "",
                  minutes);
    return text;
}

TEST(Format, DegMinTextMatchesTheExactReference) {
    // Olex minutes carry up to six decimals, so ties at the fifth are common.
    std::mt19937_64 rng(777);
    // Millionths of a minute: the limit is 10800 minutes, or 180 degrees, in both directions.
    std::uniform_int_distribution<int64_t> micro(-10800000000, 10800000000);
    // Radians, reaching a little beyond pi on both sides.
    std::uniform_real_distribution<double> any(-3.2, 3.2);
    for (int i = 0; i < 200000; ++i) {
        double minutes = static_cast<double>(micro(rng)) / 1e6;
        double x = static_cast<double>(minutes / 60 * DegToRad);
        // ASSERT stops at the first mismatch, which keeps one wrong rounding from filling the log.
        // The generator has a fixed seed, so a failure comes back with the same value.
        ASSERT_EQ(DegMinText(x), ReferenceDegMin(x)) << minutes;
        double y = any(rng);
        ASSERT_EQ(DegMinText(y), ReferenceDegMin(y)) << y;
    }
}

TEST(Format, FixedMatchesPrintfRounding) {
    // The fast integer path must give printf's correctly rounded digits,
    // ties included.
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> dist(-7000.0, 7000.0);
    std::vector<double> values = {0.000005, 0.000015, 0.125, 2.5e-6, 1.000005, 59.999995, 1e10 + 0.5, -0.0,
                                  0.0,      1234.567895, -2.000005};
    for (int i = 0; i < 20000; ++i) values.push_back(dist(rng));
    // Multiples of 0.000005 lie on or right beside a tie at the fifth decimal. The nearest double
    // is often a little to one side, and printf rounds by the double's exact value, so the fast
    // path must not decide by the decimal digits alone.
    for (int i = 0; i < 2000; ++i) values.push_back(std::round(dist(rng) * 200000) / 200000);  // exact halves
    for (double v : values) {
        char expect[64];
        std::snprintf(expect, sizeof expect, "%.5f", v);
        std::string got;
        // Appends to the text it is given, so every value gets a new empty string.
        AppendFixed(got, v, 5);
        ASSERT_EQ(got, expect) << v;
    }
}

TEST(Format, MinutesText) {
    EXPECT_EQ(MinutesText(Deg(1)), "60.00000");
    EXPECT_EQ(MinutesText(Deg(-0.5)), "-30.00000");
    // The minutes are not split into degrees: 58.5 * 60 = 3510.
    EXPECT_EQ(MinutesText(Deg(58.5)), "3510.00000");
    EXPECT_EQ(MinutesText(Deg(10.0875)), "605.25000");
    // Radians from Olex minutes come back as the same minutes.
    for (double m : {3623.45678, -312.34567, 0.00001, 10799.99999})
        EXPECT_EQ(MinutesText(static_cast<double>(m / 60 * DegToRad)), [&] {
            char b[32];
            std::snprintf(b, sizeof b, "%.5f", m);
            return std::string(b);
        }()) << m;
}

TEST(Format, UnixTimeTextRoundsHalfToEven) {
    // 25569 is the day count of 1 January 1970, so half a day more is 43200 seconds.
    EXPECT_EQ(UnixTimeText(25569.5), "43200");
    EXPECT_EQ(UnixTimeText(25569), "0");
    // 1/256 and 3/256 of a day are exactly 337.5 and 1012.5 seconds.
    EXPECT_EQ(UnixTimeText(25569 + 1.0 / 256), "338");
    // 1012.5 goes down to the even 1012, where rounding halves up would give 1013. The case before
    // it goes up, as 338 is the even neighbour of 337.5.
    EXPECT_EQ(UnixTimeText(25569 + 3.0 / 256), "1012");
    EXPECT_EQ(UnixTimeText(25569 - 1.0 / 256), "-338");
    EXPECT_EQ(UnixTimeText(25569 - 1.0 / 86400), "-1");
    EXPECT_EQ(UnixTimeText(1262304000 / 86400.0 + 25569), "1262304000");
    // The last second that a signed 32-bit time can hold.
    EXPECT_EQ(UnixTimeText(2147483647 / 86400.0 + 25569), "2147483647");
}

TEST(Format, DateTimeText) {
    EXPECT_EQ(DateTimeText(25569), "01/01/1970 00:00:00");
    EXPECT_EQ(DateTimeText(1262304000 / 86400.0 + 25569), "01/01/2010 00:00:00");
    EXPECT_EQ(DateTimeText(1262307723 / 86400.0 + 25569), "01/01/2010 01:02:03");
    // Day 0 of the count is 30 December 1899.
    EXPECT_EQ(DateTimeText(0), "30/12/1899 00:00:00");
    // The earliest signed 32-bit time lies before 1970 but still at a positive day count.
    EXPECT_EQ(DateTimeText(-2147483648.0 / 86400.0 + 25569), "13/12/1901 20:45:52");
    EXPECT_EQ(DateTimeText(2147483647.0 / 86400.0 + 25569), "19/01/2038 03:14:07");
    EXPECT_EQ(DateTimeText(60 + 0.5), "28/02/1900 12:00:00");  // 1900 has no 29 February
    EXPECT_EQ(DateTimeText(61), "01/03/1900 00:00:00");
    // Every second of a year-long sweep survives the trip through the day count.
    for (int64_t s = 946684800; s < 946684800 + 366 * 86400; s += 86400 + 3601) {
        // The sweep moves by a day, an hour and a second at a time, so the date and all parts of
        // the time of day change together. It starts on 1 January 2000, a leap year, hence the 366
        // days.
        int64_t days = s / 86400;
        int64_t y;
        unsigned mo, d;
        // CivilFromDays counts from 1899 while s / 86400 counts from 1970, so the 25569 days
        // between them are added.
        CivilFromDays(days + 25569, y, mo, d);
        char expect[32];
        std::snprintf(expect, sizeof expect, "%02u/%02u/%04lld %02lld:%02lld:%02lld", d, mo,
                      static_cast<long long>(y), static_cast<long long>(s % 86400 / 3600),
                      static_cast<long long>(s % 3600 / 60), static_cast<long long>(s % 60));
        EXPECT_EQ(DateTimeText(static_cast<double>(s) / 86400.0 + 25569), expect) << s;
    }
}

TEST(Format, CalendarRoundTrip) {
    EXPECT_EQ(DaysFromCivil(1970, 1, 1), 25569);
    EXPECT_EQ(DaysFromCivil(1899, 12, 30), 0);
    // The day after 29 February 2000, a leap day that a rule without the 400-year exception would
    // miss.
    EXPECT_EQ(DaysFromCivil(2000, 3, 1), 36586);
    // The range runs from before year 0 to beyond the year 10000. The step of 997 days shares no
    // factor with a week or a 400-year cycle of 146097 days, so the samples drift through months
    // and leap years.
    for (int64_t n = -800000; n < 3000000; n += 997) {
        int64_t y;
        unsigned m, d;
        CivilFromDays(n, y, m, d);
        ASSERT_EQ(DaysFromCivil(y, m, d), n);
    }
}

TEST(Format, ExtremeValuesStayDefined) {
    // Nothing here may be undefined behaviour; the texts just have to exist.
    for (double v : {1e300, -1e300, HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        EXPECT_FALSE(DegMinText(v).empty());
        EXPECT_FALSE(MinutesText(v).empty());
        EXPECT_FALSE(UnixTimeText(v).empty());
        // The layout keeps its 19 characters, "dd/mm/yyyy hh:mm:ss", even for infinity and NaN.
        // Converting such a double to an integer is undefined in C++, so it has to be caught
        // before the conversion.
        EXPECT_EQ(DateTimeText(v).size(), 19u);
    }
}

}  // namespace
}  // namespace dedevuru
