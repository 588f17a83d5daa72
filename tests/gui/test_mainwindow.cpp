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

#include "preferencesdialog.h"
#include "core/text/cp1252.h"
#include "guitestsupport.h"
#include "pathedit.h"
#include "previewpanel.h"
#include "previewplot.h"

using namespace dedevuru;
using namespace dedevuru::gui;
using namespace dedevuru::guitest;

// The tests share no members: each builds its own Harness, and those that need a certain start
// state write the settings file before h.open().
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void captions();
    void modeSwitchSwapsBoxesAndPrefsButton();
    void batchModeNamesTheTargetFolder();
    void typedSourceThenUseSourceName();
    void browseUsesTheStoredPathAndFilter();
    void droppedFileFillsTheBox();
    void pathOutsideTheCodePageSurvivesTheSession();
    void tabOrderAndFirstFocus();
    void keepNamesInBothModesIsSaved();
    void accessKeys();
    void fitsSmallScreensAndGrows();
};

void MainWindowTest::captions() {
    Harness h;
    MainWindow& w = h.open();
    QCOMPARE(w.windowTitle(), QString("ROVA Olex File Converter - V1.20"));
    QCOMPARE(w.objectName(), QString("mainWindow"));
    const std::pair<const char*, const char*> labels[] = {
        {"titleLabel", "Olex <--> ROVA File Converter"}, {"sourceLabel", "Source File"}, {"targetLabel", "Target File"}};
    for (auto [name, text] : labels) QCOMPARE(h.child<QLabel>(name)->text().remove('&'), QString(text));
    const std::pair<const char*, const char*> buttons[] = {
        {"browseSourceButton", "Browse..."},   {"browseTargetButton", "Browse..."},      {"useSourceNameButton", "Use Source Name"},
        {"preferencesButton", "Olex Preferences"}, {"convertButton", "Convert"},          {"olexToRovaButton", "Olex to ROVA"},
        {"rovaToOlexButton", "ROVA to Olex"}, {"batchModeCheck", "Enable Batch Mode"}};
    // QAbstractButton is the common base of push buttons, radio buttons and check boxes, so one
    // table covers them all.
    for (auto [name, text] : buttons) QCOMPARE(h.child<QAbstractButton>(name)->text().remove('&'), QString(text));
    QCOMPARE(h.child<QGroupBox>("modeGroup")->title(), QString("Mode"));
    QVERIFY(h.child<QLabel>("titleLabel")->font().bold());
    // The dialog exists as soon as the window is open, though it stays hidden.
    QCOMPARE(w.preferencesDialog()->windowTitle(), QString("OlexPrefFrm"));
    QVERIFY(!w.preferencesDialog()->isVisible());
}

void MainWindowTest::modeSwitchSwapsBoxesAndPrefsButton() {
    Harness h;
    // InFile is the Olex path and OutFile the ROVA path in both directions; the mode decides which
    // box shows which. Without ConvMode the window starts in Olex to ROVA.
    QVERIFY(WriteBytes(h.sandbox.iniPath(), "[GENERAL]\r\nInFile=/olex/trip.gz\r\nOutFile=/rova/old.gps\r\n"));
    MainWindow& w = h.open();
    w.show();
    auto* src = h.child<QLineEdit>("sourceEdit");
    auto* trg = h.child<QLineEdit>("targetEdit");
    auto* prefs = h.child<QPushButton>("preferencesButton");
    // At start-up the target is named after the source.
    QCOMPARE(src->text(), QString("/olex/trip.gz"));
    // Folder and name come from the source, and only the extension from the stored OutFile:
    // /olex/trip.gz with /rova/old.gps gives /olex/trip.gps.
    QCOMPARE(trg->text(), QString("/olex/trip.gps"));
    QVERIFY(prefs->isHidden());

    trg->setText("/typed/rova.gps");
    // Clicking the mode that is already chosen must not name the target anew, or the typed path
    // would be lost.
    QTest::mouseClick(h.child<QRadioButton>("olexToRovaButton"), Qt::LeftButton);  // no change
    QCOMPARE(trg->text(), QString("/typed/rova.gps"));
    // The typed target is kept: it becomes the source of the other direction.
    QTest::mouseClick(h.child<QRadioButton>("rovaToOlexButton"), Qt::LeftButton);
    QVERIFY(w.logic().context().settings.ToOlex);
    QCOMPARE(src->text(), QString("/typed/rova.gps"));
    QCOMPARE(trg->text(), QString("/olex/trip.gz"));
    QVERIFY(!prefs->isHidden());

    QTest::mouseClick(h.child<QRadioButton>("olexToRovaButton"), Qt::LeftButton);
    QVERIFY(!w.logic().context().settings.ToOlex);
    QCOMPARE(src->text(), QString("/olex/trip.gz"));
    // Going there and back gives both paths as they were: a mode switch swaps them and derives no
    // names.
    QCOMPARE(trg->text(), QString("/typed/rova.gps"));
    QVERIFY(prefs->isHidden());
}

