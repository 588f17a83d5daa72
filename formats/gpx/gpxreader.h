// The GPX reader: takes the elements of a GPX 1.0 or 1.1 document (by local
// name, so any namespace prefix) and hands what they hold to a PointSink:
// wpt as waypoints, each rte as a route of its rtept, each trkseg as a track
// of its own under its trk's name. A point's name becomes its identifier, its
// desc (else its cmt) the text after "|" in its comment; sym is kept when it
// names an Olex symbol. The extensions this program writes (kOlexNamespace)
// are read back as the style of the wpt, rte or trk they are in (by local
// name, as every element here); other elements and extensions are passed
// over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/pointsink.h"
#include "core/record.h"
#include "formats/gpx/xmlparser.h"

namespace dedevuru {

// A GPX time ("2024-05-01T12:00:00Z", fractions and zones accepted) as a day
// count, whole seconds; 0 when it is no such time or outside the years 1 to
// 9999.
double ParseGpxTime(std::string_view text);

class GpxReader : public XmlHandler {
public:
    explicit GpxReader(PointSink& sink) : sink_(sink) {}

    void StartElement(std::string_view name, const std::vector<XmlAttribute>& attributes) override;
    void EndElement(std::string_view name) override;
    void Text(std::string_view text) override;

    // Points handed on, and points left out for want of a valid position.
    uint64_t PointsRead() const { return pointsRead_; }
    int64_t PointsLeftOut() const { return leftOut_; }
    // Some text held characters that code page 1252 has not ("?" now).
    bool TextReplaced() const { return replaced_; }
    // The document's root was a gpx element.
    bool SawGpx() const { return sawGpx_; }

private:
    enum class Field { None, Name, Desc, Cmt, Sym, Time, LineColour, RouteType, SetName };
    enum class Point { Waypoint, RoutePoint, TrackPoint };
    void StartPoint(Point kind, const std::vector<XmlAttribute>& attributes);
    void EndPoint();
    void StartField(std::string_view name);
    void StartExtension(std::string_view name);
    void EndField();
    // Text of the document in code page 1252, blanks at both ends dropped.
    std::string Cp1252(std::string_view utf8);
    // "name|description" of the open trk.
    std::string TrackText() const;

    PointSink& sink_;
    uint64_t depth_ = 0;
    bool sawGpx_ = false;
    // The open elements that matter, by their depth; 0 when none is open.
    uint64_t pointDepth_ = 0, routeDepth_ = 0, trackDepth_ = 0, segmentDepth_ = 0, fieldDepth_ = 0;
    uint64_t extensionsDepth_ = 0;
    bool ownExtensions_ = false;  // the open extensions may hold ours
    Point kind_ = Point::Waypoint;
    bool positionValid_ = false;
    bool firstOfSegment_ = false;
    Field field_ = Field::None;
    std::string text_;  // of the open field, as the document has it
    std::string name_, desc_, cmt_, sym_, time_;
    std::string trackName_, trackDesc_;
    // Read from the extensions of the open wpt, and of the open rte or trk.
    BlockStyle pointStyle_, blockStyle_;
    PointRecord rec_;
    uint64_t pointsRead_ = 0;
    int64_t leftOut_ = 0;
    bool replaced_ = false;
};

}  // namespace dedevuru
