// GPX: the text pieces the writer makes, the reader's table of documents
// (the same table runs on expat and, on Windows, XmlLite), the writer's
// golden file, and the round trip Olex -> GPX -> Olex.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/formatdrivers.h"
#include "convert/runs.h"
#include "core/text/calendar.h"
#include "core/text/coordtext.h"
#include "formats/gpx/gpxidentify.h"
#include "formats/gpx/gpxreader.h"
#include "formats/gpx/gpxtext.h"
#include "formats/gpx/gpxwriter.h"
#include "formats/gpx/xmlparser.h"
#include "formats/olex/olexreader.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

namespace fs = std::filesystem;
using testing::DayCount;
using testing::ReadFile;
using testing::ScriptedFrontEnd;

// Everything a reader hands on, one line per call.
struct RecordingSink : PointSink {
    std::vector<std::string> events;
    // Waypoints and track points in one list, in the order they arrived.
    std::vector<PointRecord> points;
    void BeginRoute(std::string_view t) override { events.push_back("route " + std::string(t)); }
    void RetitleRoute(std::string_view t) override { events.push_back("retitle " + std::string(t)); }
    void Waypoint(const PointRecord& r) override {
        events.push_back("wpt " + r.Ident + " [" + r.Comment + "] " + r.SymbolText);
        points.push_back(r);
        // Set on the stored copy alone. OlexPoints looks for this 2 to tell waypoints from track
        // points, whose NewTrk comes unchanged from the reader.
        points.back().NewTrk = 2;  // marks a waypoint here
    }
    void BeginTrack(std::string_view n) override { events.push_back("track " + std::string(n)); }
    // Leaves no event, so a rename is invisible to the expected lists.
    void RenameTrack(std::string_view) override {}
    void DescribeTrack(std::string_view t) override {
        events.push_back("describe " + std::string(t));
        // The name is what stands before the '|': "Trip|day 1" gives "Trip". Without a '|' find
        // returns npos and the whole text is kept.
        trackNames.push_back(std::string(t.substr(0, t.find('|'))));
    }
    std::vector<std::string> trackNames;
    void TrackPoint(const PointRecord& r) override {
        // " new" marks a point that starts a new stretch of track.
        events.push_back(std::string("trkpt") + (r.NewTrk ? " new" : ""));
        points.push_back(r);
    }
    void StyleBlock(const BlockStyle& s) override {
        // The order is colour, type, set, with empty parts left empty: "/Areal/8" has no colour,
        // and "//" is a style with nothing in it.
        events.push_back("style " + s.LineColour + "/" + s.RouteType + "/" + s.SetName);
    }
};

// Feeds the document to the parser through a callback that copies the next piece into the parser's
// buffer. The offset is kept by reference between the calls, and a return of 0 tells the parser
// that the document has ended.
void ParseString(const std::string& doc, XmlHandler& handler) {
    std::size_t at = 0;
    // Small pieces, so that elements and characters are cut between them.
    ParseXml(
        [&](char* buffer, std::size_t size) {
            // The smallest of the buffer's room, the bytes left and 7. At seven bytes a piece,
            // tags, entity references and UTF-8 sequences are regularly cut in two.
            const std::size_t n = std::min<std::size_t>({size, doc.size() - at, 7});
            std::copy_n(doc.data() + at, n, buffer);
            at += n;
            return n;
        },
        handler);
}

TEST(GpxText, EscapesAndConvertsToUtf8) {
    const struct {
        // The input is code page 1252 and the output UTF-8: 0xF8 becomes the two bytes C3 B8, and
        // 0x80, the euro sign, becomes the three bytes E2 82 AC.
        std::string in, out;
        bool blanked;
    } cases[] = {
        {"plain", "plain", false},
        {"a&b<c>d\"e'", "a&amp;b&lt;c&gt;d&quot;e'", false},
        {"Sp\xF8rsm\xE5l \x80", "Sp\xC3\xB8rsm\xC3\xA5l \xE2\x82\xAC", false},
        {"tab\there\x01", "tab here ", true},
        {"", "", false},
    };
    for (const auto& c : cases) {
        std::string out;
        // Reports that a control character was turned into a blank. A tab counts as one too, while
        // replacing '&' or '<' by an entity does not set it.
        bool blanked = false;
        AppendXmlText(out, c.in, &blanked);
        EXPECT_EQ(out, c.out) << c.in;
        EXPECT_EQ(blanked, c.blanked) << c.in;
    }
}

TEST(GpxText, DegreesKeepEveryDigitOfTheMinutes) {
    // An Olex position of six decimals of a minute comes back from the
    // degrees written.
    for (const char* minutes : {"3623.456789", "-0.000001", "5399.999999", "10799.999999", "0.5"}) {
        // The blank gives the number the stop character that a field in an Olex line has behind
        // it.
        const std::string line = std::string(minutes) + " ";
        std::string_view field = line;
        const double radians = ReadMinutes(field);
        std::string degrees;
        AppendDegrees(degrees, radians);
        const double back = std::stod(degrees) * 60;
        // The tolerance is below half a millionth of a minute, so rounding to six decimals
        // restores the source. Nine decimals of a degree leave an error of at most 0.5e-9 * 60 =
        // 3e-8 minutes, well inside it.
        EXPECT_NEAR(back, std::stod(minutes), 0.4e-6) << minutes << " -> " << degrees;
    }
    std::string text;
    AppendDegrees(text, 60.5 * static_cast<double>(DegToRad));
    EXPECT_EQ(text, "60.500000000");
}

