// Writes Olex route and mark files: each waypoint as a block of keyword lines
// ("Rute uten navn", "Plottsett", the point line, "Navn", "MTekst"), each track
// as its header lines and point lines closed by a "Navn" line. A track's
// lines are never interrupted: a waypoint that comes while a track is open
// is held back and written after the track's "Navn" line (readers take the
// lines after a block's points as that block's). Output is gathered into
// large pieces before it goes to the sink.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/bounds.h"
#include "core/frontend.h"
#include "core/record.h"
#include "core/pointsink.h"
#include "core/io/sink.h"
#include "core/io/spillfile.h"

namespace dedevuru {

// The "MTekst" lines of a comment, each preceded by lineEnd: the text after
// the first "|" (or the whole comment) in pieces of 59 characters, the last
// padded with "."; at most 30 pieces. Control characters in the pieces are
// written as spaces, and *blanked (when given) is then set.
std::string MarkTextLines(std::string_view comment, std::string_view lineEnd, bool* blanked = nullptr);

// The title of the single route: the given one, except that a title read as
// a track point list ("Slepestrek", "ARPA-strek", in any letter case and
// with blanks around) gets a "_" after it.
std::string SingleRouteTitle(std::string_view title);

// What an Olex writer is told by the run.
struct OlexWriteOptions {
    std::string LineEnd = "\r\n";
    // Single-route mode: waypoints go into the one route begun by
    // BeginSingleRoute.
    bool SingleRoute = false;
    // Track point lines carry the point's time and a symbol.
    bool TrackTimes = false;
    // Waypoints are named by their comment's part before the first "|".
    bool KeepNames = false;
    std::string WptLayers = "J";
    std::string TrkLayers = "B1";
    std::string TrkColour = "Blue";
    // Waypoints held back beyond this go to a temporary file in SpillFolder.
    std::size_t HeldBackBytes = kWaypointSpillBytes;
    std::string SpillFolder;
};

class OlexWriter : public PointSink {
public:
    // With track times the file begins with "Ferdig forenklet", as Olex's own
    // exports do. clock gives the time of points without one.
    OlexWriter(ByteSink& sink, OlexWriteOptions options, const Clock& clock);

    // The text followed by the line end; a control character in the text
    // is written as a space, as in every text from a source or a file name.
    void WriteOlexLine(std::string_view text);
    // Single-route mode: the route line "Rute " + SingleRouteTitle(title) that holds the
    // waypoints. Written now, and again before waypoints that follow a track,
    // which would otherwise be read as points of that track.
    void BeginSingleRoute(std::string_view title);
    // Routes are not written: waypoints each go into a route of their own.
    void BeginRoute(std::string_view) override { style_ = BlockStyle(); }
    void RetitleRoute(std::string_view) override {}
    // A waypoint's block, followed by an empty line; held back while a track
    // is open. A waypoint without time gets the current time; the symbol is
    // written as rec.SymbolText spells it, or by its index when that is empty.
    // The name is the ID; with names kept (options.KeepNames) it is the
    // comment's part before the first "|" when that is not blank, and the
    // mark's text is then only what follows the "|".
    void Waypoint(const PointRecord& rec) override;
    // Closes the open track with its name (when it has one), writes the
    // waypoints held back, and then the header of a new track, named name or
    // else "Track".
    void BeginTrack(std::string_view name) override;
    void RenameTrack(std::string_view name) override { trkName_.assign(name); }
    // What a style gives replaces the settings' line type ("Linje"), colour
    // and layer mask in the header of a track that has no point yet, and
    // the layer mask of the waypoints that follow; its line type is written
    // in their blocks too (not in single-route mode). A route or track
    // starts with none, so output without styles is as before.
    void StyleBlock(const BlockStyle& style) override;
    // The name the open track will be closed with; empty when none.
    const std::string& TrackName() const { return trkName_; }
    // A point line of the open track: the position, and with track times the
    // time (the current time when the point has none) and "Brunsirkel". A
    // point before any track start opens a track named "Track".
    void TrackPoint(const PointRecord& rec) override;
    // The end of the source: the name line of the open track, when it has a
    // name, and the waypoints held back.
    void CloseTrack();
    // The end of a source that failed: the waypoints held back follow the
    // open track's points without its name line.
    void LeaveTrackOpen();
    // Hands everything gathered so far to the sink.
    void Flush();
    // As every writer ends: a complete source (CloseTrack), or one that
    // failed part way (LeaveTrackOpen), everything handed to the sink.
    void Finish() {
        CloseTrack();
        Flush();
    }
    void FinishPartial() {
        LeaveTrackOpen();
        Flush();
    }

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
    void AppendWaypointBlock(std::string& out, const PointRecord& rec);
    void AppendTrackName(std::string& out);
    // The route line again in single-route mode, when a track came since.
    void RouteLineIfNeeded();
    // Writes the waypoints held back, in the order they came.
    void WriteHeldBack();
    // Appends text to out with its control characters as spaces.
    void AppendBlanked(std::string& out, std::string_view text);

    ByteSink& sink_;
    const Clock& clock_;
    std::string lineEnd_;
    bool wptsOnly_;
    bool trackTimes_;
    bool keepNames_;
    std::string wptLayerMask_;
    std::string trkLayerMask_;
    std::string trackHeader_;  // the four lines that open a track
    std::string trkColour_;    // the Olex colour word of the settings' track colour
    BlockStyle style_;
    // Where the header of the open track begins in buf_ while the track has
    // no points; npos otherwise.
    std::size_t headerAt_ = std::string::npos;
    std::size_t headerEnd_ = 0;
    std::string buf_;
    // Name written after the points of the open track; empty when none.
    std::string trkName_;
    // A track's lines were begun and not yet closed (a track without a name
    // counts too).
    bool trackOpen_ = false;
    std::string routeLine_;         // single-route mode: "Rute " + title
    bool trackSinceRoute_ = false;  // single-route mode: a track since the route line
    // Waypoint blocks held back while a track is open; beyond the budget in
    // a temporary file, in order.
    std::string heldBack_;
    std::size_t heldBackMax_;
    std::string spillFolder_;
    SpillFile heldBackFile_;
    bool namesChanged_ = false;
};

}  // namespace dedevuru
