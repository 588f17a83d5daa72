// The Olex reader: field splitting and number reading, the line classifier's
// blocks, names, comments and result codes, and where the plain-text and gzip
// sources differ (the sources themselves: test_olex_sources.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/formatdrivers.h"
#include "core/text/cp1252.h"
#include "core/io/gzipsource.h"
#include "formats/olex/olexreader.h"
#include "formats/olex/plainsource.h"
#include "formats/rova/rovawriter.h"
#include "core/text/fields.h"
#include "core/io/sink.h"
#include "test_olex_helpers.h"
#include "reference.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

using testing::ScriptedFrontEnd;
using testing::TempDir;
using testing::WriteFile;

// ---------------------------------------------------------------------------
// Fields

TEST(OlexFields, CutFieldSplitsAtTheFirstSpaceAndCapsTheRest) {
    // 1200 characters are well past the cap: with no space in the line the field is empty and the
    // whole line becomes the rest, and that rest is cut to 999 as well. A line that ends in its
    // only space, such as "a ", still gives the field "a".
    std::string long1200(1200, 'x');
    struct Case {
        std::string line, field, rest;
    } cases[] = {
        {"a b c", "a", "b c"},
        {"abc", "", "abc"},
        {"a ", "a", ""},
        {" a", "", "a"},
        {"", "", ""},
        {"k " + long1200, "k", std::string(999, 'x')},
        {long1200, "", std::string(999, 'x')},
    };
    // CutField takes the field off the string it is given, so each case works on a copy and c.line
    // stays whole for the failure message. The message shows only the first 20 characters, which
    // keeps the 1200-character cases readable.
    for (const Case& c : cases) {
        std::string line = c.line;
        EXPECT_EQ(CutField(line), c.field) << c.line.substr(0, 20);
        EXPECT_EQ(line, c.rest) << c.line.substr(0, 20);
    }
}

TEST(OlexFields, MinutesAndUnixTimes) {
    // Each read moves the view past its field and the one space after it, so latitude must be read
    // before longitude. 3623.45678 minutes are 60 * 60 + 23.45678, and -312,34567 is -(5 * 60 +
    // 12.34567) with a comma as the decimal sign.
    std::string_view line = "3623.45678 -312,34567 rest";
    double lat = ReadMinutes(line);
    double lon = ReadMinutes(line);
    // The literal is split after \xB0 because a hex escape runs on over all hex digits that
    // follow: "\xB023" would be read as one oversized character.
    EXPECT_EQ(DegMinText(lat), "+60\xB0" "23.45678'");
    EXPECT_EQ(DegMinText(lon), "-5\xB0" "12.34567'");
    EXPECT_EQ(line, "rest");

    // The result is a day count in which Unix second 0 is day 25569, with 86400 seconds to a day.
    // So "+7 " gives 25569 + 7 / 86400. A sign and leading zeros are accepted; fractions,
    // exponents and letters are not.
    struct TimeCase {
        const char* field;
        bool ok;
        double days;
    } times[] = {
        {"0 ", true, 25569},
        {"1262304000 ", true, testing::DayCount(2010, 1, 1)},
        {"2147483647 ", true, testing::DayCount(2038, 1, 19, 3, 14, 7)},
        {"-2147483648 ", true, testing::DayCount(1901, 12, 13, 20, 45, 52)},
        // Beyond 32 bits, as far as a ROVA date reaches: the years 1 to 9999.
        {"2147483648 ", true, testing::DayCount(2038, 1, 19, 3, 14, 8)},
        {"-2147483649 ", true, testing::DayCount(1901, 12, 13, 20, 45, 51)},
        {"2393497800 ", true, testing::DayCount(2045, 11, 5, 12, 30, 0)},
        {"253402300799 ", true, testing::DayCount(9999, 12, 31, 23, 59, 59)},
        {"-62135596800 ", true, testing::DayCount(1, 1, 1)},
        {"253402300800 ", false, 0},
        {"-62135596801 ", false, 0},
        {"12.5 ", false, 0},
        {"1e3 ", false, 0},
        {"+7 ", true, 25569 + 7 / 86400.0},
        {"-0 ", true, 25569},
        {"000000000000000000123 ", true, 25569 + 123 / 86400.0},
        {"999999999999999999 ", false, 0},
        {"99999999999999999999999 ", false, 0},  // more digits than 64 bits hold
        {"1262304000  Kryss", true, testing::DayCount(2010, 1, 1)},
        {"-1262304000 Kryss", true, 25569 - 1262304000 / 86400.0},
        {"12a ", false, 0},
        {"- ", false, 0},
        {"--1 ", false, 0},
        {" ", false, 0},
        {"0", false, 0},  // no space after it: the field is empty
    };
    for (const TimeCase& c : times) {
        std::string_view l = c.field;
        if (c.ok) {
            // The tolerance of 1e-9 days is under 0.0001 seconds, so a result one second off
            // (about 1.16e-5 days) fails. Near the year 9999 neighbouring doubles are already
            // about 4.7e-10 days apart, which leaves little room to tighten it.
            EXPECT_NEAR(ReadUnixTime(l), c.days, 1e-9) << c.field;
        } else {
            EXPECT_THROW(ReadUnixTime(l), OlexLineError) << c.field;
        }
    }
    // Every case but the empty one has the space that ends a field, so it is the number itself
    // that is refused: letters, a second decimal sign, a sign without digits, or a letter after
    // the digits.
    for (const char* bad : {"", "abc ", "1.2.3 ", "1,2,3 ", "- ", "3600x "}) {
        std::string_view l = bad;
        EXPECT_THROW(ReadMinutes(l), OlexLineError) << bad;
    }
}