TEST(GpxText, DegreesOfUnitsAsOfTheAngle) {
    const struct {
        // A unit is a hundred-thousandth of a minute. The 180 degrees are 10800 minutes or
        // 1080000000 units, which fits a signed 32-bit integer.
        int32_t units;
        const char* text;
    } cases[] = {
        {218345678, "36.390946333"},  // 2183.45678 minutes
        {1, "0.000000167"},           // two thirds rounded up
        {-2, "-0.000000333"},
        {-1080000000, "-180.000000000"},
        {0, "0.000000000"},
    };
    for (const auto& c : cases) {
        std::string text;
        // A degree has 6000000 units, so one unit is 0.0000001666... degrees and is written as
        // 0.000000167. Two units are 0.000000333..., which rounds down.
        AppendDegreeUnits(text, c.units);
        EXPECT_EQ(text, c.text);
    }
    // The track points of an exact source are written from their units:
    // the text must be that of the angle, over the whole range.
    for (int64_t u = -1080000000; u <= 1080000000; u += 7919 * 1001) {
        // In billionths of a degree a unit is 500/3, so three neighbouring units cover the three
        // possible remainders: an exact value, one third and two thirds. The large step spreads
        // these triples over the range.
        for (int32_t units : {static_cast<int32_t>(u), static_cast<int32_t>(u + 1), static_cast<int32_t>(u + 2)}) {
            std::string fromUnits, fromAngle;
            AppendDegreeUnits(fromUnits, units);
            // The same position taken through the angle in radians. Both texts must agree to the
            // last digit, since a writer may use either way for one and the same point.
            AppendDegrees(fromAngle, static_cast<double>(units) / 100000.0 / 60.0 * static_cast<double>(DegToRad));
            ASSERT_EQ(fromUnits, fromAngle) << units;
        }
    }
}

TEST(GpxText, TimesInUtc) {
    const struct {
        // The third case lies one second before day 0 of the count, where cutting towards zero
        // would land on the wrong day.
        double day;
        const char* text;
    } cases[] = {
        {DayCount(2010, 1, 2, 3, 4, 5), "2010-01-02T03:04:05Z"},
        {DayCount(1970, 1, 1), "1970-01-01T00:00:00Z"},
        {DayCount(1899, 12, 29, 23, 59, 59), "1899-12-29T23:59:59Z"},
        {DayCount(9999, 12, 31, 23, 59, 59), "9999-12-31T23:59:59Z"},
    };
    // Lives across the cases, so it still holds the date of the case before when a new one begins.
    IsoTimeText times;
    for (const auto& c : cases) {
        std::string out;
        AppendIsoTime(out, c.day);
        EXPECT_EQ(out, c.text);
        // A billionth of a day is less than a tenth of a millisecond, so a time that is off by one
        // second fails.
        EXPECT_NEAR(ParseGpxTime(c.text), c.day, 1e-9) << c.text;
        // The same through the cache of a track's dates, a new day each time
        // and then the same day again.
        for (int i = 0; i < 2; ++i) {
            // Append adds to the text, so the result of the previous round has to go first.
            out.clear();
            times.Append(out, UnixSeconds(c.day));
            EXPECT_EQ(out, c.text);
        }
    }
}

TEST(GpxTime, ZonesFractionsAndRefusals) {
    const double noon = DayCount(2024, 5, 1, 12, 0, 0);
    const struct {
        const char* text;
        double day;
    } cases[] = {
        {"2024-05-01T12:00:00Z", noon},
        {"2024-05-01T12:00:00.4Z", noon},
        {"2024-05-01T11:59:59.6Z", noon},
        {"2024-05-01T14:00:00+02:00", noon},
        {"2024-05-01T10:30:00-0130", noon},
        {"2024-05-01T12:00:00", noon},
        {" 2024-05-01T12:00:00Z\n", noon},
        {"2024-05-01", 0},
        {"2024-13-01T12:00:00Z", 0},
        {"2024-05-01T12:00:00X", 0},
        {"yesterday", 0},
        {"", 0},
    };
    // Fractions round to the nearest second: 12:00:00.4 goes down and 11:59:59.6 goes up, both to
    // noon. An offset is subtracted, so 14:00 at +02:00 and 10:30 at -0130 are both 12:00 in UTC,
    // and a time without a zone is taken as UTC. A text that cannot be read gives 0 and does not
    // throw.
    for (const auto& c : cases) EXPECT_NEAR(ParseGpxTime(c.text), c.day, 1e-9) << c.text;
}

