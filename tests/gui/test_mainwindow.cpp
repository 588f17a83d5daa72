// The main window without conversions: captions, the mode and batch-mode
// views of the two stored paths, Use Source Name, Browse, drops, paths
// outside the code page, tab order and the first focus.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>
#include <QUrl>
#include <QComboBox>
#include <map>
#include <set>
#include <vector>

#include "OlexPref.h"
#include "core/text/cp1252.h"
#include "guitestsupport.h"
#include "pathedit.h"
#include "previewpanel.h"
#include "previewplot.h"

using namespace dedevuru;
using namespace dedevuru::gui;
using namespace dedevuru::guitest;

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void captions();
    void modeSwitchSwapsBoxesAndPrefsButton();
    void batchModeNamesTheTargetFolder();
    void useSourceName_data();
    void useSourceName();
    void typedSourceThenUseSourceName();
    void browseUsesTheStoredPathAndFilter();
    void droppedFileFillsTheBox();
    void pathOutsideTheCodePageSurvivesTheSession();
    void tabOrderAndFirstFocus();
    void keepNamesInOlexToRovaModeIsSaved();
    void accessKeys();
    void fitsSmallScreensAndGrows();
    void resultLabelMovesDownAndBackHome();
};

void MainWindowTest::resultLabelMovesDownAndBackHome() {
    int top = 320;
    std::vector<int> seen;
    for (int i = 0; i < 7; ++i) seen.push_back(top = NextResultLabelTop(top, 320));
    QCOMPARE(seen, (std::vector<int>{328, 336, 344, 352, 320, 328, 336}));
}

void MainWindowTest::captions() {
    Harness h;
    TMainfrm& w = h.open();
    QCOMPARE(w.windowTitle(), QString("ROVA Olex File Converter - V1.20"));
    QCOMPARE(w.objectName(), QString("Mainfrm"));
    const std::pair<const char*, const char*> labels[] = {
        {"Label2", "Olex <--> ROVA File Converter"}, {"Label1", "Source File"}, {"lbltarget", "Target File"}};
    for (auto [name, text] : labels) QCOMPARE(h.child<QLabel>(name)->text().remove('&'), QString(text));
    const std::pair<const char*, const char*> buttons[] = {
        {"BtnBrowseSrc", "Browse..."},   {"btnBrowseTarg", "Browse..."},      {"btnusesrc", "Use Source Name"},
        {"olexprefbtn", "Olex Preferences"}, {"convbtn", "Convert"},          {"rgmodeOlexToRova", "Olex to ROVA"},
        {"rgmodeRovaToOlex", "ROVA to Olex"}, {"cbbatchmode", "Enable Batch Mode"}};
    for (auto [name, text] : buttons) QCOMPARE(h.child<QAbstractButton>(name)->text().remove('&'), QString(text));
    QCOMPARE(h.child<QGroupBox>("rgmode")->title(), QString("Mode"));
    QVERIFY(h.child<QLabel>("Label2")->font().bold());
    QCOMPARE(w.prefs()->windowTitle(), QString("OlexPrefFrm"));
    QVERIFY(!w.prefs()->isVisible());
}

void MainWindowTest::modeSwitchSwapsBoxesAndPrefsButton() {
    Harness h;
    QVERIFY(WriteBytes(h.sandbox.iniPath(), "[GENERAL]\r\nInFile=/olex/trip.gz\r\nOutFile=/rova/old.gps\r\n"));
    TMainfrm& w = h.open();
    w.show();
    auto* src = h.child<QLineEdit>("ebsource");
    auto* trg = h.child<QLineEdit>("ebtarget");
    auto* prefs = h.child<QPushButton>("olexprefbtn");
    // At start-up the target is named after the source.
    QCOMPARE(src->text(), QString("/olex/trip.gz"));
    QCOMPARE(trg->text(), QString("/olex/trip.gps"));
    QVERIFY(prefs->isHidden());

    trg->setText("/typed/rova.gps");
    QTest::mouseClick(h.child<QRadioButton>("rgmodeOlexToRova"), Qt::LeftButton);  // no change
    QCOMPARE(trg->text(), QString("/typed/rova.gps"));
    // The typed target is kept: it becomes the source of the other direction.
    QTest::mouseClick(h.child<QRadioButton>("rgmodeRovaToOlex"), Qt::LeftButton);
    QVERIFY(w.context().settings.ToOlex);
    QCOMPARE(src->text(), QString("/typed/rova.gps"));
    QCOMPARE(trg->text(), QString("/olex/trip.gz"));
    QVERIFY(!prefs->isHidden());

    QTest::mouseClick(h.child<QRadioButton>("rgmodeOlexToRova"), Qt::LeftButton);
    QVERIFY(!w.context().settings.ToOlex);
    QCOMPARE(src->text(), QString("/olex/trip.gz"));
    QCOMPARE(trg->text(), QString("/typed/rova.gps"));
    QVERIFY(prefs->isHidden());
}