// Plain minute fields are read by a short path; it must agree with the
// general number reading on every field, and leave the others to it.
// Unix seconds before a space: up to fifteen digits are read from two whole
// words when 17 bytes follow, anything longer or shorter the plain way; both
// keep to the years 1 to 9999.
TEST(OlexFields, UnixSecondsBeforeASpace) {
    struct Case {
        const char* text;
        bool accepted;
        int64_t seconds;
        std::size_t length;
    };
    // The length counts the sign but not the space, so -62135596800 has length 12. The dots only
    // pad short fields so that enough bytes follow. Unlike ReadUnixTime, which takes "+7 ", this
    // function refuses a leading plus.
    const Case cases[] = {
        {"1456551914 Brunsirkel", true, 1456551914, 10},
        {"12345678 Brunsirkel....", true, 12345678, 8},
        {"123456789 Brunsirkel...", true, 123456789, 9},
        {"0 Brunsirkel..........", true, 0, 1},
        {"253402300799 Brunsirkel", true, 253402300799, 12},
        {"-62135596800 Brunsirkel", true, -62135596800, 12},
        {"000000000000001 Brunsirkel", true, 1, 15},   // fifteen digits: two words
        {"0000000000000001 Brunsirkel", true, 1, 16},  // sixteen: the plain way
        {"1456551914 B", true, 1456551914, 10},         // short: the plain way
        {"253402300800 Brunsirkel", false, 0, 0},       // the year 10000
        {"-62135596801 Brunsirkel", false, 0, 0},
        {"1456551914Brunsirkel...", false, 0, 0},
        {"1456551914", false, 0, 0},
        {"+1456551914 Brunsirkel", false, 0, 0},
        {"- Brunsirkel..........", false, 0, 0},
        {"14565.51914 Brunsirkel", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No accepted case expects 7 or 99, so a result that is left unwritten shows up as a
        // mismatch. For refused fields the two outputs are not looked at.
        int64_t seconds = 7;
        std::size_t length = 99;
        ASSERT_EQ(PlainUnixSecondsBeforeSpace(c.text, seconds, length), c.accepted);
        if (!c.accepted) continue;
        EXPECT_EQ(seconds, c.seconds);
        EXPECT_EQ(length, c.length);
    }
}

TEST(OlexFields, ShortPathReadsMinutesLikeTheGeneralReader) {
    // The general way to read minutes: divide by 60 and convert to radians in long double, and
    // narrow to double only at the end. The comparisons below are exact, so a short path that
    // rounds differently in the last bit fails.
    auto reference = [](const std::string& f) {
        return static_cast<double>(static_cast<long double>(ParseFloat(f)) / 60.0L * DegToRad);
    };
    // Hand-picked edges: a point with no digits on one side, leading zeros, and numbers around
    // 9007199254740992 (2 to the 53rd), above which a double can't hold every whole number. The
    // comma, exponent and plus forms check that unusual fields still come out the same.
    std::vector<std::string> fields = {"0", "-0", "0.0", "5.", ".5", "-.5", "007", "3623.456785", "-7312.34567",
                                       "9007199254740991", "9007199254740992", "9007199254740993",
                                       "0.9007199254740993", "1234567890123456789", "12345678901234567890",
                                       "0.0000000000000000000001", "1,5", "1e3", "+5", "4263.420000"};
    // A fixed seed gives the same fields on every run, so a failure can be repeated. The unsigned
    // arithmetic wraps modulo 2 to the 64th, which is well defined.
    uint64_t seed = 42;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        // The top four bits choose a length of 1 to 16 digits; substr gives fewer when the number
        // itself is shorter. The lowest bit, which flips at every step, makes every second field
        // negative.
        int digits = static_cast<int>(1 + (seed >> 60));
        std::string f = (seed & 1) ? "-" : "";
        uint64_t v = seed >> 7;
        std::string num = std::to_string(v).substr(0, static_cast<std::size_t>(digits));
        // The point may fall anywhere from before the first digit to after the last. For the
        // digits 1234, position 0 gives ".1234", 2 gives "12.34" and 4 gives "1234.", so the forms
        // with an empty side are covered too.
        std::size_t point = (seed >> 20) % (num.size() + 1);
        f += num.substr(0, point) + "." + num.substr(point);
        fields.push_back(f);
    }
    // ASSERT ends the test at the first field that differs; with more than 200000 fields, one
    // broken rule could otherwise print thousands of failures.
    for (const std::string& f : fields) {
        std::string line = f + " ";
        std::string_view v = line;
        ASSERT_EQ(ReadMinutes(v), reference(f)) << f;
        // The same field ending the line.
        std::string_view last = f;
        // Starts as false, so the check below passes only if the call sets it.
        bool ended = false;
        ASSERT_EQ(ReadMinutesOrLast(last, ended), reference(f)) << f;
        ASSERT_TRUE(ended) << f;
    }
}

