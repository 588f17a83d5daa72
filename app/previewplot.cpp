// The preview's drawing; see previewplot.h.
#include "previewplot.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace dedevuru::gui {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Grid steps in minutes of arc, as charts use them.
constexpr double kStepMinutes[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5,  1,    2,    5,    10,
                                   15,   30,   60,   120, 300, 600, 900, 1800, 2700, 5400};
constexpr double kMargin = 0.08;
constexpr int kMaxGridLines = 6;

double Clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// Keeps a span of the given width inside [lo, hi], moving it rather than
// shrinking it when it fits.
void KeepInside(double& a, double& b, double lo, double hi) {
    if (b - a >= hi - lo) {
        a = lo;
        b = hi;
    } else if (a < lo) {
        b += lo - a;
        a = lo;
    } else if (b > hi) {
        a -= b - hi;
        b = hi;
    }
}

// Index range of the grid lines within [lo, hi] for a step; a small
// tolerance keeps a line that lies on the edge.
std::pair<long long, long long> GridIndexes(double lo, double hi, double step) {
    double eps = step * 1e-9;
    return {static_cast<long long>(std::ceil((lo - eps) / step)), static_cast<long long>(std::floor((hi + eps) / step))};
}
}  // namespace

double GridStep(double span) {
    for (double minutes : kStepMinutes) {
        double step = minutes / 60;
        if (span / step <= kMaxGridLines + 1e-9) return step;
    }
    return kStepMinutes[std::size(kStepMinutes) - 1] / 60;
}

QString GridLabel(double degrees, bool latitude, double step) {
    if (!latitude) {
        // Longitudes read within (-180, 180].
        degrees = std::fmod(degrees, 360.0);
        if (degrees > 180) degrees -= 360;
        if (degrees <= -180) degrees += 360;
    }
    // In hundredths of a minute, so 59.999' never shows as 60'.
    long long hundredths = std::llround(std::fabs(degrees) * 6000);
    long long whole = hundredths / 6000;
    long long rest = hundredths % 6000;
    double stepMinutes = step * 60;
    QString text = QString::number(whole) + QChar(0x00B0);
    if (stepMinutes < 60 - 1e-9) {
        int decimals = stepMinutes >= 1 - 1e-9 ? 0 : stepMinutes >= 0.1 - 1e-9 ? 1 : 2;
        double minutes = static_cast<double>(rest) / 100;
        text += QString("%1").arg(minutes, decimals ? 3 + decimals : 2, 'f', decimals, QChar('0')) + "'";
    }
    bool noLetter = hundredths == 0 || (!latitude && hundredths == 180LL * 6000);
    if (!noLetter) text += degrees > 0 ? (latitude ? "N" : "E") : (latitude ? "S" : "W");
    return text;
}

PlotFrame FitFrame(const GeoBox& data, double areaWidth, double areaHeight) {
    areaWidth = std::max(areaWidth, 1.0);
    areaHeight = std::max(areaHeight, 1.0);
    double midLat = Clamp((data.South + data.North) / 2, -85, 85);
    // East-west degrees are shorter away from the equator.
    double k = std::max(std::cos(midLat * kPi / 180), 0.05);
    double latSpan = std::max((data.North - data.South) * (1 + 2 * kMargin), kMinPlotSpan);
    double lonSpan = std::max((data.East - data.West) * (1 + 2 * kMargin), kMinPlotSpan);
    // Widen one direction so one degree north looks as long as it is.
    double ratio = areaWidth / areaHeight;
    if (lonSpan * k / latSpan < ratio)
        lonSpan = latSpan * ratio / k;
    else
        latSpan = lonSpan * k / ratio;
    double midLon = (data.West + data.East) / 2;
    double midLatBox = (data.South + data.North) / 2;
    PlotFrame f;
    f.Shown.South = midLatBox - latSpan / 2;
    f.Shown.North = midLatBox + latSpan / 2;
    f.Shown.West = midLon - lonSpan / 2;
    f.Shown.East = midLon + lonSpan / 2;
    KeepInside(f.Shown.South, f.Shown.North, -90, 90);
    if (f.Shown.East - f.Shown.West > 360) {
        f.Shown.West = midLon - 180;
        f.Shown.East = midLon + 180;
    }
    f.LatStep = GridStep(f.Shown.North - f.Shown.South);
    f.LonStep = GridStep(f.Shown.East - f.Shown.West);
    return f;
}

