// The preview's model: the texts of the summary columns, the grid, the
// fitted frame and the projection into pixels; and through the window's
// logic, which file is read when and what the columns and the drawing say.
#include <cmath>

#include "fakeshell.h"
#include "window/latestread.h"

namespace dedevuru::windowtest {
namespace {

// The degree sign in UTF-8. Kept apart from the digits that follow it, because a hex escape in a
// literal would swallow them.
const std::string kDeg = "\xC2\xB0";

// Reads of one side in the order a shell sees them start, end and be
// cancelled; which of them show their result.
TEST(LatestRead, OnlyTheReadAskedForLastShowsItsResultOnce) {
    {  // a newer read overtakes one still running, whichever ends first
        // Starting b makes a outdated at once, even though b has not ended yet. The second finish
        // of b is refused because its result was already shown.
        LatestRead side;
        const uint64_t a = side.start();
        const uint64_t b = side.start();
        EXPECT_FALSE(side.finish(a));
        EXPECT_TRUE(side.finish(b));
        EXPECT_FALSE(side.finish(b));
    }
    {
        // The other order of ending: a ends after b has shown its result and must not overwrite
        // it.
        LatestRead side;
        const uint64_t a = side.start();
        const uint64_t b = side.start();
        EXPECT_TRUE(side.finish(b));
        EXPECT_FALSE(side.finish(a));
    }
    {  // cancelled: nothing started before shows, a later read does
        // Cancelling starts no new read but still outdates a, so a result that arrives late is
        // dropped.
        LatestRead side;
        const uint64_t a = side.start();
        side.cancel();
        EXPECT_FALSE(side.finish(a));
        const uint64_t b = side.start();
        EXPECT_TRUE(side.finish(b));
    }
    {  // reads one after another all show
        LatestRead side;
        // Each read ends before the next starts, so none is overtaken.
        EXPECT_TRUE(side.finish(side.start()));
        EXPECT_TRUE(side.finish(side.start()));
    }
}

struct StepCase {
    double span;  // degrees
    double stepMinutes;
};

class GridSteps : public ::testing::TestWithParam<StepCase> {};

// GridStep takes and returns degrees; the factor 60 turns its result into the minutes the cases
// are written in.
TEST_P(GridSteps, AreTheSmallestChartStepOfAtMostSixLines) {
    EXPECT_DOUBLE_EQ(GridStep(GetParam().span) * 60, GetParam().stepMinutes);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridSteps,
                         ::testing::Values(StepCase{0.0001, 0.01}, StepCase{0.2 / 60, 0.05}, StepCase{0.5, 5.0},
                                         StepCase{0.51, 10.0}, StepCase{3.0, 30.0}, StepCase{10.0, 120.0},
                                         StepCase{360.0, 5400.0}));

struct LabelCase {
    // Signed: south and west are negative. Longitudes may run past 180 when the frame crosses that
    // meridian.
    double degrees;
    // Selects N and S, or E and W when false.
    bool latitude;
    double stepMinutes;
    std::string label;
};

class GridLabels : public ::testing::TestWithParam<LabelCase> {};

// The label's precision comes from the step, not the value. The case gives the step in minutes and
// GridLabel wants degrees, hence the division by 60.
TEST_P(GridLabels, ShowAsManyMinutesAsTheStepNeeds) {
    const LabelCase& c = GetParam();
    EXPECT_EQ(GridLabel(c.degrees, c.latitude, c.stepMinutes / 60), c.label);
}

// Rounding happens before the split into degrees and minutes, so 59.99999 gives 60 degrees 00
// minutes, not 59 and 60. Longitudes wrap: 190 is 170W and -190 is 170E. Zero and 180 belong to
// neither side and carry no letter.
INSTANTIATE_TEST_SUITE_P(Cases, GridLabels,
                         ::testing::Values(LabelCase{60.0, true, 60.0, "60" + kDeg + "N"},
                                         LabelCase{60.5, true, 10.0, "60" + kDeg + "30'N"},
                                         LabelCase{60.391, true, 0.1, "60" + kDeg + "23.5'N"},
                                         LabelCase{-0.5 / 60, true, 0.05, "0" + kDeg + "00.50'S"},
                                         LabelCase{-5.75, false, 15.0, "5" + kDeg + "45'W"},
                                         LabelCase{59.99999, true, 1.0, "60" + kDeg + "00'N"},
                                         LabelCase{0.0, true, 60.0, "0" + kDeg},
                                         LabelCase{180.0, false, 2700.0, "180" + kDeg},
                                         LabelCase{190.0, false, 600.0, "170" + kDeg + "W"},
                                         LabelCase{-190.0, false, 600.0, "170" + kDeg + "E"}));

TEST(PreviewTexts, CellTexts) {
    // Edge cases of the cell texts: minutes that round up to 60 must carry into the degrees (59
    // degrees 59.9996 becomes 60 degrees 00.000), zero has no letter, a time before 1970 is
    // negative, and one point is singular.
    const std::pair<std::string, std::string> texts[] = {
        {DegMinText(60 + 23.45678 / 60, true), "60" + kDeg + "23.457'N"},
        {DegMinText(-(121 + 52.34567 / 60), false), "121" + kDeg + "52.346'W"},
        {DegMinText(5 + 12.25 / 60, false), "5" + kDeg + "12.250'E"},
        {DegMinText(-(59 + 59.9996 / 60), true), "60" + kDeg + "00.000'S"},
        {DegMinText(0, true), "0" + kDeg + "00.000'"},
        {UtcText(1262304000), "2010-01-01 00:00:00 UTC"},
        {UtcText(-1), "1969-12-31 23:59:59 UTC"},
        {CountText(0, 0), "0"},
        {CountText(1, 1), "1 (1 point)"},
        {CountText(4, 10), "4 (10 points)"},
        {FormatText(FileFormat::Olex), "Olex"},
        {FormatText(FileFormat::OlexGzip), "Olex (gzip)"},
        {FormatText(FileFormat::Rova), "ROVA"},
    };
    for (const auto& [got, want] : texts) EXPECT_EQ(got, want);
}

// One summary is filled and then altered step by step, so each later check depends on the fields
// left from the ones before.
TEST(PreviewColumns, ASummary) {
    FileSummary s;
    s.Format = FileFormat::Rova;
    s.Waypoints = 3;
    s.Routes = 2;
    s.RoutePoints = 5;
    s.Tracks = 1;
    s.TrackPoints = 1;
    s.FirstTime = 1262304000;
    // One day, 86400 seconds, after the first time.
    s.LastTime = 1262390400;
    s.South = -(59 + 5.1 / 60);
    s.North = 60.4;
    s.West = -(121 + 52.34567 / 60);
    s.East = 5.2;
    // Five warnings, of which the notes have room for two; the rest are only counted, 5 - 2 = 3.
    s.Warnings = {"w1", "w2", "w3", "Symbol \xC5sen", "w5"};  // code page 1252
    PreviewColumn c = SummaryColumn("/data/trip.gps", s);
    const std::pair<PreviewRow, std::string> rows[] = {
        {PreviewRow::File, "trip.gps"},
        {PreviewRow::Format, "ROVA"},
        {PreviewRow::Waypoints, "3"},
        {PreviewRow::Routes, "2 (5 points)"},
        {PreviewRow::Tracks, "1 (1 point)"},
        {PreviewRow::FirstTime, "2010-01-01 00:00:00 UTC"},
        {PreviewRow::LastTime, "2010-01-02 00:00:00 UTC"},
        {PreviewRow::Latitude, "59" + kDeg + "05.100'S to 60" + kDeg + "24.000'N"},
        {PreviewRow::Longitude, "121" + kDeg + "52.346'W to 5" + kDeg + "12.000'E"},
        {PreviewRow::Notes, "w1\nw2\n(3 more warnings)"},
    };
    // The row's number is printed on failure, since the text alone might not tell which row was
    // wrong.
    for (const auto& [row, text] : rows) EXPECT_EQ(c[row], text) << static_cast<int>(row);
    EXPECT_FALSE(c.failed);
    // The cell shows the bare file name; the full path is kept in the tooltip.
    EXPECT_EQ(c.fileTip, "/data/trip.gps");
    EXPECT_EQ(c.notesTip, "");

    s.Warnings = {"Symbol \xC5sen"};
    // Fixes the order of the notes: the remark on the pattern first, then the file's warnings,
    // converted to UTF-8, and the remark on the drawing last.
    c = SummaryColumn("/data/trip.gz", s, "The first of 2 files matching the pattern.", "drawn: 1 of 3 waypoints");
    EXPECT_EQ(c[PreviewRow::Notes],
              "The first of 2 files matching the pattern.\nSymbol \xC3\x85sen\ndrawn: 1 of 3 waypoints");

    // For a ROVA file without routes a plain 0 could suggest there were none, so the cell says
    // they are not converted. RoutePoints is still 5 here; the route count alone decides.
    s.Routes = 0;
    EXPECT_EQ(SummaryColumn("/d/t.gps", s)[PreviewRow::Routes], "0 (not converted from ROVA)");

    // An untouched summary has no box and no times, which show as a dash and not as zero positions
    // or 1970. Its format is not ROVA, so the routes cell is a bare 0.
    FileSummary none;
    c = SummaryColumn("/data/empty.olx", none);
    EXPECT_EQ(c[PreviewRow::Latitude], "-");
    EXPECT_EQ(c[PreviewRow::FirstTime], "-");
    EXPECT_EQ(c[PreviewRow::Routes], "0");
    EXPECT_EQ(c[PreviewRow::Notes], "None");
}

// Two kinds of failure: a refused file shows no figures, while a damaged one keeps what was read
// before the stop.
TEST(PreviewColumns, FailuresAreRedWithTheirReason) {
    FileSummary s;
    s.Code = rc::NotRova;
    s.Status = RunStatus::Refused;
    PreviewColumn c = SummaryColumn("/data/x.gps", s);
    EXPECT_TRUE(c.failed);
    // No Reason is set, so the text comes from the result code. Further down, a Reason that is set
    // takes its place.
    EXPECT_EQ(c[PreviewRow::Notes], "Not a ROVA format file");
    // The file was refused, so the column must not claim a format, although the summary's field
    // has a value.
    EXPECT_EQ(c[PreviewRow::Format], "");
    EXPECT_EQ(c[PreviewRow::File], "x.gps");

    // A read that stopped after some points: what was read, and why it stopped.
    s.Code = rc::SourceFormat;
    s.Status = RunStatus::SourceDamaged;
    s.Reason = "Line 7: no position";
    s.Waypoints = 4;
    c = SummaryColumn("/data/x.gps", s);
    EXPECT_TRUE(c.failed);
    EXPECT_EQ(c[PreviewRow::Waypoints], "4");
    EXPECT_EQ(c[PreviewRow::Format], "Olex");
    EXPECT_EQ(c[PreviewRow::Notes], "Line 7: no position");

    // A long reason is cut short and whole in the tooltip.
    const std::string longReason =
        "Could not open source file /a/very/long/folder/name/of/many/parts/trip.gz: No such file";
    c = FailureColumn("/a/trip.gz", longReason);
    // 63 characters and the ellipsis make 64. The ellipsis is one character but three bytes.
    EXPECT_EQ(c[PreviewRow::Notes], longReason.substr(0, 63) + "\xE2\x80\xA6");
    EXPECT_EQ(c.notesTip, longReason);
    EXPECT_TRUE(c.failed);
}

// Long names are cut in the middle, because the start and the extension tell files apart best.
TEST(PreviewColumns, LongNamesKeepTheirEnds) {
    PreviewColumn c = ReadingColumn("/d/a-very-long-name-of-a-track-file-from-2010.gz");
    // The first 15 and the last 15 characters around the ellipsis, 31 in all.
    EXPECT_EQ(c[PreviewRow::File], "a-very-long-nam\xE2\x80\xA6" "le-from-2010.gz");
    EXPECT_EQ(c[PreviewRow::Format], "Reading...");
    EXPECT_EQ(c.fileTip, "/d/a-very-long-name-of-a-track-file-from-2010.gz");
    // Characters, not bytes: 32 letters of two bytes each fit.
    std::string wide;
    for (int i = 0; i < 28; ++i) wide += "\xC3\xA5";
    // 28 letters and .gz are 31 characters but 59 bytes, so a limit counted in bytes would wrongly
    // cut this name, perhaps in the middle of a letter.
    EXPECT_EQ(ReadingColumn("/d/" + wide + ".gz")[PreviewRow::File], wide + ".gz");
}

TEST(PlotFrames, ASinglePointGetsAFrame) {
    // One point at 60N: the least span north-south, twice that east-west
    // (cos 60 = 1/2) on a square area, centred on the point.
    PlotFrame f = FitFrame({60, 60, 5, 5}, 400, 400);
    // In degrees: the least span is 0.2 minutes, half of it on each side. Without it a single
    // point would give a frame of no height and no scale.
    const double half = 0.1 / 60;
    EXPECT_NEAR(f.Shown.South, 60 - half, 1e-9);
    EXPECT_NEAR(f.Shown.North, 60 + half, 1e-9);
    EXPECT_NEAR(f.Shown.West, 5 - 2 * half, 1e-9);
    EXPECT_NEAR(f.Shown.East, 5 + 2 * half, 1e-9);
    // 0.2 minutes north-south is four steps of 0.05. East-west the span is 0.4 minutes, eight
    // steps of 0.05, so the longitudes need 0.1.
    EXPECT_DOUBLE_EQ(f.LatStep * 60, 0.05);
    EXPECT_DOUBLE_EQ(f.LonStep * 60, 0.1);
}

TEST(PlotFrames, TakeTheAreasProportions) {
    // 10 x 10 degrees at the equator on an area twice as wide as high: the
    // data and 8% on each side north-south (11.6 degrees), and east-west
    // 11.6 * 2 / cos(5 degrees) = 23.2884 degrees.
    PlotFrame f = FitFrame({0, 10, 0, 10}, 200, 100);
    // 8% of the 10 degrees is 0.8 on each side.
    EXPECT_NEAR(f.Shown.South, -0.8, 1e-9);
    EXPECT_NEAR(f.Shown.North, 10.8, 1e-9);
    EXPECT_NEAR(f.Shown.East - f.Shown.West, 23.2884, 1e-3);
    // The extra width is shared equally, so the data stays centred on 5E.
    EXPECT_NEAR((f.Shown.East + f.Shown.West) / 2, 5, 1e-9);
    // 11.6 degrees takes more than six steps of 1 but fewer than six of 2. The width of about 23.3
    // degrees likewise passes over 2 and takes 5.
    EXPECT_DOUBLE_EQ(f.LatStep, 2.0);
    EXPECT_DOUBLE_EQ(f.LonStep, 5.0);
}

TEST(PlotFrames, StayBetweenThePoles) {
    // The margin would be 8% of 4.9, about 0.39 degrees, and put the edge at 90.29, past the pole.
    // The frame has to stop at 90 and still reach down to the data's 85.
    PlotFrame north = FitFrame({85, 89.9, 0, 1}, 100, 400);
    EXPECT_LE(north.Shown.North, 90);
    EXPECT_LE(north.Shown.South, 85);
    PlotFrame south = FitFrame({-89.9, -85, 0, 1}, 100, 400);
    EXPECT_GE(south.Shown.South, -90);
    EXPECT_GE(south.Shown.North, -85);
    // 160 degrees with margins is 185.6 high, and four times that in width would be far more than
    // the globe. The width is held to 360; the small allowance is for rounding.
    PlotFrame world = FitFrame({-80, 80, -180, 180}, 400, 100);
    EXPECT_LE(world.Shown.East - world.Shown.West, 360 + 1e-9);
}

// Without a box there is nothing to scale, so ProjectPlot returns an empty optional and the caller
// shows the note. This holds both for a plain note and for geometry without positions.
TEST(PlotProjection, ANoteAloneHasNoPicture) {
    EXPECT_FALSE(ProjectPlot(NotePlot("Reading..."), {0, 0, 100, 100}));
    PlotContent none = GeometryPlot({}, std::nullopt, "No positions");
    EXPECT_EQ(none.note, "No positions");
    EXPECT_FALSE(ProjectPlot(none, {0, 0, 100, 100}));
}

TEST(PlotProjection, PointsGoToTheirPixels) {
    // On a 0.9 x 0.9 degree box at the equator the frame is the box and
    // 8% on each side, square: 1.044 degrees over 200 pixels.
    FileGeometry g;
    // Points are latitude first, then longitude: this track runs from the south-west to the
    // north-east corner.
    g.Tracks.push_back({{0.0, 0.0}, {0.9, 0.9}});
    // Starts at the south-east corner, so latitude and longitude exchanged by mistake would show
    // in the routes' pixels.
    g.Routes.push_back({{0.0, 0.9}, {0.9, 0.0}});
    g.Waypoints = {{0.45, 0.45}};
    PlotContent content = GeometryPlot(g, std::nullopt, "No positions");
    ASSERT_TRUE(content.box);
    // The area starts at (10, 20), not at the origin, so a projection that forgot the offset would
    // fail.
    std::optional<PlotPicture> pic = ProjectPlot(content, {10, 20, 200, 200});
    ASSERT_TRUE(pic);
    // 0.072 / 1.044 * 200, about 13.8 pixels.
    const double margin = 0.9 * 0.08 / (0.9 * 1.16) * 200;  // pixels from the map's edge to the data
    ASSERT_EQ(pic->tracks.size(), 1u);
    ASSERT_EQ(pic->tracks[0].size(), 2u);
    EXPECT_NEAR(pic->tracks[0][0].x, 10 + margin, 0.2);   // west
    // Pixel rows count downwards, so the southern point lies near the bottom edge, 20 + 200 = 220.
    EXPECT_NEAR(pic->tracks[0][0].y, 220 - margin, 0.2);  // south, at the bottom
    EXPECT_NEAR(pic->tracks[0][1].x, 210 - margin, 0.2);
    EXPECT_NEAR(pic->tracks[0][1].y, 20 + margin, 0.2);
    ASSERT_EQ(pic->routes.size(), 1u);
    EXPECT_NEAR(pic->routes[0][0].x, 210 - margin, 0.2);
    EXPECT_NEAR(pic->routes[0][0].y, 220 - margin, 0.2);
    ASSERT_EQ(pic->waypoints.size(), 1u);
    // The middle of the data falls on the middle of the area: 10 + 100 across and 20 + 100 down.
    EXPECT_NEAR(pic->waypoints[0].x, 110, 0.2);
    EXPECT_NEAR(pic->waypoints[0].y, 120, 0.2);
    // Three layers have content and so three entries; the order is fixed, not that of filling the
    // geometry.
    ASSERT_EQ(pic->legend.size(), 3u);
    EXPECT_EQ(pic->legend[0], std::make_pair(PlotLayer::Waypoints, std::string("Waypoints")));
    EXPECT_EQ(pic->legend[2], std::make_pair(PlotLayer::Tracks, std::string("Tracks")));
    // Grid lines within the map, labelled; latitudes from south up.
    ASSERT_GE(pic->latitudes.size(), 2u);
    for (const GridLine& l : pic->latitudes) EXPECT_TRUE(l.at >= 20 && l.at <= 220) << l.at;
    for (const GridLine& l : pic->longitudes) EXPECT_TRUE(l.at >= 10 && l.at <= 210) << l.at;
    // The first line is the southernmost and so has the larger pixel row.
    EXPECT_GT(pic->latitudes.front().at, pic->latitudes.back().at);
    // The degree sign is two bytes, so two bytes of the label are the 0 and the sign's first byte.
    EXPECT_EQ(pic->latitudes.front().label.substr(0, 2), "0" + kDeg.substr(0, 1));
}

TEST(PlotProjection, LinesDropPointsWithinAPixelAndMarksShareNoPixel) {
    FileGeometry g;
    // Ten points within a thousandth of the span, then one far away.
    std::vector<GeoPoint> track;
    // The ten points span 9e-6 degrees, a few thousandths of a pixel here, where about one degree
    // fills 300 pixels.
    for (int i = 0; i < 10; ++i) track.push_back({60 + i * 1e-6, 5});
    track.push_back({61, 6});
    g.Tracks.push_back(track);
    // A line whose points all fall on one pixel keeps its two ends.
    g.Tracks.push_back({{60.5, 5.5}, {60.5 + 1e-7, 5.5}});
    // The first two marks fall on one pixel and are drawn once, so three waypoints leave two.
    g.Waypoints = {{60.2, 5.2}, {60.2 + 1e-7, 5.2}, {60.8, 5.8}};
    std::optional<PlotPicture> pic = ProjectPlot(GeometryPlot(g, std::nullopt, {}), {0, 0, 300, 300});
    ASSERT_TRUE(pic);
    // The first of the crowded points and the distant one remain.
    EXPECT_EQ(pic->tracks[0].size(), 2u);
    EXPECT_EQ(pic->tracks[1].size(), 2u);
    EXPECT_EQ(pic->waypoints.size(), 2u);
    EXPECT_EQ(pic->legend.size(), 2u);  // no routes
}

// A geometry may hold only some of the file's points. The frame must then come from the box of the
// whole file, 59 to 61 and 4 to 6, and not from the single waypoint, whose own frame would be
// minutes wide.
TEST(PlotProjection, TheFilesBoxWinsOverAThinnedGeometry) {
    FileGeometry g;
    g.Waypoints = {{60, 5}};
    GeoBox fileBox{59, 61, 4, 6};
    PlotContent c = GeometryPlot(g, fileBox, "No positions");
    std::optional<PlotPicture> pic = ProjectPlot(c, {0, 0, 200, 200});
    ASSERT_TRUE(pic);
    // The 8% margin of the 2 degrees lies outside the box as well.
    EXPECT_LT(pic->frame.Shown.South, 59);
    EXPECT_GT(pic->frame.Shown.North, 61);
}

// ---- Through the logic ------------------------------------------------------

TEST(PreviewInTheWindow, TheSourceIsReadAndShownWithItsDrawing) {
    Window w;
    w.writeIni("[GENERAL]\r\nInFile=" + TestData("olex2rova/tracks.gz") + "\r\n");
    w.open();
    // The fake shell holds a read back until finishReads(), which makes the state in between
    // visible to the test.
    EXPECT_EQ(w.shell.columns[PreviewSide::Source][PreviewRow::Format], "Reading...");
    EXPECT_EQ(w.shell.plot.note, "Reading...");
    w.shell.finishReads();
    const PreviewColumn& c = w.shell.columns[PreviewSide::Source];
    EXPECT_EQ(c[PreviewRow::File], "tracks.gz");
    EXPECT_EQ(c[PreviewRow::Format], "Olex (gzip)");
    EXPECT_EQ(c[PreviewRow::Waypoints], "2");
    EXPECT_EQ(c[PreviewRow::Tracks], "3 (7 points)");
    EXPECT_EQ(c[PreviewRow::Latitude], "60" + kDeg + "23.457'N to 62" + kDeg + "01.000'N");
    ASSERT_TRUE(w.shell.plot.box);
    EXPECT_EQ(w.shell.plot.geometry.Tracks.size(), 3u);
    // Reading the source leaves the target column alone; it fills only after a Convert.
    EXPECT_EQ(w.shell.columns[PreviewSide::Target], EmptyColumn());
}

// Each change of the box may ask for a read, and readsAsked records the requests; a repeated text
// must not cause a second one.
TEST(PreviewInTheWindow, FollowsTheSourceBoxOnlyWhenItNamesAnotherFile) {
    Window w;
    w.open();
    EXPECT_TRUE(w.shell.readsAsked.empty());  // an empty box reads nothing
    EXPECT_EQ(w.shell.plot.note, "No source file");
    w.type(Box::Source, "/no/such/file.gz");
    // The same text again: only one request is expected below.
    w.type(Box::Source, "/no/such/file.gz");
    EXPECT_EQ(w.shell.readsAsked, std::vector<std::string>{"/no/such/file.gz"});
    w.shell.finishReads();
    EXPECT_TRUE(w.shell.columns[PreviewSide::Source].failed);
    EXPECT_EQ(w.shell.columns[PreviewSide::Source][PreviewRow::File], "file.gz");
    // A Browse reads the chosen file again even when the name is the same.
    w.shell.chosenFiles.push_back("/no/such/file.gz");
    w.logic->browseSource();
    // The user picked the file on purpose and it may have changed on disk, so a Browse does not
    // skip the unchanged name.
    EXPECT_EQ(w.shell.readsAsked.size(), 2u);
}

TEST(PreviewInTheWindow, ABatchShowsThePatternsFirstFile) {
    Window w;
    std::filesystem::create_directories(w.dir / "in");
    WriteFile(w.dir / "in/b.gz", ReadFile(TestData("olex2rova/tracks.gz")));
    // Written after b.gz, so the first file shown follows the names and not the order of writing.
    WriteFile(w.dir / "in/a.gz", ReadFile(TestData("olex2rova/tracks.gz")));
    w.writeIni("[SETTINGS]\r\nBatchMode=1\r\n");
    w.open();
    w.type(Box::Source, w.dir / "in/*.gz");
    w.shell.finishReads();
    const PreviewColumn& c = w.shell.columns[PreviewSide::Source];
    EXPECT_EQ(c[PreviewRow::File], "a.gz");
    // Only the first 42 characters, exactly this sentence, are compared; notes about the file
    // itself may follow.
    EXPECT_EQ(c[PreviewRow::Notes].substr(0, 42), "The first of 2 files matching the pattern.");
    // A pattern without a match is reported in both places, the notes and the drawing, and
    // replaces the earlier file's picture.
    w.type(Box::Source, w.dir / "in/*.none");
    w.shell.finishReads();
    EXPECT_EQ(w.shell.columns[PreviewSide::Source][PreviewRow::Notes], "No file matches the pattern.");
    EXPECT_EQ(w.shell.plot.note, "No file matches the pattern.");
}

// A wildcard outside batch mode names no file (Windows refuses it as a
// name): the preview and Convert say the same.
TEST(PreviewInTheWindow, AWildcardInSingleModeIsAFileThatDoesNotExist) {
    Window w;
    std::filesystem::create_directories(w.dir / "in");
    // This file matches both masks, so a preview that expanded the wildcard would find it and fail
    // the test.
    WriteFile(w.dir / "in/a.gz", ReadFile(TestData("olex2rova/tracks.gz")));
    w.open();
    for (const char* mask : {"in/*.gz", "in/?.gz"}) {
        const std::string source = w.dir / mask;
        w.type(Box::Source, source);
        w.shell.finishReads();
        const PreviewColumn& c = w.shell.columns[PreviewSide::Source];
        EXPECT_TRUE(c.failed) << mask;
        EXPECT_EQ(c[PreviewRow::Notes], "the file does not exist") << mask;
        w.type(Box::Target, w.dir / "out.gps");
        // Drops messages from the round before, so that the count below covers this Convert alone.
        w.shell.shown.clear();
        w.logic->convert();
        ASSERT_EQ(w.shell.shown.size(), 1u) << mask;
        EXPECT_EQ(w.shell.shown[0].text, "File does not exist:\r\n" + source) << mask;
        // The refusal must come before the target is created; an empty out.gps would be left
        // behind otherwise.
        EXPECT_FALSE(std::filesystem::exists(w.dir / "out.gps"));
    }
}

TEST(PreviewInTheWindow, TheTargetIsShownAfterAConvertThatWroteIt) {
    Window w;
    w.open();
    w.logic->modeChosen(true);
    const std::string target = w.dir / "out.olx";
    w.type(Box::Source, TestData("rova2olex/writer_example.gps"));
    w.type(Box::Target, target);
    // Ends the source's read first, so that the next finishReads() concerns the target.
    w.shell.finishReads();
    w.logic->convert();
    // Convert itself asks for the read of the file it wrote; the column is filled only when that
    // read ends.
    EXPECT_EQ(w.shell.columns[PreviewSide::Target][PreviewRow::Format], "Reading...");
    w.shell.finishReads();
    EXPECT_EQ(w.shell.columns[PreviewSide::Target][PreviewRow::File], "out.olx");
    EXPECT_EQ(w.shell.columns[PreviewSide::Target][PreviewRow::Waypoints], "3");
    // A failed Convert leaves the target column empty.
    w.type(Box::Target, w.dir / "no/such/folder/out.olx");
    // The folder does not exist, so nothing is written and the column of the earlier success must
    // be cleared.
    w.logic->convert();
    w.shell.finishReads();
    EXPECT_EQ(w.shell.columns[PreviewSide::Target], EmptyColumn());
    // Another source empties it too.
    w.type(Box::Target, target);
    // The first Convert already wrote this file, so the question about it needs a Yes prepared
    // before converting again.
    w.shell.answers = {Answer::Yes};
    w.logic->convert();
    // The target's new read is still pending at this point. A new source must cancel it as well as
    // empty the column, or its late result would show a target that no longer belongs to the
    // source.
    w.type(Box::Source, "/other.gps");
    EXPECT_EQ(w.shell.columns[PreviewSide::Target], EmptyColumn());
    EXPECT_FALSE(w.shell.pendingReads[PreviewSide::Target]);
}

}  // namespace
}  // namespace dedevuru::windowtest
