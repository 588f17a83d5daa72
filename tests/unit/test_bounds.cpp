// Bounded reading: the line limit in both directions (plain and gzip, at the
// limit and one byte over), the comment cap, and track points, routes and
// tracks through temporary files, against golden files and hand-made lines.
#include <gtest/gtest.h>

#include <fcntl.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/bounds.h"
#include "convert/driver.h"
#include "convert/runs.h"
#include "core/io/platform.h"
#include "core/io/sink.h"
#include "core/io/spillfile.h"
#include "formats/rova/rovawriter.h"
#include "formats/rova/trackpoints.h"
#include "test_olex_helpers.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

using testing::Gzip;
using testing::ReadFile;
using testing::ScriptedFrontEnd;
using testing::TempDir;
using testing::TestData;
using testing::WriteFile;

namespace fs = std::filesystem;

const std::string kOlexMark = "Rute uten navn\nPlottsett 8\n3623.45678 312.34567 1262304000 Brunsirkel\n";
// Two points: the first is written before the line after them is read.
const std::string kOlexTwoPoints = kOlexMark + "3623.5 312.5 1262304060 Brunsirkel\n";
const std::string kRovaStart = "I  ROVA 5.12\r\nW,WPT1,N5830.500,E01005.250,-,-,Harbour\r\n";

using testing::Job;

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(LineLimit, AtTheLimitIsReadOneByteOverEndsTheRun) {
    const std::size_t L = kMaxLineBytes;
    ASSERT_EQ(L, 1048576u);
    struct Case {
        const char* what;
        bool toOlex;  // a ROVA source
        bool gzip;
        const char* end;
        std::size_t length;
        int32_t code;
    } cases[] = {
        {"olex plain LF", false, false, "\n", L, 0},          {"olex plain LF", false, false, "\n", L + 1, 11},
        {"olex plain CR LF", false, false, "\r\n", L, 0},     {"olex plain CR LF", false, false, "\r\n", L + 1, 11},
        {"olex plain no end", false, false, "", L, 0},        {"olex plain no end", false, false, "", L + 1, 11},
        {"olex gzip LF", false, true, "\n", L, 0},            {"olex gzip LF", false, true, "\n", L + 1, 11},
        {"olex gzip CR LF", false, true, "\r\n", L, 0},       {"olex gzip CR LF", false, true, "\r\n", L + 1, 11},
        {"olex gzip no end", false, true, "", L, 0},          {"olex gzip no end", false, true, "", L + 1, 11},
        {"rova CR LF", true, false, "\r\n", L, 0},            {"rova CR LF", true, false, "\r\n", L + 1, 11},
        {"rova LF", true, false, "\n", L, 0},                 {"rova LF", true, false, "\n", L + 1, 11},
        {"rova no end", true, false, "", L, 0},               {"rova no end", true, false, "", L + 1, 11},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string label = std::string(c.what) + " " + std::to_string(c.length);
        // An ignored line: a keyword line without a space, a ROVA line of an
        // unknown record letter.
        std::string longLine(c.length, c.toOlex ? 'x' : 'X');
        Job run;
        int32_t code;
        std::string out;
        if (c.toOlex) {
            WriteFile(dir / "in.gps", kRovaStart + longLine + c.end);
            code = RovaToOlex(run.ctx, dir / "in.gps", dir / "out.olx").code;
            out = ReadFile(dir / "out.olx");
            EXPECT_NE(out.find("Navn WPT1"), std::string::npos) << label;  // what came before is kept
        } else {
            std::string source = dir / (c.gzip ? "in.gz" : "in.olx");
            std::string text = kOlexTwoPoints + longLine + c.end;
            WriteFile(source, c.gzip ? Gzip(text) : text);
            code = OlexToRova(run.ctx, source, dir / "out.gps").code;
            out = ReadFile(dir / "out.gps");
            EXPECT_NE(out.find("\r\nW 8-1 "), std::string::npos) << label;
            if (c.code != 0) {
                ASSERT_EQ(run.ui.messages.size(), 1u) << label;
                EXPECT_EQ(run.ui.messages[0], "Line 5 is longer than 1048576 bytes. Reading stopped there:\r\n" + source)
                    << label;
            }
        }
        EXPECT_EQ(code, c.code) << label;
        if (c.code == 0) {
            EXPECT_TRUE(run.ui.messages.empty()) << label;
        } else if (c.toOlex) {
            ASSERT_EQ(run.ui.messages.size(), 1u) << label;
            EXPECT_EQ(run.ui.messages[0], "Error at line " + std::string(60, 'x') + "...\r\nLine 3 is longer than 1048576 bytes.\r\n" + dir / "in.gps")
                << label;
        }
    }
}

