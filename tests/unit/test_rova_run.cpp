// The ROVA-to-Olex run end to end: golden files, gzip targets, the overwrite
// question, every way out with its code and message, line ends of the source,
// bad input, and the round trip from the ROVA text the other direction writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "convert/runs.h"
#include "convert/summary.h"
#include "core/text/fields.h"
#include "formats/rova/linereader.h"
#include "test_olex_helpers.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

using testing::Gunzip;
using testing::Job;
using testing::ReadFile;
using testing::ScriptedFrontEnd;
using testing::TempDir;
using testing::TestData;
using testing::WriteFile;

// The time of the fixed clock as a day count. Points without a time of their own get it, and it
// reads back as 14/11/2023 22:13:20.
constexpr double kNow = 1700000000 / 86400.0 + 25569;

// Runs whole conversions between files in a temporary folder. Settings and limits belong to ctx
// and stay changed for later runs in the same test, and ui gathers messages and warnings until a
// test clears them.
struct RunFixture : ::testing::Test {
    ScriptedFrontEnd ui;
    FixedClock clock{kNow};
    Context ctx{ui, clock};
    TempDir dir;

    int32_t Run(const std::string& source, const std::string& target) { return RovaToOlex(ctx, source, target).code; }
    // Writes `text` as a source file and converts it into a fresh target.
    int32_t RunText(const std::string& text, std::string* out = nullptr, const std::string& targetName = "out.olx") {
        WriteFile(dir / "in.gps", text);
        // Without this a target from an earlier call would still be there, and a test could take
        // its text or its existence for the result of this run.
        std::filesystem::remove(dir / targetName);
        int32_t code = Run(dir / "in.gps", dir / targetName);
        if (out) *out = ReadFile(dir / targetName);
        return code;
    }
};

std::string Lines(std::initializer_list<const char*> lines, const char* end = "\r\n") {
    std::string s;
    for (const char* l : lines) s.append(l).append(end);
    return s;
}

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
    // Moving on by the length of the new text keeps it from being searched again. This matters
    // when the replacement contains the pattern, as when CR LF becomes CR CR LF: looking there
    // again would never end.
    for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
    return s;
}

// Each source is paired with the .olx file of the same stem, so a new sample needs no change here
// unless its code is not OK.
TEST(RovaGolden, EveryPairConvertsFromAFreshReaderMemory) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(TestData("rova2olex"))) {
        std::string ext = e.path().extension().string();
        if (ext == ".gps" || ext == ".txt") names.push_back(e.path().filename().string());
    }
    // The order in which a directory is listed is not specified; sorting keeps the order of runs
    // and of failure reports the same.
    std::sort(names.begin(), names.end());
    // With an empty or misplaced data folder the loop below would pass without testing anything.
    ASSERT_GE(names.size(), 7u);
    TempDir dir;
    for (const std::string& name : names) {
        // A new front end and context for each file, so that no setting or message can pass from
        // one sample to the next.
        ScriptedFrontEnd ui;
        FixedClock clock(kNow);
        Context ctx(ui, clock);
        std::string stem = fs::path(name).stem().string();
        std::string target = dir / (stem + ".olx");
        // That sample's second waypoint lies off the globe and is left out.
        const int32_t want = name == "default_layout.gps" ? rc::PointsLeftOut : rc::OK;
        EXPECT_EQ(RovaToOlex(ctx, TestData("rova2olex/" + name), target).code, want) << name;
        EXPECT_EQ(ReadFile(target), ReadFile(TestData("rova2olex/" + stem + ".olx"))) << name;
        // Points left out are reported through the code alone, with no message, warning or
        // question.
        EXPECT_TRUE(ui.messages.empty() && ui.warnings.empty() && ui.questions.empty()) << name;
    }
}

