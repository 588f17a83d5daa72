// The list of tracks the Olex reader collects: a name and a number of points
// each, kept in memory for ordinary files. Beyond a memory budget (a flood of
// "Linjefarge" lines, each starting a track) the finished tracks go to an
// unnamed temporary file beside the target, in order; a track without points
// writes nothing, so it is dropped there. The track section reads them back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/spillfile.h"

namespace dedevuru {

// A track: its name and a contiguous run of points in RovaCollector::Points.
struct OlexTrack {
    std::string Name;
    std::size_t First = 0;
    std::size_t Count = 0;
};

class TrackListSpill {
public:
    // Tracks are moved to a file in folder once they hold more than maxBytes.
    void Configure(std::size_t maxBytes, std::string folder);
    // A new track is about to start: every track in tracks is finished.
    void BeforeNewTrack(std::vector<OlexTrack>& tracks);
    // Some track was started (perhaps moved to the file since).
    bool AnyTrack(const std::vector<OlexTrack>& tracks) const { return used_ || !tracks.empty(); }
    // Every track in order, those in the file first: fn(name, points).
    void ForEach(const std::vector<OlexTrack>& tracks,
                 const std::function<void(std::string_view name, std::size_t count)>& fn);

private:
    std::size_t maxBytes_ = SIZE_MAX;
    std::string folder_;
    std::size_t nameBytes_ = 0;  // names of the finished tracks in memory
    bool used_ = false;
    SpillFile file_;  // per track: name length, name, number of points
};

}  // namespace dedevuru