TEST(LineLimit, ALowerLimitFromTheContext) {
    TempDir dir;
    struct Case {
        std::size_t limit;
        int32_t code;
    } cases[] = {{3, 11}, {41, 11}, {42, 0}};  // the point line has 42 bytes
    for (const Case& c : cases) {
        for (bool gzip : {false, true}) {
            Job run;
            run.ctx.limits.MaxLineBytes = c.limit;
            std::string source = dir / (gzip ? "in.gz" : "in.olx");
            // "Rute uten navn" has 14 bytes, so the first long line is the point.
            std::string text = "Rute uten navn\r\n3623.45678 312.34567 1262304000 Brunsirkel\r\n";
            WriteFile(source, gzip ? Gzip(text) : text);
            if (c.limit < 14) {
                EXPECT_EQ(OlexToRova(run.ctx, source, dir / "out.gps").code, rc::SourceOpen);
                EXPECT_EQ(run.ui.messages.at(0).substr(0, 35), "Line 1 is longer than 3 bytes. Read");
                continue;
            }
            EXPECT_EQ(OlexToRova(run.ctx, source, dir / "out.gps").code, c.code) << c.limit << gzip;
        }
    }
}

// The comment of a mark keeps its "MTekst" pieces up to 64 KiB in all.
TEST(CommentCap, MTekstPiecesStopAt64KiB) {
    const std::size_t cap = 65536;
    ASSERT_EQ(kMaxCommentBytes, cap);
    struct Case {
        int pieces;
    } cases[] = {{10}, {1110}, {1111}, {1112}, {5000}};  // "Harbour|" + 1110 * 59 = 65498 bytes
    TempDir dir;
    for (const Case& c : cases) {
        std::string text = kOlexMark + "Navn Harbour\n";
        std::string expected = "Harbour|";
        for (int i = 0; i < c.pieces; ++i) {
            std::string piece(59, static_cast<char>('a' + i % 26));
            text += "MTekst 0:" + piece + "\n";
            expected += piece;
        }
        if (expected.size() > cap) expected.resize(cap);
        WriteFile(dir / "in.olx", text);
        Job run;
        ASSERT_EQ(OlexToRova(run.ctx, dir / "in.olx", dir / "out.gps").code, rc::OK) << c.pieces;
        std::string out = ReadFile(dir / "out.gps");
        std::size_t w = out.find("\r\nW 8-1 ");
        ASSERT_NE(w, std::string::npos);
        std::size_t end = out.find("\r\n", w + 2);
        std::string line = out.substr(w + 2, end - w - 2);
        ASSERT_GE(line.size(), expected.size());
        EXPECT_EQ(line.substr(line.size() - expected.size()), expected) << c.pieces;
        EXPECT_EQ(line.find("Harbour|"), line.size() - expected.size()) << c.pieces;
    }
}

// Track points beyond the threshold go through an unnamed temporary file
// beside the target and come back in order: the same bytes as the golden
// files, and nothing left in the folder.
TEST(TrackSpill, SameBytesAsTheGoldenFilesAtEveryThreshold) {
    struct Source {
        const char* name;
        int32_t code;
    } sources[] = {{"tracks.olx", -2}, {"tracks.gz", -2}, {"marks_track.olx", 0}, {"routes.olx", 0}};
    const std::size_t thresholds[] = {0, 1, 2, 3, 6, 7, 1000};
    for (const Source& src : sources) {
        const std::string name = src.name;
        std::string stem = fs::path(name).stem().string();
        const std::string golden = ReadFile(TestData("olex2rova/" + stem + ".gps"));
        ASSERT_FALSE(golden.empty()) << name;
        for (std::size_t threshold : thresholds) {
            TempDir dir;
            Job run;
            run.ctx.limits.TrackSpillPoints = threshold;
            fs::copy_file(TestData("olex2rova/" + name), dir / name);
            EXPECT_EQ(OlexToRova(run.ctx, dir / name, dir / "out.gps").code, src.code) << name << " " << threshold;
            EXPECT_TRUE(ReadFile(dir / "out.gps") == golden) << name << " " << threshold;
            std::vector<std::string> left = {"out.gps", name};
            std::sort(left.begin(), left.end());
            EXPECT_EQ(FilesIn(dir.str()), left) << name << " " << threshold;
        }
    }
}

