// A reader feeding a sink that is no writer: no target, no folder.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "convert/formatdrivers.h"
#include "core/pointsink.h"
#include "formats/olex/olexreader.h"
#include "testsupport.h"

using dedevuru::testing::ScriptedFrontEnd;
using dedevuru::testing::TempDir;
using dedevuru::testing::WriteFile;

namespace dedevuru {
namespace {

// A sink that only counts, as a summary would: the reader needs no target
// and no folder for temporary files.
struct CountingSink : PointSink {
    // A new title for an open route or track leaves these counts alone; only the Begin calls,
    // waypoints and track points raise them.
    int routes = 0, waypoints = 0, tracks = 0, trackPoints = 0;
    // Calls in order of arrival. Track points are left out, so their place between the other calls
    // can't be checked here.
    std::vector<std::string> events;
    void BeginRoute(std::string_view title) override {
        ++routes;
        events.push_back("route " + std::string(title));
    }
    void RetitleRoute(std::string_view title) override { events.push_back("title " + std::string(title)); }
    void Waypoint(const PointRecord& rec) override {
        ++waypoints;
        events.push_back("wpt " + rec.Ident + " " + rec.SymbolText);
    }
    void BeginTrack(std::string_view name) override {
        ++tracks;
        events.push_back("track " + std::string(name));
    }
    void RenameTrack(std::string_view name) override { events.push_back("name " + std::string(name)); }
    void TrackPoint(const PointRecord&) override { ++trackPoints; }
};

TEST(OlexReaderSink, FeedsASinkThatIsNoWriter) {
    TempDir dir;
    const std::string path = dir / "trip.olx";
    // Point lines give latitude and longitude in minutes of arc, then Unix seconds and the symbol:
    // 3600.0 600.0 is 60 N 10 E, and 1262304000 is 2010-01-01 00:00:00 UTC.
    WriteFile(path, "Rute uten navn\r\nPlottsett 8\r\n3600.0 600.0 1262304000 Anker\r\nNavn Buoy\r\n"
                    "Rute Slepestrek\r\nPlottsett 2\r\n3601.0 600.0 1262304060 Brunsirkel\r\n"
                    "3602.0 600.0 1262304120 Brunsirkel\r\nRutetype Strek\r\n");
    ScriptedFrontEnd ui;
    FixedClock clock(0);
    Context ctx(ui, clock);
    CountingSink sink;
    OlexReader reader(OlexReadOptionsOf(ctx), sink);
    ReadOlexSource(OlexReadOptionsOf(ctx), ctx.ui, reader, path, false);
    // The Slepestrek block reaches the sink as a track, so only the first block counts as a route.
    EXPECT_EQ(sink.routes, 1);
    EXPECT_EQ(sink.waypoints, 1);
    EXPECT_EQ(sink.tracks, 1);
    EXPECT_EQ(sink.trackPoints, 2);
    // Navn follows the point line in the file, yet its title arrives before the waypoint, so the
    // reader holds the point back until then. The ident is 8-1, with the 8 of Plottsett, not Buoy.
    // The track starts under a provisional name and is renamed twice, last from the closing
    // Rutetype line.
    EXPECT_EQ(sink.events, (std::vector<std::string>{"route Rute:", "title Buoy", "wpt 8-1 Anker",
                                                     "track Track-0", "name Track-2-1", "name Strek:"}));
    EXPECT_EQ(reader.WaypointsRead(), 1);
    EXPECT_EQ(reader.TrackPointsRead(), 2u);
    EXPECT_EQ(reader.ResultCode, rc::OK);
}

}  // namespace
}  // namespace dedevuru