void MainWindowTest::batchModeNamesTheTargetFolder() {
    Harness h;
    // The capital extension shows below that its case is kept when the target is named.
    QVERIFY(WriteBytes(h.sandbox.iniPath(), "[GENERAL]\r\nInFile=/olex/trip.gz\r\nOutFile=/rova/old.GPS\r\n"));
    MainWindow& w = h.open();
    w.show();
    auto* batch = h.child<QCheckBox>("batchModeCheck");
    auto* trg = h.child<QLineEdit>("targetEdit");
    QTest::mouseClick(batch, Qt::LeftButton);
    QVERIFY(w.logic().context().settings.BatchMode);
    QCOMPARE(trg->text(), QString("/olex/*.GPS"));
    QVERIFY(h.child<QPushButton>("useSourceNameButton")->isHidden());
    QCOMPARE(h.child<QLabel>("targetLabel")->text().remove('&'), QString("Target Folder and Extension"));

    QTest::mouseClick(batch, Qt::LeftButton);
    QVERIFY(!w.logic().context().settings.BatchMode);
    QCOMPARE(h.child<QLineEdit>("sourceEdit")->text(), QString("/olex/trip.gz"));
    // Leaving batch mode names the target after the source again, so the star gives way to trip
    // and .GPS stays.
    QCOMPARE(trg->text(), QString("/olex/trip.GPS"));
    QVERIFY(!h.child<QPushButton>("useSourceNameButton")->isHidden());
    QCOMPARE(h.child<QLabel>("targetLabel")->text().remove('&'), QString("Target File"));

    // A typed source names the target and stays in its box.
    QTest::mouseClick(batch, Qt::LeftButton);
    h.child<QLineEdit>("sourceEdit")->setText("/trips/*.gz");
    QTest::mouseClick(batch, Qt::LeftButton);
    QCOMPARE(h.child<QLineEdit>("sourceEdit")->text(), QString("/trips/*.gz"));
    QCOMPARE(w.logic().context().settings.OlexPath, std::string("/trips/*.gz"));
    QCOMPARE(trg->text(), QString("/trips/*.GPS"));
    QVERIFY(!h.child<QPushButton>("useSourceNameButton")->isHidden());
    QCOMPARE(h.child<QLabel>("targetLabel")->text().remove('&'), QString("Target File"));
}

void MainWindowTest::typedSourceThenUseSourceName() {
    Harness h;
    QVERIFY(WriteBytes(h.sandbox.iniPath(), "[GENERAL]\r\nInFile=/stored/a.gz\r\nOutFile=/r/x.gps\r\n"));
    MainWindow& w = h.open();
    w.show();
    auto* src = h.child<QLineEdit>("sourceEdit");
    src->clear();
    // Sends real key presses, so the box goes through the same signals as when a user types;
    // setText would not report an edit by the user.
    QTest::keyClicks(src, "/typed/b.gz");
    QTest::mouseClick(h.child<QPushButton>("useSourceNameButton"), Qt::LeftButton);
    QCOMPARE(h.child<QLineEdit>("targetEdit")->text(), QString("/typed/b.gps"));
    // The boxes agree: the typed source stays and is stored.
    QCOMPARE(src->text(), QString("/typed/b.gz"));
    // In Olex to ROVA the source box stands for OlexPath and the target box for OtherPath. Both
    // must hold what the boxes show.
    QCOMPARE(w.logic().context().settings.OlexPath, std::string("/typed/b.gz"));
    QCOMPARE(w.logic().context().settings.OtherPath, std::string("/typed/b.gps"));
}

