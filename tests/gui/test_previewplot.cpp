// The preview's parts on their own: grid steps and labels, the fitted frame,
// the degree-minute and time texts of the summary, the summary columns, and
// the drawing rendered to an image.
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
const QString kDeg = QString(QChar(0x00B0));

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
            if (map.contains(QPointF(x + 0.5, y + 0.5))) {
                ++n.inside;
                n.where = n.where.united(QRect(x, y, 1, 1));
            } else {
                ++n.outside;
            }
        }
    return n;
}

QImage Render(PreviewPlot& plot) {
    QImage img(plot.size(), QImage::Format_RGB32);
    img.fill(Qt::black);
    plot.render(&img);
    return img;
}
}  // namespace

class PreviewPlotTest : public QObject {
    Q_OBJECT
private slots:
    void gridSteps_data();
    void gridSteps();
    void gridLabels_data();
    void gridLabels();
    void summaryTexts();
    void singlePointGetsAFrame();
    void frameTakesTheAreasProportions();
    void frameStaysBetweenThePoles();
    void plotDrawsTrackWaypointsAndGrid();
    void plotOfASinglePoint();
    void plotWithoutPositions();
    void panelShowsASummary();
    void panelShowsAFailureInRed();
};

void PreviewPlotTest::gridSteps_data() {
    QTest::addColumn<double>("span");           // degrees
    QTest::addColumn<double>("stepMinutes");
    QTest::newRow("tiny, below every step") << 0.0001 << 0.01;
    QTest::newRow("least plot span 0.2'") << 0.2 / 60 << 0.05;
    QTest::newRow("30' takes six 5' lines") << 0.5 << 5.0;
    QTest::newRow("just over 30'") << 0.51 << 10.0;
    QTest::newRow("3 degrees") << 3.0 << 30.0;
    QTest::newRow("10 degrees") << 10.0 << 120.0;
    QTest::newRow("the whole globe") << 360.0 << 5400.0;
}

void PreviewPlotTest::gridSteps() {
    QFETCH(double, span);
    QFETCH(double, stepMinutes);
    QCOMPARE(GridStep(span) * 60, stepMinutes);
}

void PreviewPlotTest::gridLabels_data() {
    QTest::addColumn<double>("degrees");
    QTest::addColumn<bool>("latitude");
    QTest::addColumn<double>("stepMinutes");
    QTest::addColumn<QString>("label");
    QTest::newRow("whole degrees") << 60.0 << true << 60.0 << "60" + kDeg + "N";
    QTest::newRow("minutes") << 60.5 << true << 10.0 << "60" + kDeg + "30'N";
    QTest::newRow("tenths of a minute") << 60.391 << true << 0.1 << "60" + kDeg + "23.5'N";
    QTest::newRow("hundredths, south") << -0.5 / 60 << true << 0.05 << "0" + kDeg + "00.50'S";
    QTest::newRow("west") << -5.75 << false << 15.0 << "5" + kDeg + "45'W";
    QTest::newRow("rounds up to the next degree") << 59.99999 << true << 1.0 << "60" + kDeg + "00'N";
    QTest::newRow("equator") << 0.0 << true << 60.0 << "0" + kDeg;
    QTest::newRow("meridian 180") << 180.0 << false << 2700.0 << "180" + kDeg;
    QTest::newRow("beyond 180 reads west") << 190.0 << false << 600.0 << "170" + kDeg + "W";
    QTest::newRow("below -180 reads east") << -190.0 << false << 600.0 << "170" + kDeg + "E";
}

void PreviewPlotTest::gridLabels() {
    QFETCH(double, degrees);
    QFETCH(bool, latitude);
    QFETCH(double, stepMinutes);
    QFETCH(QString, label);
    QCOMPARE(GridLabel(degrees, latitude, stepMinutes / 60), label);
}