// Many points, several blocks of texts, read back partly from memory and
// partly from the file; the expected lines are written out here by hand.
TEST(TrackSpill, ManyPointsAcrossTheThreshold) {
    const int n = 70000;
    std::string text = "Rute Slepestrek\n";
    for (int i = 0; i < n; ++i) text += "3623.45678 312.34567 " + std::to_string(1262304000 + i) + " Brunsirkel\n";
    const std::string golden = ReadFile(TestData("olex2rova/tracks.gps"));
    std::string expected;
    std::size_t pos = 0;
    for (int i = 0; i < 14; ++i) pos = golden.find("\r\n", pos) + 2;
    expected = golden.substr(0, pos) + "\r\nF Latitude        Longitude    Date       Time     S Comment\r\n";
    auto two = [](int v) { return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10); };
    for (int i = 0; i < n; ++i) {
        expected += "T +60\xB0" "23.45678'   +5\xB0" "12.34567' 01/01/2010 " + two(i / 3600) + ":" + two(i / 60 % 60) +
                    ":" + two(i % 60) + (i == 0 ? " 1 Track-0" : " 0") + "\r\n";
    }
    for (std::size_t threshold : {std::size_t{0}, std::size_t{40000}, std::size_t{65536}, std::size_t{n}}) {
        for (bool gzip : {false, true}) {
            TempDir dir;
            std::string source = dir / (gzip ? "in.gz" : "in.olx");
            WriteFile(source, gzip ? Gzip(text) : text);
            Job run;
            run.ctx.limits.TrackSpillPoints = threshold;
            EXPECT_EQ(OlexToRova(run.ctx, source, dir / "out.gps").code, rc::OK);
            EXPECT_TRUE(ReadFile(dir / "out.gps") == expected) << threshold << " " << gzip;
            EXPECT_EQ(FilesIn(dir.str()).size(), 2u);
        }
    }
}

// The store itself, over its small first block and several of its large
// ones (the blocks after the second are taken ahead and made ready on a
// helper thread) and across the move to its temporary file, also from within
// the first block: every point comes back in order, alone and in ranges that
// cross block and file boundaries.
TEST(TrackPointStore, PointsComeBackInOrderAcrossBlocksAndTheFile) {
    const std::size_t n = 400000;  // between four and five blocks of 2 MiB
    auto lat = [](std::size_t i) { return static_cast<double>(i) * 1e-6; };
    auto lon = [](std::size_t i) { return -static_cast<double>(i) * 2e-6; };
    auto time = [](std::size_t i) { return 40000.0 + static_cast<double>(i) / 86400.0; };
    for (std::size_t inMemory :
         {SIZE_MAX, std::size_t{300000}, std::size_t{100000}, std::size_t{1000}, std::size_t{0}}) {
        SCOPED_TRACE(inMemory);
        TempDir dir;
        TrackPointStore store;
        store.SpillBeyond(inMemory, dir.str());
        // Every third point in the exact form, the others as values.
        auto exact = [](std::size_t i) { return i % 3 == 0; };
        auto units = [](std::size_t i) { return static_cast<int32_t>(i * 5000); };
        auto seconds = [](std::size_t i) { return static_cast<int64_t>(i) * 7919 - 62135596800; };
        auto same = [&](const TrackPointStore::Point& p, std::size_t i) {
            if (exact(i))
                return p.IsExact() && p.LatUnits() == units(i) && p.LonUnits() == -units(i) &&
                       p.UnixSeconds() == seconds(i);
            return !p.IsExact() && p.Lat == lat(i) && p.Lon == lon(i) && p.Time == time(i);
        };
        for (std::size_t i = 0; i < n; ++i) {
            if (exact(i)) {
                store.AddExact(units(i), -units(i), seconds(i));
            } else {
                store.Add(lat(i), lon(i), time(i));
            }
        }
        store.EndAdding();
        ASSERT_EQ(store.size(), n);
        EXPECT_EQ(store.spilled(), inMemory >= n ? 0 : n - inMemory);
        for (std::size_t i = 0; i < n - store.spilled(); i += 997) ASSERT_TRUE(same(store[i], i)) << i;
        std::vector<TrackPointStore::Point> scratch;
        // Ranges over every boundary, long ones and short ones.
        for (const std::size_t count : {std::size_t{50000}, std::size_t{1000}}) {
            for (std::size_t first = 0; first < n; first += count - 7) {
                const std::size_t c = std::min(count, n - first);
                const TrackPointStore::Point* r = store.Range(first, c, scratch);
                for (std::size_t k = 0; k < c; ++k) ASSERT_TRUE(same(r[k], first + k)) << first + k;
            }
        }
    }
}