void MainWindowTest::browseUsesTheStoredPathAndFilter() {
    struct Call {
        QString start;
        QStringList filters;
        int entry;
    };
    // Declared before the Harness, so both outlive the window whose callback refers to them.
    std::vector<Call> calls;
    std::optional<QString> answer;
    Harness h;
    // Takes the place of the file dialog: it records what Browse asked for and returns the answer
    // set just before the click. An empty optional stands for Cancel.
    h.deps.chooseFile = [&](QWidget*, const QString& start, const QStringList& filters, int entry) {
        calls.push_back({start, filters, entry});
        return answer;
    };
    // ConvMode=G starts in ROVA to Olex. The capital extensions test that filters are matched
    // without regard to case.
    QVERIFY(WriteBytes(h.sandbox.iniPath(), "[GENERAL]\r\nInFile=/olex/a.GZ\r\nOutFile=/rova/b.TXT\r\nConvMode=G\r\n"));
    MainWindow& w = h.open();
    w.show();
    const QStringList rova{"ROVA files (*.gps)", "Text files (*.txt)", "All files (*)"};
    const QStringList olex{"Olex files (*.gz)", "Text files (*.txt)", "All files (*)"};
    // ROVA to Olex: the source is the ROVA side, named after the Olex path at start.
    QCOMPARE(h.child<QLineEdit>("sourceEdit")->text(), QString("/rova/b.TXT"));
    answer = std::nullopt;
    QTest::mouseClick(h.child<QPushButton>("browseSourceButton"), Qt::LeftButton);
    QCOMPARE(calls.size(), std::size_t(1));
    QCOMPARE(calls[0].start, QString("/rova/b.TXT"));
    QCOMPARE(calls[0].filters, rova);
    // Entries count from 1: .TXT matches the text files, second in the list.
    QCOMPARE(calls[0].entry, 2);
    QCOMPARE(h.child<QLineEdit>("sourceEdit")->text(), QString("/rova/b.TXT"));  // cancelled: unchanged

    answer = QString("/new/c.gps");
    QTest::mouseClick(h.child<QPushButton>("browseSourceButton"), Qt::LeftButton);
    QCOMPARE(h.child<QLineEdit>("sourceEdit")->text(), QString("/new/c.gps"));
    // In this direction the source box stands for the ROVA side, so the chosen file goes to
    // OtherPath.
    QCOMPARE(w.logic().context().settings.OtherPath, std::string("/new/c.gps"));

    answer = QString("/new/d.olx");
    QTest::mouseClick(h.child<QPushButton>("browseTargetButton"), Qt::LeftButton);
    QCOMPARE(calls.size(), std::size_t(3));
    // This name was made at start from the source /rova/b.TXT and the extension of InFile,
    // /olex/a.GZ. Choosing /new/c.gps as source since then has not renamed the target.
    QCOMPARE(calls[2].start, QString("/rova/b.GZ"));
    QCOMPARE(calls[2].filters, olex);
    QCOMPARE(calls[2].entry, 1);
    // An extension that none of the named filters lists is taken as chosen; nothing is put in its
    // place.
    QCOMPARE(h.child<QLineEdit>("targetEdit")->text(), QString("/new/d.olx"));
    QCOMPARE(w.logic().context().settings.OlexPath, std::string("/new/d.olx"));

    // Browse starts from what is typed, not from the stored path.
    answer = std::nullopt;
    h.child<QLineEdit>("sourceEdit")->setText("/typed/e.txt");
    QTest::mouseClick(h.child<QPushButton>("browseSourceButton"), Qt::LeftButton);
    QCOMPARE(calls.back().start, QString("/typed/e.txt"));
    // The entry follows the typed text as well: .txt gives 2, although the path chosen before
    // ended in .gps.
    QCOMPARE(calls.back().entry, 2);
    QCOMPARE(h.child<QLineEdit>("sourceEdit")->text(), QString("/typed/e.txt"));
}

