// The preview's drawing; see previewplot.h.
#include "previewplot.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>

namespace dedevuru::gui {

namespace {
// Paints a file's projected waypoints, routes and tracks with a grid and a legend, through an
// image kept between paints. setContent drops that image and asks for a repaint; paintEvent then
// runs draw, which has ProjectPlot turn the content into pixel positions inside mapRect and paints
// them in layers. The frame from the projection is kept in frame_, so frame() is empty between
// setContent and the next paint.
double Clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

QPolygonF Polygon(const std::vector<window::PixelPoint>& line) {
    QPolygonF poly;
    poly.reserve(static_cast<qsizetype>(line.size()));
    for (const window::PixelPoint& p : line) poly << QPointF(p.x, p.y);
    return poly;
}
}  // namespace

PreviewPlot::PreviewPlot(QWidget* parent) : QWidget(parent) {
    setObjectName("previewplot");
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize PreviewPlot::sizeHint() const { return {380, 380}; }
QSize PreviewPlot::minimumSizeHint() const { return {260, 220}; }

void PreviewPlot::setContent(window::PlotContent content) {
    content_ = std::move(content);
    frame_.reset();
    cache_ = {};
    update();
}

QRectF PreviewPlot::mapRect() const {
    QFontMetricsF fm(font());
    // The left margin fits the text 89°59.99'N plus 8 pixels, so the map does not shift with the
    // labels in use.
    double left = fm.horizontalAdvance(QString("89") + QChar(0x00B0) + "59.99'N") + 8;
    double top = fm.height() + 6;
    double bottom = fm.height() + 6;
    // The lower bound of 1 keeps the map from getting a zero or negative size in a tiny widget.
    // With a left margin of 70, a font height of 16 and a widget of 400 by 300, the map is 322 by
    // 256 at (70, 22).
    return QRectF(left, top, std::max(1.0, width() - left - 8), std::max(1.0, height() - top - bottom));
}

void PreviewPlot::paintEvent(QPaintEvent*) {
    // A large file's drawing takes a while; it is made again only when the
    // content or the size changes, not for every exposure.
    qreal dpr = devicePixelRatioF();
    // The image is measured in device pixels: a widget of 380 by 380 at a ratio of 1.5 needs 570
    // by 570. Moving to a screen with another ratio therefore also causes a redraw.
    if (cache_.isNull() || cache_.size() != size() * dpr) {
        cache_ = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        // The ratio is set before the painter opens, so draw can work in widget coordinates
        // whatever the screen's scale.
        cache_.setDevicePixelRatio(dpr);
        QPainter cp(&cache_);
        draw(cp);
    }
    QPainter p(this);
    p.drawImage(0, 0, cache_);
}

void PreviewPlot::draw(QPainter& p) {
    p.setFont(font());
    p.fillRect(rect(), Qt::white);
    QRectF map = mapRect();
    QFontMetricsF fm(font());
    const QColor ink(90, 90, 90);
    std::optional<window::PlotPicture> pic =
        window::ProjectPlot(content_, {map.left(), map.top(), map.width(), map.height()});
    // Without a picture the frame is dropped too, so frame() cannot describe an earlier drawing;
    // the content's note fills the empty map.
    if (!pic) {
        frame_.reset();
        p.setPen(QPen(QColor(160, 160, 160), 1));
        p.drawRect(map);
        p.setPen(ink);
        p.drawText(map, Qt::AlignCenter | Qt::TextWordWrap, note());
        return;
    }
    frame_ = pic->frame;

    // The grid, labelled outside the map: latitudes on the left, longitudes below.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const window::GridLine& l : pic->latitudes) {
        p.setPen(QPen(kGridColour, 1));
        p.drawLine(QPointF(map.left(), l.at), QPointF(map.right(), l.at));
        p.setPen(ink);
        // The label is centred on its line but held inside the widget: a line at 5 with a font
        // height of 16 would start at -3 and is moved to 0.
        double ty = Clamp(l.at - fm.height() / 2, 0, height() - fm.height());
        p.drawText(QRectF(0, ty, map.left() - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromStdString(l.label));
    }
    for (const window::GridLine& l : pic->longitudes) {
        p.setPen(QPen(kGridColour, 1));
        p.drawLine(QPointF(l.at, map.top()), QPointF(l.at, map.bottom()));
        p.setPen(ink);
        QString label = QString::fromStdString(l.label);
        double w = fm.horizontalAdvance(label);
        double tx = Clamp(l.at - w / 2, 0, width() - w);
        p.drawText(QRectF(tx, map.bottom() + 3, w + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop, label);
    }

    p.save();
    // The clip keeps thick strokes and marks out of the label margins. The restore below lifts it
    // before the border and legend are drawn.
    p.setClipRect(map);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kTrackColour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const auto& track : pic->tracks) {
        QPolygonF poly = Polygon(track);
        // A polyline needs two points to show anything, so a track of one point is drawn as a dot.
        if (poly.size() == 1)
            p.drawPoint(poly.front());
        else
            p.drawPolyline(poly);
    }
    for (const auto& route : pic->routes) {
        QPolygonF poly = Polygon(route);
        p.setPen(QPen(kRouteColour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(poly);
        p.setPen(Qt::NoPen);
        p.setBrush(kRouteColour);
        // Each route point gets its own dot, which also makes a route of a single point visible.
        for (const QPointF& pt : poly) p.drawEllipse(pt, 2.5, 2.5);
    }
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(kWaypointColour);
    for (const window::PixelPoint& pt : pic->waypoints) p.drawEllipse(QPointF(pt.x, pt.y), 4, 4);
    p.restore();

    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(map);

    // The legend of what the drawing holds, above the map, ending at its right.
    double x = map.right();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Entries are placed from right to left, hence the reverse walk that keeps their reading
    // order. With the right edge at 392 and a text 50 wide, the text starts at 342, its mark at
    // 322, and the next entry ends at 310.
    for (auto it = pic->legend.rbegin(); it != pic->legend.rend(); ++it) {
        QString text = tr(it->second.c_str());
        QColor colour = it->first == window::PlotLayer::Waypoints ? kWaypointColour
                        : it->first == window::PlotLayer::Routes  ? kRouteColour
                                                                  : kTrackColour;
        double w = fm.horizontalAdvance(text);
        x -= w;
        p.setPen(ink);
        p.drawText(QRectF(x, 2, w + 1, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        double cy = 2 + fm.height() / 2;
        x -= 20;
        if (it->first != window::PlotLayer::Waypoints) {
            p.setPen(QPen(colour, 2));
            p.drawLine(QPointF(x, cy), QPointF(x + 16, cy));
        } else {
            p.setPen(QPen(Qt::white, 1));
            p.setBrush(colour);
            p.drawEllipse(QPointF(x + 8, cy), 4, 4);
            p.setBrush(Qt::NoBrush);
        }
        x -= 12;
    }
}

}  // namespace dedevuru::gui