TEST(GpxIdentify, FirstElementIsGpx) {
    std::string utf16 = "\xFF\xFE";
    // Little-endian UTF-16 by hand: an ASCII character is followed by a zero byte. The zero is
    // added as a char, because the string literal "\0" would append nothing.
    for (char c : std::string("<?xml version=\"1.0\"?><gpx>")) utf16 += std::string(1, c) + '\0';
    const struct {
        std::string head;
        bool gpx;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\">", true},
        {"\xEF\xBB\xBF<!-- a <b> comment -->\r\n<g:gpx xmlns:g=\"u\"/>", true},
        {utf16, true},
        {"<gpx", true},
        {"<?xml version=\"1.0\"?><kml>", false},
        {"<gpxx>", false},
        {"Ferdig forenklet\n<gpx>", false},
        {"Rute uten navn\n", false},
        {"", false},
    };
    // A byte order mark, the XML declaration, comments and a namespace prefix may come before the
    // name. "<gpx" without its end still counts, so a head cut off there is recognised, while
    // "<gpxx>" is another name and text before the element rules it out.
    for (const auto& c : cases) EXPECT_EQ(gpx::Identify(c.head), c.gpx) << c.head;
}

// The reader's table: each document and what the sink hears.
struct ReaderCase {
    const char* what;
    std::string doc;
    // The calls in the order the sink must hear them, in the wording of RecordingSink.
    std::vector<std::string> events;
    // Points dropped because of their position; they cause no event.
    int64_t leftOut = 0;
    // True where a character had no place in code page 1252 and became '?'.
    bool replaced = false;
};

std::vector<ReaderCase> ReaderCases() {
    // Used by the cases in UTF-8. Those in ISO-8859-1 bring their own declaration, as the bytes of
    // their names depend on it.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // A route starts before its name is known, hence "route " and then "retitle Home". A track's
    // segments each become a track with the same text. A style is sent ahead of its block, and a
    // following block without extensions gets "style //", so nothing carries over from the one
    // before. Style elements count directly inside the extensions of a wpt, rte or trk; those
    // nested in foreign elements, or belonging to a trkseg or trkpt, are ignored. In the last case
    // 90 and -180 are still on the globe.
    return {
        {"GPX 1.1, all three kinds",
         head + "<gpx version=\"1.1\" creator=\"x\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                "<wpt lat=\"60.5\" lon=\"5.25\"><time>2010-01-02T00:00:00Z</time><name>Fish</name>"
                "<desc>Big &amp; many</desc><sym>Fiskestim</sym></wpt>"
                "<rte><name>Home</name><rtept lat=\"1\" lon=\"2\"><name>A</name></rtept>"
                "<rtept lat=\"1.5\" lon=\"2\"><name>B</name><sym>Flag, Blue</sym></rtept></rte>"
                "<trk><name>Trip</name><desc>day 1</desc><trkseg><trkpt lat=\"1\" lon=\"1\"/><trkpt lat=\"2\" lon=\"2\"/>"
                "</trkseg><trkseg><trkpt lat=\"3\" lon=\"3\"/></trkseg></trk></gpx>",
         {"wpt Fish [Fish|Big & many] Fiskestim", "route ", "retitle Home", "wpt A [] ", "wpt B [] ",
          "track Trip|day 1", "trkpt new", "trkpt", "describe Trip|day 1", "track Trip|day 1", "trkpt new",
          "describe Trip|day 1"}},
        {"GPX 1.0 with a prefix and cmt",
         head + "<g:gpx version=\"1.0\" xmlns:g=\"http://www.topografix.com/GPX/1/0\">"
                "<g:wpt lat=\"-1\" lon=\"-2\"><g:name>N</g:name><g:cmt>a comment</g:cmt></g:wpt></g:gpx>",
         {"wpt N [N|a comment] "}},
        {"a BOM, extensions and unknown elements passed over",
         "\xEF\xBB\xBF" + head + "<gpx><metadata><name>not a point</name></metadata>"
                                 "<wpt lat=\"1\" lon=\"1\"><name>W</name><extensions><x:name xmlns:x=\"u\">inner"
                                 "</x:name></extensions><link href=\"h\"><text>t</text></link></wpt>"
                                 "<extensions><wpt lat=\"2\" lon=\"2\"/></extensions></gpx>",
         {"wpt W [] "}},
        {"our extensions read back as the style of a wpt, rte and trk; others passed over",
         head + "<gpx xmlns:olex=\"urn:x-dedevuru:olex:1\" xmlns:o=\"other\">"
                "<wpt lat=\"1\" lon=\"1\"><name>M</name><extensions><olex:Plottsett>8</olex:Plottsett>"
                "<olex:Rutetype> Areal </olex:Rutetype><o:Farge>x</o:Farge></extensions></wpt>"
                "<wpt lat=\"1\" lon=\"1\"><name>N</name></wpt>"
                "<rte><name>R</name><extensions><olex:Rutetype>Linje</olex:Rutetype><o:x><olex:Plottsett>no"
                "</olex:Plottsett><trkpt lat=\"1\" lon=\"1\"/></o:x></extensions>"
                "<rtept lat=\"1\" lon=\"1\"/><rtept lat=\"2\" lon=\"2\"/></rte>"
                "<trk><extensions><olex:Linjefarge>Bl\xC3\xA5</olex:Linjefarge></extensions>"
                "<trkseg><extensions><olex:Plottsett>no</olex:Plottsett></extensions><trkpt lat=\"1\" lon=\"1\">"
                "<extensions><olex:Plottsett>no</olex:Plottsett></extensions></trkpt></trkseg>"
                "<trkseg><trkpt lat=\"2\" lon=\"2\"/></trkseg></trk></gpx>",
         {"style /Areal/8", "wpt M [] ", "style //", "wpt N [] ", "route ", "retitle R", "style /Linje/",
          "wpt  [] ", "wpt  [] ", "style //", "track ", "style Bl\xE5//", "trkpt new", "describe ", "track ",
          "style Bl\xE5//", "trkpt new", "describe ", "style //"}},
        {"ISO-8859-1 declared",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><gpx><wpt lat=\"1\" lon=\"1\"><name>\xF8y</name></wpt></gpx>",
         {"wpt \xF8y [] "}},
        {"ISO-8859-1 after a long comment, references in comments, CDATA and instructions as they stand",
         "<?xml version='1.0' encoding='iso-8859-1'?><gpx><!--" + std::string(70000, '.') +
             " &nbsp; --><?pi &x;?><wpt lat=\"1\" lon=\"1\"><name>\xF8<![CDATA[&nbsp;]]>&#xE6;&lt;</name></wpt></gpx>",
         {"wpt \xF8&nbsp;\xE6< [] "}},
        {"text outside code page 1252 replaced",
         head + "<gpx><wpt lat=\"1\" lon=\"1\"><name>\xE2\x98\x85 \xC3\xA6</name></wpt></gpx>",
         {"wpt ? \xE6 [] "}, 0, true},
        {"positions missing, not numbers or off the globe left out",
         head + "<gpx><wpt lat=\"1\"/><wpt lat=\"x\" lon=\"1\"/><wpt lat=\"91\" lon=\"1\"/>"
                "<wpt lat=\"1\" lon=\"-180.5\"/><wpt lat=\"nan\" lon=\"1\"/><wpt lat=\" 90 \" lon=\"-180\"><name>ok</name></wpt></gpx>",
         {"wpt ok [] "}, 5},
    };
}

