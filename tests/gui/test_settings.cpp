// The settings file and the work folders through the window: first start,
// each key read at start-up and written back at close, typed paths saved,
// a close and a new start, a work folder that cannot be made, a system scope
// that cannot be written, and a save that fails.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "guitestsupport.h"

using namespace dedevuru;
using namespace dedevuru::gui;
using namespace dedevuru::guitest;

namespace {
const QByteArray kDefaultsIni =
    "[GENERAL]\r\nInFile=\r\nOutFile=\r\nConvMode=O\r\n"
    "[SETTINGS]\r\nWptsOnly=0\r\nBatchMode=0\r\nUnixfile=N\r\nWptLayers=J\r\nTrkLayers=B1\r\nTrkColour=Blue\r\n";
}

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartDefaults();
    void settingsReadThroughTheWindow_data();
    void settingsReadThroughTheWindow();
    void typedTextThenClose_data();
    void typedTextThenClose();
    void closeThenStartGivesTheSameSettings();
    void pathsBeyondTheCodePageSurviveARestart_data();
    void twoWindowsKeepEachOthersChanges();
    void pathsBeyondTheCodePageSurviveARestart();
    void workFolderThatCannotBeMade_data();
    void workFolderThatCannotBeMade();
    void unwritableSystemScopeIsSkippedSilently();
    void failedSaveStillCloses();
    void userFolderThatCannotBeMade();
};

void SettingsTest::firstStartDefaults() {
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
    QCOMPARE(h.child<QLabel>("lbltarget")->text().remove('&'), QString("Target File"));
    QCOMPARE(h.child<QLabel>("rclbl")->text(), QString());
    QCOMPARE(h.child<QLabel>("lblprogress")->text(), QString());
    const Context& c = w.context();
    QCOMPARE(c.settings.LineEnd, std::string("\r\n"));
    QCOMPARE(c.settings.WptLayers, std::string("J"));
    QCOMPARE(c.settings.TrkLayers, std::string("B1"));
    QCOMPARE(c.settings.TrkColour, std::string("Blue"));
    QCOMPARE(c.convert.MaxPoints, 999999999);

    w.close();
    QCOMPARE(ReadBytes(h.sandbox.iniPath()), kDefaultsIni);
}

