// The preview's widgets on their own: the drawing rendered to an image, and
// the summary columns with their tooltips and the red of a failure.
#include <QImage>
#include <QLabel>
#include <cmath>

#include "guitestsupport.h"
#include "previewpanel.h"
#include "previewplot.h"

using namespace dedevuru;
using namespace dedevuru::gui;
using namespace dedevuru::guitest;

namespace {
// Built from the code point, so the expected text does not depend on how this source file is
// encoded.
const QString kDeg = QString(QChar(0x00B0));

// Sums the differences of the three channels, ignores alpha and includes the limit: channels off
// by 10, 10 and 20 make 40 and still match.
bool Near(const QColor& a, const QColor& b, int tolerance = 40) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tolerance;
}

struct PixelCount {
    int inside = 0;
    int outside = 0;
    QRect where;  // bounding rectangle of the pixels found inside
};

PixelCount CountPixels(const QImage& img, const QRectF& map, const QColor& colour) {
    PixelCount n;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (!Near(img.pixelColor(x, y), colour)) continue;
            // Pixel (x, y) covers the square from x to x + 1, so its centre decides which side of
            // the map's edge it belongs to.
            if (map.contains(QPointF(x + 0.5, y + 0.5))) {
                ++n.inside;
                // A default QRect is null and united() then returns the other rectangle, so the
                // first match sets the bounds instead of stretching them from the origin.
                n.where = n.where.united(QRect(x, y, 1, 1));
            } else {
                ++n.outside;
            }
        }
    return n;
}

// Draws the widget without showing it. The image takes the widget's size, so resize() must come
// first, and one image pixel is one widget unit, which lets mapRect() be used on it directly.
QImage Render(PreviewPlot& plot) {
    QImage img(plot.size(), QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels; the fill gives those the widget leaves unpainted a
    // known colour.
    img.fill(Qt::black);
    plot.render(&img);
    return img;
}
}  // namespace

// Qt Test runs each private slot as a test. Each builds its own widget, so no state passes between
// them, and a failed QVERIFY or QCOMPARE returns from its slot at once.
class PreviewPlotTest : public QObject {
    Q_OBJECT
private slots:
    void plotDrawsTrackWaypointsAndGrid();
    void plotOfASinglePoint();
    void plotWithoutPositions();
    void panelShowsAColumn();
};

void PreviewPlotTest::plotDrawsTrackWaypointsAndGrid() {
    PreviewPlot plot;
    plot.resize(320, 300);
    FileGeometry g;
    // A straight track across the box: its middle is the middle of the map.
    g.Tracks.push_back({{60.0, 5.0}, {60.1, 5.2}});
    // A waypoint at the box's south-west corner, so in the lower left.
    g.Waypoints.push_back({60.0, 5.0});
    plot.setContent(window::GeometryPlot(g, std::nullopt, "No positions"));
    QImage img = Render(plot);
    QRectF map = plot.mapRect();
    QVERIFY(map.width() > 100 && map.height() > 100);
    QVERIFY(plot.frame().has_value());

    PixelCount track = CountPixels(img, map, PreviewPlot::kTrackColour);
    QVERIFY2(track.inside > 50, qPrintable(QString::number(track.inside)));
    QPoint centre = map.center().toPoint();
    bool onTrack = false;
    // Searches 5 by 5 pixels, since rounding the centre to whole pixels and smoothing the line can
    // move it off the exact pixel.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            onTrack = onTrack || Near(img.pixelColor(centre + QPoint(dx, dy)), PreviewPlot::kTrackColour);
    QVERIFY(onTrack);

    PixelCount mark = CountPixels(img, map, PreviewPlot::kWaypointColour);
    QVERIFY(mark.inside > 10);
    QVERIFY(mark.where.center().x() < map.center().x());
    // Image y grows downwards, so south means a larger y.
    QVERIFY(mark.where.center().y() > map.center().y());
    QCOMPARE(CountPixels(img, map, PreviewPlot::kRouteColour).inside, 0);

    // Grid lines run across the map: a row of grid colour at least half its width.
    int gridRows = 0;
    // Starts and stops inside the map, keeping its border rows out of the count.
    for (int y = static_cast<int>(map.top()) + 1; y < static_cast<int>(map.bottom()); ++y) {
        int n = 0;
        for (int x = static_cast<int>(map.left()) + 1; x < static_cast<int>(map.right()); ++x)
            n += Near(img.pixelColor(x, y), PreviewPlot::kGridColour, 12) ? 1 : 0;
        // A vertical grid line adds only its own thickness to a row, so only a horizontal one
        // passes: a map 240 wide needs more than 120 matches.
        if (n > map.width() / 2) ++gridRows;
    }
    QVERIFY2(gridRows >= 2, qPrintable(QString::number(gridRows)));
}

