// The preferences dialog (Cancel, OK, the colour cases, keys), SelectFilter
// and the Qt name filters, HtmlHelpHandler's table and the help window.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>

#include "OlexPref.h"
#include "convert/driver.h"
#include "settings/inifile.h"
#include "guitestsupport.h"

using namespace dedevuru;
using namespace dedevuru::gui;
using namespace dedevuru::guitest;

class PrefsHelpTest : public QObject {
    Q_OBJECT
private slots:
    void prefsShowsTheSettings();
    void prefsCancelStoresNothing();
    void prefsOkStoresAndIsSaved();
    void prefsTrackTimesByItsAccessKey();
    void prefsColour_data();
    void prefsColour();
    void prefsKeys();
    void prefsTabOrder();
    void selectFilter_data();
    void selectFilter();
    void qtNameFilters();
    void htmlHelpHandler_data();
    void htmlHelpHandler();
    void helpWindowTopics();
    void helpPagesHoldTheTexts();
    void f1OpensTheTopicOfTheWindowInFront();
};

namespace {
struct PrefsFixture {
    PrefsFixture() {
        TMainfrm& w = h.open();
        w.show();
        dlg = w.prefs();
    }
    template <class W>
    W* c(const char* name) {
        W* x = dlg->findChild<W*>(name);
        if (!x) qFatal("no control %s", name);
        return x;
    }
    Context& ctx() { return h.window->context(); }
    Harness h;
    TOlexPrefFrm* dlg;
};
}  // namespace

void PrefsHelpTest::prefsShowsTheSettings() {
    PrefsFixture f;
    f.ctx().settings.WptLayers = "A,B";
    f.ctx().settings.TrkLayers = "C2";
    f.ctx().settings.TrkColour = "Green";
    f.ctx().settings.WptsOnly = true;
    f.ctx().settings.LineEnd = "\n";
    f.dlg->show();
    QCOMPARE(f.c<QLineEdit>("ebWptLayers")->text(), QString("A,B"));
    QCOMPARE(f.c<QLineEdit>("ebtrkLayers")->text(), QString("C2"));
    QCOMPARE(f.c<QComboBox>("cbtrkcolour")->currentIndex(), 3);
    QVERIFY(f.c<QCheckBox>("cbwptsonly")->isChecked());
    QVERIFY(f.c<QCheckBox>("cbunixfile")->isChecked());
    QCOMPARE(f.c<QLabel>("Label1")->text(), QString("ROVA to Olex Preferences"));
    QCOMPARE(f.c<QCheckBox>("cbwptsonly")->text().remove('&'), QString("Write as Single Route Only"));
    QCOMPARE(f.c<QCheckBox>("cbunixfile")->text().remove('&'), QString("Write as Unix format file"));
    QCOMPARE(f.c<QLabel>("Label2")->text().remove('&'), QString("Waypoint Layer(s)"));
    QCOMPARE(f.c<QLabel>("Label3")->text().remove('&'), QString("Trackpoint Layer(s)"));
    QCOMPARE(f.c<QLabel>("Label4")->text().remove('&'), QString("Track Colour"));
    QStringList items;
    for (int i = 0; i < f.c<QComboBox>("cbtrkcolour")->count(); ++i) items << f.c<QComboBox>("cbtrkcolour")->itemText(i);
    QCOMPARE(items, QStringList({"Black", "Blue", "Brown", "Green", "Purple", "Red", "Yellow"}));
    QVERIFY(!f.c<QComboBox>("cbtrkcolour")->isEditable());
    f.dlg->reject();
}

void PrefsHelpTest::prefsCancelStoresNothing() {
    PrefsFixture f;
    f.dlg->show();
    f.c<QLineEdit>("ebWptLayers")->setText("A");
    f.c<QLineEdit>("ebtrkLayers")->setText("B");
    f.c<QComboBox>("cbtrkcolour")->setCurrentIndex(5);
    f.c<QCheckBox>("cbwptsonly")->setChecked(true);
    f.c<QCheckBox>("cbunixfile")->setChecked(true);
    QTest::mouseClick(f.c<QPushButton>("BitBtn2"), Qt::LeftButton);
    QCOMPARE(f.dlg->result(), int(QDialog::Rejected));
    QCOMPARE(f.ctx().settings.WptLayers, std::string("J"));
    QCOMPARE(f.ctx().settings.TrkLayers, std::string("B1"));
    QCOMPARE(f.ctx().settings.TrkColour, std::string("Blue"));
    QVERIFY(!f.ctx().settings.WptsOnly);
    QCOMPARE(f.ctx().settings.LineEnd, std::string("\r\n"));
    f.dlg->show();  // shows the stored values again
    QCOMPARE(f.c<QLineEdit>("ebWptLayers")->text(), QString("J"));
    QCOMPARE(f.c<QComboBox>("cbtrkcolour")->currentText(), QString("Blue"));
    QVERIFY(!f.c<QCheckBox>("cbunixfile")->isChecked());
    f.dlg->reject();
}