TEST_F(RunFixture, GzipTargetHoldsThePlainText) {
    const std::string source = TestData("rova2olex/writer_example.gps");
    const std::string plain = ReadFile(TestData("rova2olex/writer_example.olx"));
    // The ending chooses compression without regard to case.
    ASSERT_EQ(Run(source, dir / "a.Gz"), rc::OK);
    std::string gz = ReadFile(dir / "a.Gz");
    // The length is given because the header holds zero bytes, and a plain literal would end at
    // the first of them, after 3 bytes. The zero time field means the same source gives the same
    // header at any time.
    EXPECT_EQ(gz.substr(0, 10), std::string("\x1F\x8B\x08\0\0\0\0\0\0\0", 10));
    EXPECT_EQ(Gunzip(gz), plain);

    // The line end setting acts on the text before compression, so the unpacked target and the
    // plain target must agree.
    ctx.settings.LineEnd = "\n";
    ASSERT_EQ(Run(source, dir / "b.gz"), rc::OK);
    EXPECT_EQ(Gunzip(ReadFile(dir / "b.gz")), Replace(plain, "\r\n", "\n"));
    ASSERT_EQ(Run(source, dir / "b.olx"), rc::OK);
    EXPECT_EQ(ReadFile(dir / "b.olx"), Replace(plain, "\r\n", "\n"));
}

TEST_F(RunFixture, SingleRouteModeNamesTheRouteAfterTheTarget) {
    ctx.settings.WptsOnly = true;
    ASSERT_EQ(Run(TestData("rova2olex/default_layout.gps"), dir / "harbour.route.gz"), rc::PointsLeftOut);
    std::string text = Gunzip(ReadFile(dir / "harbour.route.gz"));
    // Both endings of harbour.route.gz are removed for the route name. Searching with rfind from
    // position 0 can match only at the start, so this tests how the text begins. 3510.5 minutes is
    // 58 degrees 30.5 minutes.
    EXPECT_EQ(text.rfind("Rute harbour\r\nPlottsett 512\r\n3510.50000 ", 0), 0u);
    EXPECT_EQ(text.find("Rute uten navn"), std::string::npos);
}

// The M line refuses the file in the middle of an open track. What came before it stays in the
// target, and the track is still closed with its name; the T line after it is never read, so the
// last point is 59 * 60 = 3540.
TEST_F(RunFixture, RefusedFileKeepsWhatWasWrittenAndClosesTheTrack) {
    std::string out;
    EXPECT_EQ(RunText(Lines({"I  ROVA 5.12", "F ID Lat Lon", "W A      N58 E10", "W B      N58 E10",
                             "W C      N58 E10", "F Lat Lon S Comment", "T N58 E10 1 Trip", "T N59 E10 0",
                             "M  NAD27", "T N60 E10 0"}),
                      &out),
              32);
    EXPECT_NE(out.find("Navn C\r\n\r\n"), std::string::npos);
    EXPECT_TRUE(EndsWith(out, "\r\n3540.00000 600.00000\r\nNavn Trip\r\n"));
    EXPECT_TRUE(ui.messages.empty());

    EXPECT_EQ(RunText(Lines({"I  ROVAX"})), rc::NotRova);
    EXPECT_EQ(RunText(Lines({"U  UTM", "W A      N58 E10"}), &out), rc::NotLatLon);
    // The refusal comes at the first line, before the waypoint below it is looked at.
    EXPECT_EQ(out, "");

    // The limit belongs to the context, so it holds for any further run in this test.
    ctx.limits.MaxPoints = 2;
    EXPECT_EQ(RunText(Lines({"F ID Lat Lon", "W A      N58 E10", "W B      N58 E10", "W C      N58 E10"}), &out), rc::TooManyWaypoints);
    EXPECT_NE(out.find("Navn B"), std::string::npos);
    EXPECT_EQ(out.find("Navn C"), std::string::npos);
}

