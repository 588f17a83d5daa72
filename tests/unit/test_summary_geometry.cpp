// The preview drawing of a summary: thinned within its budget while the file
// is read, first and last point of every line kept, nothing lost when the
// budget suffices.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/geometrythinner.h"
#include "convert/summary.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

using testing::ScriptedFrontEnd;
using testing::TempDir;
using testing::WriteFile;

using Kind = GeometryThinner::LineKind;

// Point i of line n, recognisable afterwards.
GeoPoint P(std::size_t line, std::size_t i) { return GeoPoint{static_cast<double>(line), static_cast<double>(i)}; }

std::size_t Total(const FileGeometry& g) {
    std::size_t n = g.Waypoints.size();
    for (const auto& l : g.Routes) n += l.size();
    for (const auto& l : g.Tracks) n += l.size();
    return n;
}

// Each kept line runs from its own first point to its own last, through
// points of its own in order.
void ExpectWholeEnds(const std::vector<std::vector<GeoPoint>>& lines, std::size_t pointsPerLine,
                     const std::string& label) {
    for (const auto& l : lines) {
        ASSERT_GE(l.size(), 2u) << label;
        const double id = l.front().Lat;
        EXPECT_EQ(l.front().Lon, 0) << label;
        EXPECT_EQ(l.back().Lon, static_cast<double>(pointsPerLine - 1)) << label;
        for (std::size_t i = 0; i < l.size(); ++i) {
            EXPECT_EQ(l[i].Lat, id) << label;
            if (i > 0) {
                EXPECT_LT(l[i - 1].Lon, l[i].Lon) << label;
            }
        }
    }
}

TEST(GeometryThinner, BudgetAndEnds) {
    struct Case {
        std::size_t waypoints, routes, tracks, pointsPerLine, budget;
    } cases[] = {
        {0, 0, 1, 1000000, 1000},   // one long track
        {0, 3, 3, 10000, 1000},     // several long lines
        {100000, 0, 2, 5000, 1000}, // many marks
        {0, 0, 100000, 3, 1000},    // more lines than the budget can end
        {10, 5, 5, 3, 4},           // a tiny budget
        {7, 2, 3, 1001, 100},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.waypoints) + "/" + std::to_string(c.routes) + "/" +
                                  std::to_string(c.tracks) + "x" + std::to_string(c.pointsPerLine) + " in " +
                                  std::to_string(c.budget);
        GeometryThinner t(c.budget);
        for (std::size_t w = 0; w < c.waypoints; ++w) {
            t.AddWaypoint(P(0, w));
            ASSERT_LE(t.Stored(), c.budget) << label;
        }
        std::size_t line = 0;
        for (std::size_t r = 0; r < c.routes; ++r, ++line) {
            for (std::size_t i = 0; i < c.pointsPerLine; ++i) t.AddLinePoint(Kind::Route, P(line, i));
            t.EndLine(Kind::Route, true);
            ASSERT_LE(t.Stored(), c.budget) << label;
        }
        for (std::size_t k = 0; k < c.tracks; ++k, ++line) {
            for (std::size_t i = 0; i < c.pointsPerLine; ++i) {
                t.AddLinePoint(Kind::Track, P(line, i));
                ASSERT_LE(t.Stored(), c.budget) << label;
            }
            t.EndLine(Kind::Track, true);
        }
        FileGeometry g = t.Take();
        EXPECT_LE(Total(g), c.budget) << label;
        ExpectWholeEnds(g.Routes, c.pointsPerLine, label);
        ExpectWholeEnds(g.Tracks, c.pointsPerLine, label);
        if (c.budget >= 100) {
            // Something of every kind present is still drawn.
            EXPECT_EQ(g.Waypoints.empty(), c.waypoints == 0) << label;
            EXPECT_EQ(g.Tracks.empty(), c.tracks == 0) << label;
            EXPECT_EQ(g.Routes.empty(), c.routes == 0) << label;
            EXPECT_GE(Total(g), c.budget / 8) << label;
        }
    }
}