void PreviewPlotTest::plotOfASinglePoint() {
    PreviewPlot plot;
    plot.resize(300, 300);
    FileGeometry g;
    g.Waypoints.push_back({-33.9, 151.2});
    plot.setContent(window::GeometryPlot(g, std::nullopt, {}));
    QImage img = Render(plot);
    QRectF map = plot.mapRect();
    PixelCount mark = CountPixels(img, map, PreviewPlot::kWaypointColour);
    QVERIFY(mark.inside > 10);
    // The box of a single point has no extent, so the mark belongs in the middle, give or take 3
    // pixels of horizontal and vertical offset added together.
    QVERIFY((mark.where.center() - map.center().toPoint()).manhattanLength() <= 3);
    // The small allowance absorbs floating-point rounding in the subtraction.
    QVERIFY(plot.frame()->Shown.North - plot.frame()->Shown.South >= window::kMinPlotSpan - 1e-12);
}

void PreviewPlotTest::plotWithoutPositions() {
    PreviewPlot plot;
    plot.resize(300, 300);
    plot.setContent(window::GeometryPlot({}, std::nullopt, "No positions"));
    QImage img = Render(plot);
    QVERIFY(!plot.frame().has_value());
    QCOMPARE(plot.note(), QString("No positions"));
    // Passing the whole image as the map makes inside count every pixel, margins included.
    for (const QColor& c : {PreviewPlot::kTrackColour, PreviewPlot::kWaypointColour, PreviewPlot::kRouteColour})
        QCOMPARE(CountPixels(img, QRectF(img.rect()), c).inside, 0);
}

void PreviewPlotTest::panelShowsAColumn() {
    PreviewPanel panel;
    window::PreviewColumn c;
    for (int r = 0; r < window::kPreviewRows; ++r) c.text[static_cast<std::size_t>(r)] = "row " + std::to_string(r);
    // The literal is split because a hex escape takes in all hex digits that follow: unsplit, the
    // 23 would become part of the escape.
    c.text[static_cast<std::size_t>(PreviewRow::Latitude)] = "60\xC2\xB0" "23.457'N";
    c.fileTip = "/data/trip.gps";
    c.notesTip = "the whole notes";
    c.failed = true;
    panel.showColumn(PreviewSide::Source, c);
    for (int r = 0; r < window::kPreviewRows; ++r)
        if (r != static_cast<int>(PreviewRow::Latitude))
            QCOMPARE(panel.text(PreviewSide::Source, static_cast<PreviewRow>(r)), QString("row %1").arg(r));
    QCOMPARE(panel.text(PreviewSide::Source, PreviewRow::Latitude), "60" + kDeg + "23.457'N");
    QCOMPARE(panel.toolTip(PreviewSide::Source, PreviewRow::File), QString("/data/trip.gps"));
    QCOMPARE(panel.toolTip(PreviewSide::Source, PreviewRow::Notes), QString("the whole notes"));
    QVERIFY(panel.failed(PreviewSide::Source));
    auto* notes = panel.findChild<QLabel*>("previewNotesSource");
    QVERIFY(notes);
    QCOMPARE(notes->palette().color(QPalette::WindowText), QColor(Qt::red));
    // Filling one side must leave the other side's texts empty.
    for (int r = 0; r < window::kPreviewRows; ++r)
        QCOMPARE(panel.text(PreviewSide::Target, static_cast<PreviewRow>(r)), QString());

    // The label found earlier is checked again, so the panel has to restore its colour in place,
    // not replace the label.
    panel.showColumn(PreviewSide::Source, window::EmptyColumn());
    QVERIFY(!panel.failed(PreviewSide::Source));
    QVERIFY(notes->palette().color(QPalette::WindowText) != QColor(Qt::red));
    QCOMPARE(panel.toolTip(PreviewSide::Source, PreviewRow::File), QString());
    QCOMPARE(panel.text(PreviewSide::Source, PreviewRow::Notes), QString());
}

DEDEVURU_GUI_TEST_MAIN(PreviewPlotTest)
#include "test_previewplot.moc"