#ifndef _WIN32
// Large pages are asked for only while many are free: the count of free
// 2 MiB blocks comes from every zone's blocks of order 9 and up (an order-10
// block is two); a text it cannot read counts nothing.
TEST(TrackPointStore, FreeLargeBlocksFromTheBuddyInfo) {
    const std::string info =
        "Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      1      3 \n"
        "Node 0, zone    DMA32      3      2      3      2      3      3      2      3      2      1    753 \n"
        "Node 0, zone   Normal  22916  14901   6741   4748   1293    598    312    231    613    344   1539 \n";
    EXPECT_EQ(platform::FreeLargeBlocks(info), (1 + 3 * 2) + (1 + 753 * 2) + (344 + 1539 * 2));
    EXPECT_EQ(platform::FreeLargeBlocks("Node 0, zone   Normal      5      4      3"), 0u);
    EXPECT_EQ(platform::FreeLargeBlocks("Node 1, zone Normal 0 0 0 0 0 0 0 0 0 7"), 7u);
    EXPECT_EQ(platform::FreeLargeBlocks(""), 0u);
    EXPECT_EQ(platform::FreeLargeBlocks("garbage\nzone"), 0u);
}
#endif

// Runs of exact points are kept as steps from the point before where the
// steps are small: every step at and beyond the edges of what a step holds,
// in position and time, forwards and back, across groups and blocks, comes
// back as it went in, alone and in ranges.
TEST(TrackPointStore, ExactPointsComeBackWhateverTheirSteps) {
    const int64_t steps[] = {0, 1, -1, 32767, -32768, 32768, -32769, 100000, -2000000000, 2147483647};
    const std::size_t n = 300000;
    struct Exact {
        int32_t lat, lon;
        int64_t seconds;
    };
    std::vector<Exact> points;
    points.reserve(n);
    int64_t lat = 0, lon = 0, seconds = 1262304000;
    for (std::size_t i = 0; i < n; ++i) {
        const int64_t step = steps[i % std::size(steps)];
        const int64_t other = steps[(i / std::size(steps)) % std::size(steps)];
        lat = std::clamp<int64_t>(lat + step, INT32_MIN, INT32_MAX);
        lon = std::clamp<int64_t>(lon - other, INT32_MIN, INT32_MAX);
        seconds = std::clamp<int64_t>(seconds + (i % 7 == 0 ? step : other), -62135596800, 253402300799);
        points.push_back(Exact{static_cast<int32_t>(lat), static_cast<int32_t>(lon), seconds});
    }
    for (std::size_t inMemory : {SIZE_MAX, std::size_t{123457}}) {
        SCOPED_TRACE(inMemory);
        TempDir dir;
        TrackPointStore store;
        store.SpillBeyond(inMemory, dir.str());
        for (std::size_t i = 0; i < n; ++i) {
            if (i % 1000 == 999) {
                store.Add(0.5, -0.25, 45000.5);  // a plain point in between starts the steps again
            } else {
                store.AddExact(points[i].lat, points[i].lon, points[i].seconds);
            }
        }
        store.EndAdding();
        auto same = [&](const TrackPointStore::Point& p, std::size_t i) {
            if (i % 1000 == 999) return !p.IsExact() && p.Lat == 0.5 && p.Lon == -0.25 && p.Time == 45000.5;
            return p.IsExact() && p.LatUnits() == points[i].lat && p.LonUnits() == points[i].lon &&
                   p.UnixSeconds() == points[i].seconds;
        };
        std::vector<TrackPointStore::Point> scratch;
        const TrackPointStore::Point* all = store.Range(0, n, scratch);
        for (std::size_t i = 0; i < n; ++i) ASSERT_TRUE(same(all[i], i)) << i;
        for (std::size_t first = 5; first < n; first += 40009) {
            const std::size_t c = std::min<std::size_t>(333, n - first);
            const TrackPointStore::Point* r = store.Range(first, c, scratch);
            for (std::size_t k = 0; k < c; ++k) ASSERT_TRUE(same(r[k], first + k)) << first + k;
        }
        for (std::size_t i = 0; i < n - store.spilled(); i += 4999) ASSERT_TRUE(same(store[i], i)) << i;
    }
}