void MainWindowTest::droppedFileFillsTheBox() {
    Harness h;
    MainWindow& w = h.open();
    w.show();
    auto* box = h.child<PathEdit>("sourceEdit");
    QMimeData mime;
    // The web address comes first on purpose: the box has to pass over it and take the first local
    // file. The escaped bytes are the UTF-8 form of a letter outside ASCII.
    mime.setUrls({QUrl("https://example.org/x.gz"), QUrl::fromLocalFile("/data/trip \xC3\xA5.gz")});
    // The events are built by hand and sent straight to the box, since no real drag is under way.
    // The enter event is checked first because Qt delivers a drop only where the drag was
    // accepted.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
    QCOMPARE(box->text(), QString::fromUtf8("/data/trip \xC3\xA5.gz"));

    QMimeData web;
    web.setUrls({QUrl("https://example.org/x.gz")});
    // With no local file among the addresses the path is empty.
    QCOMPARE(PathEdit::DroppedPath(&web), QString());
}

void MainWindowTest::pathOutsideTheCodePageSurvivesTheSession() {
    Harness h;
    const QString chosen = QString::fromUtf8("/\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD1\x8B/trip.gz");  // Cyrillic folder
    h.deps.chooseFile = [&](QWidget*, const QString&, const QStringList&, int) { return std::optional<QString>(chosen); };
    MainWindow& w = h.open();
    w.show();
    // Only the .gps of this path lasts: Use Source Name replaces the folder and the name.
    h.child<QLineEdit>("targetEdit")->setText("/x/y.gps");
    QTest::mouseClick(h.child<QPushButton>("browseSourceButton"), Qt::LeftButton);
    QTest::mouseClick(h.child<QPushButton>("useSourceNameButton"), Qt::LeftButton);
    QCOMPARE(h.child<QLineEdit>("sourceEdit")->text(), chosen);
    // The name is built from the full Unicode text. Had it gone through the code page, the five
    // letters of the folder would be lost here.
    QCOMPARE(h.child<QLineEdit>("targetEdit")->text(), QString::fromUtf8("/\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD1\x8B/trip.gps"));
    // The swap moves the path to the other box, and it must arrive there unharmed too.
    QTest::mouseClick(h.child<QRadioButton>("rovaToOlexButton"), Qt::LeftButton);
    QCOMPARE(h.child<QLineEdit>("targetEdit")->text(), chosen);
    // The settings file holds code page 1252, where these letters do not exist.
    w.close();
    // Each of the five letters is written as one question mark. The literals are split so that two
    // question marks and a slash never meet, which would form a trigraph. InFile is still the Olex
    // path, although the window was closed in the other mode.
    QVERIFY(ReadBytes(h.sandbox.iniPath()).startsWith("[GENERAL]\r\nInFile=/" "?????" "/trip.gz\r\nOutFile=/" "?????" "/trip.gps\r\n"));
}

namespace {
// The underlined letter of a caption ("&&" is a plain "&"), or 0.
QChar AccessKey(const QString& caption) {
    // Stops before the last character, so a lone "&" at the end is no access key. For "A && &b"
    // the pair is skipped as a whole and the result is B.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        // Upper case, so that "&k" and "&K" count as the same key.
        if (caption[i + 1] != '&') return caption[i + 1].toUpper();
        ++i;
    }
    return QChar();
}

