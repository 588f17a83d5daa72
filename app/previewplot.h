// The drawing of a file in the preview: waypoints as marks, routes and tracks
// as lines, with a labelled latitude/longitude grid and a legend. Where
// everything goes is the window logic's projection (window::ProjectPlot);
// this widget paints it.
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>

#include "window/previewmodel.h"

class QPainter;

namespace dedevuru::gui {

class PreviewPlot : public QWidget {
    Q_OBJECT
public:
    static inline const QColor kWaypointColour{200, 30, 30};
    static inline const QColor kRouteColour{30, 90, 220};
    static inline const QColor kTrackColour{0, 150, 60};
    static inline const QColor kGridColour{200, 200, 200};

    explicit PreviewPlot(QWidget* parent = nullptr);

    void setContent(window::PlotContent content);

    // The frame drawn last; empty when there was nothing to draw.
    const std::optional<window::PlotFrame>& frame() const { return frame_; }
    // The rectangle of the map inside the widget (the labels lie outside it).
    QRectF mapRect() const;
    QString note() const { return QString::fromStdString(content_.note); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void draw(QPainter& p);

    window::PlotContent content_;
    std::optional<window::PlotFrame> frame_;
    QImage cache_;  // the drawing at the widget's size
};

}  // namespace dedevuru::gui