void MainWindowTest::batchModeNamesTheTargetFolder() {
    Harness h;
    QVERIFY(WriteBytes(h.sandbox.iniPath(), "[GENERAL]\r\nInFile=/olex/trip.gz\r\nOutFile=/rova/old.GPS\r\n"));
    TMainfrm& w = h.open();
    w.show();
    auto* batch = h.child<QCheckBox>("cbbatchmode");
    auto* trg = h.child<QLineEdit>("ebtarget");
    QTest::mouseClick(batch, Qt::LeftButton);
    QVERIFY(w.context().settings.BatchMode);
    QCOMPARE(trg->text(), QString("/olex/*.GPS"));
    QVERIFY(h.child<QPushButton>("btnusesrc")->isHidden());
    QCOMPARE(h.child<QLabel>("lbltarget")->text().remove('&'), QString("Target Folder and Extension"));

    QTest::mouseClick(batch, Qt::LeftButton);
    QVERIFY(!w.context().settings.BatchMode);
    QCOMPARE(h.child<QLineEdit>("ebsource")->text(), QString("/olex/trip.gz"));
    QCOMPARE(trg->text(), QString("/olex/trip.GPS"));
    QVERIFY(!h.child<QPushButton>("btnusesrc")->isHidden());
    QCOMPARE(h.child<QLabel>("lbltarget")->text().remove('&'), QString("Target File"));

    // A typed source names the target and stays in its box.
    QTest::mouseClick(batch, Qt::LeftButton);
    h.child<QLineEdit>("ebsource")->setText("/trips/*.gz");
    QTest::mouseClick(batch, Qt::LeftButton);
    QCOMPARE(h.child<QLineEdit>("ebsource")->text(), QString("/trips/*.gz"));
    QCOMPARE(w.context().settings.InFile, std::string("/trips/*.gz"));
    QCOMPARE(trg->text(), QString("/trips/*.GPS"));
    QVERIFY(!h.child<QPushButton>("btnusesrc")->isHidden());
    QCOMPARE(h.child<QLabel>("lbltarget")->text().remove('&'), QString("Target File"));
}

void MainWindowTest::useSourceName_data() {
    QTest::addColumn<bool>("toOlex");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("named");
    QTest::newRow("with extension") << false << "/d/trip.gz" << "/e/x.gps" << "/d/trip.gps";
    QTest::newRow("without extension") << false << "/d/trip" << "/e/x.gps" << "/d/trip.gps";
    QTest::newRow("dot in folder only") << false << "/d.v/trip" << "/e/x.txt" << "/d.v/trip.txt";
    QTest::newRow("two dots") << false << "/d/a.b.gz" << "/e/x.gps" << "/d/a.b.gps";
    QTest::newRow("target without extension") << false << "/d/trip.gz" << "/e/x" << "/d/trip";
    QTest::newRow("case kept") << true << "/d/Trip.GPS" << "/e/x.Gz" << "/d/Trip.Gz";
    QTest::newRow("non-ASCII") << false << QString::fromUtf8("/d/r\xC3\xA5te.gz") << "/e/x.gps"
                               << QString::fromUtf8("/d/r\xC3\xA5te.gps");
}