// A field that may end the line: what follows it, and whether the line ended.
TEST(OlexFields, MinutesThatMayEndTheLine) {
    // When only blanks, tabs or a CR follow the number, they are all consumed and the line has
    // ended. When more text follows, just one space is taken: "312.34567  Anker" leaves " Anker".
    // A tab directly after the number, with text behind it, does not end the field, so "312.5\tx"
    // is an error.
    struct Case {
        const char* line;
        bool ok;
        const char* angle;  // as DegMinText writes it
        bool ended;
        const char* rest;
    } cases[] = {
        {"312.34567", true, "+5\xB0" "12.34567'", true, ""},
        {"312.34567 ", true, "+5\xB0" "12.34567'", true, ""},
        {"312.34567  \t\r", true, "+5\xB0" "12.34567'", true, ""},
        {"312.34567\r", true, "+5\xB0" "12.34567'", true, ""},
        {"312.34567\t \r", true, "+5\xB0" "12.34567'", true, ""},
        {"-312,25", true, "-5\xB0" "12.25000'", true, ""},
        {"312.500000000000000000000000", true, "+5\xB0" "12.50000'", true, ""},
        {"312.34567 1262304000 Anker", true, "+5\xB0" "12.34567'", false, "1262304000 Anker"},
        {"312,25 1262304000 Anker", true, "+5\xB0" "12.25000'", false, "1262304000 Anker"},
        {"312.34567  Anker", true, "+5\xB0" "12.34567'", false, " Anker"},
        {"312.34567 \t x", true, "+5\xB0" "12.34567'", false, "\t x"},
        {"", false, "", false, ""},
        {"\r", false, "", false, ""},
        {" 312.5", false, "", false, ""},
        {"31x.5", false, "", false, ""},
        {"312.5x 7", false, "", false, ""},
        {"312.5\tx", false, "", false, ""},
    };
    for (const Case& c : cases) {
        std::string_view line = c.line;
        // Starts as the opposite of what is expected, so a call that leaves the flag alone fails
        // in both directions.
        bool ended = !c.ended;
        if (!c.ok) {
            EXPECT_THROW(ReadMinutesOrLast(line, ended), OlexLineError) << c.line;
            continue;
        }
        // The read has to come first: the two checks after it look at the flag and the remaining
        // line that this call leaves behind.
        EXPECT_EQ(DegMinText(ReadMinutesOrLast(line, ended)), c.angle) << c.line;
        EXPECT_EQ(ended, c.ended) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
    }
}

TEST(OlexFields, SetNamesFoldTheLettersOfCodePage1252) {
    // The distance between small and capital letters is not uniform: \xE0 folds to \xC0, 0x20
    // lower, but \x9A to \x8A, 0x10 lower, and \xFF to \x9F. Taking 0x20 off the whole upper range
    // would also turn the division sign \xF7 into the multiplication sign \xD7, which the next
    // check rules out.
    EXPECT_EQ(FoldCase1252("abz\xE0\xE5\xE6\xF8\xFE\x9A\x9C\x9E\xFF"), "ABZ\xC0\xC5\xC6\xD8\xDE\x8A\x8C\x8E\x9F");
    // Division and multiplication signs, the degree sign and capitals stay.
    EXPECT_EQ(FoldCase1252("\xF7\xD7\xB0\xC5\xDF{}@[`"), "\xF7\xD7\xB0\xC5\xDF{}@[`");
}

// ---------------------------------------------------------------------------
// Classification

struct Classified {
    std::vector<std::string> waypoints;  // "ident/symbol/comment" of each W line
    std::vector<std::string> routes;     // "title:name name ..."
    std::vector<std::string> tracks;     // "name:point count"
    std::vector<std::string> points;     // track point texts in order
    // The reader's own count, kept apart from points, which come from the writer's store, so that
    // a test can compare the two. Only Classify fills it.
    uint64_t trackPointsRead = 0;
    int32_t code = 0;
    // Set when an OlexLineError ended the reading. It is independent of code: an unknown symbol
    // gives code -2 without an error, and a bad field gives an error with code 0.
    bool error = false;
};

// Hands everything on to a ROVA writer and notes the routes as the reader
// gives them, with the titles they end with ("title:" and the waypoint
// names), also those the writer drops for having fewer than two points.
class RouteNotes : public PointSink {
public:
    // Keeps a reference and does not own the writer, so the writer must outlive this object;
    // Classify declares it first for that reason.
    explicit RouteNotes(RovaWriter& writer) : w_(writer) {}
    void BeginRoute(std::string_view title) override {
        routes.push_back({std::string(title), {}});
        w_.BeginRoute(title);
    }
    void RetitleRoute(std::string_view title) override {
        // Only the latest route can change its title. The check is needed because back() on an
        // empty vector is undefined; the call is passed on to the writer either way.
        if (!routes.empty()) routes.back().first = title;
        w_.RetitleRoute(title);
    }
    void Waypoint(const PointRecord& rec) override {
        // A waypoint may arrive before any route has begun. It is then left out of the notes but
        // still reaches the writer, so such a case expects a W line and no route.
        if (!routes.empty()) routes.back().second.push_back(rec.Ident);
        w_.Waypoint(rec);
    }
    void BeginTrack(std::string_view name) override { w_.BeginTrack(name); }
    void RenameTrack(std::string_view name) override { w_.RenameTrack(name); }
    void DescribeTrack(std::string_view text) override { w_.DescribeTrack(text); }
    void TrackPoint(const PointRecord& rec) override { w_.TrackPoint(rec); }
    // Passes on the writer's own answer, so the reader treats this wrapper as it would treat the
    // writer itself.
    bool ExactTrackPointsSuffice() const override { return w_.ExactTrackPointsSuffice(); }

