// Outcomes both runs share: a cancel leaves the old target as it was, a
// source without data gives code 1 and no target, a failure before any point
// leaves an existing target alone while one after some points delivers them,
// and positions that cannot be read or lie off the globe.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/driver.h"
#include "convert/runs.h"
#include "convert/summary.h"
#include "test_olex_helpers.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

namespace fs = std::filesystem;
using testing::FileExists;
using testing::ReadFile;
using testing::ScriptedFrontEnd;
using testing::TempDir;
using testing::WriteFile;

std::vector<std::string> Listing(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.str())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A front end that asks to stop once it is shown a chosen progress text or
// any warning.
class CancellingFrontEnd : public ScriptedFrontEnd {
public:
    std::atomic<bool> flag{false};
    std::string cancelAt;  // progress text that triggers the cancel

    void Progress(const std::string& text) override {
        ScriptedFrontEnd::Progress(text);
        if (text == cancelAt) flag = true;
    }
    void Warning(const std::string& text) override {
        ScriptedFrontEnd::Warning(text);
        flag = true;
    }
};

struct Outcomes : ::testing::Test {
    CancellingFrontEnd ui;
    FixedClock clock{1700000000 / 86400.0 + 25569};
    Context ctx{ui, clock};
    TempDir dir;

    Outcomes() {
        ctx.convert.CancelFlag = &ui.flag;
        ctx.convert.OverwriteAll = true;
    }
};

// Waypoints in routes and one track: many lines, LF line ends.
std::string ManyOlexLines(int routes) {
    std::string s;
    for (int r = 0; r < routes; ++r) {
        s += "Rute R" + std::to_string(r) + "\n";
        for (int p = 0; p < 5; ++p) s += std::to_string(3600 + p) + ".5 300.25 1262304000 Anker\n";
        s += "Rute Slepestrek\n3700 -400 1262304000 Brunsirkel\n";
    }
    return s;
}

std::string ManyRovaWaypoints(int n) {
    std::string s = "I  ROVA\r\nF ID Lat Lon\r\n";
    for (int i = 0; i < n; ++i) {
        std::string ident = "P" + std::to_string(i);
        s += "W " + ident + std::string(7 - ident.size(), ' ') + "N58 E10\r\n";  // idents of 6 after "I  ROVA"
    }
    return s;
}

TEST_F(Outcomes, CancelDuringOlexToRovaKeepsTheOldTarget) {
    WriteFile(dir / "src.olx", ManyOlexLines(3000));
    const std::string target = dir / "out.gps";
    // At the start (the first progress text) and in the middle of reading.
    for (const char* at : {"Reading File. Please Wait.", "30% processed."}) {
        WriteFile(target, "old");
        ui.flag = false;
        ui.cancelAt = at;
        ui.progress.clear();
        EXPECT_EQ(OlexToRova(ctx, dir / "src.olx", target).code, rc::Cancelled) << at;
        EXPECT_TRUE(std::find(ui.progress.begin(), ui.progress.end(), at) != ui.progress.end()) << at;
        EXPECT_EQ(ReadFile(target), "old") << at;
        EXPECT_EQ(Listing(dir), (std::vector<std::string>{"out.gps", "src.olx"})) << at;
        EXPECT_TRUE(ui.messages.empty()) << at;
        // Reading stopped within a few thousand lines, far from the end.
        EXPECT_TRUE(std::find(ui.progress.begin(), ui.progress.end(), "60% processed.") == ui.progress.end()) << at;
    }
    // Through the Convert action: the outcome says so.
    ui.flag = false;
    ui.cancelAt = "30% processed.";
    ui.answers = {Answer::Yes};
    ConvertOutcome out = Convert(ctx, dir / "src.olx", target, DefaultRuns());
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(out.text, "Conversion Cancelled.");
    EXPECT_EQ(ReadFile(target), "old");
}

