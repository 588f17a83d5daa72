// The file summary: counts, times and boxes of golden files and real
// exports (expected values taken from the golden conversions and counted
// by hand or with grep and awk on the files), format detection by content
// and by name, files that cannot be read, limits, cancel, and IsoTime.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "convert/formatdetect.h"
#include "convert/summary.h"
#include "test_olex_helpers.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

using testing::ReadFile;
using testing::ScriptedFrontEnd;
using testing::TempDir;
using testing::TestData;
using testing::WriteFile;

constexpr double kDeg = 1e-9;

struct Settings {
    ScriptedFrontEnd ui;
    FixedClock clock{0};
    Context ctx{ui, clock};
};

FileSummary Summarize(const std::string& path, FileGeometry* geometry = nullptr, std::size_t budget = 100000) {
    Settings s;
    FileSummary sum = SummarizeFile(s.ctx, path, geometry, budget);
    // A summary shows nothing through the caller's front end.
    EXPECT_TRUE(s.ui.messages.empty() && s.ui.warnings.empty() && s.ui.questions.empty()) << path;
    return sum;
}

struct Expected {
    const char* file;  // under tests/data
    FileFormat format;
    uint64_t waypoints, routes, routePoints, tracks, trackPoints;
    std::optional<int64_t> first, last;
    std::optional<double> south, north, west, east;
    int32_t code;
    std::vector<std::string> warnings;
};

const std::string kSymbols = "Some symbols unrecognised and set to default.";
const std::string kLeftOut = "Points without a readable position were left out.";