// Routes, track points and tracks beyond their memory budgets go through
// temporary files and come back in order: the same bytes as the golden files
// at every budget, down to everything leaving memory at once, and nothing
// left in the folder.
TEST(RouteSpill, SameBytesAsTheGoldenFilesAtEveryBudget) {
    std::vector<std::string> sources;
    for (const auto& e : fs::directory_iterator(TestData("olex2rova"))) {
        std::string ext = e.path().extension().string();
        if (ext == ".olx" || ext == ".gz") sources.push_back(e.path().filename().string());
    }
    std::sort(sources.begin(), sources.end());
    ASSERT_GE(sources.size(), 8u);
    const std::size_t budgets[] = {0, 1, 64, 200, 400, 1000, 4096};
    for (const std::string& name : sources) {
        const std::string golden = ReadFile(TestData("olex2rova/" + fs::path(name).stem().string() + ".gps"));
        Job reference;
        TempDir ref;
        const int32_t code = OlexToRova(reference.ctx, TestData("olex2rova/" + name), ref / "out.gps").code;
        ASSERT_TRUE(ReadFile(ref / "out.gps") == golden) << name;
        for (std::size_t budget : budgets) {
            TempDir dir;
            Job run;
            run.ctx.limits.RouteSpillBytes = budget;
            run.ctx.limits.TrackSpillPoints = budget;
            run.ctx.limits.TrackListSpillBytes = budget;
            EXPECT_EQ(OlexToRova(run.ctx, TestData("olex2rova/" + name), dir / "out.gps").code, code) << name << " " << budget;
            EXPECT_TRUE(ReadFile(dir / "out.gps") == golden) << name << " " << budget;
            EXPECT_EQ(FilesIn(dir.str()), std::vector<std::string>{"out.gps"}) << name << " " << budget;
        }
    }
}