void SettingsTest::settingsReadThroughTheWindow_data() {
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

void SettingsTest::settingsReadThroughTheWindow() {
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
    QCOMPARE(w.context().settings.ToOlex, toOlex);
    QCOMPARE(h.child<QRadioButton>("rgmodeRovaToOlex")->isChecked(), toOlex);
    QCOMPARE(!h.child<QPushButton>("olexprefbtn")->isHidden(), toOlex);
    QCOMPARE(h.child<QCheckBox>("cbbatchmode")->isChecked(), batch);
    QCOMPARE(w.context().settings.WptsOnly, wptsOnly);
    QCOMPARE(w.context().settings.LineEnd, std::string(unix ? "\n" : "\r\n"));
    w.close();
    QByteArray written = ReadBytes(h.sandbox.iniPath());
    QVERIFY2(written.contains("\r\n" + saved), written.constData());
}

void SettingsTest::typedTextThenClose_data() {
    QTest::addColumn<bool>("toOlex");
    QTest::addColumn<QByteArray>("general");
    QTest::newRow("Olex to ROVA") << false
                                  << QByteArray("[GENERAL]\r\nInFile=/olex/r\xE5te.gz\r\nOutFile=/rova/\x80 x.gps\r\nConvMode=O\r\n");
    QTest::newRow("ROVA to Olex") << true
                                  << QByteArray("[GENERAL]\r\nInFile=/rova/\x80 x.gps\r\nOutFile=/olex/r\xE5te.gz\r\nConvMode=G\r\n");
}

void SettingsTest::typedTextThenClose() {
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

void SettingsTest::closeThenStartGivesTheSameSettings() {
    Harness h;
    {
        TMainfrm& w = h.open();
        w.show();
        QTest::mouseClick(h.child<QRadioButton>("rgmodeRovaToOlex"), Qt::LeftButton);
        w.context().settings.OutFile = "/rova/trip.gps";
        w.ShowPaths();
        w.context().settings.TrkColour = "Red";
        w.context().settings.WptLayers = "A,B";
        QTest::mouseClick(h.child<QCheckBox>("cbbatchmode"), Qt::LeftButton);
        w.close();
    }
    TMainfrm& w = h.open();
    w.show();
    QVERIFY(h.child<QRadioButton>("rgmodeRovaToOlex")->isChecked());
    QVERIFY(h.child<QCheckBox>("cbbatchmode")->isChecked());
    QCOMPARE(h.child<QLineEdit>("ebsource")->text(), QString("/rova/trip.gps"));
    QCOMPARE(h.child<QLineEdit>("ebtarget")->text(), QString("/rova/*"));
    QCOMPARE(w.context().settings.OutFile, std::string("/rova/trip.gps"));
    QCOMPARE(w.context().settings.TrkColour, std::string("Red"));
    QCOMPARE(w.context().settings.WptLayers, std::string("A,B"));
}

void SettingsTest::pathsBeyondTheCodePageSurviveARestart_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("inFile");  // the code page form other programs read
    QTest::newRow("Cyrillic") << QString::fromUtf8("/data/\u041C\u0443\u0440\u043C\u0430\u043D\u0441\u043A.gz")
                              << QByteArray("/data/????????.gz");
    QTest::newRow("CJK") << QString::fromUtf8("/\u6771\u4EAC/\u822A\u8DEF.gz") << QByteArray("/?" "?/??.gz");
    QTest::newRow("no code page form") << QString::fromUtf8("/d/\u0141\u00F3d\u017A.gz") << QByteArray("/d/?\xF3" "d?.gz");
}

void SettingsTest::pathsBeyondTheCodePageSurviveARestart() {
    QFETCH(QString, path);
    QFETCH(QByteArray, inFile);
    Harness h;
    {
        TMainfrm& w = h.open();
        w.show();
        h.child<QLineEdit>("ebsource")->setText(path);
        h.child<QLineEdit>("ebtarget")->setText("/r/x.gps");
        w.close();
    }
    QByteArray saved = ReadBytes(h.sandbox.iniPath());
    QVERIFY2(saved.startsWith("[GENERAL]\r\nInFile=" + inFile + "\r\nOutFile=/r/x.gps\r\nInFileUtf8=" + path.toUtf8() +
                              "\r\n"),
             saved.constData());
    {
        TMainfrm& w = h.open();
        w.show();
        QCOMPARE(h.child<QLineEdit>("ebsource")->text(), path);
        // A path that fits again takes the extra key away.
        h.child<QLineEdit>("ebsource")->setText(QString::fromUtf8("/d/r\u00E5te.gz"));
        h.child<QLineEdit>("ebtarget")->setText("/r/x.gps");
        w.close();
    }
    saved = ReadBytes(h.sandbox.iniPath());
    QVERIFY2(saved.startsWith("[GENERAL]\r\nInFile=/d/r\xE5te.gz\r\nOutFile=/r/x.gps\r\nConvMode=O\r\n"), saved.constData());
    QVERIFY(!saved.contains("Utf8"));
}

void SettingsTest::twoWindowsKeepEachOthersChanges() {
    Harness h;
    QVERIFY(WriteBytes(h.sandbox.iniPath(), "[GENERAL]\r\nInFile=/o/a.gz\r\nOutFile=/r/a.gps\r\n"));
    TMainfrm& first = h.open();
    first.show();
    {
        TMainfrm second(h.deps);
        second.show();
        QTest::mouseClick(second.findChild<QRadioButton*>("rgmodeRovaToOlex"), Qt::LeftButton);
        second.context().settings.TrkColour = "Red";  // as the preferences' OK sets it
        second.close();
    }
    QTest::mouseClick(h.child<QCheckBox>("cbbatchmode"), Qt::LeftButton);
    first.close();
    TMainfrm& again = h.open();
    again.show();
    QVERIFY(again.context().settings.ToOlex);
    QCOMPARE(again.context().settings.TrkColour, std::string("Red"));
    QVERIFY(again.context().settings.BatchMode);
}

void SettingsTest::workFolderThatCannotBeMade_data() {
    QTest::addColumn<QString>("workfolder");
    QTest::newRow("below a file") << "FILE/ROVA/work";
    QTest::newRow("below /proc") << "/proc/no-such-folder/ROVA";
}

void SettingsTest::workFolderThatCannotBeMade() {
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
    h.deps.save = [&](const Settings&, const std::string& path, std::string*) {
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
    QVERIFY(!w.context().settings.ToOlex);
    QCOMPARE(w.context().settings.TrkColour, std::string("Blue"));
    w.show();
    w.close();
    QCOMPARE(saves, std::vector<std::string>{"/dedevuru.ini"});
}

void SettingsTest::unwritableSystemScopeIsSkippedSilently() {
    Harness h;
    // The system scope's folder is a file: nothing can be written there.
    QVERIFY(WriteBytes(h.sandbox.systemConfig + "/Marvane", "x"));
    TMainfrm& w = h.open();
    QVERIFY(h.script.shown.empty());
    QCOMPARE(QString::fromStdString(w.folders().WorkFolder), h.sandbox.workFolder());
    QVERIFY(QFileInfo(h.sandbox.workFolder()).isDir());
}

void SettingsTest::failedSaveStillCloses() {
    Harness h;
    int saves = 0;
    h.deps.save = [&](const Settings&, const std::string&, std::string* reason) {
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

void SettingsTest::userFolderThatCannotBeMade() {
    Harness h;
    QVERIFY(WriteBytes(h.sandbox.home + "/Documents", "a file where the documents folder should be"));
    TMainfrm& w = h.open();
    QCOMPARE(h.script.shown.size(), std::size_t(1));
    QCOMPARE(h.script.shown[0].text, "Unable to find or create user folder: " + h.sandbox.home + "/Documents/My ROVA");
    // Start-up goes on: the work folder and the settings are there.
    QCOMPARE(QString::fromStdString(w.folders().IniPath), h.sandbox.iniPath());
    QVERIFY(QFileInfo(h.sandbox.workFolder()).isDir());
}

DEDEVURU_GUI_TEST_MAIN(SettingsTest)
#include "test_settings.moc"