void MainWindowTest::useSourceName() {
    QFETCH(bool, toOlex);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, named);
    Harness h;
    TMainfrm& w = h.open();
    w.show();
    if (toOlex) QTest::mouseClick(h.child<QRadioButton>("rgmodeRovaToOlex"), Qt::LeftButton);
    // Stored as a Browse stores it, so the source box keeps it after the refresh.
    auto* src = h.child<QLineEdit>("ebsource");
    auto* trg = h.child<QLineEdit>("ebtarget");
    (toOlex ? w.context().settings.OutFile : w.context().settings.InFile) = Utf8ToCp1252(source.toStdString());
    w.ShowPaths();
    trg->setText(target);
    QTest::mouseClick(h.child<QPushButton>("btnusesrc"), Qt::LeftButton);
    QCOMPARE(src->text(), source);
    QCOMPARE(trg->text(), named);
    QCOMPARE(Cp1252ToUtf8(toOlex ? w.context().settings.InFile : w.context().settings.OutFile), named.toStdString());
}

void MainWindowTest::typedSourceThenUseSourceName() {
    Harness h;
    QVERIFY(WriteBytes(h.sandbox.iniPath(), "[GENERAL]\r\nInFile=/stored/a.gz\r\nOutFile=/r/x.gps\r\n"));
    TMainfrm& w = h.open();
    w.show();
    auto* src = h.child<QLineEdit>("ebsource");
    src->clear();
    QTest::keyClicks(src, "/typed/b.gz");
    QTest::mouseClick(h.child<QPushButton>("btnusesrc"), Qt::LeftButton);
    QCOMPARE(h.child<QLineEdit>("ebtarget")->text(), QString("/typed/b.gps"));
    // The boxes agree: the typed source stays and is stored.
    QCOMPARE(src->text(), QString("/typed/b.gz"));
    QCOMPARE(w.context().settings.InFile, std::string("/typed/b.gz"));
    QCOMPARE(w.context().settings.OutFile, std::string("/typed/b.gps"));
}

void MainWindowTest::browseUsesTheStoredPathAndFilter() {
    struct Call {
        QString start;
        QStringList filters;
        int entry;
    };
    std::vector<Call> calls;
    std::optional<QString> answer;
    Harness h;
    h.deps.chooseFile = [&](QWidget*, const QString& start, const QStringList& filters, int entry) {
        calls.push_back({start, filters, entry});
        return answer;
    };
    QVERIFY(WriteBytes(h.sandbox.iniPath(), "[GENERAL]\r\nInFile=/olex/a.GZ\r\nOutFile=/rova/b.TXT\r\nConvMode=G\r\n"));
    TMainfrm& w = h.open();
    w.show();
    const QStringList rova{"ROVA files (*.gps)", "Text files (*.txt)", "All files (*)"};
    const QStringList olex{"Olex files (*.gz)", "Text files (*.txt)", "All files (*)"};
    // ROVA to Olex: the source is the ROVA side, named after the Olex path at start.
    QCOMPARE(h.child<QLineEdit>("ebsource")->text(), QString("/rova/b.TXT"));
    answer = std::nullopt;
    QTest::mouseClick(h.child<QPushButton>("BtnBrowseSrc"), Qt::LeftButton);
    QCOMPARE(calls.size(), std::size_t(1));
    QCOMPARE(calls[0].start, QString("/rova/b.TXT"));
    QCOMPARE(calls[0].filters, rova);
    QCOMPARE(calls[0].entry, 2);
    QCOMPARE(h.child<QLineEdit>("ebsource")->text(), QString("/rova/b.TXT"));  // cancelled: unchanged

    answer = QString("/new/c.gps");
    QTest::mouseClick(h.child<QPushButton>("BtnBrowseSrc"), Qt::LeftButton);
    QCOMPARE(h.child<QLineEdit>("ebsource")->text(), QString("/new/c.gps"));
    QCOMPARE(w.context().settings.OutFile, std::string("/new/c.gps"));

    answer = QString("/new/d.olx");
    QTest::mouseClick(h.child<QPushButton>("btnBrowseTarg"), Qt::LeftButton);
    QCOMPARE(calls.size(), std::size_t(3));
    QCOMPARE(calls[2].start, QString("/rova/b.GZ"));
    QCOMPARE(calls[2].filters, olex);
    QCOMPARE(calls[2].entry, 1);
    QCOMPARE(h.child<QLineEdit>("ebtarget")->text(), QString("/new/d.olx"));
    QCOMPARE(w.context().settings.InFile, std::string("/new/d.olx"));

    // Browse starts from what is typed, not from the stored path.
    answer = std::nullopt;
    h.child<QLineEdit>("ebsource")->setText("/typed/e.txt");
    QTest::mouseClick(h.child<QPushButton>("BtnBrowseSrc"), Qt::LeftButton);
    QCOMPARE(calls.back().start, QString("/typed/e.txt"));
    QCOMPARE(calls.back().entry, 2);
    QCOMPARE(h.child<QLineEdit>("ebsource")->text(), QString("/typed/e.txt"));
}

