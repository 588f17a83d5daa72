// The ROVA writer: the sink that turns what a reader hands on into a ROVA
// text file. Each waypoint is written at once (rovatext.h makes the lines);
// routes and track points are kept (beyond their memory budgets in unnamed
// temporary files in a given folder) for the route and track sections that
// Finish() writes after all waypoints.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bounds.h"
#include "core/pointsink.h"
#include "core/record.h"
#include "core/io/sink.h"
#include "formats/rova/routestore.h"
#include "formats/rova/rovatext.h"
#include "formats/rova/tracklist.h"
#include "formats/rova/trackpoints.h"

namespace dedevuru {

// What a ROVA writer is told by the run.
struct RovaWriteOptions {
    // Tracks are named by the text their source describes them with.
    bool KeepNames = false;
    // Beyond these bounds (bounds.h) what is kept goes to temporary files in
    // SpillFolder.
    std::size_t TrackSpillPoints = kTrackSpillPoints;
    std::size_t RouteSpillBytes = kRouteSpillBytes;
    std::size_t TrackListSpillBytes = kTrackListSpillBytes;
    std::size_t KeptTrackNames = kKeptTrackNames;
    std::string SpillFolder;
    // Looked at while the sections are written (RunCancelled).
    const std::atomic<bool>* CancelFlag = nullptr;
};

class RovaWriter : public PointSink {
public:
    RovaWriter(ByteSink& sink, const RovaWriteOptions& options);

    // The 14 header lines, before any point.
    void WriteHeader() { out_.WriteHeader(); }

    void BeginRoute(std::string_view title) override;
    void RetitleRoute(std::string_view title) override;
    // Writes the waypoint line and files the name in the route started last.
    void Waypoint(const PointRecord& rec) override;
    void BeginTrack(std::string_view name) override;
    void RenameTrack(std::string_view name) override;
    // With names kept, the text names the track (the name, "|" and its
    // description go to the comment of its first point) and later renames
    // are ignored.
    void DescribeTrack(std::string_view text) override;
    void TrackPoint(const PointRecord& rec) override;
    // The track section is written from the exact form alone.
    bool ExactTrackPointsSuffice() const override { return true; }

    // After the last point: the route sections (of two or more points,
    // numbered without gaps; a title beginning with "A" marks a closed
    // route, which ends with its first point again), then the track section,
    // looking for a cancel on the way (RunCancelled); everything goes to the
    // sink. Throws WriteError.
    void Finish();
    // A source that failed part way: what is written so far (the header and
    // the waypoints) goes to the sink; what was kept is dropped.
    void FinishPartial() { out_.Flush(); }

    uint64_t WaypointsWritten() const { return waypoints_; }
    // Some name, title or comment held a control character, written as a
    // space, or a waypoint name a leading comma (RovaText::NamesChanged).
    bool NamesChanged() const { return out_.NamesChanged() || trackNamesBlanked_; }
    // With names kept, more tracks than could be told apart: some track
    // names may repeat (DistinctNames::MayRepeat).
    bool NamesMayRepeat() const { return namesMayRepeat_; }

    std::vector<OlexRoute> Routes;  // the route started last is the last
    std::vector<OlexTrack> Tracks;  // the track started last is the last
    NameStore Names;
    TrackPointStore Points;
    RouteSpill RouteOverflow;
    TrackListSpill TrackOverflow;

private:
    void WriteTracks();

    RovaWriteOptions options_;
    RovaText out_;
    bool keepNames_;
    bool lastTrackDescribed_ = false;
    bool trackNamesBlanked_ = false;
    bool namesMayRepeat_ = false;
    uint64_t waypoints_ = 0;
    PointRecord routeRec_;  // carries the route number and texts of the route sections
};

}  // namespace dedevuru