    std::vector<std::pair<std::string, std::vector<std::string>>> routes;

private:
    RovaWriter& w_;
};

// Feeds the lines to the classifier as a source would, then writes a pending
// point; a line error stops it like it stops reading.
Classified Classify(const std::vector<std::string>& lines, std::size_t setCounterBytes = kSetCounterBytes) {
    ScriptedFrontEnd ui;
    FixedClock clock(0);
    Context ctx(ui, clock);
    // Must be set before OlexReadOptionsOf takes the reader's options from ctx below.
    ctx.limits.SetCounterBytes = setCounterBytes;
    StringSink sink;
    RovaWriter st(sink, RovaWriteOptionsOf(ctx, "."));
    RouteNotes notes(st);
    OlexReader reader(OlexReadOptionsOf(ctx), notes);
    Classified r;
    try {
        for (const std::string& l : lines)
            if (!l.empty()) reader.ClassifyLine(l);
        // A mark stays pending because later lines can still change its comment or its set name,
        // so the last one has no following line to push it out. The call sits inside the try for
        // two reasons: a line error must skip it, and it can itself throw, since a mark outside
        // any route is written and then reported as an error.
        if (reader.PointPending()) reader.EmitWaypoint();
    } catch (const OlexLineError&) {
        r.error = true;
    }
    // Runs after an error too, so that marks written before the bad line can be checked. The sink
    // and the track list are read only after this.
    st.FinishPartial();
    for (const std::string& l : testing::SplitCrLf(sink.data())) {
        // Fixed columns of a W line: the ident takes 10 from offset 2, the symbol 16 from offset
        // 42, and the comment starts at 79. A line of exactly 79 characters has an empty comment;
        // on a shorter one substr(79) would throw.
        EXPECT_GE(l.size(), 79u);
        r.waypoints.push_back(TrimSpaces(l.substr(2, 10)) + "/" + TrimSpaces(l.substr(42, 16)) + "/" + l.substr(79));
    }
    // The default title "Rute:" brings a colon of its own, so a route with the single mark W1
    // reads "Rute::W1" in the expected values, and one without marks reads "Rute::".
    for (const auto& [title, names] : notes.routes) {
        std::string s = title + ":";
        for (std::size_t i = 0; i < names.size(); ++i) s += (i ? " " : "") + names[i];
        r.routes.push_back(s);
    }
    for (const OlexTrack& t : st.Tracks) r.tracks.push_back(t.Name + ":" + std::to_string(t.Count));
    for (std::size_t i = 0; i < st.Points.size(); ++i) {
        std::string line;
        TrackPointFormatter().AppendLine(line, st.Points[i]);
        r.points.emplace_back(TrackPointFormatter::TextOfLine(line));
    }
    r.trackPointsRead = reader.TrackPointsRead();
    r.code = reader.ResultCode;
    return r;
}

using Strings = std::vector<std::string>;

