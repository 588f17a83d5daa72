// Writes Olex route and mark files: each waypoint as a block of keyword lines
// ("Rute uten navn", "Plottsett", the point line, "Navn", "MTekst"), each track
// as its header lines and point lines closed by a "Navn" line. Output is
// gathered into large pieces before it goes to the sink.
#pragma once

#include <string>
#include <string_view>

#include "core/globals.h"
#include "core/pointsink.h"
#include "core/sink.h"

namespace dedevuru {

// The "MTekst" lines of a comment, each preceded by lineEnd: the text after
// the first "|" (or the whole comment) in pieces of 59 characters, the last
// padded with "."; at most 30 pieces. Control characters in the pieces are
// written as spaces, and *blanked (when given) is then set.
std::string MarkTextLines(std::string_view comment, std::string_view lineEnd, bool* blanked = nullptr);

class OlexWriter : public PointSink {
public:
    // Takes the line end, single-route mode, layer masks and track colour from
    // ctx as they are now (the start of a run).
    OlexWriter(ByteSink& sink, ConvContext& ctx);

    // The text followed by the line end; a control character in the text
    // is written as a space, as in every text from a source or a file name.
    void WriteOlexLine(std::string_view text);
    // Routes are not written: waypoints each go into a route of their own.
    void BeginRoute(std::string_view) override {}
    void RetitleRoute(std::string_view) override {}
    // A waypoint's block, followed by an empty line. A waypoint without time
    // gets the current time; the symbol is written as rec.SymbolText spells
    // it, or by its index when that is empty.
    void Waypoint(const Trecdata& rec) override;
    // Closes the open track with its name (when it has one) and writes the
    // header of a new one, named name or else "Track".
    void BeginTrack(std::string_view name) override;
    void RenameTrack(std::string_view name) override { trkName_.assign(name); }
    // The name the open track will be closed with; empty when none.
    const std::string& TrackName() const { return trkName_; }
    // A point line of the open track.
    void TrackPoint(const Trecdata& rec) override;
    // The name line of the open track, when it has a name.
    void CloseTrack();
    // Hands everything gathered so far to the sink.
    void Flush();

    const std::string& WptLayerMask() const { return wptLayerMask_; }
    const std::string& TrkLayerMask() const { return trkLayerMask_; }

    // Waypoints and track points written so far.
    int64_t PointsWritten = 0;
    // Some name, comment or title held a control character (a line end, the
    // end-of-data byte 1A, ...), written as a space: left in, it would end
    // the line or the data, or start a line of its own.
    bool NamesChanged() const { return namesChanged_; }

private:
    void MaybeFlush();
    // Appends text with its control characters as spaces.
    void AppendBlanked(std::string_view text);
    ByteSink& sink_;
    ConvContext& ctx_;
    std::string lineEnd_;
    bool wptsOnly_;
    std::string wptLayerMask_;
    std::string trkLayerMask_;
    std::string trackHeader_;  // the four lines that open a track
    std::string buf_;
    // Name written after the points of the open track; empty when none is open.
    std::string trkName_;
    bool namesChanged_ = false;
};

}  // namespace dedevuru
