// The result of a run keeps what its fixed message leaves out: the reason
// and the line at fault.
#include <gtest/gtest.h>

#include <string>

#include "convert/olextorova.h"
#include "convert/rovatoolex.h"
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
    ConvContext ctx(ui, clock);
    RunResult r = OlexToRovaRun(ctx, dir / "bad.olx", dir / "out.gps");
    EXPECT_EQ(r.code, rc::NoData);
    EXPECT_EQ(r.line, 3u);
    EXPECT_NE(r.reason.find("36x0.0"), std::string::npos) << r.reason;
}

TEST(RunResult, AMissingSourceSaysWhy) {
    TempDir dir;
    ScriptedFrontEnd ui;
    FixedClock clock(0);
    ConvContext ctx(ui, clock);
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
    ConvContext ctx(ui, clock);
    RunResult r = RovaToOlexRun(ctx, dir / "bad.gps", dir / "out.gz");
    EXPECT_EQ(r.code, rc::NoData);
    EXPECT_EQ(r.line, 5u);
    EXPECT_NE(r.reason.find("'x'"), std::string::npos) << r.reason;
}

}  // namespace
}  // namespace dedevuru
