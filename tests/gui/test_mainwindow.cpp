// The main window without conversions: first start, the settings file read
// through the window and written at close, the mode and batch-mode views of
// the two stored paths, Use Source Name, Browse, work folders that cannot be
// made, drops, tab order and the first focus.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

#include "OlexPref.h"
#include "cp1252.h"
#include "guitestsupport.h"
#include "pathedit.h"

using namespace dedevuru;
using namespace dedevuru::gui;
using namespace dedevuru::guitest;

namespace {
const QByteArray kDefaultsIni =
    "[GENERAL]\r\nInFile=\r\nOutFile=\r\nConvMode=O\r\n"
    "[SETTINGS]\r\nWptsOnly=0\r\nBatchMode=0\r\nUnixfile=N\r\nWptLayers=J\r\nTrkLayers=B1\r\nTrkColour=Blue\r\n";
}

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartDefaults();
    void captions();
    void settingsReadThroughTheWindow_data();
    void settingsReadThroughTheWindow();
    void modeSwitchSwapsBoxesAndPrefsButton();
    void batchModeNamesTheTargetFolder();
    void useSourceName_data();
    void useSourceName();
    void typedSourceThenUseSourceName();
    void typedTextThenClose_data();
    void typedTextThenClose();
    void closeThenStartGivesTheSameSettings();
    void workFolderThatCannotBeMade_data();
    void workFolderThatCannotBeMade();
    void unwritableSystemScopeIsSkippedSilently();
    void failedSaveStillCloses();
    void browseUsesTheStoredPathAndFilter();
    void droppedFileFillsTheBox();
    void pathOutsideTheCodePageSurvivesTheSession();
    void tabOrderAndFirstFocus();
};

void MainWindowTest::firstStartDefaults() {
    Harness h;
    TMainfrm& w = h.open();
    w.show();
    QVERIFY(h.script.shown.empty());
    // Work folder derived, recorded and made; the user folder made.
    QCOMPARE(QSettings(h.sandbox.registryFile(), QSettings::IniFormat).value("workfolder").toString(),
             h.sandbox.workFolder());
    QVERIFY(QFileInfo(h.sandbox.workFolder()).isDir());
    QVERIFY(QFileInfo(h.sandbox.userFolder()).isDir());
    QCOMPARE(QString::fromStdString(w.folders().IniPath), h.sandbox.iniPath());
    QCOMPARE(QString::fromStdString(w.folders().ExeFolder), h.sandbox.path("bin/"));
    QCOMPARE(QSettings(h.sandbox.systemRegistryFile(), QSettings::IniFormat).value("exename").toString(),
             h.sandbox.path("bin/dedevuru-gui"));

    QVERIFY(h.child<QRadioButton>("rgmodeOlexToRova")->isChecked());
    QVERIFY(!h.child<QRadioButton>("rgmodeRovaToOlex")->isChecked());
    QVERIFY(!h.child<QCheckBox>("cbbatchmode")->isChecked());
    QCOMPARE(h.child<QLineEdit>("ebsource")->text(), QString());
    QCOMPARE(h.child<QLineEdit>("ebtarget")->text(), QString());
    QVERIFY(h.child<QPushButton>("olexprefbtn")->isHidden());
    QVERIFY(!h.child<QPushButton>("btnusesrc")->isHidden());
    QCOMPARE(h.child<QLabel>("lbltarget")->text(), QString("Target File"));
    QCOMPARE(h.child<QLabel>("rclbl")->text(), QString());
    QCOMPARE(h.child<QLabel>("lblprogress")->text(), QString());
    const ConvContext& c = w.context();
    QCOMPARE(c.LineEnd, std::string("\r\n"));
    QCOMPARE(c.WptLayers, std::string("J"));
    QCOMPARE(c.TrkLayers, std::string("B1"));
    QCOMPARE(c.TrkColour, std::string("Blue"));
    QCOMPARE(c.MaxPoints, 999999999);

    w.close();
    QCOMPARE(ReadBytes(h.sandbox.iniPath()), kDefaultsIni);
}