void MainWindowTest::droppedFileFillsTheBox() {
    Harness h;
    TMainfrm& w = h.open();
    w.show();
    auto* box = h.child<PathEdit>("ebsource");
    QMimeData mime;
    mime.setUrls({QUrl("https://example.org/x.gz"), QUrl::fromLocalFile("/data/trip \xC3\xA5.gz")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
    QCOMPARE(box->text(), QString::fromUtf8("/data/trip \xC3\xA5.gz"));

    QMimeData web;
    web.setUrls({QUrl("https://example.org/x.gz")});
    QCOMPARE(PathEdit::DroppedPath(&web), QString());
}

void MainWindowTest::pathOutsideTheCodePageSurvivesTheSession() {
    Harness h;
    const QString chosen = QString::fromUtf8("/\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD1\x8B/trip.gz");  // Cyrillic folder
    h.deps.chooseFile = [&](QWidget*, const QString&, const QStringList&, int) { return std::optional<QString>(chosen); };
    TMainfrm& w = h.open();
    w.show();
    h.child<QLineEdit>("ebtarget")->setText("/x/y.gps");
    QTest::mouseClick(h.child<QPushButton>("BtnBrowseSrc"), Qt::LeftButton);
    QTest::mouseClick(h.child<QPushButton>("btnusesrc"), Qt::LeftButton);
    QCOMPARE(h.child<QLineEdit>("ebsource")->text(), chosen);
    QCOMPARE(h.child<QLineEdit>("ebtarget")->text(), QString::fromUtf8("/\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD1\x8B/trip.gps"));
    QTest::mouseClick(h.child<QRadioButton>("rgmodeRovaToOlex"), Qt::LeftButton);
    QCOMPARE(h.child<QLineEdit>("ebtarget")->text(), chosen);
    // The settings file holds code page 1252, where these letters do not exist.
    w.close();
    QVERIFY(ReadBytes(h.sandbox.iniPath()).startsWith("[GENERAL]\r\nInFile=/" "?????" "/trip.gz\r\nOutFile=/" "?????" "/trip.gps\r\n"));
}

namespace {
// The underlined letter of a caption ("&&" is a plain "&"), or 0.
QChar AccessKey(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] != '&') return caption[i + 1].toUpper();
        ++i;
    }
    return QChar();
}

// Every button and box of the window (a box through its label) has an
// access key, and no two share one.
void CheckAccessKeys(QWidget* window) {
    std::map<QChar, QString> used;
    std::set<QWidget*> reached;
    auto take = [&](QWidget* w, const QString& caption) {
        QChar key = AccessKey(caption);
        QVERIFY2(!key.isNull(), qPrintable(w->objectName() + " has no access key"));
        QVERIFY2(!used.count(key), qPrintable(w->objectName() + " and " + used[key] + " share " + key));
        used[key] = w->objectName();
        reached.insert(w);
    };
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->window() == window) take(b, b->text());
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy() && l->window() == window) take(l->buddy(), l->text());
    for (QWidget* box : window->findChildren<QWidget*>())
        if ((qobject_cast<QLineEdit*>(box) || qobject_cast<QComboBox*>(box)) && box->window() == window &&
            !qobject_cast<QComboBox*>(box->parentWidget()))
            QVERIFY2(reached.count(box), qPrintable(box->objectName() + " has no labelled access key"));
}
}  // namespace

