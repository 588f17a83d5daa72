// Coordinate and date parsing of ROVA record lines.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "formats/rova/fieldparse.h"
#include "core/text/fields.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

using testing::DayCount;

double Degrees(double radians) { return static_cast<double>(radians * RadToDeg); }

TEST(RovaParseCoord, NotationsTable) {
    struct Case {
        const char* text;
        std::optional<double> degrees;
    } cases[] = {
        {"N5830.500", 58.508333333},
        {"S5830.500", -58.508333333},
        {"E01005.250", 10.0875},
        {"W00123.45", -1.390833333},
        {"W123.5", -123.5},                    // mark at position 5: decimal degrees
        {"N1234.5", 12.575},                   // mark at position 6: degrees and minutes
        {"1234.5", 1234.5},                    // no hemisphere letter: mark at position 5
        {"+5830,5", 58.508333333},             // decimal comma
        {"N58\xB0" "30'15\"", 58.504166667},
        {"N58\xB0" "30'15", 58.504166667},     // no closing mark
        {"N58d30.5m", 58.508333333},
        {"N58^30", 58.5},
        {"N58*30.25", 58.504166667},
        {"58", 58},
        {"-5", -5},
        {"N5830", 5830},                       // five characters, no mark: whole degrees
        {"+60\xB0" "23.45678'", 60.390946333},
        {"-121\xB0" "52.34567'", -121.872427833},
        {"N58\xB0", 58},                       // nothing after the degree mark
        {"N58301", std::nullopt},              // six characters, no mark
        {"s58.5", std::nullopt},               // lower-case hemisphere letter
        {"58.5N", std::nullopt},               // hemisphere letter at the end
        {"", std::nullopt},
        {"N", std::nullopt},
        {"................", std::nullopt},
        {"58.5'", std::nullopt},               // decimal degrees cannot take minutes
        {"N58\xB0" "30'\"", std::nullopt},     // empty seconds
        {"N58\xB0" "x'", std::nullopt},
        {"\xB0" "30'", std::nullopt},          // no degrees before the mark
        {"N58\xB0" "30.5.1'", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<double> r = ParseCoord(c.text);
        ASSERT_EQ(r.has_value(), c.degrees.has_value()) << c.text;
        if (r) {
            EXPECT_NEAR(Degrees(*r), *c.degrees, 1e-8) << c.text;
        }
    }
}

TEST(RovaParseCoord, DegreesMinutesSurviveTheTripToOlexMinutes) {
    // Read in degrees and minutes, written as minutes: the digits stay.
    struct Case {
        const char* text;
        const char* minutes;
    } cases[] = {
        {"+60\xB0" "23.45678'", "3623.45678"}, {"-121\xB0" "52.34567'", "-7312.34567"},
        {"+5\xB0" "12.34567'", "312.34567"},   {"N5830.500", "3510.50000"},
        {"W00123.45", "-83.45000"},            {"S0\xB0" "00.00001'", "-0.00001"},
    };
    for (const Case& c : cases) EXPECT_EQ(MinutesText(*ParseCoord(c.text)), c.minutes) << c.text;
}

PointRecord PositionRecord(const char* lat, const char* lon, const char* alt = "0", const char* zone = "") {
    PointRecord rec;
    rec.Lat = 0.5;  // marks "unchanged"
    rec.Lon = 0.25;
    rec.LatText = lat;
    rec.LonText = lon;
    rec.AltText = alt;
    rec.Zone = zone;
    return rec;
}

TEST(RovaSetPointPosition, StoresBothOrNothing) {
    PointRecord ok = PositionRecord("N5830.500", "E01005.250");
    EXPECT_TRUE(SetPointPosition(ok));
    EXPECT_NEAR(Degrees(ok.Lat), 58.508333333, 1e-8);
    EXPECT_NEAR(Degrees(ok.Lon), 10.0875, 1e-8);

    // A failing latitude or longitude, or a position off the globe, leaves
    // both fields as they were and tells that the point has no position.
    for (PointRecord rec : {PositionRecord("N58301", "E01005.250"), PositionRecord("N5830.500", "x"),
                         PositionRecord("................", "................"),
                         PositionRecord("N91", "E10"), PositionRecord("S90.001", "E10"),
                         PositionRecord("N58", "E180.01"), PositionRecord("N58", "W181"),
                         PositionRecord("N5831", "E010")}) {
        EXPECT_FALSE(SetPointPosition(rec)) << rec.LatText.str() << " " << rec.LonText.str();
        EXPECT_EQ(rec.Lat, 0.5) << rec.LatText.str() << " " << rec.LonText.str();
        EXPECT_EQ(rec.Lon, 0.25);
    }
    // The edges of the globe are on it.
    for (auto [lat, lon] : {std::pair{"N90", "E180"}, {"S90", "W180"}, {"N0", "E0"}}) {
        PointRecord rec = PositionRecord(lat, lon);
        EXPECT_TRUE(SetPointPosition(rec)) << lat << " " << lon;
        EXPECT_NEAR(std::fabs(Degrees(rec.Lat)), lat[1] == '9' ? 90 : 0, 1e-9);
        EXPECT_NEAR(std::fabs(Degrees(rec.Lon)), lon[1] == '1' ? 180 : 0, 1e-9);
    }

    // The height never discards a good position, whatever it holds.
    for (const char* alt : {"12.5", "-", "12,5", "x", ""}) {
        PointRecord height = PositionRecord("N58", "E10", alt);
        EXPECT_TRUE(SetPointPosition(height)) << alt;
        EXPECT_NEAR(Degrees(height.Lat), 58, 1e-9) << alt;
        EXPECT_NEAR(Degrees(height.Lon), 10, 1e-9) << alt;
    }

    // Nothing to read: no longitude and no zone.
    PointRecord empty = PositionRecord("N58", "");
    EXPECT_FALSE(SetPointPosition(empty));
    EXPECT_EQ(empty.Lat, 0.5);
}

TEST(RovaSetPointPosition, Zones) {
    // "#" marks a point without position, whatever the height says.
    PointRecord none = PositionRecord("", "", "0", "#");
    EXPECT_FALSE(SetPointPosition(none));
    EXPECT_EQ(none.Lat, 3.14159265526);
    EXPECT_EQ(none.Lon, 0);
    EXPECT_EQ(MinutesText(none.Lat), "10800.00000");

    PointRecord noneBadHeight = PositionRecord("", "", "x", "#12");
    EXPECT_FALSE(SetPointPosition(noneBadHeight));
    EXPECT_EQ(noneBadHeight.Lat, 3.14159265526);

    PointRecord dashes = PositionRecord("N58", "E10", "0", "--");
    EXPECT_TRUE(SetPointPosition(dashes));
    EXPECT_NEAR(Degrees(dashes.Lat), 58, 1e-9);

    // A grid zone is not converted: the point keeps its position.
    PointRecord grid = PositionRecord("6543210", "512345", "0", "32V");
    EXPECT_FALSE(SetPointPosition(grid));
    EXPECT_EQ(grid.Lat, 0.5);
    EXPECT_EQ(grid.Lon, 0.25);
}

TEST(RovaDateParts, Normalisers) {
    EXPECT_EQ(MonthNumber("nov"), "11");
    EXPECT_EQ(MonthNumber("JAN"), "01");
    EXPECT_EQ(MonthNumber("Dec"), "12");
    EXPECT_EQ(MonthNumber("November"), "00");
    EXPECT_EQ(MonthNumber("NOR"), "00");
    EXPECT_EQ(PadDay("5"), "05");
    EXPECT_EQ(PadDay("15"), "15");
    EXPECT_EQ(PadDay(""), "");
    EXPECT_EQ(NormMonth("7"), "07");
    EXPECT_EQ(NormMonth(""), "0");
    EXPECT_EQ(NormMonth("12"), "12");
    EXPECT_EQ(NormMonth("Feb"), "02");
    EXPECT_EQ(ExpandYear("79"), "2079");
    EXPECT_EQ(ExpandYear("80"), "1980");
    EXPECT_EQ(ExpandYear("00"), "2000");
    EXPECT_EQ(ExpandYear("2004"), "2004");
    EXPECT_EQ(ExpandYear("x4"), std::nullopt);
}

TEST(RovaParseRovaDateTime, OrdersMonthNamesAndZones) {
    struct Case {
        const char* text;
        const char* format;
        int32_t tz;
        std::optional<double> expected;
    } cases[] = {
        {"05/11/2004 12:30:00", "dd/mm/yy", 60, DayCount(2004, 11, 5, 11, 30, 0)},
        {"05/11/2004 12:30:00", "dd/mm/yy", -210, DayCount(2004, 11, 5, 16, 0, 0)},
        {"11/05/04 00:00:00", "mm/dd/yy", 0, DayCount(2004, 11, 5)},
        {"11/05/04 00:00:00", "yy/mm/dd", 0, DayCount(2011, 5, 4)},
        {"11/05/04 00:00:00", "dd/mm/yy", 0, DayCount(2004, 5, 11)},
        {"05/11/2004 00:00:00", "mm/dd/yyyy", 0, DayCount(2004, 5, 11)},
        {"2004-11-05 00:00:00", "mm/dd/yy", 0, DayCount(2004, 11, 5)},  // year first whatever the format
        {"2004.1.5 00:00:00", "dd/mm/yy", 0, DayCount(2004, 1, 5)},
        {"Nov-05-2004 00:00:00", "dd/mm/yy", 0, DayCount(2004, 11, 5)},
        {"NOV/5/04 00:00:00", "yy/mm/dd", 0, DayCount(2004, 11, 5)},
        {"05-Nov-2004 00:00:00", "dd/mm/yy", 0, DayCount(2004, 11, 5)},
        {"05-Nov-2004 00:00:00", "mm/dd/yy", 0, DayCount(2004, 5, 11)},
        {"5/11/79 00:00:00", "dd/mm/yy", 0, DayCount(2079, 11, 5)},
        {"5/11/80 00:00:00", "dd/mm/yy", 0, DayCount(1980, 11, 5)},
        {"05.11.2004 12.30.45", "dd/mm/yy", 0, DayCount(2004, 11, 5, 12, 30, 45)},
        {"05/11/2004 12:30:45.5", "dd/mm/yy", 0, DayCount(2004, 11, 5, 12, 30, 45) + 0.5 / 86400},
        {"05/11/2004 1:2:3", "dd/mm/yy", 0, DayCount(2004, 11, 5, 1, 2, 3)},
        {"05/11/2004 12:30", "dd/mm/yy", 0, DayCount(2004, 11, 5, 12, 30, 0)},
        {"29/02/2004 00:00:00", "dd/mm/yy", 0, DayCount(2004, 2, 29)},
        // Failures: no date format yet, dates and times that do not exist,
        // text left over, full month names, a fraction where no time is.
        {"05/11/2004 12:30:00", "", 0, std::nullopt},
        {"99/99/9999 99:99:99", "dd/mm/yy", 0, std::nullopt},
        {"29/02/2005 00:00:00", "dd/mm/yy", 0, std::nullopt},
        {"32/01/2004 00:00:00", "dd/mm/yy", 0, std::nullopt},
        {"05/00/2004 00:00:00", "dd/mm/yy", 0, std::nullopt},
        {"05/11/2004 24:00:00", "dd/mm/yy", 0, std::nullopt},
        {"05/11/2004 12:60:00", "dd/mm/yy", 0, std::nullopt},
        {"05/11/2004 12:30:00 PM", "dd/mm/yy", 0, std::nullopt},
        {"05/11/2004x 12:30:00", "dd/mm/yy", 0, std::nullopt},
        {"05-November-2004 12:30:00", "dd/mm/yy", 0, std::nullopt},
        {"05/11/2004 1:2:3.5", "dd/mm/yy", 0, std::nullopt},  // "." too early to start a fraction
        {"05/11/2004 12:30:45.x", "dd/mm/yy", 0, std::nullopt},
        {"05/11/2004", "dd/mm/yy", 0, std::nullopt},
        {"05/11/xx 12:30:00", "dd/mm/yy", 0, std::nullopt},
        {"", "dd/mm/yy", 0, std::nullopt},
        // The ends of the calendar an Olex file and a ROVA file share: a zone
        // that moves the time out of the years 1 to 9999 leaves no time.
        {"31/12/9999 23:59:59", "dd/mm/yy", 0, DayCount(9999, 12, 31, 23, 59, 59)},
        {"31/12/9999 23:59:59", "dd/mm/yy", -1, std::nullopt},
        {"01/01/0001 00:00:00", "dd/mm/yy", 0, DayCount(1, 1, 1)},
        {"01/01/0001 00:00:00", "dd/mm/yy", 1, std::nullopt},
        {"05/11/45 12:30:00", "dd/mm/yy", 0, DayCount(2045, 11, 5, 12, 30, 0)},
    };
    for (const Case& c : cases) {
        std::optional<double> r = ParseRovaDateTime(c.text, c.format, c.tz);
        ASSERT_EQ(r.has_value(), c.expected.has_value()) << c.text << " " << c.format;
        if (r) {
            EXPECT_NEAR(*r, *c.expected, 1e-9) << c.text << " " << c.format;
        }
    }
}

TEST(RovaSetPointTime, Table) {
    FixedClock clock(1700000000 / 86400.0 + 25569);
    struct Case {
        const char* date;
        const char* time;
        bool track;
        double expected;
    } cases[] = {
        {"05/11/2004", "12:30:00", false, DayCount(2004, 11, 5, 11, 30, 0)},
        {"", "06:00", false, 0.25},  // the time of day alone, no zone shift
        {"", "06:00:36", true, 0.25 + 36 / 86400.0},
        {"", "06.00", false, 0},
        {"", "25:00", false, 0},
        {"05/11/2004", "", false, 0},
        {"05/11/2004", "", true, 0},
        {"", "", false, 0},
        {"", "", true, 1700000000 / 86400.0 + 25569},
        {"99/99/9999", "99:99:99", false, 0},
    };
    for (const Case& c : cases) {
        PointRecord rec;
        rec.Time = 123;  // replaced in every case
        rec.DateText = c.date;
        rec.TimeText = c.time;
        SetPointTime(rec, c.track, "dd/mm/yy", 60, clock);
        EXPECT_NEAR(rec.Time, c.expected, 1e-9) << c.date << " " << c.time << " " << c.track;
    }
}

}  // namespace
}  // namespace dedevuru