// Every button and box of the window (a box through its label) has an
// access key, and no two share one.
void CheckAccessKeys(QWidget* window) {
    // Maps each key to the name of the widget that took it, so a clash can name both. reached
    // collects the widgets that have a key, for the last loop.
    std::map<QChar, QString> used;
    std::set<QWidget*> reached;
    // QVERIFY2 returns from this lambda only, so after a failure the loops go on with the next
    // widget.
    auto take = [&](QWidget* w, const QString& caption) {
        QChar key = AccessKey(caption);
        QVERIFY2(!key.isNull(), qPrintable(w->objectName() + " has no access key"));
        QVERIFY2(!used.count(key), qPrintable(w->objectName() + " and " + used[key] + " share " + key));
        used[key] = w->objectName();
        reached.insert(w);
    };
    // findChildren also goes down into dialogs owned by the window. Keys need to be unique only
    // within one window, so widgets of another one are left out.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->window() == window) take(b, b->text());
    // A label's access key moves the focus to its buddy, so the key is booked for the buddy.
    // Labels without one are plain text and need no key.
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy() && l->window() == window) take(l->buddy(), l->text());
    // Catches boxes that the loops above never met because no label points to them. The line edit
    // inside an editable combo box is left out, as the combo box answers for it.
    for (QWidget* box : window->findChildren<QWidget*>())
        if ((qobject_cast<QLineEdit*>(box) || qobject_cast<QComboBox*>(box)) && box->window() == window &&
            !qobject_cast<QComboBox*>(box->parentWidget()))
            QVERIFY2(reached.count(box), qPrintable(box->objectName() + " has no labelled access key"));
}
}  // namespace

void MainWindowTest::accessKeys() {
    Harness h;
    MainWindow& w = h.open();
    CheckAccessKeys(&w);
    CheckAccessKeys(w.preferencesDialog());
    // The labels' keys reach their boxes.
    w.show();
    // Access keys and focusWidget() work only in an active window, so the test waits for that
    // before it sends keys.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_G, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), h.child<QWidget>("targetEdit"));
    QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), h.child<QWidget>("sourceEdit"));
    QTest::keyClick(&w, Qt::Key_R, Qt::AltModifier);
    QVERIFY2(QTest::qWaitFor([&] { return w.logic().context().settings.ToOlex; }, 2000),  // an access key clicks after a moment
             qPrintable(QApplication::focusWidget()->objectName()));
}

namespace {
// The controls the user sees: visible widgets of the window that draw
// something of their own (containers and the preview's summary cells are
// checked through what they hold).
std::vector<QWidget*> VisibleControls(QWidget* window) {
    std::vector<QWidget*> controls;
    // The search is recursive and returns containers and inner parts too; the tests below pick out
    // what counts as a control.
    for (QWidget* c : window->findChildren<QWidget*>()) {
        if (c->window() != window || !c->isVisible()) continue;
        // A label without text draws nothing, so an overlap with it would not be seen.
        if (qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c) || qobject_cast<QProgressBar*>(c) ||
            qobject_cast<QGroupBox*>(c) || qobject_cast<PreviewPlot*>(c) ||
            (qobject_cast<QLabel*>(c) && !qobject_cast<QLabel*>(c)->text().isEmpty()))
            controls.push_back(c);
    }
    return controls;
}

// Gives name, position and size in window coordinates, for the failure messages.
QString Where(QWidget* c, QWidget* window) {
    QRect r(c->mapTo(window, QPoint()), c->size());
    return QString("%1 at %2,%3 %4x%5").arg(c->objectName()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Each control lies within the window, is not squeezed below its own
// minimum, and overlaps no other one (a group box holds its items).
void CheckLayout(QWidget* window) {
    std::vector<QWidget*> controls = VisibleControls(window);
    // Guards against a pass for want of anything to check, as when the window is not shown and the
    // list is empty.
    QVERIFY(controls.size() > 20);
    for (QWidget* c : controls) {
        // Controls sit in different parents, so their places are compared in the coordinates of
        // the window.
        QRect r(c->mapTo(window, QPoint()), c->size());
        QVERIFY2(window->rect().contains(r), qPrintable(Where(c, window)));
        // Takes the larger of the two minimums, separately for width and height.
        QSize least = c->minimumSizeHint().expandedTo(c->minimumSize());
        // A label that wraps trades width for height, so its hint is no fixed minimum. For the
        // others the full height counts, but at most 60 pixels of width: a control that asks for
        // 200 passes at 60, one that asks for 40 needs 40.
        if (!qobject_cast<QLabel*>(c) || !qobject_cast<QLabel*>(c)->wordWrap())
            QVERIFY2(c->height() >= least.height() && c->width() >= std::min(least.width(), 60),
                     qPrintable("squeezed: " + Where(c, window)));
    }
    // Visits each pair once; with three controls these are 0-1, 0-2 and 1-2.
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            QRect ra(a->mapTo(window, QPoint()), a->size()), rb(b->mapTo(window, QPoint()), b->size());
            // Touching edges are no overlap: a control 10 wide at x 0 ends at 9, and its neighbour
            // may start at 10.
            QVERIFY2(!ra.intersects(rb), qPrintable(Where(a, window) + " overlaps " + Where(b, window)));
        }
}
}  // namespace