// Signal names the strict new-track column, in which "x" is an error instead of 0. Unlike a
// refused file, a faulty line gives the user a message with the line's text, its number counted
// from 1 with the F line included, and the cause.
TEST_F(RunFixture, ErrorOfALineNamesTheLine) {
    std::string out;
    EXPECT_EQ(RunText(Lines({"F Lat Lon Signal", "T N58 E10 1", "T N58 E10 x", "T N58 E10 0"}), &out), rc::SourceOpen);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Error at line T N58 E10 x\r\nLine 3 of " + dir / "in.gps" +
                                                    ": 'x' is not a valid integer value"});
    // What was written stays; the open track gets no closing name.
    EXPECT_TRUE(EndsWith(out, "Plottsett 2048\r\n3480.00000 600.00000\r\n"));

    // Cleared so that the comparison below sees just the second run's message.
    ui.messages.clear();
    EXPECT_EQ(RunText(Lines({"F Lat Lon Hr", "T N58 E10 #", "T N58 E10 --"})), rc::SourceOpen);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Error at line T N58 E10 --\r\nLine 3 of " + dir / "in.gps" +
                                                    ": '--' is not a valid floating point value"});
}

// The reader's warning reaches the user once per line that gives it, in a
// run that converts and in one whose source fails afterwards.
TEST_F(RunFixture, SymbolSetWarningIsShown) {
    const std::string warning = "Symbol Set in file is not Olex Symbol Set.";
    EXPECT_EQ(RunText(Lines({"S SymbolSet=21", "F Lat Lon", "W N58 E10"})), rc::OK);
    EXPECT_EQ(ui.warnings, std::vector<std::string>{warning});
    ui.warnings.clear();
    // The warnings must come out although the last line ends the run with an error, which adds its
    // own single message.
    EXPECT_EQ(RunText(Lines({"S SymbolSet=1", "S SymbolSet=2", "F Lat Lon Signal", "T N58 E10 x"})), rc::SourceOpen);
    EXPECT_EQ(ui.warnings, std::vector<std::string>(2, warning));
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(RunFixture, LineEndsOfTheSource) {
    const std::string crlf = ReadFile(TestData("rova2olex/writer_example.gps"));
    const std::string expected = ReadFile(TestData("rova2olex/writer_example.olx"));
    std::string out;
    // CR CR LF and LF CR each read as two line ends, which puts an empty line after every source
    // line. Those empty lines must not change the result.
    for (const std::string& end : {std::string("\n"), std::string("\r"), std::string("\r\r\n"), std::string("\n\r")}) {
        EXPECT_EQ(RunText(Replace(crlf, "\r\n", end), &out), rc::OK);
        EXPECT_EQ(out, expected) << "line end " << (end == "\n" ? "LF" : end == "\r" ? "CR" : "mixed");
    }
    // A byte 1A ends the data, also in the middle of a line.
    std::string cut = crlf.substr(0, crlf.find("W W2")) + "W W2 \x1A" + crlf.substr(crlf.find("W W2"));
    EXPECT_EQ(RunText(cut, &out), rc::PointsLeftOut);
    // "W W2 " is the last line: a point without position, left out.
    EXPECT_TRUE(EndsWith(out, "Navn W1\r\n\r\n"));
    EXPECT_EQ(out.find("W2"), std::string::npos);
    EXPECT_EQ(out.find("Track"), std::string::npos);
}

TEST_F(RunFixture, BadInputEndsWithAClearOutcome) {
    std::string out;
    // A source without any data creates no target, so there is no empty file to clean up.
    EXPECT_EQ(RunText("", &out), rc::NoData);
    EXPECT_FALSE(testing::FileExists(dir / "out.olx"));

    // A fixed seed makes a failing round come back the same on the next run.
    std::mt19937 rng(3);
    for (int round = 0; round < 20; ++round) {
        std::string noise(20000, '\0');
        for (char& c : noise) c = static_cast<char>(rng());
        // Sprinkle record letters after line ends, so every branch gets bytes.
        for (std::size_t i = 0; i + 1 < noise.size(); i += 37) {
            noise[i] = '\r';
            // The string has 12 characters, the three separators among them, and the modulus must
            // change with it. Letters land every 37 bytes, which leaves 35 bytes of noise as the
            // text of each line. Random 1A bytes still end the data early, on average after a few
            // hundred bytes.
            noise[i + 1] = "IMUSFHRWT ,\t"[rng() % 12];
        }
        int32_t code = RunText(noise);
        // Any outcome is fine as long as it is one of the known codes; an escaping exception or an
        // unlisted code fails the test.
        EXPECT_TRUE(code == 0 || code == -3 || code == 1 || code == 11 || code == 30 || code == 31 || code == 32)
            << code;
        // A target exactly when some point was converted.
        if (code == 1) {
            EXPECT_FALSE(testing::FileExists(dir / "out.olx")) << round;
        }
    }

    // Very long fields in each kind of place: ident, comment, position, setting name and setting
    // value. None may stop the run, so the points behind them must still be converted.
    const std::string longText(100000, 'x');
    std::string longLines = "I  ROVA\r\nS DateFormat=dd/mm/yy\r\n";
    longLines += "W " + longText + "\r\n";
    longLines += "W WPT9   N58 E10 m o " + longText + "\r\n";
    longLines += "W,A," + longText + "," + longText + "\r\n";
    // Builds an F line with 500 Lat words, so the T line that follows is read with a layout of 500
    // columns.
    longLines += "F " + Replace(std::string(500 * 4, 'x'), "xxxx", "Lat ") + "\r\n";
    longLines += "T " + longText + "\r\n";
    longLines += "S " + longText + "=" + longText + "\r\n";
    // The H line ends the 500-column layout, so this waypoint is read with the default one. Its
    // latitude text of 16 dots fills the field exactly, and its date and time are out of range.
    longLines += "H\r\nW,WPT1," + std::string(16, '.') + ",E10,,,99/99/9999,99:99:99\r\n";
    // In a distance column neither "#" nor "--" is an error, so both waypoints are kept; in a
    // heart-rate column the second would have ended the run.
    longLines += "F ID Lat Lon Dist Comment\r\nW WPT2   N58 E10 # c\r\nW WPT3   N58 E10 -- c\r\n";
    EXPECT_EQ(RunText(longLines, &out), rc::PointsLeftOut);  // lines of text where positions belong
    EXPECT_NE(out.find("Navn WPT3\r\nMTekst 0:c."), std::string::npos);
    // The comment of 100000 characters is spread over numbered text lines starting at 0, so number
    // 29 is the thirtieth.
    EXPECT_NE(out.find("MTekst 29:"), std::string::npos);
}

TEST_F(RunFixture, RoundTripFromTheRovaTextOfTheOtherDirection) {
    // Olex waypoints and track points as the Olex files hold them (minutes and
    // Unix seconds), written into ROVA text the way the Olex-to-ROVA side
    // writes it, must come back with the same digits and times.
    std::mt19937_64 rng(11);
    // Units are hundred-thousandths of a minute, the last digit an Olex file holds. The bounds are
    // 5399.99999 and 10799.99999 minutes, just short of 90 and 180 degrees.
    std::uniform_int_distribution<int64_t> latMin(-539999999, 539999999), lonMin(-1079999999, 1079999999);
    // The upper end stays below 2147483647, so the times also fit a signed 32-bit number.
    std::uniform_int_distribution<int64_t> secs(0, 2000000000);
    const char* symbols[] = {"Anker", "Brunsirkel", "Kryss", "Gulfare", "Bl\xE5kryss", "Sp\xF8rsm\xE5l"};
    // Works in whole numbers, so the expected digits carry no rounding. The sign is written
    // separately because division would lose it for small values: -12345 / 100000 is 0, yet the
    // text must be -0.12345. The fraction is filled with zeros from the left, so 5 becomes 00005.
    auto minutesText = [](int64_t hundredThousandths) {
        std::string s = hundredThousandths < 0 ? "-" : "";
        int64_t a = hundredThousandths < 0 ? -hundredThousandths : hundredThousandths;
        std::string frac = std::to_string(a % 100000);
        return s + std::to_string(a / 100000) + "." + std::string(5 - frac.size(), '0') + frac;
    };
    auto radians = [](int64_t hundredThousandths) {
        // Calculated in long double and rounded to double once at the end, because a difference in
        // the last place could change the fifth decimal of the minutes on the way back.
        return static_cast<double>(hundredThousandths / 100000.0L / 60.0L * DegToRad);
    };
    std::string rova = Lines({"H  SOFTWARE NAME & VERSION", "I  ROVA 5.12 01 FREEWARE VERSION", "S DateFormat=dd/mm/yy",
                              "S Timezone=+00:00", "S Precision=H", "S SymbolSet=20", "", "H R DATUM",
                              "M E               WGS 84 100  0.0000000E+00  0.0000000E+00 0 0 0", "",
                              "H  COORDINATE SYSTEM", "U  LAT LON DM", "",
                              "F ID-------- Latitude      Longitude      Symbol---------- Date       Time     Comment"});
    std::string expected;
    for (int i = 0; i < 500; ++i) {
        int64_t la = latMin(rng), lo = lonMin(rng), t = secs(rng);
        const char* sym = symbols[i % 6];
        std::string name = std::to_string(i);
        name.insert(0, 1, 'W');
        // The pad widths 10, 13, 14 and 16 follow the columns of the F line above; a change to one
        // needs the same change in the other. Every third point gets a comment, the others an
        // empty one.
        rova += "W " + PadRight(name, 10) + " " + PadLeft(DegMinText(radians(la)), 13) + " " +
                PadLeft(DegMinText(radians(lo)), 14) + " " + PadRight(sym, 16) + " " +
                DateTimeText(static_cast<double>(t) / 86400.0 + 25569) + " " + (i % 3 ? "" : "Mark|Note " + name) + "\r\n";
        // Of "Mark|Note W0" only the part after the bar is expected. It is filled with dots to 59
        // characters: 5 for "Note ", 2 for the name and 54 - 2 = 52 dots.
        expected += "Rute uten navn\r\nPlottsett 512\r\n" + minutesText(la) + " " + minutesText(lo) + " " +
                    std::to_string(t) + " " + sym + "\r\nNavn " + name +
                    (i % 3 ? "" : "\r\nMTekst 0:Note " + name + std::string(54 - name.size(), '.')) + "\r\n\r\n";
    }
    rova += "\r\nF Latitude        Longitude    Date       Time     S Comment\r\n";
    expected += "Rute uten navn\r\nRutetype Linje\r\nLinjefarge Bl\xE5\r\nPlottsett 2048\r\n";
    for (int i = 0; i < 500; ++i) {
        int64_t la = latMin(rng), lo = lonMin(rng);
        // The first point opens the track with 1 and gives its name; the 0 of the others continues
        // it. The times are read but do not appear in the expected text, because track times are
        // off by default.
        rova += "T " + PadLeft(DegMinText(radians(la)), 13) + " " + PadLeft(DegMinText(radians(lo)), 14) + " " +
                DateTimeText(static_cast<double>(secs(rng)) / 86400.0 + 25569) + (i == 0 ? " 1 Track-0" : " 0") + "\r\n";
        expected += minutesText(la) + " " + minutesText(lo) + "\r\n";
    }
    // The track's name is written when the track closes, here at the end of the data, with no
    // empty line after it.
    expected += "Navn Track-0\r\n";
    std::string out;
    ASSERT_EQ(RunText(rova, &out), rc::OK);
    EXPECT_EQ(out, expected);
}

// The lines of a ROVA text that start with prefix.
std::vector<std::string> RovaLines(const std::string& rova, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& l : testing::SplitCrLf(rova))
        if (l.rfind(prefix, 0) == 0) found.push_back(l);
    return found;
}