// Each case runs on a fresh reader, so W numbers and set counters start again at 1. Code -2 comes
// from an unknown symbol name, which is written as Brunsirkel, and 12 from Rutetype Strek with no
// track yet; whichever happens later replaces the other.
TEST(OlexClassify, BlocksNamesCommentsAndCodes) {
    // The text after "0:" is 70 characters long, and only its first 59, the letters a, are kept.
    // The comment expected for W1 also shows that the bar stands only before the first MTekst
    // piece; further pieces are joined on directly.
    const std::string seventy = "0:" + std::string(59, 'a') + std::string(11, 'b');
    // In the accented set case, the first mark takes number 1, the Slepestrek block takes 2 once
    // for its two points, and the next mark gets 3. The number is shared by all spellings, while
    // the name keeps the spelling of its own Plottsett line. The names ending in \xF7 and \xD7
    // count separately, as those signs do not fold.
    struct Case {
        const char* what;
        Strings lines;
        Strings waypoints, routes, tracks;
        int32_t code;
        bool error;
    } cases[] = {
        {"a mark in a route block",
         {"Rute x", "3623.45678 312.34567 1262304000 Brunsirkel"},
         {"W1/Brunsirkel/"}, {"Rute::W1"}, {}, 0, false},
        {"three fields are an error",
         {"Rute x", "3623.45678 312.34567 1262304000"}, {}, {"Rute::"}, {}, 0, true},
        {"a trailing space gives an empty, unknown symbol name",
         {"Rute x", "3623.45678 312.34567 1262304000 "}, {"W1/Brunsirkel/"}, {"Rute::W1"}, {}, -2, false},
        {"a point at 0,0 is dropped; the one before it is still written",
         {"Rute x", "3600 300 0 Anker", "0 0 5 Ukjent", "-0.0 0,0 x"},
         {"W1/Anker/"}, {"Rute::W1"}, {}, 0, false},
        {"symbol names: both spellings, any letter case, unknown ones",
         {"Rute x", "3600 300 0 gronnkryss", "3601 300 0 Ukjent", "3602 300 0 GR\xD8NNKRYSS",
          "3603 300 0 gr\xF8nnkryss"},
         {"W1/Gr\xF8nnkryss/", "W2/Brunsirkel/", "W3/Brunsirkel/", "W4/Gr\xF8nnkryss/"},
         {"Rute::W1 W2 W3 W4"}, {}, -2, false},
        {"set names number their points across blocks; W numbers run on",
         {"Rute 0", "3600 300 0 Anker", "Rute a", "Plottsett 8", "3601 300 0 Anker", "3602 300 0 Anker",
          "Rute b", "Plottsett 8", "3603 300 0 Anker", "Rute c", "3604 300 0 Anker", "3605 300 0 Anker"},
         {"W1/Anker/", "8-1/Anker/", "8-2/Anker/", "8-3/Anker/", "W2/Anker/", "W3/Anker/"},
         {"Rute::W1", "Rute::8-1 8-2", "Rute::8-3", "Rute::W2 W3"}, {}, 0, false},
        {"set counters ignore letter case, also of accented letters, and name tracks",
         {"Rute a", "Plottsett \xE6r", "3600 300 0 Anker", "Rute Slepestrek", "Plottsett \xC6R",
          "3601 300 0 Anker", "3602 300 0 Anker", "Rute b", "Plottsett \xC6r", "3603 300 0 Anker",
          "Rute c", "Plottsett a\xF7", "3604 300 0 Anker", "Rute d", "Plottsett A\xD7", "3605 300 0 Anker"},
         {"\xE6r-1/Anker/", "\xC6r-3/Anker/", "a\xF7-1/Anker/", "A\xD7-1/Anker/"},
         {"Rute::\xE6r-1", "Rute::\xC6r-3", "Rute::a\xF7-1", "Rute::A\xD7-1"}, {"Track-\xC6R-2:2"}, 0, false},
        {"a waypoint is named when it is written, by the set current then",
         {"Rute x", "3600 300 0 Anker", "Plottsett S", "3601 300 0 Anker"},
         {"S-1/Anker/", "S-2/Anker/"}, {"Rute::S-1 S-2"}, {}, 0, false},
        {"an ARPA track named by its set",
         {"Rute ARPA-strek", "Plottsett J", "3600 300 0 Anker", "3601 300 0 Anker", "3602 300 0 Anker"},
         {}, {}, {"Track-J-1:3"}, 0, false},
        {"a Linjefarge line turns the block into a track",
         {"Rute uten navn", "Rutetype Linje", "Linjefarge Bl\xE5", "3600 300 0 Anker", "3601 300 0 Anker"},
         {}, {"Route uten navn:"}, {"Track-0:2"}, 0, false},
        {"a Linjefarge line leaves a pending point pending but clears its comment",
         {"Rute x", "3600 300 0 Anker", "Navn lost", "Linjefarge Gul", "3601 300 0 Anker"},
         {"W1/Anker/"}, {"Rute::W1"}, {"Track-0:1"}, 0, false},
        {"a track's name is no comment of the next block's mark",
         {"Rute Slepestrek", "Navn Danger", "3600 300", "Rute uten navn", "Plottsett 8", "3601 300 0 Anker"},
         {"8-1/Anker/"}, {"Rute::8-1"}, {"Track-0:1"}, 0, false},
        {"nor is text left in a block without a point",
         {"Rute x", "Navn stray", "MTekst 0:more", "Rute y", "3600 300 0 Anker"},
         {"W1/Anker/"}, {"Rute::", "Rute::W1"}, {}, 0, false},
        {"Navn and MTekst pieces of at most 59 characters",
         {"Rute x", "3600 300 0 Anker", "Navn Harbour", "MTekst 0:Depth 12 m", "MTekst " + seventy,
          "3601 300 0 Anker", "MTekst no colon"},
         {"W1/Anker/Harbour|Depth 12 m" + std::string(59, 'a'), "W2/Anker/|no colon"},
         {"|no colon:W1 W2"}, {}, 0, false},
        {"route titles: Rutetype, then the last comment",
         {"Rute One", "3600 300 0 Anker", "Rutetype Linje", "3601 300 0 Anker", "Rute Two",
          "3602 300 0 Anker", "Navn Anchorage", "3603 300 0 Anker", "Navn Bay", "Rutetype Linje",
          "3604 300 0 Anker"},
         {"W1/Anker/", "W2/Anker/", "W3/Anker/Anchorage", "W4/Anker/Bay", "W5/Anker/"},
         {"Route One:W1 W2", "Bay:W3 W4 W5"}, {}, 0, false},
        {"only the exact word Slepestrek starts a track",
         {"Rute slepestrek", "3600 300 0 Anker", "Rute Slepestrek ", "3601 300 0 Anker"},
         {"W1/Anker/", "W2/Anker/"}, {"Rute::W1", "Rute::W2"}, {}, 0, false},
        {"a keyword line with a leading space, or without a space, has no effect",
         {"Rute x", " Plottsett S", "Plottsett", "Navn", "3600 300 0 Anker"},
         {"W1/Anker/"}, {"Rute::W1"}, {}, 0, false},
        {"Rutetype Strek before any track: 12, replaced by a later -2",
         {"Rutetype Strek", "Rute x", "3600 300 0 Ukjent"}, {"W1/Brunsirkel/"}, {"Rute::W1"}, {}, -2, false},
        {"Rutetype Strek before any track after a -2: 12",
         {"3600 300 0 Ukjent", "Rutetype Strek"}, {"W1/Brunsirkel/"}, {}, {}, 12, true},
        {"Rutetype Strek names the current track, also after other blocks",
         {"Rute Slepestrek", "Rute x", "Linjefarge Gul", "Rutetype Strek", "Rutetype Strek"},
         {}, {"Rute::"}, {"Track-0:0", "Strek::0"}, 0, false},
        {"Rutetype in a route block sets the title even for Strek",
         {"Rute Slepestrek", "Rute x", "Rutetype Strek"}, {}, {"Route x:"}, {"Track-0:0"}, 0, false},
        {"other Rutetype values title the last route",
         {"Rute Slepestrek", "3600 300 0 Anker", "Rute u", "Rute Slepestrek", "Rutetype Areal"},
         {}, {"Areal::"}, {"Track-0:1", "Track-1:0"}, 0, false},
        {"a Rutetype line before any route is an error",
         {"Rute Slepestrek", "Rutetype Areal", "3600 300 0 Anker"}, {}, {}, {"Track-0:0"}, 0, true},
        {"a waypoint before any route is written, then the line is an error",
         {"3600 300 0 Anker", "3601 300 0 Anker", "Rute x"}, {"W1/Anker/"}, {}, {}, 0, true},
        {"a bad field ends reading after the point before it is written",
         {"Rute x", "3600 300 0 Anker", "3601 3x0 0 Anker", "Rute y"}, {"W1/Anker/"}, {"Rute::W1"}, {}, 0, true},
        {"after a line error the pending point is not written",
         {"3600 300 0 Anker", "Rutetype Linje"}, {}, {}, {}, 0, true},
        {"a time past the year 9999 is an error",
         {"Rute x", "3600 300 253402300800 Anker"}, {}, {"Rute::"}, {}, 0, true},
    };
    for (const Case& c : cases) {
        Classified r = Classify(c.lines);
        EXPECT_EQ(r.waypoints, c.waypoints) << c.what;
        EXPECT_EQ(r.routes, c.routes) << c.what;
        EXPECT_EQ(r.tracks, c.tracks) << c.what;
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
    }
}