TEST_F(Outcomes, CancelDuringRovaToOlexKeepsTheOldTarget) {
    // The cancel comes with the first share of the source read, and
    // reading stops within a few thousand lines.
    std::string text = ManyRovaWaypoints(40000) + "S SymbolSet=1\r\n" + ManyRovaWaypoints(40000);
    WriteFile(dir / "src.gps", text);
    ctx.limits.ProgressSeconds = 0;
    {
        ScriptedFrontEnd quiet;
        Context plain(quiet, clock);
        plain.limits.ProgressSeconds = 0;
        ASSERT_EQ(RovaToOlex(plain, dir / "src.gps", dir / "out.olx").code, rc::OK);
        ASSERT_GE(quiet.progress.size(), 3u);
        ui.cancelAt = quiet.progress.front();
        ASSERT_NE(ui.cancelAt, "99% processed.");
    }
    for (const char* name : {"out.olx", "out.gz"}) {
        WriteFile(dir / name, "old");
        ui.flag = false;
        EXPECT_EQ(RovaToOlex(ctx, dir / "src.gps", dir / name).code, rc::Cancelled) << name;
        EXPECT_EQ(ReadFile(dir / name), "old") << name;
        EXPECT_TRUE(ui.messages.empty());
    }
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"out.gz", "out.olx", "src.gps"}));
}

TEST_F(Outcomes, NoDataIsCodeOneAndNoTarget) {
    struct Case {
        const char* name;
        std::string bytes;
        bool toOlex;
    } cases[] = {
        {"empty.olx", "", false},
        {"header-only.olx", "Ferdig forenklet\n", false},
        {"rova.olx", "I  ROVA\r\nW P1 N58 E10\r\n", false},
        {"utf16.olx", std::string("R\0u\0t\0e\0 \0a\0\n\0003\0006\0 \0003\0 \0000\0 \0A\0\n\0", 28), false},
        {"gzip.olx", testing::Gzip("Rute a\n3600 300 0 Anker\n"), false},
        {"empty.gps", "", true},
        {"olex.gps", "Rute uten navn\nPlottsett 8\n3623.45678 312.34567 1262304000 Brunsirkel\nNavn H\n", true},
        {"routes-only.gps", "I  ROVA\r\nR 01 Trip\r\nW P1 N58 E10\r\n", true},
        {"no-position.gps", "I  ROVA\r\nW P1 x y\r\nT N58\r\n", true},
    };
    for (const Case& c : cases) {
        WriteFile(dir / c.name, c.bytes);
        const std::string target = dir / (c.toOlex ? "out.olx" : "out.gps");
        WriteFile(target, "old");
        int32_t code = c.toOlex ? RovaToOlex(ctx, dir / c.name, target).code : OlexToRova(ctx, dir / c.name, target).code;
        EXPECT_EQ(code, rc::NoData) << c.name;
        EXPECT_EQ(ReadFile(target), "old") << c.name;
        fs::remove(target);
        code = c.toOlex ? RovaToOlex(ctx, dir / c.name, target).code : OlexToRova(ctx, dir / c.name, target).code;
        EXPECT_EQ(code, rc::NoData) << c.name;
        EXPECT_FALSE(FileExists(target)) << c.name;
        fs::remove(dir / c.name);
    }
    EXPECT_EQ(ReturnCodeText(rc::NoData), "No data found in file.");
}

TEST_F(Outcomes, RefusalBeforeAnyPointLeavesTheTargetAlone) {
    struct Case {
        const char* text;
        int32_t code;
    } cases[] = {
        {"I  ROVAX\r\nW P1 N58 E10\r\n", rc::NotRova},
        {"U  UTM\r\nW P1 N58 E10\r\n", rc::NotLatLon},
        {"M  NAD27\r\nW P1 N58 E10\r\n", rc::NotWgs84},
        {"I  ROVA\r\nW P1 x y\r\nM  NAD27\r\n", rc::NotWgs84},  // a point left out is no data
    };
    for (const Case& c : cases) {
        WriteFile(dir / "src.gps", c.text);
        WriteFile(dir / "out.olx", "old");
        EXPECT_EQ(RovaToOlex(ctx, dir / "src.gps", dir / "out.olx").code, c.code) << c.text;
        EXPECT_EQ(ReadFile(dir / "out.olx"), "old") << c.text;
    }
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"out.olx", "src.gps"}));
}