void PrefsHelpTest::prefsOkStoresAndIsSaved() {
    PrefsFixture f;
    f.dlg->show();
    f.c<QLineEdit>("ebWptLayers")->setText(" a,b ");  // exactly as typed
    f.c<QLineEdit>("ebtrkLayers")->setText(QString::fromUtf8("\xC3\xA5"));
    f.c<QComboBox>("cbtrkcolour")->setCurrentIndex(6);
    f.c<QCheckBox>("cbwptsonly")->setChecked(true);
    f.c<QCheckBox>("cbunixfile")->setChecked(true);
    QTest::mouseClick(f.c<QPushButton>("OKbtn"), Qt::LeftButton);
    QCOMPARE(f.dlg->result(), int(QDialog::Accepted));
    QCOMPARE(f.ctx().settings.WptLayers, std::string(" a,b "));
    QCOMPARE(f.ctx().settings.TrkLayers, std::string("\xE5"));
    QCOMPARE(f.ctx().settings.TrkColour, std::string("Yellow"));
    QVERIFY(f.ctx().settings.WptsOnly);
    QCOMPARE(f.ctx().settings.LineEnd, std::string("\n"));
    f.h.window->close();
    QCOMPARE(ReadBytes(f.h.sandbox.iniPath()),
             QByteArray("[GENERAL]\r\nInFile=\r\nOutFile=\r\nConvMode=O\r\n[SETTINGS]\r\nWptsOnly=1\r\nBatchMode=0\r\n"
                        "Unixfile=U\r\nWptLayers= a,b \r\nTrkLayers=\xE5\r\nTrkColour=Yellow\r\n"));
}