// Olex latitudes and longitudes are minutes of arc: the degrees are the
// file's minutes over 60. ROVA ones are degrees and minutes as written.
const std::vector<Expected> kGolden = {
    // 11 "W" lines, 4 route sections with 4 (closed: W1 again), 2, 2 and 2 entries.
    {"olex2rova/routes.olx", FileFormat::Olex, 11, 4, 10, 0, 0, -1, 1262500060, -3652 / 60.0, 3650 / 60.0,
     -342 / 60.0, 340 / 60.0, rc::OK, {}},
    {"olex2rova/routes.gz", FileFormat::OlexGzip, 11, 4, 10, 0, 0, -1, 1262500060, -3652 / 60.0, 3650 / 60.0,
     -342 / 60.0, 340 / 60.0, rc::OK, {}},
    // Tracks of 2, 3 and 2 points (the point at 0 0 is dropped), one route
    // of two points, "Ukjent" is no symbol.
    {"olex2rova/tracks.olx", FileFormat::Olex, 2, 1, 2, 3, 7, 1262304000, 1262304540, 3623.45678 / 60, 3721 / 60.0,
     312.25 / 60, 421 / 60.0, rc::OK, {kSymbols}},
    {"olex2rova/tracks.gz", FileFormat::OlexGzip, 2, 1, 2, 3, 7, 1262304000, 1262304540, 3623.45678 / 60,
     3721 / 60.0, 312.25 / 60, 421 / 60.0, rc::OK, {kSymbols}},
    // Two marks (one-point routes are no routes) and one track.
    {"olex2rova/marks_track.olx", FileFormat::Olex, 2, 0, 0, 1, 2, 1262304000, 1262304001, 3623.5 / 60,
     3625.1 / 60, -312.25 / 60, 313.1 / 60, rc::OK, {}},
    {"olex2rova/writer_example.gz", FileFormat::OlexGzip, 3, 1, 2, 1, 2, 1262304000, 1262390400, 3545.1 / 60,
     3624 / 60.0, -7312.34567 / 60, 312.34567 / 60, rc::OK, {}},
    // What the ROVA-to-Olex direction writes: three marks (one-point routes)
    // and a "Linjefarge" track of two points without times.
    {"rova2olex/writer_example.olx", FileFormat::Olex, 3, 0, 0, 1, 2, 1262304000, 1262390400, 3545.1 / 60,
     3624 / 60.0, -7312.34567 / 60, 312.34567 / 60, rc::OK, {}},
    // Real exports: every point line lies in a "Linjefarge" block (grep
    // and awk on the files: 16 and 33 point lines, extremes of the fields).
    {"real-olex/ANDOYA_2026-04-08.olx", FileFormat::Olex, 0, 0, 0, 2, 16, 1775611921, 1775611921, 4139.33202 / 60,
     4795.8519 / 60, -694.30068 / 60, 958.524 / 60, rc::OK, {}},
    {"real-olex/ANDOYA_2026-05-12.olx", FileFormat::Olex, 0, 0, 0, 4, 33, 1778549576, 1778549576, 4135.7202 / 60,
     4222.99998 / 60, 808.8 / 60, 1048.00002 / 60, rc::OK, {}},
    {"real-olex/ANDOYA_2026-03-29.olx", FileFormat::Olex, 0, 0, 0, 0, 0, std::nullopt, std::nullopt, std::nullopt,
     std::nullopt, std::nullopt, std::nullopt, rc::NoData, {}},
    // ROVA: "W" lines after an "R" line are route entries, which are not
    // converted; times as the golden Olex targets carry them.
    {"rova2olex/writer_example.gps", FileFormat::Rova, 3, 0, 0, 1, 2, 1262304000, 1262390400, 59 + 5.1 / 60,
     60 + 24 / 60.0, -(121 + 52.34567 / 60), 5 + 12.34567 / 60, rc::OK, {}},
    {"rova2olex/track_columns.gps", FileFormat::Rova, 2, 0, 0, 2, 5, 1262304000, 1262390460, -(45 + 0.6 / 60),
     60 + 31 / 60.0, -(170 + 0.6 / 60), 5 + 12.34567 / 60, rc::OK, {}},
    // Time zone +01:00; 00:30:45.25 rounds to 00:30:45.
    {"rova2olex/timezone.gps", FileFormat::Rova, 3, 0, 0, 0, 0, 1099654200, 1262302245, 58.5, 58.5, 10.0875,
     10.0875, rc::OK, {}},
    // S4 and S6 have no date and time: no time of the file.
    {"rova2olex/symbols.gps", FileFormat::Rova, 6, 0, 0, 0, 0, 1262304000, 1262304000, 60, 60, 5, 5, rc::OK, {}},
    {"rova2olex/tab.gps", FileFormat::Rova, 2, 0, 0, 0, 0, 1099647000, 1099777530, -33.25, 58.5, -10.0875, 151.125,
     rc::OK, {}},
    {"rova2olex/comma.txt", FileFormat::Rova, 3, 0, 0, 1, 2, 1099657800, 1099699199, -3510.5 / 60, 3510.6 / 60,
     -83.45 / 60, 605.35 / 60, rc::OK, {}},
    // The second waypoint has no readable position; none has a time.
    {"rova2olex/default_layout.gps", FileFormat::Rova, 1, 0, 0, 0, 0, std::nullopt, std::nullopt, 3510.5 / 60,
     3510.5 / 60, 605.25 / 60, 605.25 / 60, rc::OK, {kLeftOut}},
};

void ExpectBox(const std::optional<double>& got, const std::optional<double>& want, const char* what,
               const std::string& file) {
    ASSERT_EQ(got.has_value(), want.has_value()) << what << " " << file;
    if (want) {
        EXPECT_NEAR(*got, *want, kDeg) << what << " " << file;
    }
}

void ExpectSummary(const FileSummary& s, const Expected& e, const std::string& label) {
    EXPECT_EQ(s.Format, e.format) << label;
    EXPECT_EQ(s.Waypoints, e.waypoints) << label;
    EXPECT_EQ(s.Routes, e.routes) << label;
    EXPECT_EQ(s.RoutePoints, e.routePoints) << label;
    EXPECT_EQ(s.Tracks, e.tracks) << label;
    EXPECT_EQ(s.TrackPoints, e.trackPoints) << label;
    EXPECT_EQ(s.FirstTime, e.first) << label;
    EXPECT_EQ(s.LastTime, e.last) << label;
    ExpectBox(s.South, e.south, "south", label);
    ExpectBox(s.North, e.north, "north", label);
    ExpectBox(s.West, e.west, "west", label);
    ExpectBox(s.East, e.east, "east", label);
    EXPECT_EQ(s.Code, e.code) << label << ": " << s.Reason;
    EXPECT_EQ(s.Warnings, e.warnings) << label;
}

