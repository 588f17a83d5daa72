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
    void workFolderThatCannotBeMade_data();
    void workFolderThatCannotBeMade();
    void unwritableSystemScopeIsSkippedSilently();
    void failedSaveStillCloses();
    void userFolderThatCannotBeMade();
};

void SettingsTest::firstStartDefaults() {
    Harness h;
    MainWindow& w = h.open();
    w.show();
    QVERIFY(h.script.shown.empty());
    // Work folder derived, recorded and made; the user folder made.
    QCOMPARE(QSettings(h.sandbox.registryFile(), QSettings::IniFormat).value("workfolder").toString(),
             h.sandbox.workFolder());
    QVERIFY(QFileInfo(h.sandbox.workFolder()).isDir());
    QVERIFY(QFileInfo(h.sandbox.userFolder()).isDir());
    QCOMPARE(QString::fromStdString(w.logic().folders().IniPath), h.sandbox.iniPath());
    QCOMPARE(QString::fromStdString(w.logic().folders().ExeFolder), h.sandbox.path("bin/"));
    QCOMPARE(QSettings(h.sandbox.systemRegistryFile(), QSettings::IniFormat).value("exename").toString(),
             h.sandbox.path("bin/dedevuru-gui"));

    QVERIFY(h.child<QRadioButton>("olexToRovaButton")->isChecked());
    QVERIFY(!h.child<QRadioButton>("rovaToOlexButton")->isChecked());
    QVERIFY(!h.child<QCheckBox>("batchModeCheck")->isChecked());
    QCOMPARE(h.child<QLineEdit>("sourceEdit")->text(), QString());
    QCOMPARE(h.child<QLineEdit>("targetEdit")->text(), QString());
    QVERIFY(h.child<QPushButton>("preferencesButton")->isHidden());
    QVERIFY(!h.child<QPushButton>("useSourceNameButton")->isHidden());
    QCOMPARE(h.child<QLabel>("targetLabel")->text().remove('&'), QString("Target File"));
    QCOMPARE(h.child<QLabel>("resultLabel")->text(), QString());
    QCOMPARE(h.child<QLabel>("progressLabel")->text(), QString());
    const Settings& c = w.logic().context().settings;
    QCOMPARE(c.LineEnd, std::string("\r\n"));
    QCOMPARE(c.WptLayers, std::string("J"));
    QCOMPARE(c.TrkLayers, std::string("B1"));
    QCOMPARE(c.TrkColour, std::string("Blue"));
    QCOMPARE(w.logic().context().limits.MaxPoints, 999999999);

    w.close();
    QCOMPARE(ReadBytes(h.sandbox.iniPath()), kDefaultsIni);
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
    h.deps.logic.save = [&](const Settings&, const std::string& path, std::string*) {
        saves.push_back(path);
        return true;
    };
    MainWindow& w = h.open();
    QCOMPARE(h.script.shown.size(), std::size_t(1));
    QCOMPARE(h.script.shown[0].text, QString("Deleted Key: Software\\Marvane\\ROVA"));
    QCOMPARE(h.script.shown[0].title, QString("ROVA Olex Help"));
    QVERIFY(!QSettings(h.sandbox.registryFile(), QSettings::IniFormat).contains("workfolder"));
    QCOMPARE(w.logic().folders().WorkFolder, std::string());
    QCOMPARE(w.logic().folders().IniPath, std::string("/dedevuru.ini"));
    QVERIFY(!w.logic().context().settings.ToOlex);
    QCOMPARE(w.logic().context().settings.TrkColour, std::string("Blue"));
    w.show();
    w.close();
    QCOMPARE(saves, std::vector<std::string>{"/dedevuru.ini"});
}

void SettingsTest::unwritableSystemScopeIsSkippedSilently() {
    Harness h;
    // The system scope's folder is a file: nothing can be written there.
    QVERIFY(WriteBytes(h.sandbox.systemConfig + "/Marvane", "x"));
    MainWindow& w = h.open();
    QVERIFY(h.script.shown.empty());
    QCOMPARE(QString::fromStdString(w.logic().folders().WorkFolder), h.sandbox.workFolder());
    QVERIFY(QFileInfo(h.sandbox.workFolder()).isDir());
}

void SettingsTest::failedSaveStillCloses() {
    Harness h;
    int saves = 0;
    h.deps.logic.save = [&](const Settings&, const std::string&, std::string* reason) {
        ++saves;
        *reason = "No space left on device";
        return false;
    };
    MainWindow& w = h.open();
    w.show();
    // The message and the single save are the logic's (tests/window): here
    // the Qt window really closes.
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
    QCOMPARE(saves, 1);
    QCOMPARE(h.script.shown.size(), std::size_t(1));
}

void SettingsTest::userFolderThatCannotBeMade() {
    Harness h;
    QVERIFY(WriteBytes(h.sandbox.home + "/Documents", "a file where the documents folder should be"));
    MainWindow& w = h.open();
    QCOMPARE(h.script.shown.size(), std::size_t(1));
    QCOMPARE(h.script.shown[0].text, "Unable to find or create user folder: " + h.sandbox.home + "/Documents/My ROVA");
    // Start-up goes on: the work folder and the settings are there.
    QCOMPARE(QString::fromStdString(w.logic().folders().IniPath), h.sandbox.iniPath());
    QVERIFY(QFileInfo(h.sandbox.workFolder()).isDir());
}

DEDEVURU_GUI_TEST_MAIN(SettingsTest)
#include "test_settings.moc"