TEST_F(Outcomes, FailureAfterSomePointsDeliversThem) {
    // Olex: a bad line after two waypoints.
    WriteFile(dir / "src.olx", "Rute a\n3600 300 0 Anker\n3601 300 0 Anker\n3602 bad 0 Anker\n");
    WriteFile(dir / "out.gps", "old");
    EXPECT_EQ(OlexToRova(ctx, dir / "src.olx", dir / "out.gps").code, rc::SourceOpen);
    std::string rova = ReadFile(dir / "out.gps");
    EXPECT_EQ(rova.rfind(testing::RovaHeaderBytes(), 0), 0u);
    EXPECT_EQ(testing::SplitCrLf(rova.substr(testing::RovaHeaderBytes().size())).size(), 2u);
    // ROVA: a refusal after one waypoint keeps it.
    WriteFile(dir / "src.gps", "I  ROVA\r\nF ID Lat Lon\r\nW P1     N58 E10\r\nM  NAD27\r\n");
    WriteFile(dir / "out.olx", "old");
    EXPECT_EQ(RovaToOlex(ctx, dir / "src.gps", dir / "out.olx").code, rc::NotWgs84);
    EXPECT_EQ(ReadFile(dir / "out.olx"), "Rute uten navn\r\nPlottsett 512\r\n3480.00000 600.00000 1700000000 Brunsirkel\r\n"
                                         "Navn P1\r\n\r\n");
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"out.gps", "out.olx", "src.gps", "src.olx"}));
}