TEST(Summary, GoldenFilesAndRealExports) {
    for (const Expected& e : kGolden) {
        const std::string path = TestData(e.file);
        const std::string before = ReadFile(path);
        FileSummary s = Summarize(path);
        EXPECT_EQ(s.File, path);
        ExpectSummary(s, e, e.file);
        EXPECT_EQ(ReadFile(path), before) << e.file;
    }
}

// The content decides the format over the name, the name only when the
// content says nothing; gzip or plain Olex is the name's, as for a run,
// and a content that says otherwise gets a hint.
TEST(Summary, FormatFromContentGzipFromName) {
    const std::string gzipNot = "The file holds gzip data, but its name does not end in \".gz\": it is read as plain text.";
    const std::string plainNot = "The name ends in \".gz\", but the file holds no gzip data: it is read as gzip.";
    struct Case {
        const char* source;
        const char* name;
        FileFormat format;
        uint64_t waypoints;
        int32_t code;
        std::string hint;
    } cases[] = {
        {"olex2rova/routes.gz", "routes.gps", FileFormat::Olex, 0, rc::NoData, gzipNot},
        {"olex2rova/routes.gz", "routes", FileFormat::Olex, 0, rc::NoData, gzipNot},
        {"olex2rova/routes.gz", "ROUTES.GZ", FileFormat::OlexGzip, 11, rc::OK, ""},
        {"olex2rova/routes.olx", "routes.gz", FileFormat::OlexGzip, 0, rc::SourceOpen, plainNot},
        {"olex2rova/routes.olx", "routes.gps", FileFormat::Olex, 11, rc::OK, ""},
        {"olex2rova/routes.olx", "routes.txt", FileFormat::Olex, 11, rc::OK, ""},
        {"rova2olex/writer_example.gps", "example.olx", FileFormat::Rova, 3, rc::OK, ""},
        {"rova2olex/writer_example.gps", "example.gz", FileFormat::Rova, 3, rc::OK, ""},
        {"rova2olex/comma.txt", "comma.dat", FileFormat::Rova, 3, rc::OK, ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir / c.name;
        WriteFile(path, ReadFile(TestData(c.source)));
        FileSummary s = Summarize(path);
        EXPECT_EQ(s.Format, c.format) << c.name;
        EXPECT_EQ(s.Waypoints, c.waypoints) << c.name;
        EXPECT_EQ(s.Code, c.code) << c.name << ": " << s.Reason;
        const bool hinted = std::find(s.Warnings.begin(), s.Warnings.end(), c.hint) != s.Warnings.end();
        EXPECT_EQ(hinted, !c.hint.empty()) << c.name;
        if (c.hint.empty()) {
            EXPECT_TRUE(s.Warnings.empty()) << c.name << ": " << s.Warnings.front();
        }
        std::filesystem::remove(path);
    }
}

TEST(FormatDetect, Table) {
    struct Case {
        std::string head;
        const char* name;
        FileFormat format;
    } cases[] = {
        {std::string("\x1f\x8b\x08\x00", 4), "a.gps", FileFormat::OlexGzip},
        {"Ferdig forenklet\n", "a.txt", FileFormat::Olex},
        {"\r\nRute uten navn\r\n", "a.gps", FileFormat::Olex},
        {"Plottsett 8\n", "a", FileFormat::Olex},
        {"Linjefarge Gul\n", "a.gps", FileFormat::Olex},
        {"Mtype x\n", "a.gps", FileFormat::Olex},
        {"3623.5 312.25 1262304000 Brunsirkel\n", "a.gps", FileFormat::Olex},
        {"H  SOFTWARE NAME & VERSION\r\nI  ROVA 5.12\r\n", "a.olx", FileFormat::Rova},
        {"I\tROVA\n", "a.gz", FileFormat::Rova},
        {"W,WPT1,N5830.500,E01005.250\n", "a.olx", FileFormat::Rova},
        {"F ID Latitude Longitude\n", "a.olx", FileFormat::Rova},
        // Nothing that speaks for either: the name.
        {"", "a.gz", FileFormat::OlexGzip},
        {"", "A.GZ", FileFormat::OlexGzip},
        {"", "a.olx", FileFormat::Olex},
        {"", "a.gps", FileFormat::Rova},
        {"", "a.txt", FileFormat::Rova},
        {"", "a", FileFormat::Rova},
        {"hello\n3623.5 312.25 1262304000 NoSymbol\n", "a.olx", FileFormat::Olex},
        {"hello\nWorld\n", "a.gps", FileFormat::Rova},
        // The data end at a byte 1A.
        {"\x1aRute uten navn\n", "a.gps", FileFormat::Rova},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectFileFormat(c.head, c.name), c.format) << c.name << " [" << c.head << "]";
}

TEST(Summary, FileFormatNames) {
    EXPECT_STREQ(FileFormatName(FileFormat::Olex), "olex");
    EXPECT_STREQ(FileFormatName(FileFormat::OlexGzip), "olex-gzip");
    EXPECT_STREQ(FileFormatName(FileFormat::Rova), "rova");
}

// Files a conversion cannot read end with the conversion's code.
TEST(Summary, UnreadableFiles) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder.olx");
    WriteFile(dir / "bad.gz", std::string("\x1f\x8b\x08\x00garbage that is not deflate", 30));
    WriteFile(dir / "empty.olx", "");
    WriteFile(dir / "garmin.gps", "H  SOFTWARE\r\nI  GARMIN\r\nW A 1 2\r\n");
    WriteFile(dir / "utm.gps", "I  ROVA\r\nU  UTM\r\n");
    WriteFile(dir / "nad.gps", "I  ROVA\r\nM E               NAD27 100\r\n");
    WriteFile(dir / "early.olx", "3623.5 312.25 1262304000 Anker\nRute x\n");
    WriteFile(dir / "badline.olx", "Rute x\n3623.5 312.25 1262304000 Anker\n3623.5 abc 1262304000 Anker\n");
    struct Case {
        const char* name;
        FileFormat format;
        int32_t code;
        uint64_t waypoints;
    } cases[] = {
        {"missing.gz", FileFormat::OlexGzip, rc::SourceOpen, 0},
        {"missing.gps", FileFormat::Rova, rc::SourceOpen, 0},
        {"folder.olx", FileFormat::Olex, rc::SourceOpen, 0},
        {"bad.gz", FileFormat::OlexGzip, rc::SourceOpen, 0},
        {"empty.olx", FileFormat::Olex, rc::NoData, 0},
        {"garmin.gps", FileFormat::Rova, rc::NotRova, 0},
        {"utm.gps", FileFormat::Rova, rc::NotLatLon, 0},
        {"nad.gps", FileFormat::Rova, rc::NotWgs84, 0},
        // A waypoint before any route: a bad line fails the source even
        // before any waypoint was read.
        {"early.olx", FileFormat::Olex, rc::SourceOpen, 1},
        // A bad line after a waypoint: the source fails.
        {"badline.olx", FileFormat::Olex, rc::SourceOpen, 1},
    };
    for (const Case& c : cases) {
        FileSummary s = Summarize(dir / c.name);
        EXPECT_EQ(s.Format, c.format) << c.name;
        EXPECT_EQ(s.Code, c.code) << c.name;
        EXPECT_FALSE(s.Reason.empty()) << c.name;
        EXPECT_EQ(s.Waypoints, c.waypoints) << c.name;
    }
    EXPECT_EQ(Summarize(dir / "missing.gz").Reason, "the file does not exist");
}