void MainWindowTest::accessKeys() {
    Harness h;
    TMainfrm& w = h.open();
    CheckAccessKeys(&w);
    CheckAccessKeys(w.prefs());
    // The labels' keys reach their boxes.
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_G, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), h.child<QWidget>("ebtarget"));
    QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), h.child<QWidget>("ebsource"));
    QTest::keyClick(&w, Qt::Key_R, Qt::AltModifier);
    QVERIFY2(QTest::qWaitFor([&] { return w.context().settings.ToOlex; }, 2000),  // an access key clicks after a moment
             qPrintable(QApplication::focusWidget()->objectName()));
}

namespace {
// The controls the user sees: visible widgets of the window that draw
// something of their own (containers and the preview's summary cells are
// checked through what they hold).
std::vector<QWidget*> VisibleControls(QWidget* window) {
    std::vector<QWidget*> controls;
    for (QWidget* c : window->findChildren<QWidget*>()) {
        if (c->window() != window || !c->isVisible()) continue;
        if (qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c) || qobject_cast<QProgressBar*>(c) ||
            qobject_cast<QGroupBox*>(c) || qobject_cast<PreviewPlot*>(c) ||
            (qobject_cast<QLabel*>(c) && !qobject_cast<QLabel*>(c)->text().isEmpty()))
            controls.push_back(c);
    }
    return controls;
}

QString Where(QWidget* c, QWidget* window) {
    QRect r(c->mapTo(window, QPoint()), c->size());
    return QString("%1 at %2,%3 %4x%5").arg(c->objectName()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Each control lies within the window, is not squeezed below its own
// minimum, and overlaps no other one (a group box holds its items).
void CheckLayout(QWidget* window) {
    std::vector<QWidget*> controls = VisibleControls(window);
    QVERIFY(controls.size() > 20);
    for (QWidget* c : controls) {
        QRect r(c->mapTo(window, QPoint()), c->size());
        QVERIFY2(window->rect().contains(r), qPrintable(Where(c, window)));
        QSize least = c->minimumSizeHint().expandedTo(c->minimumSize());
        if (!qobject_cast<QLabel*>(c) || !qobject_cast<QLabel*>(c)->wordWrap())
            QVERIFY2(c->height() >= least.height() && c->width() >= std::min(least.width(), 60),
                     qPrintable("squeezed: " + Where(c, window)));
    }
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            QRect ra(a->mapTo(window, QPoint()), a->size()), rb(b->mapTo(window, QPoint()), b->size());
            QVERIFY2(!ra.intersects(rb), qPrintable(Where(a, window) + " overlaps " + Where(b, window)));
        }
}
}  // namespace

// 800 x 600 holds the window with nothing overlapping, in both modes, with a
// preview shown; a larger window gives the room to the path boxes and the
// drawing. Run also with QT_SCALE_FACTOR 1.5 and 2.
void MainWindowTest::fitsSmallScreensAndGrows() {
    Harness h;
    QVERIFY(WriteBytes(h.sandbox.iniPath(), "[GENERAL]\r\nInFile=" + QFile::encodeName(QString(DEDEVURU_TESTDATA) +
                                                                                           "/olex2rova/tracks.gz") +
                                                "\r\n"));
    TMainfrm& w = h.open();
    w.show();
    QVERIFY(QTest::qWaitFor([&] { return !w.previewPanel()->text(PreviewSide::Source, PreviewRow::Waypoints).isEmpty(); },
                            10000));
    QVERIFY2(w.minimumSizeHint().width() <= 800 && w.minimumSizeHint().height() <= 600,
             qPrintable(QString("%1x%2").arg(w.minimumSizeHint().width()).arg(w.minimumSizeHint().height())));
    w.resize(800, 600);
    QTest::qWait(20);
    QCOMPARE(w.size(), QSize(800, 600));
    CheckLayout(&w);
    const int boxAt800 = h.child<QLineEdit>("ebsource")->width();
    const int plotAt800 = w.previewPlot()->width() * w.previewPlot()->height();
    QTest::mouseClick(h.child<QRadioButton>("rgmodeRovaToOlex"), Qt::LeftButton);
    QTest::mouseClick(h.child<QCheckBox>("cbbatchmode"), Qt::LeftButton);
    QTest::qWait(20);
    CheckLayout(&w);

    w.resize(1600, 1000);
    QTest::qWait(20);
    CheckLayout(&w);
    QVERIFY2(h.child<QLineEdit>("ebsource")->width() >= boxAt800 + 300,
             qPrintable(QString::number(h.child<QLineEdit>("ebsource")->width())));
    QCOMPARE(h.child<QLineEdit>("ebtarget")->width(), h.child<QLineEdit>("ebsource")->width());
    QVERIFY(w.previewPlot()->width() * w.previewPlot()->height() >= 2 * plotAt800);
}

