// Writes Olex route and mark files: each waypoint as a block of keyword lines
// ("Rute uten navn", "Plottsett", the point line, "Navn", "MTekst"), each track
// as its header lines and point lines closed by a "Navn" line. Output is
// gathered into large pieces before it goes to the sink.
#pragma once

#include <string>
#include <string_view>

#include "core/globals.h"
#include "core/sink.h"

namespace dedevuru {

// The "MTekst" lines of a comment, each preceded by lineEnd: the text after
// the first "|" (or the whole comment) in pieces of 59 characters, the last
// padded with "."; at most 30 pieces.
std::string MarkTextLines(std::string_view comment, std::string_view lineEnd);

class OlexWriter {
public:
    // Takes the line end, single-route mode, layer masks and track colour from
    // ctx as they are now (the start of a run).
    OlexWriter(ByteSink& sink, ConvContext& ctx);

    // The text followed by the line end.
    void WriteOlexLine(std::string_view text);
    // A waypoint's block, followed by an empty line. A waypoint without time
    // gets the current time; an unknown symbol becomes "Brunsirkel", also in
    // the reader's symbol memory.
    void WriteWaypointBlock(const Trecdata& rec);
    // Starts a new track when rec.NewTrk is set (closing the previous one),
    // then writes the point.
    void WriteOlexTrackPoint(const Trecdata& rec);
    // Hands everything gathered so far to the sink.
    void Flush();

    const std::string& WptLayerMask() const { return wptLayerMask_; }
    const std::string& TrkLayerMask() const { return trkLayerMask_; }

    // Name written after the points of the open track; empty when none is open.
    std::string TrkName;
    // Waypoints and track points written so far.
    int64_t PointsWritten = 0;

private:
    void MaybeFlush();
    ByteSink& sink_;
    ConvContext& ctx_;
    std::string lineEnd_;
    bool wptsOnly_;
    std::string wptLayerMask_;
    std::string trkLayerMask_;
    std::string trackHeader_;  // the four lines that open a track
    std::string buf_;
};

}  // namespace dedevuru