// The set counters keep to a memory budget: names that fit count on their
// own; once a new name does not, it and every later new name share one
// counter, so a name's numbers still never repeat.
TEST(OlexSetCounters, NamesBeyondTheBudgetShareOneCounter) {
    // A name costs its length plus kEntryCost, so this budget is used up exactly by two one-letter
    // names.
    SetCounters counters(2 * (1 + SetCounters::kEntryCost));  // room for two one-letter names
    struct Step {
        const char* name;
        int32_t number;
        bool full;
    } steps[] = {
        {"a", 1, false}, {"B", 1, false}, {"A", 2, false}, {"b", 2, false},  // in the table, letter case folded
        {"c", 1, true},  {"d", 2, true},  {"C", 3, true},  {"c", 4, true},   // beyond it: the shared counter
        {"a", 3, true},  {"B", 3, true},  {"dd", 5, true},
    };
    // The steps build on each other and must run in this order. "a" still gets 3 after the table
    // is full because known names keep their own counter, while "dd" gets 5 because c, d, C and c
    // have taken 1 to 4 of the shared one.
    for (const Step& s : steps) {
        EXPECT_EQ(counters.Next(s.name), s.number) << s.name;
        EXPECT_EQ(counters.Full(), s.full) << s.name;
    }
    // A long name does not fit where a short one would.
    SetCounters small(10 + SetCounters::kEntryCost);
    // Eleven letters need one byte more than the budget allows, so even the very first name goes
    // to the shared counter.
    EXPECT_EQ(small.Next(std::string(11, 'x')), 1);
    EXPECT_TRUE(small.Full());
    // "y" alone would have fitted, but once one name has been turned away no new name enters the
    // table. It therefore gets the shared counter's second number.
    EXPECT_EQ(small.Next("y"), 2);
}

TEST(OlexClassify, SetNamesBeyondTheBudgetOfTheRun) {
    // Room for one name: X; Y and Z share the counter beyond it.
    Classified r = Classify({"Rute a", "Plottsett X", "3600 300 0 Anker", "Rute b", "Plottsett Y", "3601 300 0 Anker",
                             "Rute Slepestrek", "Plottsett Z", "3602 300 0 Anker", "Rute c", "Plottsett x",
                             "3603 300 0 Anker", "Rute d", "Plottsett Y", "3604 300 0 Anker"},
                            1 + SetCounters::kEntryCost);
    // X and x use X's own counter for 1 and 2. The shared counter gives Y 1, the track of set Z 2,
    // and Y again 3, so Y's numbers have a gap but no repeat.
    EXPECT_EQ(r.waypoints, (Strings{"X-1/Anker/", "Y-1/Anker/", "x-2/Anker/", "Y-3/Anker/"}));
    EXPECT_EQ(r.tracks, (Strings{"Track-Z-2:1"}));
}