void PreviewPlotTest::summaryTexts() {
    const std::pair<QString, QString> texts[] = {
        {DegMinText(60 + 23.45678 / 60, true), "60" + kDeg + "23.457'N"},
        {DegMinText(-(121 + 52.34567 / 60), false), "121" + kDeg + "52.346'W"},
        {DegMinText(5 + 12.25 / 60, false), "5" + kDeg + "12.250'E"},
        {DegMinText(-(59 + 59.9996 / 60), true), "60" + kDeg + "00.000'S"},
        {DegMinText(0, true), "0" + kDeg + "00.000'"},
        {UtcText(1262304000), "2010-01-01 00:00:00 UTC"},
        {UtcText(-1), "1969-12-31 23:59:59 UTC"},
        {CountText(0, 0), "0"},
        {CountText(1, 1), "1 (1 point)"},
        {CountText(4, 10), "4 (10 points)"},
        {FormatText(FileFormat::OlexGzip), "Olex (gzip)"},
        {FormatText(FileFormat::Rova), "ROVA"},
    };
    for (const auto& [got, want] : texts) QCOMPARE(got, want);
}

void PreviewPlotTest::singlePointGetsAFrame() {
    // One point at 60N: the least span north-south, twice that east-west
    // (cos 60 = 1/2) on a square area, centred on the point.
    PlotFrame f = FitFrame({60, 60, 5, 5}, 400, 400);
    const double half = 0.1 / 60;
    QVERIFY(std::fabs(f.Shown.South - (60 - half)) < 1e-9);
    QVERIFY(std::fabs(f.Shown.North - (60 + half)) < 1e-9);
    QVERIFY(std::fabs(f.Shown.West - (5 - 2 * half)) < 1e-9);
    QVERIFY(std::fabs(f.Shown.East - (5 + 2 * half)) < 1e-9);
    QCOMPARE(f.LatStep * 60, 0.05);
    QCOMPARE(f.LonStep * 60, 0.1);
}

void PreviewPlotTest::frameTakesTheAreasProportions() {
    // 10 x 10 degrees at the equator on an area twice as wide as high: the
    // data and 8% on each side north-south (11.6 degrees), and east-west
    // 11.6 * 2 / cos(5 degrees) = 23.2884 degrees.
    PlotFrame f = FitFrame({0, 10, 0, 10}, 200, 100);
    QVERIFY(std::fabs(f.Shown.South - -0.8) < 1e-9);
    QVERIFY(std::fabs(f.Shown.North - 10.8) < 1e-9);
    QVERIFY(std::fabs((f.Shown.East - f.Shown.West) - 23.2884) < 1e-3);
    QVERIFY(std::fabs((f.Shown.East + f.Shown.West) / 2 - 5) < 1e-9);
    QCOMPARE(f.LatStep, 2.0);
    QCOMPARE(f.LonStep, 5.0);
}

void PreviewPlotTest::frameStaysBetweenThePoles() {
    PlotFrame north = FitFrame({85, 89.9, 0, 1}, 100, 400);
    QVERIFY(north.Shown.North <= 90);
    QVERIFY(north.Shown.South <= 85);
    PlotFrame south = FitFrame({-89.9, -85, 0, 1}, 100, 400);
    QVERIFY(south.Shown.South >= -90);
    QVERIFY(south.Shown.North >= -85);
    PlotFrame world = FitFrame({-80, 80, -180, 180}, 400, 100);
    QVERIFY(world.Shown.East - world.Shown.West <= 360 + 1e-9);
}