TEST(GpxReader, Table) {
    for (const ReaderCase& c : ReaderCases()) {
        RecordingSink sink;
        // A new reader per document, because the count of dropped points and the two flags are
        // read from it afterwards.
        GpxReader reader(sink);
        ParseString(c.doc, reader);
        EXPECT_EQ(sink.events, c.events) << c.what;
        EXPECT_EQ(reader.PointsLeftOut(), c.leftOut) << c.what;
        EXPECT_EQ(reader.TextReplaced(), c.replaced) << c.what;
        // Holds for all the documents here, with and without a namespace prefix.
        EXPECT_TRUE(reader.SawGpx()) << c.what;
    }
}

TEST(GpxReader, PositionsAndTimesOfPoints) {
    RecordingSink sink;
    GpxReader reader(sink);
    ParseString("<gpx><wpt lat=\"60.5\" lon=\"-5.25\"><time>2010-01-02T03:04:05Z</time></wpt>"
                "<trk><trkseg><trkpt lat=\"-1.5\" lon=\"179.999999999\"/></trkseg></trk></gpx>",
                reader);
    // The lines below index both points, so the test must stop if one is missing.
    ASSERT_EQ(sink.points.size(), 2u);
    // The file gives degrees, while a record holds radians.
    EXPECT_NEAR(sink.points[0].Lat, 60.5 * static_cast<double>(DegToRad), 1e-15);
    EXPECT_NEAR(sink.points[0].Lon, -5.25 * static_cast<double>(DegToRad), 1e-15);
    EXPECT_NEAR(sink.points[0].Time, DayCount(2010, 1, 2, 3, 4, 5), 1e-9);
    EXPECT_NEAR(sink.points[1].Lon, 179.999999999 * static_cast<double>(DegToRad), 1e-15);
    // A point without a time element has the time 0.
    EXPECT_EQ(sink.points[1].Time, 0);
}

TEST(GpxReader, Utf16Documents) {
    // U+1F41F, a pair of surrogates, is outside code page 1252.
    const std::u16string text =
        u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><gpx><wpt lat=\"1\" lon=\"2\"><name>\u00E6\U0001F41F</name></wpt></gpx>";
    for (const bool bigEndian : {false, true}) {
        // The byte order mark comes first and tells the parser which byte of a pair is the high
        // one.
        std::string doc = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t c : text) {
            // Splits a 16-bit unit into its two bytes. A surrogate pair passes through as two
            // units, so both of them follow the same byte order.
            const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
            doc += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        RecordingSink sink;
        GpxReader reader(sink);
        ParseString(doc, reader);
        // The surrogate pair is one character and must give a single '?', not one for either half.
        EXPECT_EQ(sink.events, std::vector<std::string>{"wpt \xE6? [] "}) << bigEndian;
        EXPECT_TRUE(reader.TextReplaced()) << bigEndian;
    }
}

