// Positions in units of 10^-5 minutes and Unix seconds as text, read and
// written with integer arithmetic: the accepted shapes, the units, and the
// texts at the edges (rounding, 59.99999 minutes, negative values, the
// largest values, the ends of the four-digit years).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/text/calendar.h"
#include "core/text/minuteunits.h"
#include "core/text/unixdatetext.h"

namespace dedevuru {
namespace {

TEST(MinuteUnits, ReadsThePlainFormWithAtMostFiveDecimals) {
    struct Case {
        const char* text;
        bool endStops;
        bool accepted;
        int32_t units;
        double minutes;
        std::size_t length;
    };
    const Case cases[] = {
        {"3600.12345 x", false, true, 360012345, 3600.12345, 10},
        {"59.99999 x", false, true, 5999999, 59.99999, 8},
        {"-0.00001 x", false, true, -1, -0.00001, 8},
        {"12. x", false, true, 1200000, 12.0, 3},
        {".5 x", false, true, 50000, 0.5, 2},
        {"0000000000000000001 x", false, true, 100000, 1.0, 19},
        {"21474.83647 x", false, true, INT32_MAX, 21474.83647, 11},
        {"-21474.83647 x", false, true, -INT32_MAX, -21474.83647, 12},
        {"312.3 ", false, true, 31230000, 312.3, 5},
        {"312.3", true, true, 31230000, 312.3, 5},
        {"-10800", true, true, -1080000000, -10800.0, 6},
        // Left to the general reading.
        {"312.3", false, false, 0, 0, 0},                 // no space after it
        {"1.123456 x", false, false, 0, 0, 0},            // six decimals
        {"21474.83648 x", false, false, 0, 0, 0},         // beyond 32 bits
        {"00000000000000000001 x", false, false, 0, 0, 0},  // 20 digits
        {"1,5 x", false, false, 0, 0, 0},
        {"+1 x", false, false, 0, 0, 0},
        {"1e3 x", false, false, 0, 0, 0},
        {"- x", false, false, 0, 0, 0},
        {". x", false, false, 0, 0, 0},
        {" 1 x", false, false, 0, 0, 0},
        {"1.2.3 x", false, false, 0, 0, 0},
        {"", true, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MinuteUnits m{7, 7.0};
        std::size_t length = 99;
        const bool accepted = PlainMinuteUnitsBefore(c.text, ' ', c.endStops, m, length);
        ASSERT_EQ(accepted, c.accepted);
        if (!accepted) {
            EXPECT_EQ(m.units, 7);  // untouched
            continue;
        }
        EXPECT_EQ(m.units, c.units);
        EXPECT_EQ(m.minutes, c.minutes);
        EXPECT_EQ(length, c.length);
    }
    // "-0" keeps its sign in the double, as the general reading gives it.
    MinuteUnits m{};
    std::size_t length = 0;
    ASSERT_TRUE(PlainMinuteUnitsBefore("-0 x", ' ', false, m, length));
    EXPECT_EQ(m.units, 0);
    EXPECT_TRUE(std::signbit(m.minutes));
}

// The form Olex writes, read from whole words: one to seven digits, five
// decimals and the stop; anything else is declined (units untouched) for the
// plain reading above, and so is a field with fewer than 17 bytes from its
// start on.
TEST(MinuteUnits, ReadsTheFiveDecimalFormFromWholeWords) {
    struct Case {
        const char* text;
        bool accepted;
        int32_t units;
        std::size_t length;
    };
    const Case cases[] = {
        {"3774.29400 325.45910 1267516546", true, 377429400, 10},
        {"-3357.33965 1812.45817 1326860254", true, -335733965, 11},
        {"955.28649 1456551914 Brunsirkel", true, 95528649, 9},
        {"0.00001 1456551914 Brunsirkel", true, 1, 7},
        {"0000021.00000 1456551914 Brunsirkel", true, 2100000, 13},
        {"21474.83647 1456551914 Brunsirkel", true, INT32_MAX, 11},
        {"-21474.83647 1456551914 Brunsirkel", true, -INT32_MAX, 12},
        {"21474.83648 1456551914 Brunsirkel", false, 0, 0},    // beyond 32 bits
        {"1234567.00000 1456551914 Brunsirkel", false, 0, 0},  // seven digits, too large
        {"12345678.00000 1456551914 Brunsirkel", false, 0, 0},  // eight digits
        {"3774.2940 325.45910 1267516546", false, 0, 0},       // four decimals
        {"3774.294001 325.45910 1267516546", false, 0, 0},     // six decimals
        {"3774.29400x325.45910 1267516546", false, 0, 0},      // no stop after it
        {"3774,29400 325.45910 1267516546", false, 0, 0},
        {".12345 325.45910 1267516546", false, 0, 0},
        {"-.12345 325.45910 1267516546", false, 0, 0},
        {"+3774.29400 325.45910 1267516546", false, 0, 0},
        {"3774.29400 x", false, 0, 0},  // too short to be read in words
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t units = 7;
        std::size_t length = 99;
        ASSERT_EQ(FiveDecimalUnitsBefore(c.text, ' ', units, length), c.accepted);
        EXPECT_EQ(units, c.accepted ? c.units : 7);
        if (c.accepted) {
            EXPECT_EQ(length, c.length);
        }
    }
}

TEST(MinuteUnits, WritesDegreesAndMinutesInAColumn) {
    struct Case {
        int32_t units;
        std::size_t width;
        const char* text;
    };
    const Case cases[] = {
        {360012345, 13, "+60\xB0" "00.12345'"},
        {5999999, 13, " +0\xB0" "59.99999'"},     // 59.99999 minutes stay below the degree
        {6000000, 13, " +1\xB0" "00.00000'"},
        {359999999, 13, "+59\xB0" "59.99999'"},
        {0, 13, " +0\xB0" "00.00000'"},
        {-1, 13, " -0\xB0" "00.00001'"},
        {-540000000, 13, "-90\xB0" "00.00000'"},
        {-1079999999, 14, "-179\xB0" "59.99999'"},
        {1080000000, 14, "+180\xB0" "00.00000'"},
        {31230000, 14, "  +5\xB0" "12.30000'"},
        {600000000, 13, "100\xB0" "00.00000'"},      // too wide: cut on the left
        {INT32_MAX, 14, "+357\xB0" "54.83647'"},
        {-INT32_MAX, 12, "57\xB0" "54.83647'"},
        {-123456789, 16, "   -20\xB0" "34.56789'"},
        {60000, 12, "+0\xB0" "00.60000'"},              // as narrow as it gets
        {-60000, 12, "-0\xB0" "00.60000'"},
        {1234567890, 14, "+205\xB0" "45.67890'"},
        {123456789, 13, "+20\xB0" "34.56789'"},
    };
    for (const Case& c : cases) {
        char out[24];
        std::memset(out, '#', sizeof out);
        PutDegMinUnitsColumn(out + 2, c.units, c.width);
        EXPECT_EQ(std::string(out + 2, c.width), c.text) << c.units;
        // Nothing before or past the column.
        EXPECT_EQ(std::string(out, 2), "##") << c.units;
        EXPECT_EQ(out[2 + c.width], '#') << c.units;
    }
}

TEST(UnixDateTimeText, DatesAndTimesAcrossDaysAndYears) {
    struct Case {
        int64_t seconds;
        const char* text;
    };
    // In this order through one writer: a day that repeats, other days in
    // between and a return to one before, so a kept date must not leak.
    const Case cases[] = {
        {0, "01/01/1970 00:00:00"},
        {86399, "01/01/1970 23:59:59"},
        {-1, "31/12/1969 23:59:59"},
        {86400, "02/01/1970 00:00:00"},
        {951782400, "29/02/2000 00:00:00"},
        {951868799, "29/02/2000 23:59:59"},
        {1262304000, "01/01/2010 00:00:00"},
        {-2209161600, "30/12/1899 00:00:00"},  // day count 0
        {-2209161601, "29/12/1899 23:59:59"},
        {-2147483648, "13/12/1901 20:45:52"},
        {2147483647, "19/01/2038 03:14:07"},
        {kFirstUnixSecond, "01/01/0001 00:00:00"},
        {kLastUnixSecond, "31/12/9999 23:59:59"},
        {-2209161601, "29/12/1899 23:59:59"},
        {951782401, "29/02/2000 00:00:01"},
    };
    UnixDateTimeText writer;
    for (const Case& c : cases) {
        char out[UnixDateTimeText::kLength + 1];
        out[UnixDateTimeText::kLength] = '#';
        writer.Put(out, c.seconds);
        EXPECT_EQ(std::string(out, UnixDateTimeText::kLength), c.text) << c.seconds;
        EXPECT_EQ(out[UnixDateTimeText::kLength], '#') << c.seconds;
    }
}

}  // namespace
}  // namespace dedevuru

namespace dedevuru {
namespace {

TEST(UnixSeconds, RoundedAsTheStandardLibraryRounds) {
    const struct {
        double dayCount;
        int64_t seconds;
    } cases[] = {
        {25569.0, 0},
        {25569.5, 43200},
        {25568.5, -43200},
        {0.0, -2209161600},
        {25569.75, 64800},
        {2958465.9999884259, 253402300799},  // 9999-12-31 23:59:59
    };
    for (const auto& c : cases) EXPECT_EQ(UnixSeconds(c.dayCount), c.seconds) << c.dayCount;
    // Times with fractions of a second on both sides of 1970 and of 1899,
    // against nearbyint (half to even) of the same product.
    for (double day = -700000.0; day < 3000000.0; day += 1234.567891) {
        for (double part : {0.0, 1.0 / 172800.0, 1e-9, -1e-9, 0.4999 / 86400.0, 0.5001 / 86400.0}) {
            const double t = day + part;
            const long double s = (static_cast<long double>(t) - 25569.0L) * 86400.0L;
            ASSERT_EQ(UnixSeconds(t), static_cast<int64_t>(std::nearbyint(s))) << t;
        }
    }
}

}  // namespace
}  // namespace dedevuru
