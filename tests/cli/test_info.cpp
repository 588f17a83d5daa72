// End-to-end tests of "dedevuru info": the counts, times and bounding boxes
// of golden files and real exports (counted by hand from the files and the
// conversions' golden results), as JSON field by field and as text; files
// that cannot be read; the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

using nlohmann::json;
using testing::ProcessResult;
using testing::TempDir;
using testing::TestData;
using testing::WriteFile;

const std::string kExe = DEDEVURU_EXE;

ProcessResult Info(std::vector<std::string> args) {
    args.insert(args.begin(), "info");
    return testing::RunProcess(kExe, std::move(args), {"SOURCE_DATE_EPOCH=1700000000"});
}

// Degrees from degrees and minutes, as the files write them.
constexpr double Deg(double degrees, double minutes) {
    return degrees < 0 ? degrees - minutes / 60 : degrees + minutes / 60;
}

struct Expected {
    const char* file;  // under tests/data
    const char* format;
    uint64_t waypoints, routes, routePoints, tracks, trackPoints;
    const char* firstTime;  // nullptr: null
    const char* lastTime;
    std::optional<double> south, north, west, east;
    std::vector<std::string> warnings;
};

const char* const kSymbols = "Some symbols unrecognised and set to default.";
const char* const kLeftOut = "Points without a readable position were left out.";

// Counts as a conversion carries them: the W lines, R sections and T lines
// of the golden ROVA results, the blocks of the golden Olex results, and the
// point lines of the real exports.
const Expected kFiles[] = {
    // Olex: the 0 0 point is dropped; "Rute slepestrek" after "Rutetype Strek" holds waypoints.
    {"olex2rova/tracks.gz", "olex-gzip", 2, 1, 2, 3, 7, "2010-01-01T00:00:00Z", "2010-01-01T00:09:00Z",
     Deg(60, 23.45678), Deg(62, 1), Deg(5, 12.25), Deg(7, 1), {kSymbols}},
    {"olex2rova/tracks.olx", "olex", 2, 1, 2, 3, 7, "2010-01-01T00:00:00Z", "2010-01-01T00:09:00Z",
     Deg(60, 23.45678), Deg(62, 1), Deg(5, 12.25), Deg(7, 1), {kSymbols}},
    // The first route closes on its first point (4 points); the last point's time is -1.
    {"olex2rova/routes.gz", "olex-gzip", 11, 4, 10, 0, 0, "1969-12-31T23:59:59Z", "2010-01-03T06:27:40Z",
     Deg(-60, 52), Deg(60, 50), Deg(-5, 42), Deg(5, 40), {}},
    {"olex2rova/writer_example.olx", "olex", 3, 1, 2, 1, 2, "2010-01-01T00:00:00Z", "2010-01-02T00:00:00Z",
     Deg(59, 5.1), Deg(60, 24), Deg(-121, 52.34567), Deg(5, 12.34567), {}},
    // ROVA: R sections are not carried into Olex, so no routes.
    {"rova2olex/writer_example.gps", "rova", 3, 0, 0, 1, 2, "2010-01-01T00:00:00Z", "2010-01-02T00:00:00Z",
     Deg(59, 5.1), Deg(60, 24), Deg(-121, 52.34567), Deg(5, 12.34567), {}},
    {"rova2olex/track_columns.gps", "rova", 2, 0, 0, 2, 5, "2010-01-01T00:00:00Z", "2010-01-02T00:01:00Z",
     Deg(-45, 0.6), Deg(60, 31), Deg(-170, 0.6), Deg(5, 12.34567), {}},
    // Local times at +01:00; the fraction of a second is dropped.
    {"rova2olex/timezone.gps", "rova", 3, 0, 0, 0, 0, "2004-11-05T11:30:00Z", "2009-12-31T23:30:45Z",
     Deg(58, 30), Deg(58, 30), Deg(10, 5.25), Deg(10, 5.25), {}},
    // A waypoint without a time has none here; the second one is left out.
    {"rova2olex/default_layout.gps", "rova", 1, 0, 0, 0, 0, nullptr, nullptr, Deg(58, 30.5), Deg(58, 30.5),
     Deg(10, 5.25), Deg(10, 5.25), {kLeftOut}},
    // Real exports: "Rutetype Areal" blocks are tracks (11 + 5 and 6 + 5 + 15 + 7 point lines).
    {"real-olex/ANDOYA_2026-04-08.olx", "olex", 0, 0, 0, 2, 16, "2026-04-08T01:32:01Z", "2026-04-08T01:32:01Z",
     Deg(68, 59.33202), Deg(79, 55.8519), Deg(-11, 34.30068), Deg(15, 58.524), {}},
    {"real-olex/ANDOYA_2026-05-12.olx", "olex", 0, 0, 0, 4, 33, "2026-05-12T01:32:56Z", "2026-05-12T01:32:56Z",
     Deg(68, 55.7202), Deg(70, 22.99998), Deg(13, 28.8), Deg(17, 28.00002), {}},
};