TEST(GpxReader, MalformedAndHostileDocuments) {
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [\n <!ENTITY a \"aaaaaaaaaa\">\n";
    // Builds a chain of entities in which each consists of ten references to the one before. With
    // ten characters in a, b has 100 and j would have ten to the power of ten.
    for (char e = 'b'; e <= 'j'; ++e) {
        laughs += std::string(" <!ENTITY ") + e + " \"";
        for (int i = 0; i < 10; ++i) laughs += std::string("&") + static_cast<char>(e - 1) + ";";
        laughs += "\">\n";
    }
    laughs += "]>\n<gpx><wpt lat=\"1\" lon=\"1\"><name>&j;</name></wpt></gpx>";
    const struct {
        const char* what;
        std::string doc;
        // Both count from 1. "cut short" has 26 characters, so its error is at 27, just past the
        // end. The billion laughs fail at the '[' that opens the declarations, and the external
        // entity at the '>' that closes its document type. A bad reference in an attribute is
        // placed at the start of its tag, one in text at the '&'.
        uint64_t line, column;
    } cases[] = {
        {"mismatched tag", "<gpx>\n <wpt lat=\"1\" lon=\"1\">\n </trk></gpx>", 3, 4},
        {"cut short", "<gpx><wpt lat=\"1\" lon=\"1\">", 1, 27},
        {"undefined entity", "<gpx>\n<wpt lat=\"1\" lon=\"1\"><name>&nbsp;</name></wpt></gpx>", 2, 28},
        {"billion laughs", laughs, 2, 15},
        {"external entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx SYSTEM \"file:///etc/passwd\">\n<gpx/>", 2, 42},
        {"undefined entity in an attribute", "<gpx>\n<wpt lat=\"1\" lon=\"1\"><name a=\"&x;\">w</name></wpt></gpx>", 2, 22},
        {"not XML", "Ferdig forenklet\n", 1, 1},
        {"text after the root element", "<gpx/>\nFerdig", 2, 1},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        GpxReader reader(sink);
        // A steady clock does not jump when the system time is set, so the limit below measures
        // real elapsed time.
        const auto start = std::chrono::steady_clock::now();
        try {
            ParseString(c.doc, reader);
            // Reached when parsing returns normally, which would be a failure for any of these
            // documents.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const XmlError& e) {
            EXPECT_EQ(e.line(), c.line) << c.what << ": " << e.what();
#ifdef _WIN32
            // XmlLite places an error on the same line, its column by rules
            // of its own.
            EXPECT_GT(e.column(), 0u) << c.what << ": " << e.what();
#else
            EXPECT_EQ(e.column(), c.column) << c.what << ": " << e.what();
#endif
        }
        // None of the documents closes a wpt before its error, so no point may have reached the
        // sink.
        EXPECT_TRUE(sink.points.empty()) << c.what;
        // Refused before any entity is expanded: no time, no memory.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.what;
    }
}

// A run in memory: the target's bytes, and its code.
struct MemoryRun {
    ScriptedFrontEnd ui;
    // A fixed moment, so nothing taken from the clock can make two runs differ.
    FixedClock clock{DayCount(2023, 11, 14, 22, 13, 20)};
    // Built from the two members above it. Members are initialised in the order of their
    // declaration, so this one has to stay below them.
    Context ctx{ui, clock};
    // Receives the output of either direction. It remains readable after the run and is empty
    // where nothing was written.
    std::string target;
    int32_t ToGpx(const std::string& sourceName, const std::string& bytes) {
        // The run takes its source from the bytes and writes into the string, so the file names
        // are just names here.
        InMemory memory{bytes, &target};
        return OlexToGpx(ctx, sourceName, "out.gpx", &memory).code;
    }
    int32_t ToOlex(const std::string& bytes, const std::string& targetName = "out.olx") {
        InMemory memory{bytes, &target};
        return GpxToOlex(ctx, "in.gpx", targetName, &memory).code;
    }
};

// The creator names the version, which the golden file must not depend on.
std::string WithoutVersion(std::string gpx) {
    // The version is a macro holding a string literal, which the compiler joins with its
    // neighbours into one text.
    const std::string creator = "creator=\"dedevuru " DEDEVURU_VERSION "\"";
    const std::size_t at = gpx.find(creator);
    if (at != std::string::npos) gpx.replace(at, creator.size(), "creator=\"dedevuru\"");
    return gpx;
}

TEST(OlexToGpxRun, GoldenFile) {
    MemoryRun run;
    const std::string source = ReadFile(testing::TestData("olex2rova/routes.olx"));
    EXPECT_EQ(run.ToGpx("routes.olx", source), rc::OK);
    // Checked separately, since the comparison below takes the version out and would not notice a
    // missing one.
    EXPECT_NE(run.target.find("creator=\"dedevuru " DEDEVURU_VERSION "\""), std::string::npos);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole documents.
    EXPECT_TRUE(WithoutVersion(run.target) == ReadFile(testing::TestData("olex2gpx/routes.gpx")));
}

TEST(OlexToGpxRun, SpilledTextAndTracksWriteTheSameDocument) {
    const std::string source = ReadFile(testing::TestData("olex2rova/marks_track.olx")) +
                               ReadFile(testing::TestData("olex2rova/routes.olx")) +
                               ReadFile(testing::TestData("olex2rova/tracks.olx"));
    MemoryRun plain;
    // Codes up to 0 are accepted, so a notice does not end the test, while a positive code does.
    ASSERT_LE(plain.ToGpx("s.olx", source), 0);
    MemoryRun spilled;
    // Limits so low that the first waypoint texts and track points already exceed them. The first
    // run keeps the default limits, and the two documents must be equal byte for byte.
    spilled.ctx.limits.WaypointSpillBytes = 10;
    spilled.ctx.limits.TrackSpillPoints = 1;
    spilled.ctx.limits.TrackListSpillBytes = 1;
    ASSERT_LE(spilled.ToGpx("s.olx", source), 0);
    EXPECT_TRUE(plain.target == spilled.target);
    // Without a track point in the source the comparison would say nothing about spilled tracks.
    EXPECT_NE(plain.target.find("<trkpt"), std::string::npos);
}

TEST(OlexToGpxRun, TrackPointsOfEveryForm) {
    MemoryRun run;
    // Minutes divided by 60 give the degrees: 3623.45678 becomes 60.390946333, and the minus of
    // "-0.00000" survives as "-0.000000000". The last time is -25569 * 86400 seconds, which is day
    // count 0. As 0 also stands for a point without a time, no time element is written for it.
    ASSERT_EQ(run.ToGpx("t.olx", "Rute Slepestrek\n"
                                 "3623.45678 312.34567 1262304000 Brunsirkel\n"  // exact: units and seconds
                                 "-0.00000 -0.00001 1262304001 Brunsirkel\n"     // a signed zero
                                 "3623.456789 -312.5\n"                          // six decimals, no time
                                 "1.5 2.5 -2209161600 Brunsirkel\n"),            // the time of day count 0
              rc::OK);
    std::string points;
    // Collects the text from "<trkpt" to the end of its line, so a time element on the same line
    // is part of the comparison.
    for (std::size_t at = run.target.find("<trkpt"); at != std::string::npos; at = run.target.find("<trkpt", at + 1))
        points += run.target.substr(at, run.target.find('\n', at) - at) + "\n";
    EXPECT_EQ(points,
              "<trkpt lat=\"60.390946333\" lon=\"5.205761167\"><time>2010-01-01T00:00:00Z</time></trkpt>\n"
              "<trkpt lat=\"-0.000000000\" lon=\"-0.000000167\"><time>2010-01-01T00:00:01Z</time></trkpt>\n"
              "<trkpt lat=\"60.390946483\" lon=\"-5.208333333\"/>\n"
              "<trkpt lat=\"0.025000000\" lon=\"0.041666667\"/>\n");
}

TEST(OlexToGpxRun, NothingToWrite) {
    MemoryRun run;
    EXPECT_EQ(run.ToGpx("e.olx", "Ferdig forenklet\n"), rc::NoData);
    // A source without points leaves the target untouched; not even the frame of a GPX document is
    // written.
    EXPECT_TRUE(run.target.empty());
}

TEST(GpxToOlexRun, MalformedSourceNamesLineAndColumn) {
    MemoryRun run;
    // The open wpt is met by the end tag of gpx. The tag before it takes 21 characters and "</"
    // two more, so the wrong name begins at column 24 of the second line.
    InMemory memory{"<gpx>\n<wpt lat=\"1\" lon=\"1\"></gpx>", &run.target};
    RunResult r = GpxToOlex(run.ctx, "in.gpx", "out.olx", &memory);
    EXPECT_EQ(r.code, rc::SourceOpen);
    EXPECT_EQ(r.line, 2u);
#ifndef _WIN32
    EXPECT_EQ(r.reason, "column 24: mismatched tag");
#endif
    // The error comes after output could have begun, yet nothing may be left in the target.
    EXPECT_TRUE(run.target.empty());
}

TEST(GpxToOlexRun, Notices) {
    const struct {
        std::string doc;
        int32_t code;
    } cases[] = {
        {"<gpx><wpt lat=\"1\" lon=\"1\"/></gpx>", rc::OK},
        {"<gpx><wpt lat=\"1\" lon=\"1\"/><wpt lat=\"1\"/></gpx>", rc::PointsLeftOut},
        {"<gpx><wpt lat=\"1\" lon=\"1\"><name>\xE2\x98\x85</name></wpt></gpx>", rc::TextReplaced},
        {"<gpx><wpt lat=\"1\"/></gpx>", rc::NoData},
        {"<kml/>", rc::SourceOpen},
    };
    // One good point is enough for a result with a notice. With the bad point alone the answer is
    // NoData and not PointsLeftOut, and a document with another root element counts as a source
    // that cannot be opened.
    for (const auto& c : cases) {
        MemoryRun run;
        EXPECT_EQ(run.ToOlex(c.doc), c.code) << c.doc;
    }
}

// The keyword lines of Olex text, "|" after each.
std::string KeywordLines(const std::string& olex) {
    std::string out;
    std::size_t at = 0;
    while (at < olex.size()) {
        std::size_t end = olex.find('\n', at);
        // The last line may lack its line feed.
        if (end == std::string::npos) end = olex.size();
        std::string line = olex.substr(at, end - at);
        // Olex text is written with "\r\n", so the carriage return is still at the end of the cut
        // line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines of positions begin with a digit or a minus and are left out, which keeps the
        // expected texts down to titles, types, colours, sets and names.
        if (!line.empty() && !(line[0] >= '0' && line[0] <= '9') && line[0] != '-') out += line + "|";
        at = end + 1;
    }
    return out;
}

TEST(GpxToOlexRun, StylesFromOurExtensions) {
    const std::string head = "<gpx xmlns:olex=\"urn:x-dedevuru:olex:1\">";
    // Wraps style elements in the extensions element in which the reader looks for them.
    auto ext = [](const std::string& parts) { return "<extensions>" + parts + "</extensions>"; };
    const struct {
        const char* what;
        std::string doc;
        // Goes into the WptsOnly setting of the run.
        bool singleRoute;
        // A track's missing parts are filled with the type Linje, the colour Bl\xE5 and the set
        // 2048; a mark just gets the set 512 and no type line. B and C show that nothing is
        // inherited from the track before, and Q that the set of a route ends with that route.
        std::string lines;
    } cases[] = {
        {"a track with every part, one with a colour only, one with none",
         head + "<trk><name>A</name>" +
             ext("<olex:Linjefarge>Gul</olex:Linjefarge><olex:Rutetype>Areal</olex:Rutetype>"
                 "<olex:Plottsett>8</olex:Plottsett>") +
             "<trkseg><trkpt lat=\"1\" lon=\"1\"/></trkseg></trk><trk><name>B</name>" +
             ext("<olex:Linjefarge>R\xC3\xB8" "d</olex:Linjefarge>") +
             "<trkseg><trkpt lat=\"1\" lon=\"1\"/></trkseg></trk>"
             "<trk><name>C</name><trkseg><trkpt lat=\"1\" lon=\"1\"/></trkseg></trk></gpx>",
         false,
         "Rute uten navn|Rutetype Areal|Linjefarge Gul|Plottsett 8|Navn A|"
         "Rute uten navn|Rutetype Linje|Linjefarge R\xF8" "d|Plottsett 2048|Navn B|"
         "Rute uten navn|Rutetype Linje|Linjefarge Bl\xE5|Plottsett 2048|Navn C|"},
        {"marks: a wpt's set and type, then a wpt without, then a route's points",
         head + "<wpt lat=\"1\" lon=\"1\"><name>M</name>" +
             ext("<olex:Plottsett>Fiske</olex:Plottsett><olex:Rutetype>Areal</olex:Rutetype>") +
             "</wpt><wpt lat=\"1\" lon=\"1\"><name>N</name></wpt><rte>" + ext("<olex:Plottsett>J</olex:Plottsett>") +
             "<rtept lat=\"1\" lon=\"1\"><name>P</name></rtept></rte>"
             "<wpt lat=\"1\" lon=\"1\"><name>Q</name></wpt></gpx>",
         false,
         "Rute uten navn|Rutetype Areal|Plottsett Fiske|Navn M|Rute uten navn|Plottsett 512|Navn N|"
         "Rute uten navn|Plottsett J|Navn P|Rute uten navn|Plottsett 512|Navn Q|"},
        {"single-route mode: the set, no type line",
         head + "<wpt lat=\"1\" lon=\"1\"><name>M</name>" +
             ext("<olex:Plottsett>Fiske</olex:Plottsett><olex:Rutetype>Areal</olex:Rutetype>") + "</wpt></gpx>",
         true, "Rute out|Plottsett Fiske|Navn M|"},
    };
    for (const auto& c : cases) {
        MemoryRun run;
        // Has to be set before the run. In this mode there is one title for everything, and the
        // type of the mark is not written although the document gives one.
        run.ctx.settings.WptsOnly = c.singleRoute;
        ASSERT_EQ(run.ToOlex(c.doc), rc::OK) << c.what;
        EXPECT_EQ(KeywordLines(run.target), c.lines) << c.what;
    }
}

// What an Olex source holds, as the Olex reader tells it: per point its
// position (to the Olex writer's five decimals of a minute), time and (for
// waypoints) name, then the names of the tracks, each list sorted.
std::vector<std::string> OlexPoints(const std::string& bytes) {
    ScriptedFrontEnd ui;
    FixedClock clock{0};
    Context ctx{ui, clock};
    RecordingSink sink;
    OlexReader reader(OlexReadOptionsOf(ctx), sink);
    // Reads the bytes under an invented file name and reports to the sink, using the default
    // options of a new context.
    ReadOlexSource(OlexReadOptionsOf(ctx), ctx.ui, reader, "x.olx", false, bytes);
    std::vector<std::string> points;
    for (const PointRecord& p : sink.points) {
        // Times are compared in whole seconds, so the tiny differences that day counts pick up on
        // the way through text do not matter.
        std::string line = MinutesText(p.Lat) + " " + MinutesText(p.Lon) + " " + std::to_string(UnixSeconds(p.Time));
        // The name is the comment up to the first '|'. Track points get no name here; the 2 was
        // set by RecordingSink.
        if (p.NewTrk == 2) line += " " + p.Comment.substr(0, p.Comment.find('|'));
        points.push_back(line);
    }
    // Sorted because the way through GPX changes the order of marks, routes and tracks. Repeated
    // points stay in the list, so a lost duplicate is noticed.
    std::sort(points.begin(), points.end());
    std::sort(sink.trackNames.begin(), sink.trackNames.end());
    // The Olex writer names a track without a name "Track".
    for (const std::string& name : sink.trackNames)
        if (name != "Track") points.push_back("track " + name);
    return points;
}

TEST(GpxRoundTrip, OlexToGpxToOlexKeepsPositionsTimesAndNames) {
    std::vector<fs::path> sources;
    for (const std::string& folder : {testing::TestData("olex2rova"), testing::TestData("real-olex")})
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".olx") sources.push_back(e.path());
    // Guards against a missing or empty folder, with which the loop below would pass without
    // having compared anything.
    ASSERT_GE(sources.size(), 8u);
    for (const fs::path& src : sources) {
        const std::string olex = ReadFile(src.string());
        MemoryRun toGpx;
        const int32_t code = toGpx.ToGpx(src.filename().string(), olex);
        // A source without points has no GPX document to read back.
        if (code == rc::NoData) continue;
        ASSERT_LE(code, 0) << src;
        MemoryRun back;
        // The lists compared below include the times of track points, so the Olex writer has to
        // write them.
        back.ctx.settings.TrkTimes = true;
        ASSERT_LE(back.ToOlex(toGpx.target), 0) << src;
        // Routes of one point are marks, the others rte: the order of the
        // kinds changes, not the points.
        EXPECT_EQ(OlexPoints(back.target), OlexPoints(olex)) << src;
    }
}

