// The ROVA text writer: waypoint, route and track lines column for column,
// the header's layout line against the fields, and write failures.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "convert/formatdrivers.h"
#include "formats/olex/olexfields.h"
#include "formats/rova/rovareader.h"
#include "formats/rova/rovatext.h"
#include "formats/rova/tracknames.h"
#include "core/text/fields.h"
#include "core/io/sink.h"
#include "test_olex_helpers.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

using testing::DayCount;

// Radians of signed minutes of arc, computed as the Olex reader does.
double Minutes(long double minutes) { return static_cast<double>(minutes / 60.0L * DegToRad); }

PointRecord Point(const std::string& ident, long double latMin, long double lonMin, int32_t symbol, double time,
               const std::string& comment = "") {
    PointRecord r;
    r.Ident = ident;
    r.Lat = Minutes(latMin);
    r.Lon = Minutes(lonMin);
    r.Symbol = symbol;
    r.Time = time;
    r.Comment = comment;
    return r;
}

std::string Written(const std::function<void(RovaText&)>& what) {
    StringSink sink;
    RovaText w(sink);
    what(w);
    w.Flush();
    return sink.data();
}

TEST(RovaText, WaypointLines) {
    const double jan1 = DayCount(2010, 1, 1);
    struct Case {
        PointRecord rec;
        const char* full;
        const char* entry;
    } cases[] = {
        {Point("W1", 3623.45678L, 312.34567L, 4, jan1),
         "W W1         +60\xB0" "23.45678'   +5\xB0" "12.34567' Brunsirkel       01/01/2010 00:00:00 ",
         "W W1        "},
        // Long names are cut in both forms; three-digit longitude fills its 14 columns.
        {Point("ABCDEFGHIJKL", 3545.1L, -7312.34567L, 17, DayCount(2010, 1, 2), "Harbour|Depth 12 m"),
         "W ABCDEFGHIJ +59\xB0" "05.10000' -121\xB0" "52.34567' Kryss            02/01/2010 00:00:00 "
         "Harbour|Depth 12 m",
         "W ABCDEFGHIJ"},
        // Minutes below 10 get a leading zero; whole minutes keep five decimals;
        // the symbol is written by its first spelling.
        {Point("8-1", -300.0L, -5.0L, 22, DayCount(1970, 1, 1), "x"),
         "W 8-1         -5\xB0" "00.00000'   -0\xB0" "05.00000' Sp\xF8rsm\xE5l         01/01/1970 00:00:00 x",
         "W 8-1       "},
        // A latitude text longer than its column keeps its last 13 characters.
        {Point("Far", 60000.5L, 0.0L, 1, DayCount(2038, 1, 19, 3, 14, 7)),
         "W Far        000\xB0" "00.50000'   +0\xB0" "00.00000' Anker            19/01/2038 03:14:07 ",
         "W Far       "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Written([&](RovaText& w) { w.WriteWaypoint(c.rec, RovaText::WaypointForm::Full); }), std::string(c.full) + "\r\n")
            << c.rec.Ident;
        EXPECT_EQ(Written([&](RovaText& w) { w.WriteWaypoint(c.rec, RovaText::WaypointForm::RouteEntry); }), std::string(c.entry) + "\r\n")
            << c.rec.Ident;
    }
}