// Off by default and then absent from the settings file; once turned on it
// is kept there, also when turned off again.
void PrefsHelpTest::prefsTrackTimesByItsAccessKey() {
    PrefsFixture f;
    f.dlg->show();
    QApplication::setActiveWindow(f.dlg);
    QVERIFY(QTest::qWaitForWindowActive(f.dlg));
    QVERIFY(!f.c<QCheckBox>("cbtrktimes")->isChecked());
    QCOMPARE(f.c<QCheckBox>("cbtrktimes")->text(), QString("Write &times of track points"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
    QTRY_VERIFY(f.c<QCheckBox>("cbtrktimes")->isChecked());  // an access key clicks after a short delay
    QTest::mouseClick(f.c<QPushButton>("OKbtn"), Qt::LeftButton);
    QVERIFY(f.ctx().settings.TrkTimes);
    f.h.window->close();
    QVERIFY(ReadBytes(f.h.sandbox.iniPath()).endsWith("TrkColour=Blue\r\nTrkTimes=1\r\n"));

    Context& ctx = f.ctx();
    ctx.settings.TrkTimes = false;
    std::string why;
    QVERIFY(SaveSettings(ctx.settings, f.h.sandbox.iniPath().toStdString(), &why));
    QVERIFY(ReadBytes(f.h.sandbox.iniPath()).endsWith("TrkColour=Blue\r\nTrkTimes=0\r\n"));
    ctx.settings.TrkTimes = true;
    LoadSettings(ctx.settings, f.h.sandbox.iniPath().toStdString());
    QVERIFY(!ctx.settings.TrkTimes);
}

void PrefsHelpTest::prefsColour_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("afterOk");
    QTest::newRow("exact") << "Purple" << 4 << "Purple";
    QTest::newRow("case differs") << "bLUE" << 1 << "Blue";
    QTest::newRow("upper") << "YELLOW" << 6 << "Yellow";
    QTest::newRow("unknown") << "Orange" << 0 << "Black";
    QTest::newRow("empty") << "" << 0 << "Black";
    QTest::newRow("blank around") << " Red" << 0 << "Black";
}

void PrefsHelpTest::prefsColour() {
    QFETCH(QString, stored);
    QFETCH(int, index);
    QFETCH(QString, afterOk);
    Harness h;
    QVERIFY(WriteBytes(h.sandbox.iniPath(), "[SETTINGS]\r\nTrkColour=\"x\"\r\n"));
    TMainfrm& w = h.open();
    w.context().settings.TrkColour = stored.toStdString();
    w.prefs()->show();
    QCOMPARE(w.prefs()->findChild<QComboBox*>("cbtrkcolour")->currentIndex(), index);
    w.prefs()->OKbtnClick();
    QCOMPARE(QString::fromStdString(w.context().settings.TrkColour), afterOk);
}

void PrefsHelpTest::prefsKeys() {
    PrefsFixture f;
    f.dlg->show();
    QVERIFY(f.c<QPushButton>("OKbtn")->isDefault());
    f.c<QLineEdit>("ebWptLayers")->setText("C");
    QTest::keyClick(f.c<QLineEdit>("ebWptLayers"), Qt::Key_Escape);
    QCOMPARE(f.dlg->result(), int(QDialog::Rejected));
    QCOMPARE(f.ctx().settings.WptLayers, std::string("J"));
    f.dlg->show();
    f.c<QLineEdit>("ebWptLayers")->setText("D");
    QTest::keyClick(f.c<QLineEdit>("ebWptLayers"), Qt::Key_Return);
    QCOMPARE(f.dlg->result(), int(QDialog::Accepted));
    QCOMPARE(f.ctx().settings.WptLayers, std::string("D"));
}

void PrefsHelpTest::prefsTabOrder() {
    PrefsFixture f;
    f.dlg->show();
    QApplication::setActiveWindow(f.dlg);
    QVERIFY(QTest::qWaitForWindowActive(f.dlg));
    QCOMPARE(QApplication::focusWidget(), f.c<QWidget>("ebWptLayers"));
    for (const char* name : {"ebtrkLayers", "cbtrkcolour", "OKbtn", "BitBtn2", "helpbtn", "cbwptsonly", "cbunixfile",
                             "cbtrktimes", "ebWptLayers"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString(name));
    }
    f.dlg->reject();
}

void PrefsHelpTest::selectFilter_data() {
    QTest::addColumn<bool>("rova");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("entry");
    QTest::newRow("rova .gps") << true << "/a/b.gps" << 1;
    QTest::newRow("rova .GpS") << true << "/a/b.GpS" << 1;
    QTest::newRow("rova .TXT") << true << "/a/b.TXT" << 2;
    QTest::newRow("rova .txt") << true << "b.txt" << 2;
    QTest::newRow("rova .gz") << true << "/a/b.gz" << 3;
    QTest::newRow("rova none") << true << "/a.gps/b" << 3;
    QTest::newRow("rova empty") << true << "" << 3;
    QTest::newRow("rova .gpsx") << true << "/a/b.gpsx" << 3;
    QTest::newRow("olex .gz") << false << "/a/b.gz" << 1;
    QTest::newRow("olex .GZ") << false << "/a/b.GZ" << 1;
    QTest::newRow("olex .Txt") << false << "/a/b.Txt" << 2;
    QTest::newRow("olex .gps") << false << "/a/b.gps" << 3;
    QTest::newRow("olex .olx") << false << "/a/b.olx" << 3;
}

void PrefsHelpTest::selectFilter() {
    QFETCH(bool, rova);
    QFETCH(QString, path);
    QFETCH(int, entry);
    FilterChoice c = SelectFilter(rova ? FileKind::Rova : FileKind::Olex, path);
    QCOMPARE(c.entry, entry);
    QCOMPARE(c.filter, QString(rova ? "ROVA files (*.gps)|*.gps|Text files (*.txt)|*.txt|All files (*.*)|*.*"
                                    : "Olex files (*.gz)|*.gz|Text files (*.txt)|*.txt|All files (*.*)|*.*"));
}

void PrefsHelpTest::qtNameFilters() {
    QCOMPARE(QtNameFilters("ROVA files (*.gps)|*.gps|Text files (*.txt)|*.txt|All files (*.*)|*.*"),
             QStringList({"ROVA files (*.gps)", "Text files (*.txt)", "All files (*)"}));
    QCOMPARE(QtNameFilters("Olex files (*.gz)|*.gz"), QStringList({"Olex files (*.gz)"}));
}

void PrefsHelpTest::htmlHelpHandler_data() {
    QTest::addColumn<uint>("command");
    QTest::addColumn<quintptr>("data");
    QTest::addColumn<int>("hh");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<quintptr>("hhData");
    QTest::newRow("HELP_CONTEXT 10") << 1u << quintptr(10) << 15 << true << quintptr(10);
    QTest::newRow("HELP_CONTEXTPOPUP 20") << 8u << quintptr(20) << 15 << true << quintptr(20);
    QTest::newRow("HELP_KEY") << 257u << quintptr(0xBEEF) << 2 << true << quintptr(0xBEEF);
    QTest::newRow("HELP_QUIT") << 2u << quintptr(7) << 18 << false << quintptr(0);
    QTest::newRow("HELP_INDEX (3)") << 3u << quintptr(7) << 0 << true << quintptr(0);
    QTest::newRow("HELP_FINDER (11)") << 11u << quintptr(0) << 0 << true << quintptr(0);
    QTest::newRow("zero") << 0u << quintptr(10) << 0 << true << quintptr(0);
}

void PrefsHelpTest::htmlHelpHandler() {
    QFETCH(uint, command);
    QFETCH(quintptr, data);
    QFETCH(int, hh);
    QFETCH(bool, withFile);
    QFETCH(quintptr, hhData);
    HtmlHelpCall call = HtmlHelpHandler(command, data);
    QCOMPARE(call.command, hh);
    QCOMPARE(call.withHelpFile, withFile);
    QCOMPARE(quintptr(call.data), hhData);
}

void PrefsHelpTest::helpWindowTopics() {
    PrefsFixture f;
    TUseHTMLHelp& help = f.h.help;
    QVERIFY(!help.window());
    QTest::mouseClick(f.h.child<QPushButton>("Helpbtn"), Qt::LeftButton);
    QVERIFY(help.window() && help.window()->isVisible());
    QCOMPARE(help.window()->windowTitle(), QString("ROVA Olex Help"));
    QCOMPARE(help.currentPage(), QString("qrc:/help/main.html"));
    f.dlg->show();
    QTest::mouseClick(f.c<QPushButton>("helpbtn"), Qt::LeftButton);
    QCOMPARE(help.currentPage(), QString("qrc:/help/prefs.html"));
    QVERIFY(f.dlg->isVisible());  // the dialog stays open
    f.dlg->reject();
    QVERIFY(help.Help(HELP_KEY, 0));
    QCOMPARE(help.currentPage(), QString("qrc:/help/index.html"));
    QVERIFY(help.Help(HELP_CONTEXT, 99));
    QCOMPARE(help.currentPage(), QString("qrc:/help/index.html"));
    // Closing the main window closes the help windows.
    f.h.window->close();
    QVERIFY(!help.window());
}

void PrefsHelpTest::helpPagesHoldTheTexts() {
    QString codes = QString::fromUtf8(ReadBytes(":/help/codes.html"));
    QVERIFY(!codes.isEmpty());
    for (int32_t code : {-4, -3, -2, -1, 0, 1, 10, 11, 12, 20, 21, 30, 31, 32, 100, 101, 104, 102})
        QVERIFY2(codes.contains(QString::fromStdString(ReturnCodeText(code))), ReturnCodeText(code).c_str());
    QString prefs = QString::fromUtf8(ReadBytes(":/help/prefs.html"));
    for (const char* word : {"Svart", "Bl&aring;", "Brun", "Gr&oslash;nn", "Lilla", "R&oslash;d", "Gul", "A1", "J2", "A3"})
        QVERIFY2(prefs.contains(word), word);
    QString main = QString::fromUtf8(ReadBytes(":/help/main.html"));
    for (const char* text : {"Overwrite existing target file?", "Enable Batch Mode", "Use Source Name",
                             "The file extensions of both source and target file cannot be the same!"})
        QVERIFY2(main.contains(text), text);
    // Every control of the window, by its caption.
    PrefsFixture f;
    for (QAbstractButton* b : f.h.window->findChildren<QAbstractButton*>()) {
        if (b->window() != f.h.window.get()) continue;
        QString caption = b->text().remove('&');
        QVERIFY2(main.contains("<b>" + caption + "</b>"), qPrintable(caption));
    }
    for (const char* text : {"Source File", "Target File", "Escape", "InFileUtf8", "dedevuru.ini", "Abort"})
        QVERIFY2(main.contains(text), text);
    // Each message a Convert can show has a line on its usual cause.
    for (const char* text : {"File does not exist:", "Could not open the file:", "Could not read the file:",
                             "Error in the file:", "Trailing garbage ignored after the gzip data:", "Not a valid gzip file:",
                             "The gzip file is damaged or cut short:", "Decompress Error", "Reading stopped there",
                             "Error at line", "Could not open target file", "It is the source file",
                             "This batch has already written it", "Could not write target file:",
                             "Not enough memory to convert:", "The conversion failed:",
                             "The settings could not be saved to", "Unable to find or create user folder:"})
        QVERIFY2(codes.contains(text), text);
}

void PrefsHelpTest::f1OpensTheTopicOfTheWindowInFront() {
    PrefsFixture f;
    TMainfrm& w = *f.h.window;
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QVERIFY(f.h.help.window());
    QCOMPARE(f.h.help.currentPage(), QString("qrc:/help/main.html"));
    f.dlg->show();
    QApplication::setActiveWindow(f.dlg);
    QVERIFY(QTest::qWaitForWindowActive(f.dlg));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(f.h.help.currentPage(), QString("qrc:/help/prefs.html"));
    f.dlg->reject();
}

DEDEVURU_GUI_TEST_MAIN(PrefsHelpTest)
#include "test_prefs_help.moc"