// The record lines built below must follow these columns. A file that mixes both kinds has to
// repeat the F line at each change, since a layout stays in force for waypoints and track points
// alike.
const char* const kTrackLayout = "F Latitude        Longitude    Date       Time     S Comment";
const char* const kWaypointLayout = "F ID-------- Latitude      Longitude      Symbol---------- Date       Time     Comment";

// A waypoint between the points of a track is written after the track's
// "Navn" line, never inside the track, in both settings of single-route
// mode; the track's name stays the track's.
TEST_F(RunFixture, AWaypointInsideATrackFollowsTheTrack) {
    // The literals are split after \xB0 because a hex escape takes in all hex digits that follow:
    // joined, "\xB023" would be read as one character with a value too large.
    const std::string source = Lines({"I  ROVA 5.12", "S DateFormat=dd/mm/yy", kTrackLayout,
                                      "T +60\xB0" "23.45678'   +5\xB0" "12.34567' 01/01/2010 00:00:00 1 Trip",
                                      "T +60\xB0" "23.50000'   +5\xB0" "12.25000' 01/01/2010 00:01:00 0", kWaypointLayout,
                                      "W MID2       +60\xB0" "31.00000'   +5\xB0" "01.00000' Gulfare          01/01/2010 12:30:00"});
    // Minutes are 60 * 60 + 23.45678 = 3623.45678 and 5 * 60 + 12.34567 = 312.34567.
    const std::string track = "Rute uten navn\r\nRutetype Linje\r\nLinjefarge Bl\xE5\r\nPlottsett 2048\r\n"
                              "3623.45678 312.34567\r\n3623.50000 312.25000\r\nNavn Trip\r\n\r\n";
    // 12:30 is 45000 seconds after midnight, so the time is 1262304000 + 45000 = 1262349000.
    const std::string mark = "Plottsett 512\r\n3631.00000 301.00000 1262349000 Gulfare\r\nNavn MID2\r\n\r\n";
    for (bool single : {false, true}) {
        ctx.settings.WptsOnly = single;
        std::string out;
        ASSERT_EQ(RunText(source, &out), rc::OK);
        // The route line comes again before the waypoint: after the track,
        // a waypoint block without one would read as a point of the track.
        EXPECT_EQ(out, single ? "Rute out\r\n" + track + "Rute out\r\n" + mark : track + "Rute uten navn\r\n" + mark)
            << single;

        // Counting the written file again catches a waypoint that would be read as a track point,
        // which a comparison of text alone does not explain.
        FileSummary summary = SummarizeFile(ctx, dir / "out.olx");
        EXPECT_EQ(summary.Waypoints, 1u) << single;
        EXPECT_EQ(summary.TrackPoints, 2u) << single;
        // The way back runs in a context of its own, so the single-route setting of this test does
        // not influence it.
        Job back;
        ASSERT_EQ(OlexToRova(back.ctx, dir / "out.olx", dir / "back.gps").code, rc::OK) << single;
        std::vector<std::string> w = RovaLines(ReadFile(dir / "back.gps"), "W ");
        ASSERT_EQ(w.size(), 1u) << single;
        EXPECT_EQ(w[0].substr(w[0].size() - 5), " MID2") << w[0];  // the waypoint's own name, not the track's
        EXPECT_EQ(RovaLines(ReadFile(dir / "back.gps"), "T ").size(), 2u) << single;
    }
}

