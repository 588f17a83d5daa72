// The preview in the main window: it appears for a source with the counts a
// conversion carries (counted by hand from the files and their golden
// conversions), follows the source box (typed after a pause, set at once),
// shows why a file cannot be read, previews a batch pattern's first file,
// and shows the target beside the source after a Convert. Stand-in readers
// show that a newer source cancels an older read, that only one read runs
// at a time, and that the window can be destroyed during a read.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "guitestsupport.h"
#include "previewpanel.h"
#include "previewplot.h"

using namespace dedevuru;
using namespace dedevuru::gui;
using namespace dedevuru::guitest;

namespace {
const QString kData = DEDEVURU_TESTDATA;
const QString kDeg = QString(QChar(0x00B0));
constexpr PreviewSide kSource = PreviewSide::Source;
constexpr PreviewSide kTarget = PreviewSide::Target;

using Rows = std::vector<std::pair<PreviewRow, QString>>;

// What tests/data/olex2rova/tracks.gz holds, as its golden conversion
// tracks.gps shows: waypoints W1 and W2 (00:08, 00:09), one route through
// them, three tracks of 2 + 3 + 2 points from 00:00 on (the point at 0 0 is
// left out); south-west corner 3623.45678 312.25 minutes, north-east
// 3721 421 minutes.
const Rows kTracksGz = {
    {PreviewRow::File, "tracks.gz"},
    {PreviewRow::Format, "Olex (gzip)"},
    {PreviewRow::Waypoints, "2"},
    {PreviewRow::Routes, "1 (2 points)"},
    {PreviewRow::Tracks, "3 (7 points)"},
    {PreviewRow::FirstTime, "2010-01-01 00:00:00 UTC"},
    {PreviewRow::LastTime, "2010-01-01 00:09:00 UTC"},
    {PreviewRow::Latitude, "60" + kDeg + "23.457'N to 62" + kDeg + "01.000'N"},
    {PreviewRow::Longitude, "5" + kDeg + "12.250'E to 7" + kDeg + "01.000'E"},
};

// tests/data/rova2olex/writer_example.gps: three waypoints, a route (which
// a ROVA-to-Olex conversion does not carry, see the golden .olx) and one
// track of two points; times of UTC+00:00 from 2010-01-01 00:00:00 to
// 2010-01-02 00:00:00; latitudes 59°05.1' to 60°24', longitudes
// 121°52.34567' W to 5°12.34567' E.
const Rows kWriterExampleGps = {
    {PreviewRow::File, "writer_example.gps"},
    {PreviewRow::Format, "ROVA"},
    {PreviewRow::Waypoints, "3"},
    {PreviewRow::Routes, "0 (not converted from ROVA)"},
    {PreviewRow::Tracks, "1 (2 points)"},
    {PreviewRow::FirstTime, "2010-01-01 00:00:00 UTC"},
    {PreviewRow::LastTime, "2010-01-02 00:00:00 UTC"},
    {PreviewRow::Latitude, "59" + kDeg + "05.100'N to 60" + kDeg + "24.000'N"},
    {PreviewRow::Longitude, "121" + kDeg + "52.346'W to 5" + kDeg + "12.346'E"},
};

QString Describe(PreviewPanel* p, PreviewSide side) {
    QString s;
    for (int r = 0; r < window::kPreviewRows; ++r) s += p->text(side, static_cast<PreviewRow>(r)) + " | ";
    return s;
}

// Waits until the side shows a finished read of the named file.
bool WaitFor(MainWindow& w, PreviewSide side, const QString& fileName) {
    PreviewPanel* p = w.previewPanel();
    return QTest::qWaitFor(
        [&] {
            return p->text(side, PreviewRow::File) == fileName && p->text(side, PreviewRow::Format) != "Reading..." &&
                   (!p->text(side, PreviewRow::Format).isEmpty() || !p->text(side, PreviewRow::Notes).isEmpty());
        },
        10000);
}

#define CHECK_ROWS(window, side, rows)                                                            \
    do {                                                                                         \
        for (const auto& [row, text] : rows)                                                     \
            QVERIFY2((window).previewPanel()->text(side, row) == text,                           \
                     qPrintable(Describe((window).previewPanel(), side) + " wanted " + text));   \
    } while (0)

// A stand-in reader: "slow" paths wait for the cancel flag (at most 10 s),
// others answer at once with the path's length as the waypoint count.
struct StandIn {
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> slowStarted{0};
    std::atomic<bool> slowSawCancel{false};
    std::atomic<int> slowCancelled{0};
    std::mutex m;
    std::vector<std::string> calls;