// The style of every block with points as the Olex reader tells it (the
// last style a block got holds): a line per waypoint ("wpt type/set") and
// per track ("trk colour/type/set"), sorted. With fill, what the Olex writer
// puts where a block has none: the default settings' colour word "Bl\xE5"
// and layer masks 2048 (tracks) and 512 (marks), and "Linje" for a track.
std::vector<std::string> OlexStyles(const std::string& bytes, bool fill) {
    struct Block {
        bool track = false;
        // Overwritten by a later style of the same block, so the last one counts.
        BlockStyle style;
        // Blocks that end with 0 points are left out of the result.
        std::size_t points = 0;
    };
    struct StyleSink : PointSink {
        std::vector<Block> blocks;
        void BeginRoute(std::string_view) override { blocks.push_back(Block{}); }
        void RetitleRoute(std::string_view) override {}
        void Waypoint(const PointRecord&) override {
            // A waypoint can arrive without a route of its own. It then opens a block for marks,
            // because counting it under a track would give it the track's style.
            if (blocks.empty() || blocks.back().track) blocks.push_back(Block{});
            ++blocks.back().points;
        }
        void BeginTrack(std::string_view) override {
            blocks.push_back(Block{});
            blocks.back().track = true;
        }
        void RenameTrack(std::string_view) override {}
        // Relies on BeginTrack having opened the block.
        void TrackPoint(const PointRecord&) override { ++blocks.back().points; }
        // Applies to the block opened last, so the style must come after its route or track has
        // begun.
        void StyleBlock(const BlockStyle& s) override { blocks.back().style = s; }
    };
    ScriptedFrontEnd ui;
    FixedClock clock{0};
    Context ctx{ui, clock};
    StyleSink sink;
    OlexReader reader(OlexReadOptionsOf(ctx), sink);
    ReadOlexSource(OlexReadOptionsOf(ctx), ctx.ui, reader, "x.olx", false, bytes);
    // Gives the default for an empty part when fill is set, and otherwise the part as it was read.
    auto either = [fill](const std::string& given, const char* otherwise) {
        return given.empty() && fill ? std::string(otherwise) : given;
    };
    std::vector<std::string> styles;
    for (const Block& b : sink.blocks) {
        if (b.points == 0) continue;
        if (b.track) {
            // A track gives one line whatever its number of points. With fill and no style of its
            // own it reads "trk Bl\xE5/Linje/2048".
            styles.push_back("trk " + either(b.style.LineColour, "Bl\xE5") + "/" + either(b.style.RouteType, "Linje") +
                             "/" + either(b.style.SetName, "2048"));
        } else {
            // One line per waypoint and not per block, so it does not matter how the points are
            // spread over blocks after the round trip. Colour and type are never filled in for
            // marks.
            for (std::size_t i = 0; i < b.points; ++i)
                styles.push_back("wpt " + b.style.LineColour + "/" + b.style.RouteType + "/" + either(b.style.SetName, "512"));
        }
    }
    std::sort(styles.begin(), styles.end());
    return styles;
}