// Texts from the source that hold control characters: a CR would start a
// line of its own (a forged record) and 1A would end the data for a reader.
// Each becomes a space, and the writer says that names were changed.
TEST(RovaText, ControlCharactersInTextsBecomeSpaces) {
    const double jan1 = DayCount(2010, 1, 1);
    PointRecord forged = Point("A\rW EVIL", 3600, 300, 1, jan1, "Harbour|end\x1A of data\n");
    PointRecord clean = Point("ABCDEFGHIJ\r", 3600, 300, 1, jan1, "\xB0\x7F\xFF");  // the CR is cut off
    PointRecord leading = Point(std::string("\x04\0 -1", 5), 3600, 300, 1, jan1, "");
    PointRecord titled;
    titled.RouteNo = 3;
    titled.Ident = "Route\r\nR 04 x\t";
    struct Case {
        const char* what;
        std::function<void(RovaText&)> write;
        std::string bytes;
        bool changed;
    } cases[] = {
        {"waypoint", [&](RovaText& w) { w.WriteWaypoint(forged, RovaText::WaypointForm::Full); },
         "W A W EVIL   +60\xB0" "00.00000'   +5\xB0" "00.00000' Anker            01/01/2010 00:00:00 "
         "Harbour|end  of data \r\n", true},
        {"route entry", [&](RovaText& w) { w.WriteWaypoint(forged, RovaText::WaypointForm::RouteEntry); },
         "W A W EVIL  \r\n", true},
        {"route title", [&](RovaText& w) { w.WriteRouteHeader(titled); },
         "\r\nR 03 Route  R 04 x \r\nF ID--------\r\n", true},
        {"track name", [&](RovaText& w) { w.WriteTrackPoint("t", "Trip\x1A\x01"); }, "T t 1 Trip  \r\n", true},
        {"a control character cut off with the name, and bytes above 7E",
         [&](RovaText& w) { w.WriteWaypoint(clean, RovaText::WaypointForm::Full); },
         "W ABCDEFGHIJ +60\xB0" "00.00000'   +5\xB0" "00.00000' Anker            01/01/2010 00:00:00 "
         "\xB0\x7F\xFF\r\n", false},
        // Blanks first would move the name's column for a reader, and every field after it.
        {"a name that begins with control characters",
         [&](RovaText& w) { w.WriteWaypoint(leading, RovaText::WaypointForm::Full); },
         "W -1         +60\xB0" "00.00000'   +5\xB0" "00.00000' Anker            01/01/2010 00:00:00 \r\n", true},
    };
    for (const Case& c : cases) {
        StringSink sink;
        RovaText w(sink);
        c.write(w);
        w.Flush();
        EXPECT_EQ(sink.data(), c.bytes) << c.what;
        EXPECT_EQ(w.NamesChanged(), c.changed) << c.what;
    }
}

// The waypoints a ROVA reader finds.
struct WaypointsRead : PointSink {
    std::vector<PointRecord> points;
    void BeginRoute(std::string_view) override {}
    void RetitleRoute(std::string_view) override {}
    void Waypoint(const PointRecord& rec) override { points.push_back(rec); }
    void BeginTrack(std::string_view) override {}
    void RenameTrack(std::string_view) override {}
    void TrackPoint(const PointRecord&) override {}
};

// A comma among a line's first four characters makes readers split it at
// commas, and a tab at tabs: the point would be lost. Such a character in a
// name's first two columns (the line's third and fourth) is replaced; after
// them it is harmless and stays. Every line must read back to its point.
TEST(RovaText, NamesWithCommasOrTabsReadBackToTheSamePoint) {
    const double time = DayCount(2010, 1, 1, 12, 30, 15);
    struct Case {
        std::string ident;
        const char* written;  // the name column as written and read back
        bool changed;
    } cases[] = {
        {",2-1", "_2-1", true},
        {"5,2-1", "5_2-1", true},
        {",,", "__", true},
        {"ab,c", "ab,c", false},
        {"abc,", "abc,", false},
        {"a\tb", "a b", true},
        {"\tab", "ab", true},  // leading blanks are dropped
        {"ab\tc", "ab c", true},
        {"5\t,2", "5 ,2", true},  // the comma is the line's fifth character
        {"W12", "W12", false},
    };
    for (const Case& c : cases) {
        StringSink sink;
        RovaText w(sink);
        w.WriteHeader();
        w.WriteWaypoint(Point(c.ident, 3623.45678L, -312.5L, 4, time, "Kai|x"), RovaText::WaypointForm::Full);
        w.Flush();
        EXPECT_EQ(w.NamesChanged(), c.changed) << c.ident;

        testing::ScriptedFrontEnd ui;
        FixedClock clock(0);
        Context ctx(ui, clock);
        WaypointsRead read;
        RovaReader reader(dedevuru::RovaReadOptionsOf(ctx), ctx.clock, read);
        for (const std::string& line : testing::SplitCrLf(sink.data())) reader.ProcessRovaLine(line);
        ASSERT_EQ(read.points.size(), 1u) << c.ident;
        const PointRecord& p = read.points[0];
        EXPECT_EQ(p.Ident, c.written);
        EXPECT_NEAR(p.Lat, Minutes(3623.45678L), 1e-12) << c.ident;
        EXPECT_NEAR(p.Lon, Minutes(-312.5L), 1e-12) << c.ident;
        EXPECT_NEAR(p.Time, time, 1e-8) << c.ident;
        EXPECT_EQ(p.Comment, "Kai|x") << c.ident;
    }
}