// Many routes of zero, one and two points, a closed one, a long one in the
// middle (its first names leave memory before routes follow it) and a long
// last one; the route section expected is written out here by hand.
TEST(RouteSpill, ManyRoutesAndALongOne) {
    std::string text;
    std::string expected;
    int wpt = 0, number = 0;
    auto name = [](int w) {
        std::string n = "W" + std::to_string(w);
        return n + std::string(n.size() < 10 ? 10 - n.size() : 0, ' ');
    };
    auto header = [&](const std::string& title) {
        ++number;
        expected += "\r\nR " + std::string(number <= 9 ? "0" : "") + std::to_string(number) + " " + title +
                    "\r\nF ID--------\r\n";
    };
    const std::string point = "3623.45678 312.34567 1262304000 Brunsirkel\n";
    for (int r = 0; r < 3000; ++r) {
        // A "Rutetype" line gives the route its "Rute" line's name as title.
        text += "Rute R" + std::to_string(r) + (r % 5 == 0 ? "\nRutetype Linje\n" : "\n");
        int points = r % 3;
        if (points == 2) header(r % 5 == 0 ? "Route R" + std::to_string(r) : std::string("Rute:"));
        for (int p = 0; p < points; ++p) {
            text += point;
            ++wpt;
            if (points == 2) expected += "W " + name(wpt) + "\r\n";
        }
        if (r == 1500) {
            // A route whose title is the comment of its last named point, closed by its first.
            text += "Rute X\n" + point + point + point + "Navn Anchorage\n";
            header("Anchorage");
            for (int p = 1; p <= 3; ++p) expected += "W " + name(wpt + p) + "\r\n";
            expected += "W " + name(wpt + 1) + "\r\n";
            wpt += 3;
        }
        if (r == 2000) {
            text += "Rute Midt\n";
            header("Rute:");
            for (int p = 0; p < 20000; ++p) {
                text += point;
                expected += "W " + name(++wpt) + "\r\n";
            }
        }
    }
    text += "Rute Lang\nRutetype Linje\n";
    header("Route Lang");
    for (int p = 0; p < 30000; ++p) {
        text += point;
        expected += "W " + name(++wpt) + "\r\n";
    }
    for (std::size_t budget : {std::size_t{0}, std::size_t{5000}, std::size_t{100000}, kRouteSpillBytes}) {
        for (bool gzip : {false, true}) {
            TempDir dir;
            std::string source = dir / (gzip ? "in.gz" : "in.olx");
            WriteFile(source, gzip ? Gzip(text) : text);
            Job run;
            run.ctx.limits.RouteSpillBytes = budget;
            ASSERT_EQ(OlexToRova(run.ctx, source, dir / "out.gps").code, rc::OK);
            std::string out = ReadFile(dir / "out.gps");
            std::size_t section = out.find("\r\n\r\nR 01 ");
            ASSERT_NE(section, std::string::npos) << budget;
            EXPECT_TRUE(out.substr(section + 2) == expected) << budget << " " << gzip;
            EXPECT_EQ(std::count(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(section), '\n'), 13 + wpt)
                << budget;  // the header and every waypoint line before the routes
            EXPECT_EQ(FilesIn(dir.str()).size(), 2u);
        }
    }
}

// A flood of tracks of none, one and two points, one renamed by "Rutetype
// Strek"; the track section expected is written out here by hand.
TEST(TrackListSpill, ManyTracks) {
    std::string text = "Rute Slepestrek\n";
    std::string expected = "\r\nF Latitude        Longitude    Date       Time     S Comment\r\n";
    const std::string t = "T +60\xB0" "23.45678'   +5\xB0" "12.34567' 01/01/2010 00:00:00";
    const int n = 20000;
    for (int k = 0; k < n; ++k) {
        if (k > 0) text += "Linjefarge R\xF8" "d\n";
        int points = k % 3;
        for (int p = 0; p < points; ++p) text += "3623.45678 312.34567 1262304000 Brunsirkel\n";
        std::string name = "Track-" + std::to_string(k);
        if (k == 10001) {
            text += "Rutetype Strek\n";
            name = "Strek:";
        }
        for (int p = 0; p < points; ++p) expected += t + (p == 0 ? " 1 " + name : std::string(" 0")) + "\r\n";
    }
    for (std::size_t budget : {std::size_t{0}, std::size_t{100}, std::size_t{100000}, kTrackListSpillBytes}) {
        TempDir dir;
        WriteFile(dir / "in.olx", text);
        Job run;
        run.ctx.limits.TrackListSpillBytes = budget;
        ASSERT_EQ(OlexToRova(run.ctx, dir / "in.olx", dir / "out.gps").code, rc::OK);
        std::string out = ReadFile(dir / "out.gps");
        std::size_t section = out.find("\r\n\r\nF Latitude");
        ASSERT_NE(section, std::string::npos) << budget;
        EXPECT_TRUE(out.substr(section + 2) == expected) << budget;
        EXPECT_EQ(FilesIn(dir.str()).size(), 2u);
    }
}

