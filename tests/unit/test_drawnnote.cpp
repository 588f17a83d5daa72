// The note on a thinned preview drawing: counts as people read them, and a
// note whenever the drawing holds fewer waypoints or points than the file.
#include <gtest/gtest.h>

#include <string>

#include "convert/drawnnote.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

using testing::ScriptedFrontEnd;
using testing::TempDir;
using testing::WriteFile;

TEST(DrawnNote, ReadableCounts) {
    struct Case {
        uint64_t n;
        const char* text;
    } cases[] = {{0, "0"},          {999, "999"},           {1000, "1 000"},         {2000, "2 000"},
                 {999999, "999 999"}, {1000000, "1.0 M"},    {1249999, "1.2 M"},      {1250000, "1.3 M"},
                 {12345678, "12.3 M"}};
    for (const Case& c : cases) EXPECT_EQ(ReadableCount(c.n), c.text) << c.n;
}

TEST(DrawnNote, SaysWhatTheDrawingLeavesOut) {
    FileSummary s;
    s.Waypoints = 3;
    s.Routes = 1;
    s.RoutePoints = 3;
    s.Tracks = 2;
    s.TrackPoints = 4;
    FileGeometry all;
    all.Waypoints = {{1, 1}, {2, 2}, {3, 3}};
    all.Routes = {{{1, 1}, {2, 2}, {3, 3}, {1, 1}}};  // closed: the first point again
    all.Tracks = {{{1, 1}, {2, 2}}, {{3, 3}, {4, 4}}};
    EXPECT_EQ(DrawnNote(s, all), "");

    FileGeometry fewer = all;
    fewer.Waypoints.pop_back();
    EXPECT_EQ(DrawnNote(s, fewer), "drawn: 2 of 3 waypoints");
    fewer.Tracks.pop_back();  // a whole line left out
    EXPECT_EQ(DrawnNote(s, fewer), "drawn: 2 of 3 waypoints, 4 track points thinned");
    fewer.Routes[0] = {{1, 1}, {3, 3}};
    EXPECT_EQ(DrawnNote(s, fewer), "drawn: 2 of 3 waypoints, 3 route points thinned, 4 track points thinned");
}

// Through a whole file: the summary's counts against its thinned drawing.
TEST(DrawnNote, AThinnedFileSaysSo) {
    TempDir dir;
    const std::string path = dir / "big.olx";
    std::string text = "Ferdig forenklet\nRute Slepestrek\n";
    for (int i = 0; i < 5000; ++i) text += "3000." + std::to_string(i % 10) + " " + std::to_string(i / 10) + " 1262304000 Brunsirkel\n";
    for (int m = 0; m < 300; ++m) text += "Rute uten navn\nPlottsett 1\n3600 " + std::to_string(m) + " 1262304000 Anker\n";
    WriteFile(path, text);
    ScriptedFrontEnd ui;
    FixedClock clock{0};
    Context ctx{ui, clock};
    FileGeometry thin, whole;
    FileSummary s = SummarizeFile(ctx, path, &thin, 200);
    ASSERT_EQ(s.Waypoints, 300u);
    ASSERT_LT(thin.Waypoints.size(), 300u);
    EXPECT_EQ(DrawnNote(s, thin),
              "drawn: " + std::to_string(thin.Waypoints.size()) + " of 300 waypoints, 5 000 track points thinned");
    s = SummarizeFile(ctx, path, &whole, 100000);
    EXPECT_EQ(DrawnNote(s, whole), "");
}

}  // namespace
}  // namespace dedevuru
