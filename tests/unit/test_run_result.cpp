// The result of a run keeps what its fixed message leaves out: the reason
// and the line at fault. A run on bytes ends as the run on the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "convert/olextorova.h"
#include "convert/rovatoolex.h"
#include "convert/summary.h"
#include "test_olex_helpers.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

using testing::ScriptedFrontEnd;
using testing::TempDir;
using testing::WriteFile;

TEST(RunResult, AnOlexLineErrorKeepsItsLineAndReason) {
    TempDir dir;
    WriteFile(dir / "bad.olx", "Rute uten navn\r\nPlottsett 8\r\n36x0.0 600.0 1262304000 Anker\r\n");
    ScriptedFrontEnd ui;
    FixedClock clock(0);
    Context ctx(ui, clock);
    RunResult r = OlexToRovaRun(ctx, dir / "bad.olx", dir / "out.gps");
    EXPECT_EQ(r.code, rc::SourceOpen);
    EXPECT_EQ(r.line, 3u);
    EXPECT_NE(r.reason.find("36x0.0"), std::string::npos) << r.reason;
}

TEST(RunResult, AMissingSourceSaysWhy) {
    TempDir dir;
    ScriptedFrontEnd ui;
    FixedClock clock(0);
    Context ctx(ui, clock);
    RunResult olex = OlexToRovaRun(ctx, dir / "none.gz", dir / "out.gps");
    EXPECT_EQ(olex.code, rc::SourceOpen);
    EXPECT_EQ(olex.reason, "the file does not exist");
    RunResult rova = RovaToOlexRun(ctx, dir / "none.gps", dir / "out.gz");
    EXPECT_EQ(rova.code, rc::SourceOpen);
    EXPECT_EQ(rova.reason, "No such file or directory");
    EXPECT_EQ(rova.line, 0u);
}

TEST(RunResult, ARovaLineErrorKeepsItsLine) {
    TempDir dir;
    WriteFile(dir / "bad.gps", "H  SOFTWARE NAME & VERSION\r\nI  ROVA 5.12 01 FREEWARE VERSION\r\n"
                               "S DateFormat=dd/mm/yy\r\nF ID Lat Lon Sign Comment\r\nW A      N58 E10 x C\r\n");
    ScriptedFrontEnd ui;
    FixedClock clock(0);
    Context ctx(ui, clock);
    RunResult r = RovaToOlexRun(ctx, dir / "bad.gps", dir / "out.gz");
    EXPECT_EQ(r.code, rc::SourceOpen);
    EXPECT_EQ(r.line, 5u);
    EXPECT_NE(r.reason.find("'x'"), std::string::npos) << r.reason;
}