void ExpectTime(const json& value, const char* expected, const std::string& what) {
    if (expected) {
        EXPECT_EQ(value, expected) << what;
    } else {
        EXPECT_TRUE(value.is_null()) << what;
    }
}

void ExpectDegrees(const json& value, std::optional<double> expected, const std::string& what) {
    ASSERT_TRUE(expected.has_value());
    ASSERT_TRUE(value.is_number()) << what;
    EXPECT_NEAR(value.get<double>(), *expected, 1e-9) << what;
}

std::vector<json> JsonLines(const std::string& out) {
    std::vector<json> objects;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) objects.push_back(json::parse(line));
    return objects;
}

TEST(Info, JsonOfGoldenFilesAndRealExports) {
    std::vector<std::string> args = {"--json"};
    for (const Expected& e : kFiles) args.push_back(TestData(e.file));
    ProcessResult r = Info(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<json> objects = JsonLines(r.out);
    ASSERT_EQ(objects.size(), std::size(kFiles)) << r.out;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const Expected& e = kFiles[i];
        const json& o = objects[i];
        const std::string what = e.file;
        EXPECT_EQ(o.size(), 15u) << what;  // the keys below, nothing else
        EXPECT_EQ(o["file"], TestData(e.file)) << what;
        EXPECT_EQ(o["format"], e.format) << what;
        EXPECT_EQ(o["waypoints"], e.waypoints) << what;
        EXPECT_EQ(o["routes"], e.routes) << what;
        EXPECT_EQ(o["routePoints"], e.routePoints) << what;
        EXPECT_EQ(o["tracks"], e.tracks) << what;
        EXPECT_EQ(o["trackPoints"], e.trackPoints) << what;
        ExpectTime(o["firstTime"], e.firstTime, what + " firstTime");
        ExpectTime(o["lastTime"], e.lastTime, what + " lastTime");
        ExpectDegrees(o["south"], e.south, what + " south");
        ExpectDegrees(o["north"], e.north, what + " north");
        ExpectDegrees(o["west"], e.west, what + " west");
        ExpectDegrees(o["east"], e.east, what + " east");
        EXPECT_EQ(o["warnings"], json(e.warnings)) << what;
        EXPECT_TRUE(o.contains("error") && o["error"].is_null()) << what;
    }
}

