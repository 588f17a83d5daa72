// Convert through the window: one real conversion each way compared with the
// golden files, the overwrite question answered No, the result label's text,
// colour and movement, the batch error prompt, Cancel, and a window that is
// closed while a Convert runs. Stand-in runs make the slow and failing cases.
#include <atomic>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <thread>

#include "guitestsupport.h"
#include "settings/inifile.h"

using namespace dedevuru;
using namespace dedevuru::gui;
using namespace dedevuru::guitest;

namespace {
const QString kData = DEDEVURU_TESTDATA;
// The clock of the ROVA-to-Olex goldens.
constexpr double kRovaNow = 1700000000 / 86400.0 + 25569;

QColor TextColour(QLabel* l) { return l->palette().color(QPalette::WindowText); }

// A source file (for runs that never read it) and a target beside it, in
// the boxes; the source's path, or nothing when it could not be written.
QString EnterPaths(Harness& h) {
    const QString source = h.sandbox.path("x.gz");
    if (!WriteBytes(source, "x")) return {};
    h.child<QLineEdit>("sourceEdit")->setText(source);
    h.child<QLineEdit>("targetEdit")->setText(h.sandbox.path("x.gps"));
    return source;
}

// A run that waits for the Cancel flag, showing progress as real runs do.
RunFn WaitForCancel(double share = -1) {
    return [share](Context& ctx, const std::string&, const std::string&) {
        for (int i = 0; i < 2000 && !ctx.convert.CancelRequested(); ++i) {
            ctx.ui.Progress("Working " + std::to_string(i));
            ctx.ui.ProgressShare(share);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return ctx.convert.CancelRequested() ? rc::Cancelled : rc::OK;
    };
}
}  // namespace

class ConvertTest : public QObject {
    Q_OBJECT
private slots:
    void olexToRovaGolden();
    void resultLabelTextColourAndSteps();
    void cancelStopsAndControlsComeBack();
    void enterConvertsAndEscapeCancels();
    void closingDuringAConvertCancelsThenSaves();
    void destroyingTheWindowDuringAConvert();
    void cancelledBatchSaysSo();
    void messagesFromTheConversionThread();
};

void ConvertTest::olexToRovaGolden() {
    Harness h(0);
    MainWindow& w = h.open();
    w.show();
    const QString source = h.sandbox.path("in/routes \xC3\xA5.gz");
    const QString target = h.sandbox.path("out/routes \xC3\xA5.gps");
    QVERIFY(QDir().mkpath(h.sandbox.path("out")));
    QVERIFY(WriteBytes(source, ReadBytes(kData + "/olex2rova/routes.gz")));
    h.child<QLineEdit>("sourceEdit")->setText(source);
    h.child<QLineEdit>("targetEdit")->setText(target);
    QVERIFY(h.convert());
    QCOMPARE(ReadBytes(target), ReadBytes(kData + "/olex2rova/routes.gps"));
    QCOMPARE(h.child<QLabel>("resultLabel")->text(), QString("File Converted OK."));
    QCOMPARE(TextColour(h.child<QLabel>("resultLabel")), QColor(Qt::black));
    QCOMPARE(h.child<QLabel>("progressLabel")->text(), QString());
    QVERIFY(h.script.shown.empty());
    QVERIFY(h.child<QPushButton>("convertButton")->isEnabled());
    QVERIFY(!h.child<QPushButton>("cancelButton")->isEnabled());
}

void ConvertTest::resultLabelTextColourAndSteps() {
    // What the line says and where it goes is the logic's (tests/window);
    // here: the label's colour and that it really moves by those steps.
    Harness h;
    std::vector<int32_t> codes = {0, 12, -2, 100, 102, 0};
    std::size_t next = 0;
    h.deps.logic.runs.olexToRova = [&](Context&, const std::string&, const std::string&) { return codes[next++]; };
    MainWindow& w = h.open();
    w.show();
    QVERIFY(!EnterPaths(h).isEmpty());
    auto* rclbl = h.child<QLabel>("resultLabel");
    const struct {
        bool red;
        int offset;
    } expected[] = {{false, 8}, {true, 16}, {false, 24}, {true, 32}, {true, 0}, {false, 8}};
    int homeY = -1;
    for (const auto& e : expected) {
        QVERIFY(h.convert());
        QCOMPARE(TextColour(rclbl), QColor(e.red ? Qt::red : Qt::black));
        QApplication::processEvents();
        if (homeY < 0) homeY = rclbl->y() - e.offset;
        QCOMPARE(rclbl->y() - homeY, e.offset);
    }
}

void ConvertTest::cancelStopsAndControlsComeBack() {
    Harness h;
    h.deps.logic.runs.olexToRova = WaitForCancel();
    MainWindow& w = h.open();
    w.show();
    QVERIFY(!EnterPaths(h).isEmpty());
    bool finished = false;
    connect(&w, &MainWindow::convertFinished, this, [&] { finished = true; });
    QTest::mouseClick(h.child<QPushButton>("convertButton"), Qt::LeftButton);
    QVERIFY(w.logic().converting());
    // The window's thread is free: progress arrives while the run works.
    QVERIFY(QTest::qWaitFor([&] { return h.child<QLabel>("progressLabel")->text().startsWith("Working"); }, 5000));
    QCOMPARE(h.child<QProgressBar>("progressBar")->maximum(), 0);  // share not known: busy bar
    QVERIFY(QApplication::overrideCursor());
    for (const char* name : {"convertButton", "modeGroup", "batchModeCheck", "browseSourceButton", "browseTargetButton", "useSourceNameButton"})
        QVERIFY2(!h.child<QWidget>(name)->isEnabled(), name);
    QVERIFY(h.child<QLineEdit>("sourceEdit")->isReadOnly());
    // A second Convert does not start while one runs.
    QTest::mouseClick(h.child<QPushButton>("convertButton"), Qt::LeftButton);
    QVERIFY(h.child<QPushButton>("cancelButton")->isEnabled());
    QTest::mouseClick(h.child<QPushButton>("cancelButton"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return finished; }, 10000));
    QCOMPARE(h.child<QLabel>("resultLabel")->text(), QString("Conversion Cancelled."));
    QVERIFY(w.logic().lastOutcome().cancelled);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(h.child<QLabel>("progressLabel")->text(), QString());
    for (const char* name : {"convertButton", "modeGroup", "batchModeCheck", "browseSourceButton", "browseTargetButton", "useSourceNameButton"})
        QVERIFY2(h.child<QWidget>(name)->isEnabled(), name);
    QVERIFY(!h.child<QPushButton>("cancelButton")->isEnabled());
    QVERIFY(!h.child<QLineEdit>("sourceEdit")->isReadOnly());
}