TEST(Summary, RouteOfOnePointIsNoRoute) {
    TempDir dir;
    const std::string path = dir / "r.olx";
    WriteFile(path,
              "Rute uten navn\nPlottsett 1\n3600 300 1262304000 Anker\nNavn Kai\n"
              "Rute Fjord\n3660 360 1262304060 Anker\n3720 420 1262304120 Anker\n"
              "Rute tail\n3780 480 1262304180 Anker\n");
    FileGeometry g;
    FileSummary s = Summarize(path, &g);
    EXPECT_EQ(s.Code, rc::OK) << s.Reason;
    EXPECT_EQ(s.Waypoints, 4u);
    EXPECT_EQ(s.Routes, 1u);
    EXPECT_EQ(s.RoutePoints, 2u);
    EXPECT_EQ(s.Tracks, 0u);
    ASSERT_EQ(g.Waypoints.size(), 4u);
    ASSERT_EQ(g.Routes.size(), 1u);
    ASSERT_EQ(g.Routes[0].size(), 2u);
    EXPECT_NEAR(g.Routes[0][0].Lat, 61, kDeg);
    EXPECT_NEAR(g.Routes[0][0].Lon, 6, kDeg);
    EXPECT_NEAR(g.Routes[0][1].Lat, 62, kDeg);
    EXPECT_NEAR(g.Routes[0][1].Lon, 7, kDeg);
    EXPECT_TRUE(g.Tracks.empty());
}