TEST(Info, TextOfGoldenFiles) {
    struct Case {
        const char* file;
        std::vector<std::string> lines;
    } cases[] = {
        {"olex2rova/tracks.gz",
         {"  format:        olex-gzip", "  waypoints:     2", "  routes:        1 (2 points)",
          "  tracks:        3 (7 points)", "  time span:     2010-01-01T00:00:00Z to 2010-01-01T00:09:00Z",
          "  bounding box:  N 60\u00B023.457' to N 62\u00B001.000', E 5\u00B012.250' to E 7\u00B001.000'",
          std::string("  warning:       ") + kSymbols}},
        {"olex2rova/writer_example.gz",
         {"  format:        olex-gzip", "  waypoints:     3", "  routes:        1 (2 points)",
          "  tracks:        1 (2 points)",
          "  bounding box:  N 59\u00B005.100' to N 60\u00B024.000', W 121\u00B052.346' to E 5\u00B012.346'"}},
        {"olex2rova/routes.olx",
         {"  format:        olex", "  waypoints:     11", "  routes:        4 (10 points)",
          "  tracks:        0 (0 points)",
          "  bounding box:  S 60\u00B052.000' to N 60\u00B050.000', W 5\u00B042.000' to E 5\u00B040.000'"}},
        {"rova2olex/default_layout.gps",
         {"  format:        rova", "  waypoints:     1", "  time span:     none",
          std::string("  warning:       ") + kLeftOut}},
    };
    std::vector<std::string> args;
    for (const Case& c : cases) args.push_back(TestData(c.file));
    ProcessResult r = Info(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // One block per file, in order, the name first, a blank line between.
    std::vector<std::string> blocks;
    for (std::size_t from = 0; from < r.out.size();) {
        std::size_t end = r.out.find("\n\n", from);
        if (end == std::string::npos) end = r.out.size() - 1;
        blocks.push_back(r.out.substr(from, end + 1 - from));
        from = end + 2;
    }
    ASSERT_EQ(blocks.size(), std::size(cases)) << r.out;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(blocks[i].rfind(TestData(c.file) + "\n", 0), 0u) << blocks[i];
        for (const std::string& line : c.lines)
            EXPECT_NE(blocks[i].find("\n" + line + "\n"), std::string::npos)
                << c.file << ": " << line << "\n" << blocks[i];
        const bool warned = std::any_of(c.lines.begin(), c.lines.end(),
                                        [](const std::string& l) { return l.find("warning:") != std::string::npos; });
        EXPECT_EQ(blocks[i].find("warning:") != std::string::npos, warned) << c.file;
    }
}

// Minutes that round up to the next degree, and a hair west of zero.
TEST(Info, DegreesAndMinutesRoundAsAWhole) {
    TempDir dir;
    WriteFile(dir / "edge.olx", "Rute uten navn\n3659.99996 -0.00001 1262304000 Brunsirkel\n");
    ProcessResult r = Info({dir / "edge.olx"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\n  bounding box:  N 61\u00B000.000' to N 61\u00B000.000', "
                         "E 0\u00B000.000' to E 0\u00B000.000'\n"),
              std::string::npos)
        << r.out;
}

// A name that says gzip for plain text fails as a conversion would, and the
// failed file's block shows why.
TEST(Info, ANameThatSaysOtherwiseThanTheContentIsHinted) {
    TempDir dir;
    WriteFile(dir / "plain.gz", testing::ReadFile(TestData("olex2rova/writer_example.olx")));
    const ProcessResult r = Info({dir / "plain.gz"});
    EXPECT_EQ(r.status, 11);
    EXPECT_NE(r.out.find("\n  warning:       The name ends in \".gz\", but the file holds no gzip data: it is read "
                         "as gzip.\n  error:         Could not open source file. (Not a valid gzip file: "),
              std::string::npos)
        << r.out;
}