// A refused ROVA file says what its header line held, and where.
TEST(RunResult, RovaRefusalsKeepTheirReasonAndLine) {
    const std::string head = "H  SOFTWARE NAME & VERSION\r\n";
    struct Case {
        std::string text;
        int32_t code;
        uint64_t line;
        const char* reason;
    } cases[] = {
        {head + "I  GARMIN 5.12\r\n", rc::NotRova, 2, "the \"I\" line names \"GARMIN\", not ROVA"},
        {head + "I  ROVA 5.12\r\nU  UTM X Y\r\n", rc::NotLatLon, 3,
         "the units are \"UTM X Y\", not latitude and longitude in DEG, DM or DMS"},
        {head + "I  ROVA 5.12\r\nM E               ED 50 100\r\n", rc::NotWgs84, 3, "the datum is \"ED 50\", not WGS 84"},
        {head + "W A      N58 E10\r\nW B      N58 E10\r\nW C      N58 E10\r\n", rc::TooManyWaypoints, 4,
         "more than 2 waypoints"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteFile(dir / "in.gps", c.text);
        ScriptedFrontEnd ui;
        FixedClock clock(0);
        Context ctx(ui, clock);
        ctx.convert.MaxPoints = 2;
        RunResult r = RovaToOlexRun(ctx, dir / "in.gps", dir / "out.olx");
        EXPECT_EQ(r.code, c.code) << c.text;
        EXPECT_EQ(r.line, c.line) << c.text;
        EXPECT_EQ(r.reason, c.reason) << c.text;
    }
}

TEST(RunResult, TheOlexWaypointLimitKeepsItsLine) {
    TempDir dir;
    WriteFile(dir / "in.olx", "Rute uten navn\nPlottsett 8\n3600.0 600.0 1262304000 Anker\n"
                              "3601.0 600.0 1262304000 Anker\n3602.0 600.0 1262304000 Anker\n"
                              "3603.0 600.0 1262304000 Anker\n");
    for (const char* name : {"in.olx", "in.gz"}) {
        if (std::string(name) == "in.gz") WriteFile(dir / "in.gz", testing::Gzip(testing::ReadFile(dir / "in.olx")));
        ScriptedFrontEnd ui;
        FixedClock clock(0);
        Context ctx(ui, clock);
        ctx.convert.MaxPoints = 2;
        ctx.convert.OverwriteAll = true;
        RunResult r = OlexToRovaRun(ctx, dir / name, dir / "out.gps");
        EXPECT_EQ(r.code, rc::TooManyWaypoints) << name;
        EXPECT_EQ(r.line, 6u) << name;  // a mark is read with the line after it
        EXPECT_EQ(r.reason, "more than 2 waypoints") << name;
    }
}

// A target the run may not write says why, in either direction.
TEST(RunResult, ARefusedTargetSaysWhy) {
    TempDir dir;
    WriteFile(dir / "in.olx", "Rute uten navn\nPlottsett 8\n3600.0 600.0 1262304000 Anker\n");
    WriteFile(dir / "in.gps", "H  SOFTWARE NAME & VERSION\r\nW A      N58 E10\r\n");
    std::filesystem::create_directory(dir / "folder.gps");
    std::filesystem::create_directory(dir / "folder.olx");
    ScriptedFrontEnd ui;
    FixedClock clock(0);
    Context ctx(ui, clock);
    ctx.convert.OverwriteAll = true;
    RunResult self = OlexToRovaRun(ctx, dir / "in.olx", dir / "in.olx");
    EXPECT_EQ(self.code, rc::TargetOpen);
    EXPECT_EQ(self.reason, "It is the source file " + dir / "in.olx" + " itself.");
    RunResult folder = OlexToRovaRun(ctx, dir / "in.olx", dir / "folder.gps");
    EXPECT_EQ(folder.code, rc::TargetOpen);
    EXPECT_EQ(folder.reason, "Is a directory");
    RunResult rova = RovaToOlexRun(ctx, dir / "in.gps", dir / "folder.olx");
    EXPECT_EQ(rova.code, rc::TargetOpen);
    EXPECT_EQ(rova.reason, "Is a directory");
}

}  // namespace
}  // namespace dedevuru

namespace dedevuru {
namespace {

// A run given its source as bytes and its target as a string (as fuzzing
// runs) ends as the same run on files: the same code and the same bytes,
// and the summary of the bytes as that of the file; it writes no file.
TEST(RunResult, RunsOnBytesEndAsRunsOnFiles) {
    const char* const sources[] = {"olex2rova/routes.olx", "olex2rova/tracks.gz", "olex2rova/writer_example.gz",
                                   "rova2olex/default_layout.gps", "rova2olex/comma.txt", "rova2olex/writer_example.gps"};
    for (const std::string name : sources) {
        const bool toOlex = name.rfind("rova2olex/", 0) == 0;
        for (const std::string& ext : toOlex ? std::vector<std::string>{".olx", ".gz"} : std::vector<std::string>{".gps"}) {
            TempDir dir;
            const std::string source = testing::TestData(name);
            const std::string target = dir / ("out" + ext);
            ScriptedFrontEnd ui;
            FixedClock clock(45000);
            Context ctx(ui, clock);
            const int32_t onFiles = toOlex ? RovaToOlex(ctx, source, target) : OlexToRova(ctx, source, target);
            const std::string bytes = testing::ReadFile(source);
            std::string inMemory;
            const InMemory io{bytes, &inMemory};
            const std::string unwritten = dir / ("mem" + ext);
            const int32_t onBytes = toOlex ? RovaToOlexRun(ctx, source, unwritten, &io).code
                                           : OlexToRovaRun(ctx, source, unwritten, &io).code;
            EXPECT_EQ(onBytes, onFiles) << name << ext;
            EXPECT_TRUE(inMemory == testing::ReadFile(target)) << name << ext;
            EXPECT_FALSE(testing::FileExists(unwritten)) << name << ext;
        }
        FixedClock clock(0);
        SilentFrontEnd silent;
        Context settings(silent, clock);
        const FileSummary file = SummarizeFile(settings, testing::TestData(name));
        const FileSummary mem = SummarizeBytes(settings, testing::TestData(name), testing::ReadFile(testing::TestData(name)));
        EXPECT_EQ(mem.Format, file.Format) << name;
        EXPECT_EQ(mem.Code, file.Code) << name;
        EXPECT_EQ(mem.Waypoints + mem.RoutePoints + mem.TrackPoints, file.Waypoints + file.RoutePoints + file.TrackPoints)
            << name;
        EXPECT_GT(mem.Waypoints + mem.TrackPoints, 0u) << name;
        EXPECT_EQ(mem.Warnings, file.Warnings) << name;
    }
}

}  // namespace
}  // namespace dedevuru