    window::SummarizeFn fn() {
        return [this](const Context& ctx, const std::string& path, FileGeometry*) {
            int now = ++running;
            for (int seen = mostAtOnce; now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) {
            }
            {
                std::lock_guard<std::mutex> lock(m);
                calls.push_back(path);
            }
            FileSummary s;
            s.Waypoints = path.size();
            if (path.find("slow") != std::string::npos) {
                ++slowStarted;
                for (int i = 0; i < 1000 && !ctx.convert.CancelRequested(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                slowSawCancel = ctx.convert.CancelRequested();
                if (slowSawCancel) ++slowCancelled;
            }
            --running;
            return s;
        };
    }
    std::vector<std::string> callList() {
        std::lock_guard<std::mutex> lock(m);
        return calls;
    }
};
}  // namespace

class PreviewTest : public QObject {
    Q_OBJECT
private slots:
    void appearsAndFollowsTheSource();
    void typedTextIsReadAfterAPause();
    void missingAndBadFilesSayWhy();
    void browsingTheSameFileReadsItAgain();
    void batchModeShowsThePatternsFirstFile();
    void targetBesideTheSourceAfterConvert();
    void newerSourceCancelsTheOlderRead();
    void destroyingTheWindowDuringARead();
    void previewTakesNoTabStopAndFitsTheScreen();
    void thinnedDrawingSaysSo();
};

void PreviewTest::appearsAndFollowsTheSource() {
    Harness h;
    MainWindow& w = h.open();
    w.show();
    auto* src = h.child<QLineEdit>("sourceEdit");
    src->setText(kData + "/olex2rova/tracks.gz");  // as Browse or a drop sets it
    QVERIFY(WaitFor(w, kSource, "tracks.gz"));
    CHECK_ROWS(w, kSource, kTracksGz);
    QVERIFY(!w.previewPanel()->failed(kSource));
    w.previewPlot()->grab();  // draws, fitting the frame to the file
    QVERIFY(w.previewPlot()->frame().has_value());

    src->setText(kData + "/rova2olex/writer_example.gps");
    QVERIFY(WaitFor(w, kSource, "writer_example.gps"));
    CHECK_ROWS(w, kSource, kWriterExampleGps);
    QVERIFY(!w.previewPanel()->failed(kSource));
    // Nothing converted yet: the target column is empty.
    QCOMPARE(w.previewPanel()->text(kTarget, PreviewRow::File), QString());
}

void PreviewTest::typedTextIsReadAfterAPause() {
    Harness h;
    StandIn standIn;
    h.deps.logic.summarize = standIn.fn();
    MainWindow& w = h.open();
    w.show();
    auto* src = h.child<QLineEdit>("sourceEdit");
    QVERIFY(src->text().isEmpty());
    QTest::keyClicks(src, "/x/abc.gz");
    // Each key would have started a read without the pause.
    QVERIFY(QTest::qWaitFor([&] { return !standIn.callList().empty(); }, 5000));
    QTest::qWait(500);
    QCOMPARE(standIn.callList(), std::vector<std::string>{"/x/abc.gz"});
    QVERIFY(WaitFor(w, kSource, "abc.gz"));
    QCOMPARE(w.previewPanel()->text(kSource, PreviewRow::Waypoints), QString("9"));
}

void PreviewTest::missingAndBadFilesSayWhy() {
    Harness h;
    MainWindow& w = h.open();
    w.show();
    auto* src = h.child<QLineEdit>("sourceEdit");
    src->setText(h.sandbox.path("nowhere/trip.gz"));
    QVERIFY(WaitFor(w, kSource, "trip.gz"));
    QVERIFY(w.previewPanel()->failed(kSource));
    QVERIFY(!w.previewPanel()->text(kSource, PreviewRow::Notes).isEmpty());
    QCOMPARE(w.previewPanel()->text(kSource, PreviewRow::Waypoints), QString());
    QVERIFY(!w.previewPlot()->frame().has_value());

    // Neither format: text that is no Olex line and no ROVA header.
    QVERIFY(WriteBytes(h.sandbox.path("bad.gps"), "this is not a track\r\nnor a waypoint\r\n"));
    src->setText(h.sandbox.path("bad.gps"));
    QVERIFY(WaitFor(w, kSource, "bad.gps"));
    QVERIFY2(w.previewPanel()->failed(kSource), qPrintable(Describe(w.previewPanel(), kSource)));
    QVERIFY(!w.previewPanel()->text(kSource, PreviewRow::Notes).isEmpty());

    // An empty box: nothing shown.
    src->clear();
    QVERIFY(QTest::qWaitFor([&] { return w.previewPanel()->text(kSource, PreviewRow::File).isEmpty(); }, 5000));
    QVERIFY(!w.previewPanel()->failed(kSource));
}

// A file changed on disk (a conversion's target, say) and chosen again with
// Browse is read again; the same text set again by the program is not.
void PreviewTest::browsingTheSameFileReadsItAgain() {
    Harness h;
    const QString path = h.sandbox.path("trip.olx");
    QVERIFY(WriteBytes(path, "Rute uten navn\nPlottsett 8\n3600.0 600.0 1262304000 Brunsirkel\n"));
    h.deps.chooseFile = [&](QWidget*, const QString&, const QStringList&, int) { return std::optional<QString>(path); };
    MainWindow& w = h.open();
    w.show();
    QTest::mouseClick(h.child<QPushButton>("browseSourceButton"), Qt::LeftButton);
    QVERIFY(WaitFor(w, kSource, "trip.olx"));
    QCOMPARE(w.previewPanel()->text(kSource, PreviewRow::Waypoints), QString("1"));

    QVERIFY(WriteBytes(path, "Rute uten navn\nPlottsett 8\n3600.0 600.0 1262304000 Brunsirkel\n"
                             "\nRute uten navn\nPlottsett 8\n3601.0 601.0 1262304060 Brunsirkel\n"));
    QTest::mouseClick(h.child<QPushButton>("browseSourceButton"), Qt::LeftButton);
    QVERIFY2(QTest::qWaitFor([&] { return w.previewPanel()->text(kSource, PreviewRow::Waypoints) == "2"; }, 10000),
             qPrintable(Describe(w.previewPanel(), kSource)));
}

void PreviewTest::batchModeShowsThePatternsFirstFile() {
    Harness h;
    // a.gz comes first in name order: routes.gz, whose golden conversion
    // holds 11 waypoints (b.gz, tracks.gz, has 2).
    QVERIFY(WriteBytes(h.sandbox.path("in/b.gz"), ReadBytes(kData + "/olex2rova/tracks.gz")));
    QVERIFY(WriteBytes(h.sandbox.path("in/a.gz"), ReadBytes(kData + "/olex2rova/routes.gz")));
    QVERIFY(WriteBytes(h.sandbox.path("in/c.gps"), "not matched"));
    MainWindow& w = h.open();
    w.show();
    QTest::mouseClick(h.child<QCheckBox>("batchModeCheck"), Qt::LeftButton);
    auto* src = h.child<QLineEdit>("sourceEdit");
    src->setText(h.sandbox.path("in/*.gz"));
    QVERIFY(WaitFor(w, kSource, "a.gz"));
    QCOMPARE(w.previewPanel()->text(kSource, PreviewRow::Waypoints), QString("11"));
    QVERIFY(w.previewPanel()->text(kSource, PreviewRow::Notes).startsWith("The first of 2 files matching the pattern."));

    src->setText(h.sandbox.path("in/*.txt"));
    QVERIFY(WaitFor(w, kSource, "*.txt"));
    QVERIFY(w.previewPanel()->failed(kSource));
    QCOMPARE(w.previewPanel()->text(kSource, PreviewRow::Notes), QString("No file matches the pattern."));

    // Batch mode off again: the box's text is a file name once more.
    QTest::mouseClick(h.child<QCheckBox>("batchModeCheck"), Qt::LeftButton);
    src->setText(h.sandbox.path("in/b.gz"));
    QVERIFY(WaitFor(w, kSource, "b.gz"));
    QCOMPARE(w.previewPanel()->text(kSource, PreviewRow::Waypoints), QString("2"));
    QVERIFY(!w.previewPanel()->text(kSource, PreviewRow::Notes).contains("pattern"));
}

void PreviewTest::targetBesideTheSourceAfterConvert() {
    Harness h(0);
    MainWindow& w = h.open();
    w.show();
    const QString source = h.sandbox.path("in/tracks.gz");
    const QString target = h.sandbox.path("out/tracks.gps");
    QVERIFY(WriteBytes(source, ReadBytes(kData + "/olex2rova/tracks.gz")));
    QVERIFY(QDir().mkpath(h.sandbox.path("out")));
    h.child<QLineEdit>("sourceEdit")->setText(source);
    h.child<QLineEdit>("targetEdit")->setText(target);
    QVERIFY(WaitFor(w, kSource, "tracks.gz"));
    QVERIFY(h.convert());
    QCOMPARE(ReadBytes(target), ReadBytes(kData + "/olex2rova/tracks.gps"));
    QVERIFY(WaitFor(w, kTarget, "tracks.gps"));
    // The target is a ROVA file holding what tracks.gps holds; read as a
    // source for the other direction its route does not count.
    Rows targetRows = kTracksGz;
    targetRows[0].second = "tracks.gps";
    targetRows[1].second = "ROVA";
    targetRows[3].second = "0 (not converted from ROVA)";
    CHECK_ROWS(w, kTarget, targetRows);
    CHECK_ROWS(w, kSource, kTracksGz);

    // Another source: the target shown belonged to the old one.
    h.child<QLineEdit>("sourceEdit")->setText(kData + "/rova2olex/writer_example.gps");
    QVERIFY(WaitFor(w, kSource, "writer_example.gps"));
    QCOMPARE(w.previewPanel()->text(kTarget, PreviewRow::File), QString());

    // A Convert that fails writes no target, so none is shown.
    h.child<QLineEdit>("sourceEdit")->setText(h.sandbox.path("in/missing.gz"));
    h.child<QLineEdit>("targetEdit")->setText(target);
    QVERIFY(h.convert());
    QVERIFY(h.child<QLabel>("resultLabel")->palette().color(QPalette::WindowText) == QColor(Qt::red));
    QTest::qWait(200);
    QCOMPARE(w.previewPanel()->text(kTarget, PreviewRow::File), QString());
}

void PreviewTest::newerSourceCancelsTheOlderRead() {
    Harness h;
    StandIn standIn;
    h.deps.logic.summarize = standIn.fn();
    MainWindow& w = h.open();
    w.show();
    int shown = 0;
    connect(&w, &MainWindow::previewShown, this, [&] { ++shown; });
    auto* src = h.child<QLineEdit>("sourceEdit");
    src->setText("/data/slow.gz");
    QVERIFY(QTest::qWaitFor([&] { return standIn.slowStarted == 1; }, 5000));
    QCOMPARE(w.previewPanel()->text(kSource, PreviewRow::Format), QString("Reading..."));
    QCOMPARE(w.previewPanel()->text(kSource, PreviewRow::File), QString("slow.gz"));
    src->setText("/data/fast.gz");
    src->setText("/data/fastest.gz");
    QVERIFY(WaitFor(w, kSource, "fastest.gz"));
    QTest::qWait(200);
    QVERIFY(standIn.slowSawCancel);
    QCOMPARE(standIn.mostAtOnce.load(), 1);
    // The slow read's result and the skipped "fast" never show.
    QCOMPARE(shown, 1);
    QCOMPARE(w.previewPanel()->text(kSource, PreviewRow::Waypoints), QString::number(std::string("/data/fastest.gz").size()));
    QCOMPARE(standIn.callList(), (std::vector<std::string>{"/data/slow.gz", "/data/fastest.gz"}));

    // Emptying the box stops a read under way, and its result never shows.
    src->setText("/data/slow2.gz");
    QVERIFY(QTest::qWaitFor([&] { return standIn.slowStarted == 2; }, 5000));
    src->clear();
    QVERIFY(QTest::qWaitFor([&] { return standIn.slowCancelled == 2 && standIn.running == 0; }, 5000));
    QTest::qWait(200);
    QCOMPARE(shown, 1);
    QCOMPARE(w.previewPanel()->text(kSource, PreviewRow::File), QString());
    QCOMPARE(w.previewPanel()->text(kSource, PreviewRow::Waypoints), QString());
}

void PreviewTest::destroyingTheWindowDuringARead() {
    Harness h;
    StandIn standIn;
    h.deps.logic.summarize = standIn.fn();
    MainWindow& w = h.open();
    w.show();
    h.child<QLineEdit>("sourceEdit")->setText("/data/slow.gz");
    QVERIFY(QTest::qWaitFor([&] { return standIn.slowStarted == 1; }, 5000));
    QElapsedTimer t;
    t.start();
    h.window.reset();
    // The read was told to stop rather than waited out (it would take 10 s).
    QVERIFY(standIn.slowSawCancel);
    QVERIFY(t.elapsed() < 5000);
    QCOMPARE(standIn.running.load(), 0);
}

void PreviewTest::previewTakesNoTabStopAndFitsTheScreen() {
    Harness h;
    MainWindow& w = h.open();
    w.show();
    // The longest texts the panel shows: a reason naming a long path, a long name.
    const QString deep = h.sandbox.path(QString("folder-with-a-long-name/").repeated(6) + "a-file-with-a-long-name-too.gz");
    h.child<QLineEdit>("sourceEdit")->setText(deep);
    QVERIFY(QTest::qWaitFor([&] { return w.previewPanel()->failed(kSource); }, 10000));
    QTest::qWait(50);
    for (QWidget* c : w.previewPanel()->findChildren<QWidget*>()) QCOMPARE(c->focusPolicy(), Qt::NoFocus);
    QCOMPARE(w.previewPlot()->focusPolicy(), Qt::NoFocus);
    QVERIFY2(w.width() <= 1000 && w.height() <= 700, qPrintable(QString("%1x%2").arg(w.width()).arg(w.height())));
    QVERIFY(w.width() >= 542 && w.height() >= 405);
}

void PreviewTest::thinnedDrawingSaysSo() {
    Harness h;
    h.deps.logic.summarize = [](const Context&, const std::string&, FileGeometry* g) {
        FileSummary s;
        s.Waypoints = 2000;
        s.Tracks = 1;
        s.TrackPoints = 1200000;
        g->Waypoints.assign(130, GeoPoint{60, 5});
        g->Tracks = {{{60, 5}, {60.5, 5.5}, {61, 6}}};
        return s;
    };
    MainWindow& w = h.open();
    w.show();
    h.child<QLineEdit>("sourceEdit")->setText("/x/big.gz");
    QVERIFY(WaitFor(w, kSource, "big.gz"));
    QCOMPARE(w.previewPanel()->text(kSource, PreviewRow::Waypoints), QString("2000"));
    QCOMPARE(w.previewPanel()->text(kSource, PreviewRow::Notes),
             QString("drawn: 130 of 2 000 waypoints, 1.2 M track points thinned"));
    QVERIFY(!w.previewPanel()->failed(kSource));
}

DEDEVURU_GUI_TEST_MAIN(PreviewTest)
#include "test_preview.moc"