// A route titled by a waypoint comment beginning with "A" is closed: its
// line returns to its first point, as its route section does.
TEST(Summary, ClosedRouteGeometry) {
    FileGeometry g;
    FileSummary s = Summarize(TestData("olex2rova/routes.olx"), &g);
    ASSERT_EQ(g.Routes.size(), 4u);
    ASSERT_EQ(g.Routes[0].size(), 4u);
    EXPECT_NEAR(g.Routes[0][3].Lat, 3623.45678 / 60, kDeg);
    EXPECT_NEAR(g.Routes[0][3].Lon, 312.34567 / 60, kDeg);
    EXPECT_NEAR(g.Routes[0][2].Lat, 3625.0 / 60, kDeg);
    EXPECT_EQ(g.Routes[1].size(), 2u);
    EXPECT_EQ(g.Waypoints.size(), s.Waypoints);
}

TEST(Summary, TracksGeometry) {
    FileGeometry g;
    Summarize(TestData("olex2rova/tracks.olx"), &g);
    // Minutes of the file's track point lines, in order.
    const std::vector<std::vector<std::pair<double, double>>> tracks = {
        {{3623.45678, 312.34567}, {3623.5, 312.25}},
        {{3700, 400}, {3701, 401}, {3702, 402}},
        {{3710, 410}, {3711, 411}},
    };
    ASSERT_EQ(g.Tracks.size(), tracks.size());
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        ASSERT_EQ(g.Tracks[t].size(), tracks[t].size()) << t;
        for (std::size_t i = 0; i < tracks[t].size(); ++i) {
            EXPECT_NEAR(g.Tracks[t][i].Lat, tracks[t][i].first / 60, kDeg) << t << " " << i;
            EXPECT_NEAR(g.Tracks[t][i].Lon, tracks[t][i].second / 60, kDeg) << t << " " << i;
        }
    }
    ASSERT_EQ(g.Routes.size(), 1u);
    EXPECT_EQ(g.Waypoints.size(), 2u);
}