TEST(GpxRoundTrip, OlexToGpxToOlexKeepsColourAreaAndSet) {
    std::vector<fs::path> sources;
    for (const std::string& folder : {testing::TestData("olex2rova"), testing::TestData("real-olex")})
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".olx") sources.push_back(e.path());
    int styled = 0;
    for (const fs::path& src : sources) {
        const std::string olex = ReadFile(src.string());
        MemoryRun toGpx;
        // Leaves out the sources without points, which have no styles to compare.
        if (toGpx.ToGpx(src.filename().string(), olex) == rc::NoData) continue;
        MemoryRun back;
        back.ctx.settings.TrkTimes = true;
        ASSERT_LE(back.ToOlex(toGpx.target), 0) << src;
        // The source as it stands, without defaults. If filling changes this list, at least one
        // block with points lacks a part, and the source is counted below.
        const std::vector<std::string> before = OlexStyles(olex, false);
        if (before != OlexStyles(olex, true)) ++styled;
        // The result is read without filling and the source with it: the defaults must be written
        // out in the final text. A mark without a set is "wpt //" in the source and has to come
        // back as "wpt //512".
        EXPECT_EQ(OlexStyles(back.target, false), OlexStyles(olex, true)) << src;
    }
    // The real exports' areas and colours, the sets of the golden files.
    EXPECT_GE(styled, 5);
}

}  // namespace
}  // namespace dedevuru