// Gzip data is handed on before its member's trailer is checked; a damaged
// member may inflate to invented points. None of them may reach the target
// or the file's summary: the old target stays, the reason is the damage
// (also where a line of the damaged member fails), and only a line error in
// a member that checks out delivers the points before it, as in plain text.
TEST(GzipOutcomes, DamagedGzipDataNeverReachesTheTarget) {
    TempDir dir;
    const std::string marks =
        "Rute a\n3600 300 1262304000 Anker\n3601 300 1262304000 Anker\n3602 300 1262304000 Anker\n";
    const std::string badLine = "Rute a\n3600 300 1262304000 Anker\n3601 bad 1262304000 Anker\n";
    auto badCrc = [](std::string gz) {
        gz[gz.size() - 8] = static_cast<char>(gz[gz.size() - 8] ^ 1);
        return gz;
    };
    std::string badData = testing::Gzip(marks);
    for (std::size_t i = 12; i < 20; ++i) badData[i] = static_cast<char>(0xFF);
    const std::string good = testing::Gzip(marks);
    struct Case {
        const char* what;
        std::string bytes;
        int32_t code;
        std::string reason;     // found in the message
        std::size_t delivered;  // waypoint lines of the target; 0: the old target stays
        int32_t maxPoints = 1000;
    } cases[] = {
        {"the trailer fails", badCrc(good), rc::SourceOpen, "the trailer does not match", 0},
        {"the deflate data fails", badData, rc::SourceOpen, "damaged or cut short", 0},
        {"a line error in a member whose trailer fails", badCrc(testing::Gzip(badLine)), rc::SourceOpen,
         "the trailer does not match", 0},
        {"a line across members, the first fails", badCrc(testing::Gzip("Rute a\n3600 300 12623")) +
         testing::Gzip("04000 Anker\n"), rc::SourceOpen, "the trailer does not match", 0},
        {"a sound member, then a damaged one", good + badCrc(good), rc::SourceOpen, "the trailer does not match", 0},
        {"the waypoint limit inside a damaged member", badCrc(good), rc::SourceOpen, "the trailer does not match", 0,
         1},
        {"a line error in a sound member before a damaged one", testing::Gzip(badLine) + badCrc(good),
         rc::SourceOpen, "line 3: ", 1},
        // The first mark pending, the second reaches the limit and is written.
        {"the waypoint limit in a sound member before a damaged one", good + badCrc(good), rc::TooManyWaypoints, "",
         2, 1},
        {"bytes after the last member", good + "garbage",  rc::SourceOpen,
         "the bytes from offset " + std::to_string(good.size()) + " on start no gzip member", 0},
        {"a member whose signature is damaged", good + "\x1E" + good.substr(1), rc::SourceOpen,
         "start no gzip member", 0},
        {"zero padding after the last member", good + std::string(512, '\0'), rc::OK, "", 3},
    };
    for (const Case& c : cases) {
        WriteFile(dir / "src.gz", c.bytes);
        WriteFile(dir / "out.gps", "old");
        ScriptedFrontEnd ui;
        FixedClock clock(0);
        Context ctx(ui, clock);
        ctx.convert.OverwriteAll = true;
        ctx.limits.MaxPoints = c.maxPoints;
        EXPECT_EQ(OlexToRova(ctx, dir / "src.gz", dir / "out.gps").code, c.code) << c.what;
        const std::string target = ReadFile(dir / "out.gps");
        if (c.delivered == 0) {
            EXPECT_EQ(target, "old") << c.what;
        } else {
            // Full waypoint lines; a route section lists its entries as "W " + name.
            std::size_t full = 0;
            for (const std::string& w : testing::LinesStartingWith(target, "W ")) if (w.size() > 12) ++full;
            EXPECT_EQ(full, c.delivered) << c.what;
        }
        if (!c.reason.empty()) {
            ASSERT_FALSE(ui.messages.empty()) << c.what;
            EXPECT_NE(ui.messages.back().find(c.reason), std::string::npos) << c.what << ": " << ui.messages.back();
        }
        // The summary tells the same, and nothing read from damaged data.
        const FileSummary s = SummarizeFile(ctx, dir / "src.gz");
        EXPECT_EQ(s.Code, c.code) << c.what;
        if (c.code == rc::SourceOpen && c.delivered == 0) {
            EXPECT_NE(s.Reason.find("damaged"), std::string::npos) << c.what << ": " << s.Reason;
            EXPECT_EQ(s.Waypoints + s.TrackPoints, 0u) << c.what;
            EXPECT_FALSE(s.South || s.FirstTime) << c.what;
        }
    }
}

TEST_F(Outcomes, ReadFailureShowsTheLineAndTheReason) {
    // Reading this file fails at once with an input/output error.
    const std::string source = "/proc/self/mem";
#ifdef _WIN32
    GTEST_SKIP() << "/proc is Linux only";
#endif
    if (!FileExists(source)) GTEST_SKIP() << "no " << source;
    WriteFile(dir / "out.olx", "old");
    EXPECT_EQ(RovaToOlex(ctx, source, dir / "out.olx").code, rc::SourceOpen);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Error at line \r\nLine 1 of " + source +
                                                    ": cannot read source: Input/output error"});
    EXPECT_EQ(ReadFile(dir / "out.olx"), "old");
    ui.messages.clear();
    EXPECT_EQ(OlexToRova(ctx, source, dir / "out.gps").code, rc::SourceOpen);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Could not read the file:\r\n" + source + "\r\nInput/output error"});
    EXPECT_FALSE(FileExists(dir / "out.gps"));
}