TEST(OlexClassify, TrackPointsKeepTheirValues) {
    ScriptedFrontEnd ui;
    FixedClock clock(0);
    Context ctx(ui, clock);
    StringSink sink;
    RovaWriter st(sink, RovaWriteOptionsOf(ctx, "."));
    OlexReader reader(OlexReadOptionsOf(ctx), st);
    reader.ClassifyLine("Rute Slepestrek");
    // More points than one storage block holds.
    const int n = 150000;
    std::string line;
    // Each index gives its own mix of values. For 65536 the line is "3736.536 -2536.5 1262369536
    // Anker". The decimals are not padded with zeros, which does no harm because the expected
    // texts below are built the same way.
    for (int i = 0; i < n; ++i) {
        line = std::to_string(3600 + i % 600) + "." + std::to_string(i % 1000) + " -" + std::to_string(i % 9000) +
               ".5 " + std::to_string(1262304000 + i) + " Anker";
        reader.ClassifyLine(line);
    }
    // Must hold before the loop below, which indexes into the store without a further check.
    ASSERT_EQ(st.Points.size(), static_cast<std::size_t>(n));
    // The first points, those around 65536, the one at twice that, and the last, so that a value
    // lost or shifted between storage blocks is noticed.
    for (int i : {0, 1, 65535, 65536, 65537, 131072, n - 1}) {
        // The stored values, written out, give the texts of the source fields.
        const std::string lat = std::to_string(3600 + i % 600) + "." + std::to_string(i % 1000);
        const std::string lon = "-" + std::to_string(i % 9000) + ".5";
        const TrackPointStore::Point& p = st.Points[static_cast<std::size_t>(i)];
        EXPECT_TRUE(p.IsExact()) << i;
        std::string text;
        TrackPointFormatter().AppendLine(text, p);
        EXPECT_EQ(TrackPointFormatter::TextOfLine(text), testing::RefTrackPointText(lat, lon, 1262304000 + i)) << i;
    }
}