// Tracks and waypoints that alternate many times: every waypoint's name on
// that waypoint, every count the source's, also when the waypoints held
// back go through a temporary file.
TEST_F(RunFixture, AlternatingTracksAndWaypointsReadBackWhole) {
    // Each round has two track points, a waypoint and a third track point marked 0. That last one
    // continues the same track across the waypoint, so the totals must be n tracks with 3 * n
    // points and not twice as many tracks.
    const int n = 400;
    std::string source = Lines({"I  ROVA 5.12", "S DateFormat=dd/mm/yy"});
    for (int k = 0; k < n; ++k) {
        source += Lines({kTrackLayout});
        source += "T +60\xB0" "23.45678'   +5\xB0" "12.34567' 01/01/2010 00:00:00 1 Trk" + std::to_string(k) + "\r\n";
        source += "T +60\xB0" "23.50000'   +5\xB0" "12.25000' 01/01/2010 00:01:00 0\r\n";
        source += Lines({kWaypointLayout});
        source += "W M" + PadRight(std::to_string(k), 9) + " +60\xB0" "31.00000'   +5\xB0" "01.00000' Gulfare          01/01/2010 12:30:00\r\n";
        source += Lines({kTrackLayout});
        source += "T +60\xB0" "23.55000'   +5\xB0" "12.15000' 01/01/2010 00:02:00 0\r\n";
    }
    for (bool single : {false, true}) {
        // The default budget is run beside budgets of 0 and 1000 bytes, far less than 400
        // waypoints need. The result must not depend on where the waypoints wait.
        for (std::size_t budget : {kWaypointSpillBytes, std::size_t{0}, std::size_t{1000}}) {
            ctx.settings.WptsOnly = single;
            ctx.limits.WaypointSpillBytes = budget;
            ASSERT_EQ(RunText(source), rc::OK) << single << " " << budget;
            std::vector<std::string> files;
            for (const auto& e : std::filesystem::directory_iterator(dir.str())) files.push_back(e.path().filename().string());
            std::sort(files.begin(), files.end());
            // The comparison is with the whole folder, so a temporary file that outlives the run
            // is noticed, whatever its name.
            EXPECT_EQ(files, (std::vector<std::string>{"in.gps", "out.olx"}));  // nothing left behind
            FileSummary summary = SummarizeFile(ctx, dir / "out.olx");
            EXPECT_EQ(summary.Waypoints, static_cast<uint64_t>(n)) << single << " " << budget;
            EXPECT_EQ(summary.Tracks, static_cast<uint64_t>(n)) << single << " " << budget;
            EXPECT_EQ(summary.TrackPoints, static_cast<uint64_t>(3 * n)) << single << " " << budget;
            Job back;
            ASSERT_EQ(OlexToRova(back.ctx, dir / "out.olx", dir / "back.gps").code, rc::OK);
            std::vector<std::string> w = RovaLines(ReadFile(dir / "back.gps"), "W ");
            ASSERT_EQ(w.size(), static_cast<std::size_t>(n)) << single << " " << budget;
            for (std::size_t k = 0; k < w.size(); ++k) {
                // The leading blank makes the whole name count, and comparing by position also
                // checks that the waypoints kept their order.
                const std::string name = " M" + std::to_string(k);
                ASSERT_EQ(w[k].substr(w[k].size() - name.size()), name) << w[k];
            }
            // The next round lists the folder again and expects just the source and the target.
            std::filesystem::remove(dir / "back.gps");
        }
    }
}

