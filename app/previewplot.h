// The drawing of a file in the preview: waypoints as marks, routes and tracks
// as lines, on an equirectangular frame (east-west scaled by the cosine of
// the middle latitude, so shapes keep their proportions) with a labelled
// latitude/longitude grid, fitted to the file's bounding box.
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>

#include "convert/summary.h"

class QPainter;

namespace dedevuru::gui {

// A box in decimal degrees, north and east positive.
struct GeoBox {
    double South = 0, North = 0, West = 0, East = 0;
};

// What is shown: the box of the whole drawing area and the grid steps, all
// in degrees.
struct PlotFrame {
    GeoBox Shown;
    double LatStep = 1;
    double LonStep = 1;
};

// Least span shown in either direction, in degrees (0.2 minutes of arc,
// a few hundred metres): a single point or a tiny box still gets a frame
// with grid lines around it.
constexpr double kMinPlotSpan = 0.2 / 60;

// The grid step in degrees for a span in degrees: the smallest of the steps
// a chart would use (0.01' up to 45°) that gives at most six lines, so at
// least two lines always fall inside the span.
double GridStep(double span);

// The label of a grid line: degrees and, when the step needs them,
// minutes with as many decimals as the step has ("60°N", "5°12'E",
// "60°23.5'N"); the equator and meridians 0 and 180 carry no letter.
QString GridLabel(double degrees, bool latitude, double step);

// The shown box for a data box on an area of the given size (pixels): the
// data with a margin of 8% on each side, at least kMinPlotSpan high and
// wide, widened in one direction to the area's proportions, and kept
// between the poles.
PlotFrame FitFrame(const GeoBox& data, double areaWidth, double areaHeight);

// The box around every point of a drawing; empty when it has none.
std::optional<GeoBox> BoxOf(const FileGeometry& geometry);

class PreviewPlot : public QWidget {
    Q_OBJECT
public:
    static inline const QColor kWaypointColour{200, 30, 30};
    static inline const QColor kRouteColour{30, 90, 220};
    static inline const QColor kTrackColour{0, 150, 60};
    static inline const QColor kGridColour{200, 200, 200};

    explicit PreviewPlot(QWidget* parent = nullptr);

    // Draws the geometry in a frame fitted to box (the file's bounding box,
    // which the thinned geometry may not reach), or to the geometry's own
    // box when box is empty. Without any point the note is shown instead.
    void setContent(FileGeometry geometry, std::optional<GeoBox> box, const QString& emptyNote);
    // Nothing to draw; the note (may be empty) in the middle.
    void clear(const QString& note);

    // The frame drawn last; empty when there was nothing to draw.
    const std::optional<PlotFrame>& frame() const { return frame_; }
    // The rectangle of the map inside the widget (the labels lie outside it).
    QRectF mapRect() const;
    QString note() const { return note_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void Draw(QPainter& p);

    FileGeometry geometry_;
    std::optional<GeoBox> box_;
    std::optional<PlotFrame> frame_;
    QString note_;
    QImage cache_;  // the drawing at the widget's size
};

}  // namespace dedevuru::gui