// Olex track lines may hold just the position (the Olex writer writes them
// so); only in a track block, and only with nothing but blanks after it.
TEST(OlexClassify, TrackPointsWithoutTime) {
    const std::string noTime = "30/12/1899 00:00:00";  // how the ROVA writer shows day count 0
    // 3623.45678 minutes are 60 degrees and 23.45678 minutes. The trailing space separates the
    // position from the date, so a full expected text is p1 or p2 with noTime or a real date
    // added.
    const std::string p1 = "+60\xB0" "23.45678'   +5\xB0" "12.34567' ";
    const std::string p2 = "+60\xB0" "23.50000'   -5\xB0" "12.25000' ";
    const Strings linjefarge = {"Rute uten navn", "Rutetype Linje", "Linjefarge Bl\xE5", "Plottsett 2048"};
    // Takes the head by value, so the shared linjefarge lines stay as they are for other cases.
    auto after = [](Strings head, const Strings& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // The longitude may end the line only while a track block is current, so a later "Rute x"
    // takes that right away again. With three fields the time is read as usual and fails for want
    // of a space after it. In "312.34567  Anker" the second space leaves an empty time field,
    // which is an error and not a missing time.
    struct Case {
        const char* what;
        Strings lines;
        Strings points;  // track point texts in order
        Strings tracks;
        int32_t code;
        bool error;
    } cases[] = {
        {"two fields after Linjefarge", after(linjefarge, {"3623.45678 312.34567", "3623.5 -312.25"}),
         {p1 + noTime, p2 + noTime}, {"Track-2048-1:2"}, 0, false},
        {"two fields in a Slepestrek block, trailing blanks and CR",
         {"Rute Slepestrek", "3623.45678 312.34567 ", "3623.5 -312.25\r", "3623.5 -312.25 \t\r"},
         {p1 + noTime, p2 + noTime, p2 + noTime}, {"Track-0:3"}, 0, false},
        {"comma decimals and long fields go the general way",
         {"Rute ARPA-strek", "3623,45678 312.345670000000000000000", "3623.50000000000000000000 -312,25"},
         {p1 + noTime, p2 + noTime}, {"Track-0:2"}, 0, false},
        {"points with and without time in one track",
         {"Rute Slepestrek", "3623.45678 312.34567", "3623.5 -312.25 1262304000 Anker"},
         {p1 + noTime, p2 + "01/01/2010 00:00:00"}, {"Track-0:2"}, 0, false},
        {"a timeless point at 0,0 is dropped", {"Rute Slepestrek", "0 0", "3623.45678 312.34567"},
         {p1 + noTime}, {"Track-0:1"}, 0, false},
        {"three fields stay an error", {"Rute Slepestrek", "3623.45678 312.34567 1262304000"}, {},
         {"Track-0:0"}, 0, true},
        {"an empty time before a symbol stays an error", {"Rute Slepestrek", "3623.45678 312.34567  Anker"}, {},
         {"Track-0:0"}, 0, true},
        {"a bad longitude stays an error", {"Rute Slepestrek", "3623.45678 312.3x"}, {}, {"Track-0:0"}, 0, true},
        {"a missing longitude stays an error", {"Rute Slepestrek", "3623.45678 "}, {}, {"Track-0:0"}, 0, true},
        {"two fields in a route block stay an error", {"Rute x", "3623.45678 312.34567"}, {}, {}, 0, true},
        {"two fields after a route's Rutetype Linje stay an error",
         {"Rute uten navn", "Rutetype Linje", "3623.45678 312.34567"}, {}, {}, 0, true},
        {"two fields before any block stay an error", {"3623.45678 312.34567"}, {}, {}, 0, true},
        {"a route after a track takes no timeless points",
         {"Rute Slepestrek", "3623.45678 312.34567", "Rute x", "3623.5 -312.25"}, {p1 + noTime},
         {"Track-0:1"}, 0, true},
    };
    for (const Case& c : cases) {
        const Classified r = Classify(c.lines);
        EXPECT_EQ(r.points, c.points) << c.what;
        EXPECT_EQ(r.tracks, c.tracks) << c.what;
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
        // A point dropped at 0,0 and a line that failed are not counted as read, so the reader's
        // count equals the number of stored points in every case.
        EXPECT_EQ(r.trackPointsRead, c.points.size()) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Plain and gzip sources compared

Classified ReadSource(const std::string& content, bool gzip, int32_t maxPoints = 999999999) {
    TempDir dir;
    std::string path = dir / (gzip ? "src.gz" : "src.olx");
    WriteFile(path, gzip ? testing::Gzip(content) : content);
    ScriptedFrontEnd ui;
    FixedClock clock(0);
    Context ctx(ui, clock);
    // Has to be set before the options are taken from ctx, which happens twice below. The default
    // is far above what the test contents hold.
    ctx.limits.MaxPoints = maxPoints;
    StringSink sink;
    RovaWriter st(sink, RovaWriteOptionsOf(ctx, dir.str()));
    OlexReader reader(OlexReadOptionsOf(ctx), st);
    Classified r;
    try {
        // Unlike Classify, nothing here writes the pending mark. A file with a single mark is
        // still expected to give "W1", so ReadOlexSource has to write it at the end of the
        // content.
        ReadOlexSource(OlexReadOptionsOf(ctx), ctx.ui, reader, path, gzip);
    } catch (const OlexLineError&) {
        r.error = true;
    }
    st.FinishPartial();
    // Only the idents are kept here, so expected values read "W1" and not "W1/Anker/".
    for (const std::string& l : testing::SplitCrLf(sink.data())) r.waypoints.push_back(TrimSpaces(l.substr(2, 10)));
    // These are the writer's routes, with a point count in place of names: "Rute::4" is the title
    // "Rute:" with four points. Routes the writer drops for having fewer than two points do not
    // appear.
    for (const OlexRoute& route : st.Routes) r.routes.push_back(route.Title + ":" + std::to_string(route.Count));
    for (const OlexTrack& t : st.Tracks) r.tracks.push_back(t.Name + ":" + std::to_string(t.Count));
    r.code = reader.ResultCode;
    return r;
}

TEST(OlexSources, GzipLinesAreTrimmedPlainLinesAreNot) {
    // Trimming changes the meaning of a line. " Plottsett S" has no effect in plain text, so the
    // mark is W1, but names it S-1 from gzip. "Rute Slepestrek " is an ordinary route in plain
    // text and a track once its trailing space is gone.
    struct Case {
        const char* what;
        std::string content;
        Strings plainWaypoints, gzipWaypoints;
        Strings plainTracks, gzipTracks;
    } cases[] = {
        {"a leading space", "Rute x\n Plottsett S\n3600 300 0 Anker\n", {"W1"}, {"S-1"}, {}, {}},
        {"Slepestrek with a trailing space", "Rute Slepestrek \r\n3600 300 0 Anker\r\n", {"W1"}, {}, {},
         {"Track-0:1"}},
        {"tabs and CRs around a line", "Rute x\n\t3600 300 0 Anker\r\n", {}, {"W1"}, {}, {}},
    };
    for (const Case& c : cases) {
        Classified plain = ReadSource(c.content, false), gz = ReadSource(c.content, true);
        EXPECT_EQ(plain.waypoints, c.plainWaypoints) << c.what;
        EXPECT_EQ(gz.waypoints, c.gzipWaypoints) << c.what;
        EXPECT_EQ(plain.tracks, c.plainTracks) << c.what;
        EXPECT_EQ(gz.tracks, c.gzipTracks) << c.what;
    }
}

TEST(OlexSources, WaypointLimitStopsBothSourcesAlike) {
    // The track point comes first to show that it does not use up the limit of 3, and the eight
    // marks after it are more than can be written, so the stop is visible.
    std::string content = "Rute Slepestrek\n3500 300 0 Anker\nRute r\n";
    for (int i = 0; i < 8; ++i) content += std::to_string(3600 + i) + " 300 0 Anker\n";
    for (bool gzip : {false, true}) {
        Classified r = ReadSource(content, gzip, 3);
        // Reaching the limit ends the reading through the result code and not through an
        // OlexLineError, and what was read before it is kept.
        EXPECT_FALSE(r.error) << gzip;
        EXPECT_EQ(r.code, rc::TooManyWaypoints) << gzip;
        // Three reach the limit; the point pending then is written as well.
        EXPECT_EQ(r.waypoints, (Strings{"W1", "W2", "W3", "W4"})) << gzip;
        EXPECT_EQ(r.routes, (Strings{"Rute::4"})) << gzip;
        EXPECT_EQ(r.tracks, (Strings{"Track-0:1"})) << gzip;
    }
}

}  // namespace
}  // namespace dedevuru