// Without a preview the track points of an Olex file are noted by their
// units; the box and the times are those a preview's summary gives, to the
// bit (a "-0" latitude keeps its sign), and those of the file's minutes.
TEST(Summary, TrackPointsByTheirUnitsGiveTheSameBoxAndTimes) {
    struct Case {
        const char* what;
        std::string text;
        double south, north, west, east;  // degrees
        int64_t first, last;
    };
    const Case cases[] = {
        {"the edges of the globe, a point without time, in a gzip file",
         "Rute Slepestrek\n"
         "-600.00000 -600.00000 1262304000 Brunsirkel\n"
         "5400.00000 300.00000 1262304100 Brunsirkel\n"
         "-3000.12345 10800.00000 1262304050 Brunsirkel\n"
         "1.00000 -10800.00000 1262300000 Brunsirkel\n"
         "1.5 2.25\n",
         -3000.12345 / 60, 90, -180, 180, 1262300000, 1262304100},
        {"zeros, one of them negative, and a time in the year 1",
         "Rute Slepestrek\n"
         "-0.00000 30.00000 -62135596800 Brunsirkel\n"
         "0.00001 -0.00000 1262304000 Brunsirkel\n"
         "12.5 6 1262304001 Brunsirkel\n",
         -0.0, 12.5 / 60, -0.0, 0.5, -62135596800, 1262304001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir / "t.olx.gz";
        WriteFile(path, testing::Gzip(c.text));
        FileGeometry g;
        const FileSummary byUnits = Summarize(path);
        const FileSummary byValues = Summarize(path, &g);
        ASSERT_EQ(byUnits.Code, rc::OK) << byUnits.Reason;
        EXPECT_EQ(byUnits.TrackPoints, byValues.TrackPoints);
        ASSERT_TRUE(byUnits.South && byUnits.North && byUnits.West && byUnits.East);
        EXPECT_NEAR(*byUnits.South, c.south, kDeg);
        EXPECT_NEAR(*byUnits.North, c.north, kDeg);
        EXPECT_NEAR(*byUnits.West, c.west, kDeg);
        EXPECT_NEAR(*byUnits.East, c.east, kDeg);
        EXPECT_EQ(byUnits.FirstTime, std::optional<int64_t>(c.first));
        EXPECT_EQ(byUnits.LastTime, std::optional<int64_t>(c.last));
        for (auto side : {&FileSummary::South, &FileSummary::North, &FileSummary::West, &FileSummary::East}) {
            ASSERT_TRUE(byValues.*side);
            EXPECT_EQ(*(byUnits.*side), *(byValues.*side));
            EXPECT_EQ(std::signbit(*(byUnits.*side)), std::signbit(*(byValues.*side)));
        }
        EXPECT_EQ(byUnits.FirstTime, byValues.FirstTime);
        EXPECT_EQ(byUnits.LastTime, byValues.LastTime);
    }
}

// Notices and refusals as a conversion gives them.
TEST(Summary, WarningsAndLimits) {
    TempDir dir;
    // "Rutetype Strek" before any track.
    WriteFile(dir / "strek.olx", "Rutetype Strek\nRute uten navn\n3600 300 1262304000 Anker\n");
    FileSummary s = Summarize(dir / "strek.olx");
    EXPECT_EQ(s.Code, rc::SourceFormat);
    EXPECT_EQ(s.Warnings, std::vector<std::string>{"Source file format error."});
    EXPECT_EQ(s.Waypoints, 1u);

    // The waypoint limit: reading stops once two waypoints are complete,
    // and the point pending then is the third.
    Settings limited;
    limited.ctx.limits.MaxPoints = 2;
    s = SummarizeFile(limited.ctx, TestData("olex2rova/routes.olx"));
    EXPECT_EQ(s.Code, rc::TooManyWaypoints);
    EXPECT_EQ(s.Warnings, std::vector<std::string>{"Number of waypoints exceeds limit (2) - file truncated."});
    EXPECT_EQ(s.Waypoints, 3u);
    EXPECT_EQ(s.Routes, 1u);
    EXPECT_EQ(s.RoutePoints, 3u);
    EXPECT_EQ(s.FirstTime, 1262304000);
    EXPECT_EQ(s.LastTime, 1262304120);

    // ROVA: a symbol set other than Olex's, a point without a readable
    // position, route entries, and points without date and time.
    std::string rova = ReadFile(TestData("rova2olex/track_columns.gps"));
    std::string edited = "I  ROVA 5.12\r\nS DateFormat=dd/mm/yy\r\nS SymbolSet=19\r\nS Timezone=+02:00\r\n";
    edited += "F ID-------- Latitude      Longitude      Symbol---------- Date       Time     Comment\r\n";
    edited += "W A1         +60\xB0" "00.00000'   +5\xB0" "00.00000' Anker            01/01/2010 02:00:00 \r\n";
    edited += "W A2         +61\xB0" "00.00000'   +6\xB0" "00.00000' Anker\r\n";
    edited += "W BAD        nowhere         nowhere      Anker            01/01/2010 02:00:00 \r\n";
    edited += "R 01 Route\r\nW A1\r\nW A2\r\n";
    edited += "F Latitude        Longitude    Date       Time     S Comment\r\n";
    edited += "T +62\xB0" "00.00000'   +7\xB0" "00.00000' 02/01/2010 02:00:00 1 One\r\n";
    edited += "F Latitude Longitude S\r\n";
    edited += "T +62\xB0" "30.00000' +7\xB0" "30.00000' 0\r\n";
    WriteFile(dir / "mixed.gps", edited);
    s = Summarize(dir / "mixed.gps");
    EXPECT_EQ(s.Code, rc::OK) << s.Reason;
    EXPECT_EQ(s.Warnings,
              (std::vector<std::string>{"Symbol Set in file is not Olex Symbol Set.", kLeftOut}));
    EXPECT_EQ(s.Waypoints, 2u);
    EXPECT_EQ(s.Routes, 0u);
    EXPECT_EQ(s.Tracks, 1u);
    EXPECT_EQ(s.TrackPoints, 2u);
    EXPECT_EQ(s.FirstTime, 1262304000);
    EXPECT_EQ(s.LastTime, 1262390400);
    ExpectBox(s.South, 60.0, "south", "mixed");
    ExpectBox(s.North, 62.5, "north", "mixed");
    ExpectBox(s.West, 5.0, "west", "mixed");
    ExpectBox(s.East, 7.5, "east", "mixed");
}

// A time of day without a date names no day: no time of the file.
TEST(Summary, RovaTimeWithoutDate) {
    TempDir dir;
    WriteFile(dir / "t.gps",
              "I  ROVA\r\nS\tDateFormat=dd/mm/yy\r\nF\tID\tLatitude\tLongitude\tTime\r\n"
              "W\tA\t60.5\t5.5\t12:30:00\r\n"
              "F\tID\tLatitude\tLongitude\tDate\tTime\r\n"
              "W\tB\t61.5\t6.5\t01/01/2010\t00:00:00\r\n"
              "F\tID\tLatitude\tLongitude\tDate\r\n"
              "W\tC\t62.5\t7.5\t02/01/2010\r\n");
    FileSummary s = Summarize(dir / "t.gps");
    EXPECT_EQ(s.Code, rc::OK) << s.Reason;
    EXPECT_EQ(s.Waypoints, 3u);
    EXPECT_EQ(s.FirstTime, 1262304000);
    EXPECT_EQ(s.LastTime, 1262304000);
    ExpectBox(s.South, 60.5, "south", "t.gps");
    ExpectBox(s.East, 7.5, "east", "t.gps");
}

TEST(Summary, Cancelled) {
    std::atomic<bool> cancel{true};
    for (const char* file : {"olex2rova/routes.olx", "olex2rova/routes.gz", "rova2olex/writer_example.gps"}) {
        Settings s;
        s.ctx.convert.CancelFlag = &cancel;
        FileSummary sum = SummarizeFile(s.ctx, TestData(file));
        EXPECT_EQ(sum.Code, rc::Cancelled) << file;
    }
}

TEST(IsoTime, Table) {
    // Expected texts from `date -u -d @SECONDS +%FT%TZ`.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {-1, "1969-12-31T23:59:59Z"},
        {1262304000, "2010-01-01T00:00:00Z"},
        {1262500060, "2010-01-03T06:27:40Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {2147483647, "2038-01-19T03:14:07Z"},
        {-2147483648LL, "1901-12-13T20:45:52Z"},
        {-2208988800LL, "1900-01-01T00:00:00Z"},
        {1775611921, "2026-04-08T01:32:01Z"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(IsoTime(seconds), text) << seconds;
}

}  // namespace
}  // namespace dedevuru