TEST(SpillFile, UnnamedInItsFolderAndReadBack) {
    TempDir dir;
    {
        SpillFile f;
        f.Open(dir.str());
        std::string bytes;
        for (int i = 0; i < 300000; ++i) bytes += static_cast<char>('a' + i % 23);
        f.Append(bytes.data(), 100);
        f.Append(bytes.data() + 100, bytes.size() - 100);  // beyond one buffer
        f.Flush();
        EXPECT_EQ(f.Size(), bytes.size());
        std::string back(1000, '\0');
        f.ReadAt(299000, back.data(), 1000);
        EXPECT_EQ(back, bytes.substr(299000));
#ifndef _WIN32
        EXPECT_TRUE(FilesIn(dir.str()).empty());  // nothing has a name
#endif
    }
    EXPECT_TRUE(FilesIn(dir.str()).empty());  // nothing is left once closed
    // A folder that takes no file: the system's temporary folder instead.
    SpillFile g;
    g.Open(dir / "missing");
    g.Append("abc", 3);
    g.Flush();
    std::string back(3, '\0');
    g.ReadAt(0, back.data(), 3);
    EXPECT_EQ(back, "abc");
    g.Close();
#ifndef _WIN32
    // Only where that fails too is there no file, and the reason says why.
    const char* set = std::getenv("TMPDIR");
    const std::string before = set ? set : "";
    ::setenv("TMPDIR", (dir / "gone").c_str(), 1);
    try {
        g.Open(dir / "missing");
        ADD_FAILURE() << "a folder that does not exist";
    } catch (const WriteError& e) {
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
    }
    if (set) {
        ::setenv("TMPDIR", before.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
#endif
}

// A target in a folder that takes no files (/dev/null for a user; a device
// reached through /proc/self/fd even for root): what goes beyond memory is
// kept in the system's temporary folder, and the run ends well.
TEST(TrackSpill, BesideATargetWhoseFolderTakesNoFiles) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX devices";
#else
    if (!fs::is_directory("/proc/self/fd")) GTEST_SKIP() << "no /proc/self/fd";
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null, 0);
    TempDir dir;
    fs::copy_file(TestData("olex2rova/routes.olx"), dir / "in.olx");
    fs::copy_file(TestData("olex2rova/tracks.olx"), dir / "tracks.olx");
    for (const char* source : {"in.olx", "tracks.olx"}) {
        Job run;
        run.ctx.limits.TrackSpillPoints = 0;
        run.ctx.limits.RouteSpillBytes = 0;
        run.ctx.limits.TrackListSpillBytes = 0;
        const int32_t code = OlexToRova(run.ctx, dir / source, "/proc/self/fd/" + std::to_string(null)).code;
        EXPECT_LE(code, 0) << source;
        EXPECT_TRUE(run.ui.messages.empty()) << source << ": " << (run.ui.messages.empty() ? "" : run.ui.messages[0]);
    }
    ::close(null);
#endif
}

// A file of marks is a route per mark: a route too short to be written
// leaves memory as the next one starts, so a million marks keep one route
// and one name in memory; a route of two points stays until it is written.
TEST(RouteSpill, RoutesTooShortToWriteLeaveMemoryAtOnce) {
    StringSink out;
    RovaWriter writer(out, RovaWriteOptions{});
    PointRecord rec;
    rec.Lat = 1;
    rec.Lon = 0.5;
    for (int i = 0; i < 1000; ++i) {
        writer.BeginRoute("Rute:");
        rec.Ident = "M" + std::to_string(i);
        writer.Waypoint(rec);
        ASSERT_EQ(writer.Routes.size(), 1u) << i;
        ASSERT_EQ(writer.Names.size(), 1u) << i;
    }
    writer.BeginRoute("Rute:");
    for (const char* ident : {"A1", "A2"}) {
        rec.Ident = ident;
        writer.Waypoint(rec);
    }
    writer.BeginRoute("Rute:");  // left without points
    EXPECT_EQ(writer.Routes.size(), 2u);
    EXPECT_EQ(writer.Names.size(), 2u);
    writer.Finish();
    const std::string& text = out.data();
    const std::size_t section = text.find("\r\n\r\nR ");
    ASSERT_NE(section, std::string::npos);
    EXPECT_EQ(text.substr(section), "\r\n\r\nR 01 Rute:\r\nF ID--------\r\nW A1        \r\nW A2        \r\n");
}

}  // namespace
}  // namespace dedevuru