// 800 x 600 holds the window with nothing overlapping, in both modes, with a
// preview shown; a larger window gives the room to the path boxes and the
// drawing. Run also with QT_SCALE_FACTOR 1.5 and 2.
void MainWindowTest::fitsSmallScreensAndGrows() {
    Harness h;
    // A real track file, so that the preview has something to show. OutFile is not needed here.
    QVERIFY(WriteBytes(h.sandbox.iniPath(), "[GENERAL]\r\nInFile=" + QFile::encodeName(QString(DEDEVURU_TESTDATA) +
                                                                                           "/olex2rova/tracks.gz") +
                                                "\r\n"));
    MainWindow& w = h.open();
    w.show();
    // The preview fills in after the window is shown. Measuring before its text arrives would
    // check the layout of an empty panel.
    QVERIFY(QTest::qWaitFor([&] { return !w.previewPanel()->text(PreviewSide::Source, PreviewRow::Waypoints).isEmpty(); },
                            10000));
    // A layout does not let its window go below its minimum, so with a larger hint the resize
    // below could not reach 800 x 600.
    QVERIFY2(w.minimumSizeHint().width() <= 800 && w.minimumSizeHint().height() <= 600,
             qPrintable(QString("%1x%2").arg(w.minimumSizeHint().width()).arg(w.minimumSizeHint().height())));
    w.resize(800, 600);
    // Lets the event loop run, so that the layout is done before anything is measured.
    QTest::qWait(20);
    QCOMPARE(w.size(), QSize(800, 600));
    CheckLayout(&w);
    // Both figures are the base for the growth checks at 1600 x 1000.
    const int boxAt800 = h.child<QLineEdit>("sourceEdit")->width();
    const int plotAt800 = w.previewPlot()->width() * w.previewPlot()->height();
    // This direction shows the preferences button, and batch mode hides Use Source Name and
    // lengthens the target label, so the layout is checked with another set of controls.
    QTest::mouseClick(h.child<QRadioButton>("rovaToOlexButton"), Qt::LeftButton);
    QTest::mouseClick(h.child<QCheckBox>("batchModeCheck"), Qt::LeftButton);
    QTest::qWait(20);
    CheckLayout(&w);

    w.resize(1600, 1000);
    QTest::qWait(20);
    CheckLayout(&w);
    // The window gains 800 pixels in width, and at least 300 of them must reach the path box.
    QVERIFY2(h.child<QLineEdit>("sourceEdit")->width() >= boxAt800 + 300,
             qPrintable(QString::number(h.child<QLineEdit>("sourceEdit")->width())));
    QCOMPARE(h.child<QLineEdit>("targetEdit")->width(), h.child<QLineEdit>("sourceEdit")->width());
    // Compares areas: the window grows from 480,000 to 1,600,000 square pixels, about 3.3 times,
    // and the drawing must at least double.
    QVERIFY(w.previewPlot()->width() * w.previewPlot()->height() >= 2 * plotAt800);
}

