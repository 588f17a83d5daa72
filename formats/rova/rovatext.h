// The lines of a ROVA text file, the helpers of the ROVA writer
// (rovawriter.h): the fixed header, full and route-entry waypoint lines,
// route sections and the track section, column for column, every line
// ending in CR LF and the degree sign as byte B0. Lines are collected in a
// buffer and handed to the sink in large pieces; Flush() hands over the rest.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/record.h"
#include "core/io/sink.h"
#include "core/text/unixdatetext.h"
#include "formats/rova/trackpoints.h"

namespace dedevuru {

class RovaText {
public:
    explicit RovaText(ByteSink& sink);
    RovaText(const RovaText&) = delete;
    RovaText& operator=(const RovaText&) = delete;

    // The text (possibly empty) and CR LF.
    void WriteLine(std::string_view text);
    // The 14 header lines.
    void WriteHeader();
    // The full waypoint line, or the route-entry form ("W " and the name in
    // 10 columns).
    enum class WaypointForm { Full, RouteEntry };
    void WriteWaypoint(const PointRecord& rec, WaypointForm form);
    // The empty line, "R NN title" and the route layout line.
    void WriteRouteHeader(const PointRecord& rec);
    // The empty line and the track layout line; clears TrkStarted.
    void WriteTrackHeader();
    // "T " + text, then " 1 " + name on a track's first point, " 0" after.
    void WriteTrackPoint(std::string_view text, std::string_view name);
    // Lines of points after a track's first, each as WriteTrackPoint makes
    // it (TrackPointFormatter::AppendLine), in one piece.
    void WriteTrackLines(std::string_view lines);
    // After each track, so that the next one's first point is marked again.
    void EndTrack() { trkStarted_ = false; }
    bool TrkStarted() const { return trkStarted_; }
    // Some name, title or comment held a control character (a line end, the
    // end-of-data byte 1A, ...), written as a space: left in, it would end
    // the line or the data for whoever reads the file. Or a waypoint name
    // held a comma in its first two characters, written as "_": there it
    // would make the line read as comma-separated.
    bool NamesChanged() const { return namesChanged_; }

    // Hands everything buffered to the sink (throws WriteError).
    void Flush();

private:
    void Append(std::string_view bytes);
    void EndLine();
    // Blanks the control characters of what buf_ holds from from on.
    void BlankControlsFrom(std::size_t from);

    ByteSink& sink_;
    std::string buf_;
    bool trkStarted_ = false;
    bool namesChanged_ = false;
};

// Latitude in 13 columns, a space, longitude in 14, a space, the date-time:
// the 48 characters between "T " and the new-track marker.
std::string TrackPointText(const PointRecord& rec);
// The same text appended to out, from the three values it depends on.
void AppendTrackPointText(std::string& out, double lat, double lon, double time);

// Makes the same bytes as AppendTrackPointText for millions of points. The
// degrees and minutes come from the same arithmetic with their digits taken
// from a table and written in place, and the date text is reused while the
// day stays the same. Values outside the common range (and minutes within a
// hair of a rounding tie) go to the general routines.
class TrackPointFormatter {
public:
    void Append(std::string& out, double lat, double lon, double time);
    // The whole line of a point after a track's first: "T " + text + " 0" CR LF.
    void AppendLine(std::string& out, double lat, double lon, double time);
    // The same for a stored point, in either of its forms.
    void AppendLine(std::string& out, const TrackPointStore::Point& p);
    // The line of a point in the exact form, always this long.
    static constexpr std::size_t kExactLineBytes = 54;
    // That line written at p (kExactLineBytes of room), straight into the
    // caller's buffer; returns its end.
    char* PutExactLine(char* p, int32_t latUnits, int32_t lonUnits, int64_t unixSeconds);
    // The point's text in such a line.
    static std::string_view TextOfLine(std::string_view line);

private:
    void AppendDateTime(std::string& out, double time);
    // "dd/mm/yyyy HH:nn:ss" at p when time falls on the day kept; its length,
    // or 0 for another day.
    std::size_t SameDayDateTime(double time, char* p) const;

    UnixDateTimeText exactDate_;
    bool haveDay_ = false;
    int64_t day_ = 0;
    char datePrefix_[40];  // the date and the space before the time
    std::size_t datePrefixLen_ = 0;
};

}  // namespace dedevuru