// Files that cannot be read: each is reported on stderr, the others still
// run, and the exit status is the code of the last one that failed.
TEST(Info, FilesThatCannotBeRead) {
    TempDir dir;
    WriteFile(dir / "empty.olx", "");
    // One waypoint, then a line in error.
    WriteFile(dir / "cut.olx", "Rute uten navn\n3600 300 1262304000 Anker\n12.5 x 1 Anker\n");
    const std::string good = TestData("olex2rova/writer_example.olx");
    const std::string missing = dir / "missing.gz";

    ProcessResult r = Info({missing, good, dir / "empty.olx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "dedevuru: " + missing + ": Could not open source file. (the file does not exist)\n"
                     "dedevuru: " + dir / "empty.olx" + ": No data found in file.\n");
    EXPECT_EQ(r.out.rfind(good + "\n  format:        olex\n", 0), 0u) << r.out;  // nothing of the others
    EXPECT_EQ(r.out.find(missing), std::string::npos);

    r = Info({dir / "empty.olx", good, missing});
    EXPECT_EQ(r.status, 11);

    // What was read before the bad line is summarised, with the error.
    r = Info({dir / "cut.olx"});
    EXPECT_EQ(r.status, 11);
    EXPECT_NE(r.out.find("\n  waypoints:     1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  error:         Could not open source file. ("), std::string::npos) << r.out;
    EXPECT_EQ(r.err.rfind("dedevuru: " + dir / "cut.olx" + ": Could not open source file. (", 0), 0u) << r.err;

    // JSON: every file has its object, a failed one with its error.
    r = Info({"--json", missing, dir / "cut.olx", good});
    EXPECT_EQ(r.status, 11);
    std::vector<json> objects = JsonLines(r.out);
    ASSERT_EQ(objects.size(), 3u) << r.out;
    EXPECT_EQ(objects[0]["file"], missing);
    EXPECT_EQ(objects[0]["waypoints"], 0);
    EXPECT_TRUE(objects[0]["firstTime"].is_null());
    EXPECT_TRUE(objects[0]["south"].is_null());
    EXPECT_EQ(objects[0]["error"], json({{"code", 11}, {"message", "Could not open source file."},
                                         {"reason", "the file does not exist"}}));
    EXPECT_EQ(objects[1]["waypoints"], 1);
    EXPECT_EQ(objects[1]["firstTime"], "2010-01-01T00:00:00Z");
    EXPECT_EQ(objects[1]["error"]["code"], 11);
    EXPECT_TRUE(objects[2]["error"].is_null());
    EXPECT_EQ(objects[2]["waypoints"], 3);
    EXPECT_EQ(r.err.find(good), std::string::npos);
}

// A name that is not UTF-8 still gives valid JSON.
TEST(Info, JsonOfANameThatIsNotUtf8) {
    TempDir dir;
    const std::string name = dir / "s\xF8r.olx";
    WriteFile(name, "Rute uten navn\n3600 300 1262304000 Anker\n");
    ProcessResult r = Info({"--json", name});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<json> objects = JsonLines(r.out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["file"], dir / "s\xEF\xBF\xBDr.olx");
    EXPECT_EQ(objects[0]["waypoints"], 1);
}

TEST(Info, UsageAndHelp) {
    ProcessResult r = Info({});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("dedevuru: FILE is required\n\nUsage: dedevuru info [OPTIONS] FILE...\n", 0), 0u) << r.err;
    r = Info({"--jason", "a.gz"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("dedevuru: unknown option '--jason'\n\nUsage: dedevuru info [OPTIONS] FILE...\n", 0), 0u)
        << r.err;
    r = Info({"-y", "a.gz"});
    EXPECT_EQ(r.err.rfind("dedevuru: -y is an option of olex-to-rova, rova-to-olex, olex-to-gpx, gpx-to-olex and rova-to-gpx\n", 0), 0u) << r.err;
    EXPECT_EQ(r.status, 2);

    r = Info({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: dedevuru info [OPTIONS] FILE...\n", 0), 0u) << r.out;
    for (const char* line : {"  --json                    One JSON object per file instead of text",
                             "  dedevuru info --json trips/*.gz", "Exit status:",
                             "  N    the return code of the last file that failed (as for a conversion: 1 no"})
        EXPECT_NE(r.out.find(std::string("\n") + line + "\n"), std::string::npos) << line;
    EXPECT_NE(testing::RunProcess(kExe, {"--help"}).out.find("\n  dedevuru info [--json] FILE...\n"),
              std::string::npos);
}

}  // namespace
}  // namespace dedevuru