// With track times, every track point line carries its time and a symbol,
// and the file begins as Olex's own exports do; read back, the ROVA target
// holds the source's times.
TEST_F(RunFixture, TrackTimesAreWrittenAndReadBack) {
    // The second time is the last second of 2037, close to the 32-bit limit of 2147483647. The
    // third point has neither date nor time.
    const std::string source = Lines({"I  ROVA 5.12", "S DateFormat=dd/mm/yy", kTrackLayout,
                                      "T +60\xB0" "23.45678'   +5\xB0" "12.34567' 01/01/2010 00:00:00 1 Trip",
                                      "T +60\xB0" "23.50000'   +5\xB0" "12.25000' 31/12/2037 23:59:59 0",
                                      "T +60\xB0" "23.50000'   +5\xB0" "12.25000'"});
    ctx.settings.TrkTimes = true;
    std::string out;
    ASSERT_EQ(RunText(source, &out), rc::OK);
    // A point without time gets the current one, as a waypoint does.
    EXPECT_EQ(out, "Ferdig forenklet\r\nRute uten navn\r\nRutetype Linje\r\nLinjefarge Bl\xE5\r\nPlottsett 2048\r\n"
                   "3623.45678 312.34567 1262304000 Brunsirkel\r\n3623.50000 312.25000 2145916799 Brunsirkel\r\n"
                   "3623.50000 312.25000 1700000000 Brunsirkel\r\nNavn Trip\r\n");
    // Reading back through the other direction shows that the added time and symbol are taken as
    // parts of a track point and not as a waypoint.
    Job back;
    ASSERT_EQ(OlexToRova(back.ctx, dir / "out.olx", dir / "back.gps").code, rc::OK);
    std::vector<std::string> t = RovaLines(ReadFile(dir / "back.gps"), "T ");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_NE(t[0].find(" 01/01/2010 00:00:00 "), std::string::npos) << t[0];
    EXPECT_NE(t[1].find(" 31/12/2037 23:59:59 "), std::string::npos) << t[1];
    EXPECT_NE(t[2].find(" 14/11/2023 22:13:20 "), std::string::npos) << t[2];

    ctx.settings.TrkTimes = false;  // off: two fields and no first line, as before
    ASSERT_EQ(RunText(source, &out), rc::OK);
    // The text begins with the route line itself, so the "Ferdig forenklet" line is written just
    // when track times are on.
    EXPECT_EQ(out.substr(0, 15), "Rute uten navn\r");
    EXPECT_NE(out.find("\r\n3623.50000 312.25000\r\nNavn Trip\r\n"), std::string::npos);
}