TEST(GeometryThinner, NothingDroppedWithinBudget) {
    GeometryThinner t(20);
    t.AddWaypoint(P(9, 1));
    for (std::size_t i = 0; i < 5; ++i) t.AddLinePoint(Kind::Route, P(1, i));
    for (std::size_t i = 0; i < 4; ++i) t.AddLinePoint(Kind::Track, P(2, i));
    t.EndLine(Kind::Route, true, true);
    t.EndLine(Kind::Track, true);
    // A route of one point is dropped.
    t.AddLinePoint(Kind::Route, P(3, 0));
    t.EndLine(Kind::Route, false);
    FileGeometry g = t.Take();
    ASSERT_EQ(g.Waypoints.size(), 1u);
    ASSERT_EQ(g.Routes.size(), 1u);
    ASSERT_EQ(g.Routes[0].size(), 6u);  // closed: the first point again
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(g.Routes[0][i].Lon, static_cast<double>(i));
    EXPECT_EQ(g.Routes[0][5].Lon, 0);
    ASSERT_EQ(g.Tracks.size(), 1u);
    EXPECT_EQ(g.Tracks[0].size(), 4u);
}

TEST(GeometryThinner, ZeroBudgetDrawsNothing) {
    GeometryThinner t(0);
    t.AddWaypoint(P(0, 0));
    t.AddLinePoint(Kind::Track, P(1, 0));
    t.AddLinePoint(Kind::Track, P(1, 1));
    EXPECT_EQ(t.Stored(), 0u);
    FileGeometry g = t.Take();
    EXPECT_EQ(Total(g), 0u);
}

// Through a whole file: the counts stay exact while the drawing is thinned.
TEST(SummaryGeometry, LargeFileThinned) {
    TempDir dir;
    const std::string path = dir / "big.olx";
    std::string text = "Ferdig forenklet\n";
    const int tracks = 3, points = 20000, marks = 3000;
    for (int t = 0; t < tracks; ++t) {
        text += "Rute Slepestrek\n";
        for (int i = 0; i < points; ++i)
            text += std::to_string(3000 + t) + "." + std::to_string(i % 10) + " " + std::to_string(i / 10) +
                    " 1262304000 Brunsirkel\n";
    }
    for (int m = 0; m < marks; ++m) text += "Rute uten navn\nPlottsett 1\n3600 " + std::to_string(m) + " 1262304000 Anker\n";
    WriteFile(path, text);

    ScriptedFrontEnd ui;
    FixedClock clock{0};
    Context ctx{ui, clock};
    FileGeometry g;
    // Bounds low enough that a conversion would spill to temporary files.
    ctx.limits.TrackSpillPoints = 100;
    ctx.limits.RouteSpillBytes = 100;
    ctx.limits.TrackListSpillBytes = 100;
    FileSummary s = SummarizeFile(ctx, path, &g, 1000);
    EXPECT_EQ(s.Code, rc::OK) << s.Reason;
    EXPECT_EQ(s.TrackPoints, static_cast<uint64_t>(tracks * points));
    EXPECT_EQ(s.Tracks, static_cast<uint64_t>(tracks));
    EXPECT_EQ(s.Waypoints, static_cast<uint64_t>(marks));
    EXPECT_LE(Total(g), 1000u);
    ASSERT_EQ(g.Tracks.size(), static_cast<std::size_t>(tracks));
    for (int t = 0; t < tracks; ++t) {
        const auto& l = g.Tracks[static_cast<std::size_t>(t)];
        ASSERT_GE(l.size(), 2u);
        // First line "30t0.0 0", last "30t0.9 1999", in minutes.
        EXPECT_NEAR(l.front().Lat, (3000 + t) / 60.0, 1e-9);
        EXPECT_NEAR(l.front().Lon, 0, 1e-9);
        EXPECT_NEAR(l.back().Lat, (3000 + t + 0.9) / 60, 1e-9);
        EXPECT_NEAR(l.back().Lon, 1999 / 60.0, 1e-9);
    }
    EXPECT_FALSE(g.Waypoints.empty());
    // Nothing was written beside the source, not even for a moment's use.
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.str())) {
        EXPECT_EQ(e.path().filename().string(), "big.olx");
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace dedevuru