void MainWindowTest::captions() {
    Harness h;
    TMainfrm& w = h.open();
    QCOMPARE(w.windowTitle(), QString("ROVA Olex File Converter - V1.20"));
    QCOMPARE(w.objectName(), QString("Mainfrm"));
    const std::pair<const char*, const char*> labels[] = {
        {"Label2", "Olex <--> ROVA File Converter"}, {"Label1", "Source File"}, {"lbltarget", "Target File"}};
    for (auto [name, text] : labels) QCOMPARE(h.child<QLabel>(name)->text(), QString(text));
    const std::pair<const char*, const char*> buttons[] = {
        {"BtnBrowseSrc", "Browse..."},   {"btnBrowseTarg", "Browse..."},      {"btnusesrc", "Use Source Name"},
        {"olexprefbtn", "Olex Preferences"}, {"convbtn", "Convert"},          {"rgmodeOlexToRova", "Olex to ROVA"},
        {"rgmodeRovaToOlex", "ROVA to Olex"}, {"cbbatchmode", "Enable Batch Mode"}};
    for (auto [name, text] : buttons) QCOMPARE(h.child<QAbstractButton>(name)->text(), QString(text));
    QCOMPARE(h.child<QGroupBox>("rgmode")->title(), QString("Mode"));
    QVERIFY(h.child<QLabel>("Label2")->font().bold());
    QCOMPARE(w.prefs()->windowTitle(), QString("OlexPrefFrm"));
    QVERIFY(!w.prefs()->isVisible());
}

void MainWindowTest::settingsReadThroughTheWindow_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("toOlex");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<bool>("wptsOnly");
    QTest::addColumn<bool>("unix");
    QTest::addColumn<QByteArray>("saved");  // the SETTINGS part written back
    auto row = [](const char* name, const char* ini, bool toOlex, bool batch, bool wpts, bool unix, const char* saved) {
        QTest::newRow(name) << QByteArray(ini) << toOlex << batch << wpts << unix << QByteArray(saved);
    };
    row("ConvMode G", "[GENERAL]\r\nConvMode=G\r\n", true, false, false, false, "ConvMode=G\r\n");
    row("ConvMode g", "[GENERAL]\r\nConvMode=g\r\n", false, false, false, false, "ConvMode=O\r\n");
    // Names are matched without regard to case, and a save keeps the file's spelling.
    row("ConvMode Gx", "[general]\r\nconvmode=Gx\r\n", false, false, false, false, "convmode=O\r\n");
    row("Unixfile U", "[SETTINGS]\r\nUnixfile=U\r\n", false, false, false, true, "Unixfile=U\r\n");
    row("Unixfile Unix", "[SETTINGS]\r\nUnixfile=Unix\r\n", false, false, false, true, "Unixfile=U\r\n");
    row("Unixfile u", "[SETTINGS]\r\nUnixfile=u\r\n", false, false, false, false, "Unixfile=N\r\n");
    row("Unixfile empty", "[SETTINGS]\r\nUnixfile=\r\n", false, false, false, false, "Unixfile=N\r\n");
    row("WptsOnly 2", "[SETTINGS]\r\nWptsOnly=2\r\n", false, false, true, false, "WptsOnly=1\r\n");
    row("WptsOnly yes", "[SETTINGS]\r\nWptsOnly=yes\r\n", false, false, false, false, "WptsOnly=0\r\n");
    row("WptsOnly 0x10", "[SETTINGS]\r\nWptsOnly=0x10\r\n", false, false, true, false, "WptsOnly=1\r\n");
    row("BatchMode $1", "[SETTINGS]\r\nBatchMode=$1\r\n", false, true, false, false, "BatchMode=1\r\n");
    row("BatchMode 0X0", "[SETTINGS]\r\nBatchMode=0X0\r\n", false, false, false, false, "BatchMode=0\r\n");
    row("BatchMode 1.5", "[SETTINGS]\r\nBatchMode=1.5\r\n", false, false, false, false, "BatchMode=0\r\n");
}