// CR, LF and CR LF each end a line, and CR LF counts once. An end at the very end of the data adds
// no empty line, and a last line without one is still returned. A zero byte is ordinary text,
// while 1A stops the reading; a line it leaves empty is not returned.
TEST(RovaLineReader, LineEndsBuffersAndEndOfData) {
    TempDir dir;
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"", {}},
        {"a\x1A" "b\r\nc", {"a"}},
        {"a\r\n\x1A" "b", {"a"}},
        {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
    };
    for (const Case& c : cases) {
        WriteFile(dir / "f", c.bytes);
        LineReader r;
        ASSERT_TRUE(r.Open(dir / "f"));
        std::vector<std::string> got;
        std::string line;
        while (r.ReadLine(line)) got.push_back(line);
        EXPECT_EQ(got, c.lines) << c.bytes;
    }
    // Lines across buffer fills, and a CR LF split between two fills.
    std::string longLine(300000, 'y');
    std::string split = std::string(256 * 1024 - 1, 'z');
    WriteFile(dir / "f", "a\r\n" + longLine + "\r\n" + split.substr(3) + "\r\nlast");
    LineReader r;
    ASSERT_TRUE(r.Open(dir / "f"));
    std::vector<std::string> got;
    // This part uses the overload that returns a view and takes a scratch string. Each view is
    // copied into got before the next read, so the test does not depend on how long a view stays
    // valid.
    std::string_view view;
    std::string scratch;
    while (r.ReadLine(view, scratch)) got.emplace_back(view);
    EXPECT_EQ(got, (std::vector<std::string>{"a", longLine, split.substr(3), "last"}));

    // A file that cannot be opened is reported by the return value, with a text when a place for
    // it is given. The last check passes a folder instead of a file and leaves the reason out, so
    // that argument is optional.
    LineReader missing;
    std::string reason;
    EXPECT_FALSE(missing.Open(dir / "nothing", &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(missing.Open(dir.str()));
}

}  // namespace
}  // namespace dedevuru