TEST_F(Outcomes, OlexPositionsOffTheGlobeAreLineErrors) {
    struct Case {
        const char* point;
        bool onGlobe;
    } cases[] = {
        {"5400 10800", true},      {"-5400 -10800", true},   {"5400.00001 0.5", false},
        {"-5400.1 0.5", false},    {"0.5 10800.001", false}, {"0.5 -10801", false},
        {"99999 99999", false},    {"1e9 0.5", false},
    };
    for (const Case& c : cases) {
        WriteFile(dir / "src.olx", std::string("Rute a\n3600 300 0 Anker\n") + c.point + " 0 Anker\n");
        ui.messages.clear();
        int32_t code = OlexToRova(ctx, dir / "src.olx", dir / "out.gps").code;
        std::string rova = ReadFile(dir / "out.gps");
        std::vector<std::string> lines = testing::SplitCrLf(rova.substr(testing::RovaHeaderBytes().size()));
        if (c.onGlobe) {
            EXPECT_EQ(code, rc::OK) << c.point;
            EXPECT_EQ(lines.size(), 2u + 5u) << c.point;  // two waypoints and the route of both
        } else {
            EXPECT_EQ(code, rc::SourceOpen) << c.point;
            ASSERT_EQ(ui.messages.size(), 1u) << c.point;
            EXPECT_EQ(ui.messages[0], "Error in the file:\r\n" + dir / "src.olx" +
                                          "\r\nline 3: the position is not on the globe")
                << c.point;
            EXPECT_EQ(lines.size(), 1u) << c.point;  // the waypoint before it
        }
        EXPECT_EQ(rova.find("666"), std::string::npos) << c.point;
    }
}

TEST_F(Outcomes, RovaPointsWithoutAReadablePositionAreLeftOut) {
    // Layout: latitude, longitude, height, comment.
    const std::string head = "I  ROVA\r\nS DateFormat=dd/mm/yy\r\nF ID Lat Lon Alt Comment\r\n";
    WriteFile(dir / "src.gps", head +
                                   "W P1     N58 E10 12 first\r\n"
                                   "W P2     N5x E10 12 unreadable latitude\r\n"
                                   "W P3     N91 E10 12 off the globe\r\n"
                                   "W P4     N58 E181 12 off the globe\r\n"
                                   "W P5     N59 E11 high height that is no number\r\n"
                                   "W P6\r\n");
    EXPECT_EQ(RovaToOlex(ctx, dir / "src.gps", dir / "out.olx").code, rc::PointsLeftOut);
    std::string out = ReadFile(dir / "out.olx");
    EXPECT_EQ(out,
              "Rute uten navn\r\nPlottsett 512\r\n3480.00000 600.00000 1700000000 Brunsirkel\r\nNavn P1\r\n"
              "MTekst 0:first......................................................\r\n\r\n"
              "Rute uten navn\r\nPlottsett 512\r\n3540.00000 660.00000 1700000000 Brunsirkel\r\nNavn P5\r\n"
              "MTekst 0:height that is no number...................................\r\n\r\n");
    EXPECT_EQ(ReturnCodeText(rc::PointsLeftOut), "Points without a readable position were left out.");
    EXPECT_LT(rc::PointsLeftOut, 0);  // a notice: the command still exits 0

    // A track whose first point is left out starts with its next point,
    // under the name the first one carried.
    WriteFile(dir / "trk.gps", "F Lat Lon S Comment\r\n"
                               "T N58 E10 1 Outbound\r\nT N58.5 E10 0\r\n"
                               "T ???? E10 1 Home\r\nT N59 E10 0\r\nT N59.5 E10 0\r\n");
    EXPECT_EQ(RovaToOlex(ctx, dir / "trk.gps", dir / "trk.olx").code, rc::PointsLeftOut);
    const std::string track = "Rute uten navn\r\nRutetype Linje\r\nLinjefarge Bl\xE5\r\nPlottsett 2048\r\n";
    EXPECT_EQ(ReadFile(dir / "trk.olx"), track + "3480.00000 600.00000\r\n3510.00000 600.00000\r\nNavn Outbound\r\n\r\n" +
                                            track + "3540.00000 600.00000\r\n3570.00000 600.00000\r\nNavn Home\r\n");
}

}  // namespace
}  // namespace dedevuru