std::optional<GeoBox> BoxOf(const FileGeometry& geometry) {
    std::optional<GeoBox> box;
    auto add = [&box](const GeoPoint& p) {
        if (!box) {
            box = GeoBox{p.Lat, p.Lat, p.Lon, p.Lon};
            return;
        }
        box->South = std::min(box->South, p.Lat);
        box->North = std::max(box->North, p.Lat);
        box->West = std::min(box->West, p.Lon);
        box->East = std::max(box->East, p.Lon);
    };
    for (const GeoPoint& p : geometry.Waypoints) add(p);
    for (const auto& line : geometry.Routes)
        for (const GeoPoint& p : line) add(p);
    for (const auto& line : geometry.Tracks)
        for (const GeoPoint& p : line) add(p);
    return box;
}

PreviewPlot::PreviewPlot(QWidget* parent) : QWidget(parent) {
    setObjectName("previewplot");
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize PreviewPlot::sizeHint() const { return {380, 380}; }
QSize PreviewPlot::minimumSizeHint() const { return {260, 220}; }

void PreviewPlot::setContent(FileGeometry geometry, std::optional<GeoBox> box, const QString& emptyNote) {
    geometry_ = std::move(geometry);
    std::optional<GeoBox> own = BoxOf(geometry_);
    box_ = box ? box : own;
    note_ = box_ ? QString() : emptyNote;
    frame_.reset();
    cache_ = {};
    update();
}

void PreviewPlot::clear(const QString& note) {
    geometry_ = {};
    box_.reset();
    frame_.reset();
    note_ = note;
    cache_ = {};
    update();
}

QRectF PreviewPlot::mapRect() const {
    QFontMetricsF fm(font());
    double left = fm.horizontalAdvance(QString("89") + QChar(0x00B0) + "59.99'N") + 8;
    double top = fm.height() + 6;
    double bottom = fm.height() + 6;
    return QRectF(left, top, std::max(1.0, width() - left - 8), std::max(1.0, height() - top - bottom));
}

void PreviewPlot::paintEvent(QPaintEvent*) {
    // A large file's drawing takes a while; it is made again only when the
    // content or the size changes, not for every exposure.
    qreal dpr = devicePixelRatioF();
    if (cache_.isNull() || cache_.size() != size() * dpr) {
        cache_ = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        cache_.setDevicePixelRatio(dpr);
        QPainter cp(&cache_);
        Draw(cp);
    }
    QPainter p(this);
    p.drawImage(0, 0, cache_);
}

void PreviewPlot::Draw(QPainter& p) {
    p.setFont(font());
    p.fillRect(rect(), Qt::white);
    QRectF map = mapRect();
    QFontMetricsF fm(font());
    const QColor ink(90, 90, 90);
    if (!box_) {
        frame_.reset();
        p.setPen(QPen(QColor(160, 160, 160), 1));
        p.drawRect(map);
        p.setPen(ink);
        p.drawText(map, Qt::AlignCenter | Qt::TextWordWrap, note_);
        return;
    }
    PlotFrame f = FitFrame(*box_, map.width(), map.height());
    frame_ = f;
    const GeoBox& s = f.Shown;
    auto toPixel = [&](const GeoPoint& g) {
        return QPointF(map.left() + (g.Lon - s.West) / (s.East - s.West) * map.width(),
                       map.top() + (s.North - g.Lat) / (s.North - s.South) * map.height());
    };

    // The grid, labelled outside the map: latitudes on the left, longitudes below.
    p.setPen(QPen(kGridColour, 1));
    p.setRenderHint(QPainter::Antialiasing, false);
    auto [latFirst, latLast] = GridIndexes(s.South, s.North, f.LatStep);
    for (long long i = latFirst; i <= latLast; ++i) {
        double lat = static_cast<double>(i) * f.LatStep;
        double y = toPixel({lat, s.West}).y();
        p.setPen(QPen(kGridColour, 1));
        p.drawLine(QPointF(map.left(), y), QPointF(map.right(), y));
        p.setPen(ink);
        QString label = GridLabel(lat, true, f.LatStep);
        double ty = Clamp(y - fm.height() / 2, 0, height() - fm.height());
        p.drawText(QRectF(0, ty, map.left() - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter, label);
    }
    auto [lonFirst, lonLast] = GridIndexes(s.West, s.East, f.LonStep);
    for (long long i = lonFirst; i <= lonLast; ++i) {
        double lon = static_cast<double>(i) * f.LonStep;
        double x = toPixel({s.South, lon}).x();
        p.setPen(QPen(kGridColour, 1));
        p.drawLine(QPointF(x, map.top()), QPointF(x, map.bottom()));
        p.setPen(ink);
        QString label = GridLabel(lon, false, f.LonStep);
        double w = fm.horizontalAdvance(label);
        double tx = Clamp(x - w / 2, 0, width() - w);
        p.drawText(QRectF(tx, map.bottom() + 3, w + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop, label);
    }

    p.save();
    p.setClipRect(map);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Points closer than a pixel to the last one kept add nothing to a line.
    auto polyline = [&](const std::vector<GeoPoint>& line) {
        QPolygonF poly;
        poly.reserve(static_cast<qsizetype>(line.size()));
        for (const GeoPoint& g : line) {
            QPointF pt = toPixel(g);
            if (poly.isEmpty() || std::fabs(pt.x() - poly.back().x()) >= 1 || std::fabs(pt.y() - poly.back().y()) >= 1)
                poly << pt;
        }
        if (line.size() > 1 && poly.size() == 1) poly << toPixel(line.back());
        return poly;
    };
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kTrackColour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const auto& track : geometry_.Tracks) {
        QPolygonF poly = polyline(track);
        if (poly.size() == 1)
            p.drawPoint(poly.front());
        else
            p.drawPolyline(poly);
    }
    for (const auto& route : geometry_.Routes) {
        QPolygonF poly = polyline(route);
        p.setPen(QPen(kRouteColour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(poly);
        p.setPen(Qt::NoPen);
        p.setBrush(kRouteColour);
        for (const QPointF& pt : poly) p.drawEllipse(pt, 2.5, 2.5);
    }
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(kWaypointColour);
    // One mark per pixel: marks on the same pixel would hide each other.
    const int cols = static_cast<int>(map.width()) + 1;
    const int rows = static_cast<int>(map.height()) + 1;
    std::vector<bool> marked(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    for (const GeoPoint& g : geometry_.Waypoints) {
        QPointF pt = toPixel(g);
        int cx = static_cast<int>(pt.x() - map.left());
        int cy = static_cast<int>(pt.y() - map.top());
        if (cx >= 0 && cy >= 0 && cx < cols && cy < rows) {
            std::size_t at = static_cast<std::size_t>(cy) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(cx);
            if (marked[at]) continue;
            marked[at] = true;
        }
        p.drawEllipse(pt, 4, 4);
    }
    p.restore();

    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(map);

    // A legend of what the drawing holds, above the map.
    struct Key {
        bool present;
        QColor colour;
        QString text;
        bool line;
    };
    const Key keys[] = {{!geometry_.Waypoints.empty(), kWaypointColour, tr("Waypoints"), false},
                        {!geometry_.Routes.empty(), kRouteColour, tr("Routes"), true},
                        {!geometry_.Tracks.empty(), kTrackColour, tr("Tracks"), true}};
    double x = map.right();
    p.setRenderHint(QPainter::Antialiasing, true);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) {
        if (!it->present) continue;
        double w = fm.horizontalAdvance(it->text);
        x -= w;
        p.setPen(ink);
        p.drawText(QRectF(x, 2, w + 1, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, it->text);
        double cy = 2 + fm.height() / 2;
        x -= 20;
        if (it->line) {
            p.setPen(QPen(it->colour, 2));
            p.drawLine(QPointF(x, cy), QPointF(x + 16, cy));
        } else {
            p.setPen(QPen(Qt::white, 1));
            p.setBrush(it->colour);
            p.drawEllipse(QPointF(x + 8, cy), 4, 4);
            p.setBrush(Qt::NoBrush);
        }
        x -= 12;
    }
}

}  // namespace dedevuru::gui