void MainWindowTest::settingsReadThroughTheWindow() {
    QFETCH(QByteArray, ini);
    QFETCH(bool, toOlex);
    QFETCH(bool, batch);
    QFETCH(bool, wptsOnly);
    QFETCH(bool, unix);
    QFETCH(QByteArray, saved);
    Harness h;
    QVERIFY(WriteBytes(h.sandbox.iniPath(), ini));
    TMainfrm& w = h.open();
    w.show();
    QCOMPARE(w.context().ToOlex, toOlex);
    QCOMPARE(h.child<QRadioButton>("rgmodeRovaToOlex")->isChecked(), toOlex);
    QCOMPARE(!h.child<QPushButton>("olexprefbtn")->isHidden(), toOlex);
    QCOMPARE(h.child<QCheckBox>("cbbatchmode")->isChecked(), batch);
    QCOMPARE(w.context().WptsOnly, wptsOnly);
    QCOMPARE(w.context().LineEnd, std::string(unix ? "\n" : "\r\n"));
    w.close();
    QByteArray written = ReadBytes(h.sandbox.iniPath());
    QVERIFY2(written.contains("\r\n" + saved), written.constData());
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

    trg->setText("/typed/but/not/stored.gps");
    QTest::mouseClick(h.child<QRadioButton>("rgmodeOlexToRova"), Qt::LeftButton);  // no change
    QCOMPARE(trg->text(), QString("/typed/but/not/stored.gps"));
    QTest::mouseClick(h.child<QRadioButton>("rgmodeRovaToOlex"), Qt::LeftButton);
    QVERIFY(w.context().ToOlex);
    QCOMPARE(src->text(), QString("/olex/trip.gps"));
    QCOMPARE(trg->text(), QString("/olex/trip.gz"));
    QVERIFY(!prefs->isHidden());

    QTest::mouseClick(h.child<QRadioButton>("rgmodeOlexToRova"), Qt::LeftButton);
    QVERIFY(!w.context().ToOlex);
    QCOMPARE(src->text(), QString("/olex/trip.gz"));
    QCOMPARE(trg->text(), QString("/olex/trip.gps"));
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
    QVERIFY(w.context().BatchMode);
    QCOMPARE(trg->text(), QString("/olex/*.GPS"));
    QVERIFY(h.child<QPushButton>("btnusesrc")->isHidden());
    QCOMPARE(h.child<QLabel>("lbltarget")->text(), QString("Target Folder and Extension"));

    QTest::mouseClick(batch, Qt::LeftButton);
    QVERIFY(!w.context().BatchMode);
    QCOMPARE(h.child<QLineEdit>("ebsource")->text(), QString("/olex/trip.gz"));
    QCOMPARE(trg->text(), QString("/olex/trip.GPS"));
    QVERIFY(!h.child<QPushButton>("btnusesrc")->isHidden());
    QCOMPARE(h.child<QLabel>("lbltarget")->text(), QString("Target File"));

    // A typed source names the target, then the stored source comes back.
    QTest::mouseClick(batch, Qt::LeftButton);
    h.child<QLineEdit>("ebsource")->setText("/trips/*.gz");
    QTest::mouseClick(batch, Qt::LeftButton);
    QCOMPARE(h.child<QLineEdit>("ebsource")->text(), QString("/olex/trip.gz"));
    QCOMPARE(trg->text(), QString("/trips/*.GPS"));
    QVERIFY(!h.child<QPushButton>("btnusesrc")->isHidden());
    QCOMPARE(h.child<QLabel>("lbltarget")->text(), QString("Target File"));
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
    (toOlex ? w.context().OutFile : w.context().InFile) = Utf8ToCp1252(source.toStdString());
    w.ShowPaths();
    trg->setText(target);
    QTest::mouseClick(h.child<QPushButton>("btnusesrc"), Qt::LeftButton);
    QCOMPARE(src->text(), source);
    QCOMPARE(trg->text(), named);
    QCOMPARE(Cp1252ToUtf8(toOlex ? w.context().InFile : w.context().OutFile), named.toStdString());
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
    QCOMPARE(src->text(), QString("/stored/a.gz"));
}