void MainWindowTest::tabOrderAndFirstFocus() {
    Harness h;
    // ROVA to Olex, because only in this direction is the preferences button visible and so a tab
    // stop.
    QVERIFY(WriteBytes(h.sandbox.iniPath(), "[GENERAL]\r\nConvMode=G\r\n"));
    MainWindow& w = h.open();
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), h.child<QWidget>("browseSourceButton"));
    // Its focus frame is drawn before any key is pressed.
    QStyleOption first;
    // initFrom copies the widget's state as it does for painting. Many styles draw the focus frame
    // only with the second flag, which Qt normally sets once Tab is used, so the window must have
    // it from the start.
    first.initFrom(h.child<QWidget>("browseSourceButton"));
    QVERIFY(first.state & QStyle::State_HasFocus);
    QVERIFY(first.state & QStyle::State_KeyboardFocusChange);
    // The Cancel button is disabled while no Convert runs, so skipped.
    const char* order[] = {"browseTargetButton", "convertButton",     "sourceEdit",    "targetEdit",     "useSourceNameButton",
                           "helpButton",       "rovaToOlexButton", "preferencesButton", "batchModeCheck", "keepNamesCheck",
                           "browseSourceButton"};
    // Each key goes to whatever has the focus now. The list ends with the button the walk began
    // at, so it proves that the order closes into a ring.
    for (const char* name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString(name));
    }
    // Back to the mode group; an arrow key chooses the other item there.
    for (int i = 0; i < 4; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // From the source's Browse button the four steps back are Keep Names, batch mode, preferences
    // and the chosen mode button.
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("rovaToOlexButton"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("olexToRovaButton"));
    // The arrow key does more than move the focus: it also checks the button, and that must switch
    // the mode as a click does.
    QVERIFY(!w.logic().context().settings.ToOlex);
    QVERIFY(h.child<QWidget>("preferencesButton")->isHidden());
    // Olex to ROVA: the hidden preferences button is no stop either.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The mode buttons form one tab stop, so Tab leaves the group without visiting the other one.
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("batchModeCheck"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // after the designed order
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("keepNamesCheck"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // Going backwards, the group is entered at its checked button.
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("olexToRovaButton"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("helpButton"));
}

// Shown in both modes, reached by its access key, and kept in the settings
// file, which has no such key until it is first turned on.
void MainWindowTest::keepNamesInBothModesIsSaved() {
    Harness h;
    MainWindow& w = h.open();
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* keep = h.child<QCheckBox>("keepNamesCheck");
    QCOMPARE(keep->text(), QString("&Keep Names"));
    QVERIFY(!keep->isHidden());
    QVERIFY(!keep->isChecked());
    QTest::mouseClick(h.child<QRadioButton>("rovaToOlexButton"), Qt::LeftButton);
    // isHidden() tells whether the box itself was hidden, which is what a mode switch might do to
    // it.
    QVERIFY(!keep->isHidden());
    QTest::mouseClick(h.child<QRadioButton>("olexToRovaButton"), Qt::LeftButton);
    QVERIFY(!keep->isHidden());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::AltModifier);
    QTRY_VERIFY(keep->isChecked());  // an access key clicks after a short delay
    QVERIFY(w.logic().context().settings.KeepNames);
    w.close();
    // Closing the window writes the file. The new key comes last, after the keys that were there
    // before.
    QVERIFY(ReadBytes(h.sandbox.iniPath()).endsWith("TrkColour=Blue\r\nKeepNames=1\r\n"));

    // A second sandbox with a file of its own, so reading the key is tested apart from writing it.
    // The file holds nothing else, so the rest must come from defaults.
    Harness again;
    QVERIFY(WriteBytes(again.sandbox.iniPath(), "[SETTINGS]\r\nKeepNames=1\r\n"));
    MainWindow& w2 = again.open();
    w2.show();
    QVERIFY(again.child<QCheckBox>("keepNamesCheck")->isChecked());
    QVERIFY(w2.logic().context().settings.KeepNames);
}

DEDEVURU_GUI_TEST_MAIN(MainWindowTest)
#include "test_mainwindow.moc"