void PreviewPlotTest::plotDrawsTrackWaypointsAndGrid() {
    PreviewPlot plot;
    plot.resize(320, 300);
    FileGeometry g;
    // A straight track across the box: its middle is the middle of the map.
    g.Tracks.push_back({{60.0, 5.0}, {60.1, 5.2}});
    // A waypoint at the box's south-west corner, so in the lower left.
    g.Waypoints.push_back({60.0, 5.0});
    plot.setContent(g, std::nullopt, "No positions");
    QImage img = Render(plot);
    QRectF map = plot.mapRect();
    QVERIFY(map.width() > 100 && map.height() > 100);
    QVERIFY(plot.frame().has_value());

    PixelCount track = CountPixels(img, map, PreviewPlot::kTrackColour);
    QVERIFY2(track.inside > 50, qPrintable(QString::number(track.inside)));
    QPoint centre = map.center().toPoint();
    bool onTrack = false;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            onTrack = onTrack || Near(img.pixelColor(centre + QPoint(dx, dy)), PreviewPlot::kTrackColour);
    QVERIFY(onTrack);

    PixelCount mark = CountPixels(img, map, PreviewPlot::kWaypointColour);
    QVERIFY(mark.inside > 10);
    QVERIFY(mark.where.center().x() < map.center().x());
    QVERIFY(mark.where.center().y() > map.center().y());
    QCOMPARE(CountPixels(img, map, PreviewPlot::kRouteColour).inside, 0);

    // Grid lines run across the map: a row of grid colour at least half its width.
    int gridRows = 0;
    for (int y = static_cast<int>(map.top()) + 1; y < static_cast<int>(map.bottom()); ++y) {
        int n = 0;
        for (int x = static_cast<int>(map.left()) + 1; x < static_cast<int>(map.right()); ++x)
            n += Near(img.pixelColor(x, y), PreviewPlot::kGridColour, 12) ? 1 : 0;
        if (n > map.width() / 2) ++gridRows;
    }
    QVERIFY2(gridRows >= 2, qPrintable(QString::number(gridRows)));
}

void PreviewPlotTest::plotOfASinglePoint() {
    PreviewPlot plot;
    plot.resize(300, 300);
    FileGeometry g;
    g.Waypoints.push_back({-33.9, 151.2});
    plot.setContent(g, std::nullopt, {});
    QImage img = Render(plot);
    QRectF map = plot.mapRect();
    PixelCount mark = CountPixels(img, map, PreviewPlot::kWaypointColour);
    QVERIFY(mark.inside > 10);
    QVERIFY((mark.where.center() - map.center().toPoint()).manhattanLength() <= 3);
    QVERIFY(plot.frame()->Shown.North - plot.frame()->Shown.South >= kMinPlotSpan - 1e-12);
}

void PreviewPlotTest::plotWithoutPositions() {
    PreviewPlot plot;
    plot.resize(300, 300);
    plot.setContent({}, std::nullopt, "No positions");
    QImage img = Render(plot);
    QVERIFY(!plot.frame().has_value());
    QCOMPARE(plot.note(), QString("No positions"));
    for (const QColor& c : {PreviewPlot::kTrackColour, PreviewPlot::kWaypointColour, PreviewPlot::kRouteColour})
        QCOMPARE(CountPixels(img, QRectF(img.rect()), c).inside, 0);
}