void MainWindowTest::typedTextThenClose_data() {
    QTest::addColumn<bool>("toOlex");
    QTest::addColumn<QByteArray>("general");
    QTest::newRow("Olex to ROVA") << false
                                  << QByteArray("[GENERAL]\r\nInFile=/olex/r\xE5te.gz\r\nOutFile=/rova/\x80 x.gps\r\nConvMode=O\r\n");
    QTest::newRow("ROVA to Olex") << true
                                  << QByteArray("[GENERAL]\r\nInFile=/rova/\x80 x.gps\r\nOutFile=/olex/r\xE5te.gz\r\nConvMode=G\r\n");
}

void MainWindowTest::typedTextThenClose() {
    QFETCH(bool, toOlex);
    QFETCH(QByteArray, general);
    Harness h;
    TMainfrm& w = h.open();
    w.show();
    if (toOlex) QTest::mouseClick(h.child<QRadioButton>("rgmodeRovaToOlex"), Qt::LeftButton);
    auto* src = h.child<QLineEdit>("ebsource");
    auto* trg = h.child<QLineEdit>("ebtarget");
    src->clear();
    trg->clear();
    // QTest types ASCII only; the other characters go in as an input method would.
    QTest::keyClicks(src, "/olex/r");
    src->insert(QString::fromUtf8("\xC3\xA5"));
    QTest::keyClicks(src, "te.gz");
    QTest::keyClicks(trg, "/rova/");
    trg->insert(QString::fromUtf8("\xE2\x82\xAC"));
    QTest::keyClicks(trg, " x.gps");
    QVERIFY(w.close());
    QCOMPARE(ReadBytes(h.sandbox.iniPath()),
             general + "[SETTINGS]\r\nWptsOnly=0\r\nBatchMode=0\r\nUnixfile=N\r\nWptLayers=J\r\nTrkLayers=B1\r\nTrkColour=Blue\r\n");
    QVERIFY(h.script.shown.empty());
}

void MainWindowTest::closeThenStartGivesTheSameSettings() {
    Harness h;
    {
        TMainfrm& w = h.open();
        w.show();
        QTest::mouseClick(h.child<QRadioButton>("rgmodeRovaToOlex"), Qt::LeftButton);
        w.context().OutFile = "/rova/trip.gps";
        w.ShowPaths();
        w.context().TrkColour = "Red";
        w.context().WptLayers = "A,B";
        QTest::mouseClick(h.child<QCheckBox>("cbbatchmode"), Qt::LeftButton);
        w.close();
    }
    TMainfrm& w = h.open();
    w.show();
    QVERIFY(h.child<QRadioButton>("rgmodeRovaToOlex")->isChecked());
    QVERIFY(h.child<QCheckBox>("cbbatchmode")->isChecked());
    QCOMPARE(h.child<QLineEdit>("ebsource")->text(), QString("/rova/trip.gps"));
    QCOMPARE(h.child<QLineEdit>("ebtarget")->text(), QString("/rova/*"));
    QCOMPARE(w.context().OutFile, std::string("/rova/trip.gps"));
    QCOMPARE(w.context().TrkColour, std::string("Red"));
    QCOMPARE(w.context().WptLayers, std::string("A,B"));
}

void MainWindowTest::workFolderThatCannotBeMade_data() {
    QTest::addColumn<QString>("workfolder");
    QTest::newRow("below a file") << "FILE/ROVA/work";
    QTest::newRow("below /proc") << "/proc/no-such-folder/ROVA";
}