void MainWindowTest::tabOrderAndFirstFocus() {
    Harness h;
    QVERIFY(WriteBytes(h.sandbox.iniPath(), "[GENERAL]\r\nConvMode=G\r\n"));
    TMainfrm& w = h.open();
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), h.child<QWidget>("BtnBrowseSrc"));
    // Its focus frame is drawn before any key is pressed.
    QStyleOption first;
    first.initFrom(h.child<QWidget>("BtnBrowseSrc"));
    QVERIFY(first.state & QStyle::State_HasFocus);
    QVERIFY(first.state & QStyle::State_KeyboardFocusChange);
    // The Cancel button is disabled while no Convert runs, so skipped.
    const char* order[] = {"btnBrowseTarg", "convbtn",     "ebsource",    "ebtarget",     "btnusesrc",
                           "Helpbtn",       "rgmodeRovaToOlex", "olexprefbtn", "cbbatchmode", "BtnBrowseSrc"};
    for (const char* name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString(name));
    }
    // Back to the mode group; an arrow key chooses the other item there.
    for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("rgmodeRovaToOlex"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("rgmodeOlexToRova"));
    QVERIFY(!w.context().settings.ToOlex);
    QVERIFY(h.child<QWidget>("olexprefbtn")->isHidden());
    // Olex to ROVA: the hidden preferences button is no stop either.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("cbbatchmode"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // after the designed order
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("cbkeepnames"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("rgmodeOlexToRova"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("Helpbtn"));
}

// Shown in "Olex to ROVA" mode only, reached by its access key, and kept in
// the settings file, which has no such key until it is first turned on.
void MainWindowTest::keepNamesInOlexToRovaModeIsSaved() {
    Harness h;
    TMainfrm& w = h.open();
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* keep = h.child<QCheckBox>("cbkeepnames");
    QCOMPARE(keep->text(), QString("&Keep Track Names"));
    QVERIFY(!keep->isHidden());
    QVERIFY(!keep->isChecked());
    QTest::mouseClick(h.child<QRadioButton>("rgmodeRovaToOlex"), Qt::LeftButton);
    QVERIFY(keep->isHidden());
    QTest::mouseClick(h.child<QRadioButton>("rgmodeOlexToRova"), Qt::LeftButton);
    QVERIFY(!keep->isHidden());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::AltModifier);
    QTRY_VERIFY(keep->isChecked());  // an access key clicks after a short delay
    QVERIFY(w.context().settings.KeepNames);
    w.close();
    QVERIFY(ReadBytes(h.sandbox.iniPath()).endsWith("TrkColour=Blue\r\nKeepNames=1\r\n"));

    Harness again;
    QVERIFY(WriteBytes(again.sandbox.iniPath(), "[SETTINGS]\r\nKeepNames=1\r\n"));
    TMainfrm& w2 = again.open();
    w2.show();
    QVERIFY(again.child<QCheckBox>("cbkeepnames")->isChecked());
    QVERIFY(w2.context().settings.KeepNames);
}

DEDEVURU_GUI_TEST_MAIN(MainWindowTest)
#include "test_mainwindow.moc"