void PreviewPlotTest::panelShowsASummary() {
    PreviewPanel panel;
    FileSummary s;
    s.Format = FileFormat::Rova;
    s.Waypoints = 3;
    s.Routes = 2;
    s.RoutePoints = 5;
    s.Tracks = 1;
    s.TrackPoints = 1;
    s.FirstTime = 1262304000;
    s.LastTime = 1262390400;
    s.South = -(59 + 5.1 / 60);
    s.North = 60.4;
    s.West = -(121 + 52.34567 / 60);
    s.East = 5.2;
    s.Warnings = {"w1", "w2", "w3", "Symbol \xC5sen", "w5"};  // code page 1252
    panel.showSummary(PreviewSide::Source, "/data/trip.gps", s);
    const std::pair<PreviewRow, QString> rows[] = {
        {PreviewRow::File, "trip.gps"},
        {PreviewRow::Format, "ROVA"},
        {PreviewRow::Waypoints, "3"},
        {PreviewRow::Routes, "2 (5 points)"},
        {PreviewRow::Tracks, "1 (1 point)"},
        {PreviewRow::FirstTime, "2010-01-01 00:00:00 UTC"},
        {PreviewRow::LastTime, "2010-01-02 00:00:00 UTC"},
        {PreviewRow::Latitude, "59" + kDeg + "05.100'S to 60" + kDeg + "24.000'N"},
        {PreviewRow::Longitude, "121" + kDeg + "52.346'W to 5" + kDeg + "12.000'E"},
        {PreviewRow::Notes, "w1\nw2\n(3 more warnings)"},
    };
    for (const auto& [row, text] : rows) QCOMPARE(panel.text(PreviewSide::Source, row), text);
    QVERIFY(!panel.failed(PreviewSide::Source));
    for (const auto& [row, text] : rows) QCOMPARE(panel.text(PreviewSide::Target, row), QString());

    s.Warnings = {"Symbol \xC5sen"};
    panel.showSummary(PreviewSide::Target, "/data/trip.gz", s, "The first of 2 files matching the pattern.");
    QCOMPARE(panel.text(PreviewSide::Target, PreviewRow::Notes),
             QString::fromUtf8("The first of 2 files matching the pattern.\nSymbol \xC3\x85sen"));

    FileSummary none;
    panel.showSummary(PreviewSide::Target, "/data/empty.olx", none);
    QCOMPARE(panel.text(PreviewSide::Target, PreviewRow::Latitude), QString("-"));
    QCOMPARE(panel.text(PreviewSide::Target, PreviewRow::FirstTime), QString("-"));
    QCOMPARE(panel.text(PreviewSide::Target, PreviewRow::Routes), QString("0"));
    QCOMPARE(panel.text(PreviewSide::Target, PreviewRow::Notes), QString("None"));
}

void PreviewPlotTest::panelShowsAFailureInRed() {
    PreviewPanel panel;
    FileSummary s;
    s.Code = rc::NotRova;
    panel.showSummary(PreviewSide::Source, "/data/x.gps", s);
    QVERIFY(panel.failed(PreviewSide::Source));
    QCOMPARE(panel.text(PreviewSide::Source, PreviewRow::Notes), QString("Not a ROVA format file"));
    QCOMPARE(panel.text(PreviewSide::Source, PreviewRow::Format), QString());
    auto* notes = panel.findChild<QLabel*>("previewNotesSource");
    QVERIFY(notes);
    QCOMPARE(notes->palette().color(QPalette::WindowText), QColor(Qt::red));

    // A read that stopped after some points: what was read, and why it stopped.
    s.Code = rc::SourceFormat;
    s.Reason = "Line 7: no position";
    s.Waypoints = 4;
    panel.showSummary(PreviewSide::Source, "/data/x.gps", s);
    QVERIFY(panel.failed(PreviewSide::Source));
    QCOMPARE(panel.text(PreviewSide::Source, PreviewRow::Waypoints), QString("4"));
    QCOMPARE(panel.text(PreviewSide::Source, PreviewRow::Notes), QString("Line 7: no position"));

    // A long reason is cut short in the panel and whole in the tooltip.
    const QString longReason = "Could not open source file /a/very/long/folder/name/of/many/parts/trip.gz: No such file";
    panel.showFailure(PreviewSide::Source, "/a/trip.gz", longReason);
    QCOMPARE(notes->text(), longReason.left(63) + QChar(0x2026));
    QCOMPARE(notes->toolTip(), longReason);

    panel.showSummary(PreviewSide::Source, "/data/y.gps", FileSummary{});
    QVERIFY(!panel.failed(PreviewSide::Source));
    QVERIFY(notes->palette().color(QPalette::WindowText) != QColor(Qt::red));
}

DEDEVURU_GUI_TEST_MAIN(PreviewPlotTest)
#include "test_previewplot.moc"