TEST(RovaText, LayoutLineWordsStartWhereWaypointFieldsStart) {
    std::string header = Written([](RovaText& w) { w.WriteHeader(); });
    EXPECT_EQ(header, testing::RovaHeaderBytes());
    std::vector<std::string> lines = testing::SplitCrLf(header);
    ASSERT_EQ(lines.size(), 14u);
    const std::string& layout = lines[13];

    std::string wpt = testing::SplitCrLf(Written([](RovaText& w) {
        w.WriteWaypoint(Point("ABCDEFGHIJ", -3545.1L, -7312.34567L, 11, DayCount(2010, 1, 2), "C"), RovaText::WaypointForm::Full);
    }))[0];
    std::vector<std::size_t> wordStarts, fieldStarts;
    for (std::size_t i = 2; i < layout.size(); ++i)
        if (layout[i] != ' ' && layout[i - 1] == ' ') wordStarts.push_back(i);
    for (std::size_t i = 2; i < wpt.size(); ++i)
        if (wpt[i] != ' ' && wpt[i - 1] == ' ') fieldStarts.push_back(i);
    EXPECT_EQ(wordStarts, (std::vector<std::size_t>{2, 13, 27, 42, 59, 70, 79}));
    EXPECT_EQ(fieldStarts, wordStarts);
}

TEST(RovaText, RouteHeaderNumbersAndTitle) {
    struct Case {
        int32_t number;
        const char* title;
        const char* line;
    } cases[] = {
        {1, "Route Fjord", "R 01 Route Fjord"},
        {7, "", "R 07 "},
        {12, "Anchorage|Depth 12 m with a title far longer than any column", "R 12 Anchorage|Depth 12 m with a title far longer than any column"},
        {100, "t", "R 100 t"},
    };
    for (const Case& c : cases) {
        PointRecord r;
        r.RouteNo = c.number;
        r.Ident = c.title;
        EXPECT_EQ(Written([&](RovaText& w) { w.WriteRouteHeader(r); }),
                  std::string("\r\n") + c.line + "\r\nF ID--------\r\n");
    }
}

TEST(RovaText, TrackPointsMarkEachTracksFirstPoint) {
    PointRecord a = Point("", 3623.45678L, 312.34567L, 4, DayCount(2010, 1, 1));
    PointRecord b = Point("", 3623.5L, 312.25L, 4, DayCount(2010, 1, 1, 0, 1, 0));
    std::string ta = TrackPointText(a), tb = TrackPointText(b);
    EXPECT_EQ(ta, "+60\xB0" "23.45678'   +5\xB0" "12.34567' 01/01/2010 00:00:00");
    EXPECT_EQ(tb.size(), 48u);
    std::string appended = "x";
    AppendTrackPointText(appended, b.Lat, b.Lon, b.Time);
    EXPECT_EQ(appended, "x" + tb);

    std::string out = Written([&](RovaText& w) {
        w.WriteTrackHeader();
        EXPECT_FALSE(w.TrkStarted());
        w.WriteTrackPoint(ta, "Track-0");
        EXPECT_TRUE(w.TrkStarted());
        w.WriteTrackPoint(tb, "Track-0");
        w.EndTrack();
        w.EndTrack();  // an empty track between two others
        w.WriteTrackPoint(tb, "Strek:");
        w.WriteTrackPoint(ta, "Strek:");
        w.EndTrack();
        w.WriteTrackPoint(ta, "stale");
        w.WriteTrackHeader();  // the header starts afresh too
        w.WriteTrackPoint(tb, "again");
    });
    EXPECT_EQ(out, "\r\nF Latitude        Longitude    Date       Time     S Comment\r\n"
                   "T " + ta + " 1 Track-0\r\n"
                   "T " + tb + " 0\r\n"
                   "T " + tb + " 1 Strek:\r\n"
                   "T " + ta + " 0\r\n"
                   "T " + ta + " 1 stale\r\n"
                   "\r\nF Latitude        Longitude    Date       Time     S Comment\r\n"
                   "T " + tb + " 1 again\r\n");
}