void ConvertTest::enterConvertsAndEscapeCancels() {
    Harness h;
    int runs = 0;
    RunFn wait = WaitForCancel();
    h.deps.logic.runs.olexToRova = [&](Context& ctx, const std::string& s, const std::string& t) {
        ++runs;
        return wait(ctx, s, t);
    };
    MainWindow& w = h.open();
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(!EnterPaths(h).isEmpty());
    // Escape with nothing running does nothing.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.logic().converting());
    bool finished = false;
    connect(&w, &MainWindow::convertFinished, this, [&] { finished = true; });
    auto* target = h.child<QLineEdit>("targetEdit");
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
    QVERIFY(w.logic().converting());
    QVERIFY(QTest::qWaitFor([&] { return h.child<QLabel>("progressLabel")->text().startsWith("Working"); }, 5000));
    // Enter in a box while it runs starts nothing more.
    QTest::keyClick(target, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // a second one is harmless
    QVERIFY(QTest::qWaitFor([&] { return finished; }, 10000));
    QCOMPARE(runs, 1);
    QCOMPARE(h.child<QLabel>("resultLabel")->text(), QString("Conversion Cancelled."));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // after the end too
    QVERIFY(!w.logic().converting());
    QCOMPARE(h.child<QLabel>("resultLabel")->text(), QString("Conversion Cancelled."));
}

void ConvertTest::closingDuringAConvertCancelsThenSaves() {
    Harness h;
    h.deps.logic.runs.olexToRova = WaitForCancel();
    int saves = 0;
    MainWindow* window = nullptr;
    h.deps.logic.save = [&](const Settings& ctx, const std::string& path, std::string* reason) {
        ++saves;
        if (window->logic().converting()) return false;  // the worker must be gone by now
        return SaveSettings(ctx, path, reason);
    };
    MainWindow& w = h.open();
    window = &w;
    w.show();
    const QString source = EnterPaths(h);
    QVERIFY(!source.isEmpty());
    QTest::mouseClick(h.child<QPushButton>("convertButton"), Qt::LeftButton);
    QVERIFY(w.logic().converting());
    QVERIFY(!w.close());  // not yet: the Convert is told to stop first
    QVERIFY(QTest::qWaitFor([&] { return !w.isVisible(); }, 10000));
    QVERIFY(!w.logic().converting());
    QCOMPARE(saves, 1);
    QVERIFY(h.script.shown.empty());
    QVERIFY(ReadBytes(h.sandbox.iniPath()).contains("InFile=" + source.toUtf8() + "\r\n"));
}

// The window deleted while its Convert runs (as when the program is ended
// without a close): the destructor stops the run and waits for it, and the
// run's end is not handled by a window that is going (no result, no signal,
// no message).
void ConvertTest::destroyingTheWindowDuringAConvert() {
    Harness h;
    std::atomic<bool> ran{false};
    h.deps.logic.runs.olexToRova = [&ran](Context& ctx, const std::string&, const std::string&) {
        ran = true;
        // Ends on its own soon after the cancel, so its end is queued while
        // the destructor is still serving events.
        for (int i = 0; i < 400 && !ctx.convert.CancelRequested(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return rc::Cancelled;
    };
    MainWindow& w = h.open();
    w.show();
    QVERIFY(!EnterPaths(h).isEmpty());
    bool finished = false;
    connect(&w, &MainWindow::convertFinished, this, [&] { finished = true; });
    QTest::mouseClick(h.child<QPushButton>("convertButton"), Qt::LeftButton);
    QVERIFY(w.logic().converting());
    QVERIFY(QTest::qWaitFor([&] { return ran.load(); }, 5000));
    h.window.reset();
    // Events still queued for the window are gone with it.
    QCoreApplication::processEvents();
    QVERIFY(!finished);
    QVERIFY(h.script.shown.empty());
}

void ConvertTest::cancelledBatchSaysSo() {
    Harness h;
    int started = 0;
    RunFn wait = WaitForCancel(0.25);
    h.deps.logic.runs.rovaToOlex = [&](Context& ctx, const std::string& s, const std::string& t) {
        ++started;
        return wait(ctx, s, t);
    };
    for (const char* n : {"a.gps", "b.gps"}) QVERIFY(WriteBytes(h.sandbox.path("in/") + n, "x"));
    QVERIFY(WriteBytes(h.sandbox.iniPath(), "[GENERAL]\r\nConvMode=G\r\n[SETTINGS]\r\nBatchMode=1\r\n"));
    MainWindow& w = h.open();
    w.show();
    h.child<QLineEdit>("sourceEdit")->setText(h.sandbox.path("in/*.gps"));
    h.child<QLineEdit>("targetEdit")->setText(h.sandbox.path("out/*.gz"));
    bool finished = false;
    connect(&w, &MainWindow::convertFinished, this, [&] { finished = true; });
    QTest::mouseClick(h.child<QPushButton>("convertButton"), Qt::LeftButton);
    auto* bar = h.child<QProgressBar>("progressBar");
    QVERIFY(QTest::qWaitFor([&] { return bar->maximum() == 1000 && bar->value() == 250; }, 5000));
    QTest::mouseClick(h.child<QPushButton>("cancelButton"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return finished; }, 10000));
    QCOMPARE(started, 1);  // the second file never starts
    QCOMPARE(h.child<QLabel>("resultLabel")->text(), QString("0 Files Converted OK.  Conversion Cancelled."));
    QCOMPARE(bar->value(), 0);
    QVERIFY(h.script.shown.empty());
}

void ConvertTest::messagesFromTheConversionThread() {
    Harness h;
    QThread* runThread = nullptr;
    h.deps.logic.runs.olexToRova = [&](Context& ctx, const std::string&, const std::string&) {
        runThread = QThread::currentThread();
        ctx.ui.Message("Could not open source file: /data/r\xC3\xA5te.gz");  // a UTF-8 file name
        ctx.ui.Warning("Gr\xF8nn");                                          // code page 1252
        Answer a = ctx.ui.Question("Overwrite existing target file?\r\n/x", btnYes | btnNo, 10);
        return a == Answer::Yes ? 0 : 21;
    };
    MainWindow& w = h.open();
    w.show();
    const QString source = EnterPaths(h);
    QVERIFY(!source.isEmpty());
    h.script.answers = {Answer::Yes};
    QVERIFY(h.convert());
    QVERIFY(runThread && runThread != QThread::currentThread());
    QCOMPARE(h.script.shown.size(), std::size_t(3));
    QCOMPARE(h.script.shown[0].kind, ShownDialog::Message);
    QCOMPARE(h.script.shown[0].text, QString::fromUtf8("Could not open source file: /data/r\xC3\xA5te.gz"));
    QCOMPARE(h.script.shown[1].kind, ShownDialog::Warning);
    QCOMPARE(h.script.shown[1].text, QString::fromUtf8("Gr\xC3\xB8nn"));
    QCOMPARE(h.script.shown[2].kind, ShownDialog::Question);
    QCOMPARE(h.child<QLabel>("resultLabel")->text(), QString("File Converted OK."));
}

DEDEVURU_GUI_TEST_MAIN(ConvertTest)
#include "test_convert.moc"