void MainWindowTest::workFolderThatCannotBeMade() {
    QFETCH(QString, workfolder);
    Harness h;
    QVERIFY(WriteBytes(h.sandbox.path("FILE"), "a file, not a folder"));
    workfolder.replace("FILE", h.sandbox.path("FILE"));
    {
        QSettings reg(h.sandbox.registryFile(), QSettings::IniFormat);
        reg.setValue("workfolder", workfolder);
    }
    // The settings file would be /dedevuru.ini: record the save instead.
    std::vector<std::string> saves;
    h.deps.save = [&](const ConvContext&, const std::string& path, std::string*) {
        saves.push_back(path);
        return true;
    };
    TMainfrm& w = h.open();
    QCOMPARE(h.script.shown.size(), std::size_t(1));
    QCOMPARE(h.script.shown[0].text, QString("Deleted Key: Software\\Marvane\\ROVA"));
    QCOMPARE(h.script.shown[0].title, QString("ROVA Olex Help"));
    QVERIFY(!QSettings(h.sandbox.registryFile(), QSettings::IniFormat).contains("workfolder"));
    QCOMPARE(w.folders().WorkFolder, std::string());
    QCOMPARE(w.folders().IniPath, std::string("/dedevuru.ini"));
    QVERIFY(!w.context().ToOlex);
    QCOMPARE(w.context().TrkColour, std::string("Blue"));
    w.show();
    w.close();
    QCOMPARE(saves, std::vector<std::string>{"/dedevuru.ini"});
}

void MainWindowTest::unwritableSystemScopeIsSkippedSilently() {
    Harness h;
    // The system scope's folder is a file: nothing can be written there.
    QVERIFY(WriteBytes(h.sandbox.systemConfig + "/Marvane", "x"));
    TMainfrm& w = h.open();
    QVERIFY(h.script.shown.empty());
    QCOMPARE(QString::fromStdString(w.folders().WorkFolder), h.sandbox.workFolder());
    QVERIFY(QFileInfo(h.sandbox.workFolder()).isDir());
}

void MainWindowTest::failedSaveStillCloses() {
    Harness h;
    int saves = 0;
    h.deps.save = [&](const ConvContext&, const std::string&, std::string* reason) {
        ++saves;
        *reason = "No space left on device";
        return false;
    };
    TMainfrm& w = h.open();
    w.show();
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
    QCOMPARE(saves, 1);
    QCOMPARE(h.script.shown.size(), std::size_t(1));
    QCOMPARE(h.script.shown[0].kind, ShownDialog::Message);
    QCOMPARE(h.script.shown[0].text,
             "The settings could not be saved to " + h.sandbox.iniPath() + ": No space left on device");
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
    QCOMPARE(w.context().OutFile, std::string("/new/c.gps"));

    answer = QString("/new/d.olx");
    QTest::mouseClick(h.child<QPushButton>("btnBrowseTarg"), Qt::LeftButton);
    QCOMPARE(calls.size(), std::size_t(3));
    QCOMPARE(calls[2].start, QString("/rova/b.GZ"));
    QCOMPARE(calls[2].filters, olex);
    QCOMPARE(calls[2].entry, 1);
    QCOMPARE(h.child<QLineEdit>("ebtarget")->text(), QString("/new/d.olx"));
    QCOMPARE(w.context().InFile, std::string("/new/d.olx"));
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

void MainWindowTest::tabOrderAndFirstFocus() {
    Harness h;
    QVERIFY(WriteBytes(h.sandbox.iniPath(), "[GENERAL]\r\nConvMode=G\r\n"));
    TMainfrm& w = h.open();
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), h.child<QWidget>("BtnBrowseSrc"));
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
    QVERIFY(!w.context().ToOlex);
    QVERIFY(h.child<QWidget>("olexprefbtn")->isHidden());
    // Olex to ROVA: the hidden preferences button is no stop either.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("cbbatchmode"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("rgmodeOlexToRova"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("Helpbtn"));
}

DEDEVURU_GUI_TEST_MAIN(MainWindowTest)
#include "test_mainwindow.moc"