// The fast track point formatter must give the bytes of the general one for
// every value: random positions and times, minutes on and near rounding ties,
// degree and day boundaries, and values only the general routine handles.
TEST(RovaText, FastTrackPointTextEqualsTrackPointText) {
    std::vector<std::array<double, 3>> points;
    uint64_t seed = 0x9E3779B97F4A7C15u;
    auto next = [&]() {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    auto unit = [&]() { return static_cast<double>(next() >> 11) / 9007199254740992.0; };
    const double t0 = DayCount(2010, 1, 1);
    for (int i = 0; i < 300000; ++i) {
        // Minutes with six decimals, as Olex writes them: one in ten lies on
        // a rounding tie of the fifth decimal.
        long double latMin = static_cast<long double>(static_cast<int64_t>(next() % 10800000001u) - 5400000000) / 1e6L;
        long double lonMin = static_cast<long double>(static_cast<int64_t>(next() % 21600000001u) - 10800000000) / 1e6L;
        double t = static_cast<double>(static_cast<long double>(static_cast<int32_t>(next())) / 86400.0L + 25569.0L);
        points.push_back({Minutes(latMin), Minutes(lonMin), i % 3 ? t : t0 + i / 7.0});
        // Arbitrary doubles and fractions of milliseconds.
        points.push_back({(unit() - 0.5) * 3.2, (unit() - 0.5) * 6.3, 1.0 + unit() * 80000.0});
        // Beyond the globe, up to about 1150 degrees: three and four digits.
        if (i % 10 == 0) points.push_back({(unit() - 0.5) * 40.0, (unit() - 0.5) * 40.0, t});
    }
    for (long double m : {0.0L, 0.000005L, 0.0000049L, 59.999995L, 59.9999949L, 59.99999L, 60.0L, 0.015625L * 60,
                          0.046875L * 60, 12.515625L, 3623.45678L, 5400.0L, 10800.0L, -0.0L}) {
        for (double sign : {1.0, -1.0}) {
            double r = Minutes(m) * sign;
            points.push_back({r, r, t0});
            points.push_back({std::nextafter(r, 1.0), std::nextafter(r, -1.0), t0 + 0.5});
        }
    }
    const double odd[] = {0.0, -0.0, 1e-300, 1e11, -1e13, 1e300, HUGE_VAL, -HUGE_VAL, std::nan("")};
    for (double v : odd) points.push_back({v, -v, t0});
    for (double t : {0.0, -1.0, -700000.5, 1e7, 1e13, 0.999999999, 25569.0 + 0.5 / 86400000, 40000.99999999999})
        points.push_back({0.5, 0.5, t});

    TrackPointFormatter fast;
    std::string got;
    int mismatches = 0;
    for (const auto& p : points) {
        PointRecord r;
        r.Lat = p[0];
        r.Lon = p[1];
        r.Time = p[2];
        got.clear();
        fast.Append(got, p[0], p[1], p[2]);
        std::string want = TrackPointText(r);
        if (got != want && ++mismatches <= 5) ADD_FAILURE() << "got " << got << " want " << want;
    }
    EXPECT_EQ(mismatches, 0);
}

// Olex fields through the reader's conversions and the fast formatter, at the
// edges of its fast path: minutes that round up to 60 (no carry into the
// degrees), negative zero and values that round to zero, the 90 and 180
// degree limits, three-digit degrees (too wide for the latitude column: cut
// on the left), 1000 degrees, and a year change inside one run of points.
TEST(RovaText, TrackPointTextAtTheEdgesOfTheFastPath) {
    struct Case {
        const char* lat;
        const char* lon;
        const char* time;
        const char* text;
    };
    const Case cases[] = {
        {"5399.999996", "10799.999996", "1262304000", "+89\xB0" "60.00000' +179\xB0" "60.00000' 01/01/2010 00:00:00"},
        {"59.999993", "-59.999993", "1262304001", " +0\xB0" "59.99999'   -0\xB0" "59.99999' 01/01/2010 00:00:01"},
        {"5400", "-10800", "1262390399", "+90\xB0" "00.00000' -180\xB0" "00.00000' 01/01/2010 23:59:59"},
        {"-5400", "10800", "1262390400", "-90\xB0" "00.00000' +180\xB0" "00.00000' 02/01/2010 00:00:00"},
        {"-0", "-0.000003", "1262390400", " +0\xB0" "00.00000'   -0\xB0" "00.00000' 02/01/2010 00:00:00"},
        {"0.000006", "-0.000006", "0", " +0\xB0" "00.00001'   -0\xB0" "00.00001' 01/01/1970 00:00:00"},
        {"-599.999996", "599.99999", "1293839999", " -9\xB0" "60.00000'   +9\xB0" "59.99999' 31/12/2010 23:59:59"},
        {"6000", "-59999.9", "1293840000", "100\xB0" "00.00000' -999\xB0" "59.90000' 01/01/2011 00:00:00"},
        {"-6000.5", "60000", "2147483647", "100\xB0" "00.50000' 1000\xB0" "00.00000' 19/01/2038 03:14:07"},
        {"3623.45678", "312.345678", "-2147483648", "+60\xB0" "23.45678'   +5\xB0" "12.34568' 13/12/1901 20:45:52"},
        // Times beyond 32 bits, to the ends of the four-digit years.
        {"3600", "300", "2393497800", "+60\xB0" "00.00000'   +5\xB0" "00.00000' 05/11/2045 12:30:00"},
        {"3600", "300", "253402300799", "+60\xB0" "00.00000'   +5\xB0" "00.00000' 31/12/9999 23:59:59"},
        {"3600", "300", "-62135596800", "+60\xB0" "00.00000'   +5\xB0" "00.00000' 01/01/0001 00:00:00"},
    };
    TrackPointFormatter fast;  // one formatter for all: the date kept from the point before must not leak
    TrackPointFormatter exact;
    int exactCases = 0;
    for (const Case& c : cases) {
        const std::string line = std::string(c.lat) + " " + c.lon + " " + c.time + " Kryss";
        std::string_view rest = line;
        const double la = ReadMinutes(rest);
        const double lo = ReadMinutes(rest);
        const double t = ReadUnixTime(rest);
        EXPECT_EQ(rest, "Kryss");
        std::string got = "x";
        fast.Append(got, la, lo, t);
        EXPECT_EQ(got, std::string("x") + c.text) << c.lat << " " << c.lon << " " << c.time;
        // The exact form, where the fields have it, gives the same text.
        rest = line;
        int32_t latUnits = 0, lonUnits = 0;
        bool latExact = false, lonExact = false;
        int64_t seconds = 0;
        ReadMinutes(rest, ',', latUnits, latExact);
        ReadMinutes(rest, ',', lonUnits, lonExact);
        ReadUnixTime(rest, seconds);
        if (!latExact || !lonExact) continue;
        ++exactCases;
        std::string lineOut;
        exact.AppendLine(lineOut, TrackPointStore::Point::Exact(latUnits, lonUnits, seconds));
        EXPECT_EQ(TrackPointFormatter::TextOfLine(lineOut), c.text) << "exact: " << line;
    }
    EXPECT_EQ(exactCases, 5);  // the others have six decimals or are beyond 32-bit units
}

// Fields of at most five decimals read in both forms give the same line:
// the units at every degree boundary and its neighbours, and a spread of
// positions and times (a fixed pseudo-random sequence), each of either sign.
TEST(RovaText, ExactAndValueFormsOfAPointGiveTheSameLine) {
    std::vector<int64_t> units;
    for (int64_t d = 0; d <= 180; ++d)
        for (int64_t k : {-2, -1, 0, 1, 2, 50000, 99999, 100000}) units.push_back(d * 6000000 + k);
    uint64_t state = 0x2545F4914F6CDD1Du;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 60000; ++i) units.push_back(static_cast<int64_t>(next() % 1080000001));
    std::vector<int64_t> times = {-2209161600, -2209161601, 0, 1262304000, 253402300799, -62135596800};
    for (int i = 0; i < 2000; ++i) times.push_back(static_cast<int64_t>(next() % 315537897600) - 62135596800);

    TrackPointFormatter byValue, byUnits;
    std::string a, b;
    int mismatches = 0;
    std::size_t n = 0;
    for (int64_t u : units) {
        if (u < 0 || u > 1080000000) continue;
        for (int sign : {1, -1}) {
            const int64_t lat = sign * (u % 540000001);
            const int64_t lon = -sign * u;
            const int64_t t = times[n++ % times.size()];
            auto text = [](int64_t v) {
                const uint64_t m = static_cast<uint64_t>(v < 0 ? -v : v);
                std::string frac = std::to_string(m % 100000);
                return (v < 0 ? "-" : "") + std::to_string(m / 100000) + "." + std::string(5 - frac.size(), '0') + frac;
            };
            const std::string line = text(lat) + " " + text(lon) + " " + std::to_string(t) + " Kryss";
            std::string_view rest = line;
            int32_t latUnits = 0, lonUnits = 0;
            bool latExact = false, lonExact = false;
            int64_t seconds = 0;
            const double la = ReadMinutes(rest, ',', latUnits, latExact);
            const double lo = ReadMinutes(rest, ',', lonUnits, lonExact);
            const double tm = ReadUnixTime(rest, seconds);
            ASSERT_TRUE(latExact && lonExact) << line;
            ASSERT_EQ(latUnits, lat);
            ASSERT_EQ(lonUnits, lon);
            a.clear();
            b.clear();
            byValue.AppendLine(a, la, lo, tm);
            byUnits.AppendLine(b, TrackPointStore::Point::Exact(latUnits, lonUnits, seconds));
            if (a != b && ++mismatches <= 5) ADD_FAILURE() << line << "\n  value: " << a << "  units: " << b;
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(n, 100000u);
}

// A sink that fails once more than `limit` bytes have been offered.
class FailingSink : public ByteSink {
public:
    explicit FailingSink(std::size_t limit) : limit_(limit) {}
    void Write(std::string_view bytes) override {
        if (data.size() + bytes.size() > limit_) throw WriteError("No space left on device");
        data.append(bytes);
    }
    void Close() override {}
    std::string data;

private:
    std::size_t limit_;
};

// Kept track names are distinct as written: control characters count as
// the spaces they are written as, and a description after "|" follows the
// name made distinct.
TEST(DistinctTrackNames, DistinctAsWritten) {
    DistinctNames names(100);
    bool blanked = false;
    struct Step {
        std::string text;
        std::string comment;
        bool blanked;
    } steps[] = {
        {"A B", "A B", false},
        {"A\tB", "A B (2)", true},
        {"A\x1A" "B|x\ty", "A B (3)|x y", true},
        {"A B (2)", "A B (2) (2)", false},
        {"A\rB (2)", "A B (2) (3)", true},
        {"|only text", "|only text", false},
        {"|only text", " (2)|only text", false},
        {"C|one", "C|one", false},
        {"C|two", "C (2)|two", false},
    };
    for (const Step& s : steps) {
        blanked = false;
        EXPECT_EQ(DistinctTrackComment(names, s.text, &blanked), s.comment) << s.text;
        EXPECT_EQ(blanked, s.blanked) << s.text;
    }
    EXPECT_FALSE(names.MayRepeat());
}

// Beyond the names it remembers, a later name may repeat a forgotten one:
// it says so. Within the bound many names of one kind stay distinct.
TEST(DistinctTrackNames, BeyondTheBoundItSaysSo) {
    DistinctNames few(3);
    EXPECT_EQ(few.Next("a"), "a");
    EXPECT_EQ(few.Next("a"), "a (2)");
    EXPECT_EQ(few.Next("b"), "b");
    EXPECT_FALSE(few.MayRepeat());
    EXPECT_EQ(few.Next("c"), "c");  // not remembered
    EXPECT_FALSE(few.MayRepeat());  // nothing came after it yet
    EXPECT_EQ(few.Next("c"), "c");
    EXPECT_TRUE(few.MayRepeat());

    DistinctNames many(100000);
    std::set<std::string> seen;
    for (int i = 0; i < 30000; ++i) seen.insert(many.Next(i % 3 == 0 ? "Fare" : "Fare (" + std::to_string(i) + ")"));
    EXPECT_EQ(seen.size(), 30000u);
    EXPECT_FALSE(many.MayRepeat());
}

TEST(RovaText, LinesReachTheSinkInOrderAndFailuresAreRaised) {
    PointRecord r = Point("W1", 3600, 300, 1, DayCount(2010, 1, 1));
    std::string oneLine = Written([&](RovaText& w) { w.WriteWaypoint(r, RovaText::WaypointForm::Full); });

    FailingSink roomy(1u << 24);
    {
        RovaText w(roomy);
        for (int i = 0; i < 5000; ++i) w.WriteWaypoint(r, RovaText::WaypointForm::Full);
        EXPECT_GT(roomy.data.size(), 0u);  // big output is handed over before the end
        w.Flush();
    }
    std::string expected;
    for (int i = 0; i < 5000; ++i) expected += oneLine;
    EXPECT_EQ(roomy.data, expected);

    FailingSink tight(1000);
    RovaText w(tight);
    EXPECT_THROW(
        {
            for (int i = 0; i < 5000; ++i) w.WriteWaypoint(r, RovaText::WaypointForm::Full);
        },
        WriteError);
    FailingSink tiny(10);
    RovaText w2(tiny);
    w2.WriteHeader();
    EXPECT_THROW(w2.Flush(), WriteError);
}

}  // namespace
}  // namespace dedevuru
