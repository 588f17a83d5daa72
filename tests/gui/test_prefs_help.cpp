// The preferences dialog through the window (shows the form, Cancel, OK,
// its keys, tab order and access key), the Qt name filters, the help pages
// and the help window.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <functional>

#include "preferencesdialog.h"
#include "core/returncodes.h"
#include "settings/inifile.h"
#include "guitestsupport.h"

using namespace dedevuru;
using namespace dedevuru::gui;
using namespace dedevuru::guitest;

// Drives the real main window and its preferences dialog with simulated clicks and keys, then
// checks the stored settings, the saved settings file and the help pages. Window tests build a
// PrefsFixture, which writes a settings file, opens the window on it and runs a callback while the
// dialog is up. A dialog test edits controls in that callback, ends the dialog, then reads the
// live settings; closing the main window writes them to disk. The help tests compare page
// addresses, or search the raw HTML for the texts that the program shows.
class PrefsHelpTest : public QObject {
    Q_OBJECT
private slots:
    void prefsShowsTheSettings();
    void prefsCancelStoresNothing();
    void prefsOkStoresAndIsSaved();
    void prefsTrackTimesByItsAccessKey();
    void prefsKeys();
    void prefsTabOrder();
    void qtNameFilters();
    // Qt Test pairs this with helpPages by the _data suffix and runs helpPages once per row, so
    // the two names must change together.
    void helpPages_data();
    void helpPages();
    void helpWindowTopics();
    void helpPagesHoldTheTexts();
    void f1OpensTheTopicOfTheWindowInFront();
};

namespace {
// The window in ROVA to Olex mode (where the preferences button shows),
// from a settings file.
struct PrefsFixture {
    // The argument is appended straight after the [GENERAL] keys, so it has to begin with its own
    // section header, as "[SETTINGS]\r\n..." does. With no argument the dialog starts from the
    // default settings.
    explicit PrefsFixture(const QByteArray& settings = {}) {
        // The file must be in place before the window opens, because the window takes its mode and
        // settings from it.
        WriteBytes(h.sandbox.iniPath(), "[GENERAL]\r\nConvMode=G\r\n" + settings);
        MainWindow& w = h.open();
        w.show();
        dlg = w.preferencesDialog();
    }
    template <class W>
    W* c(const char* name) {
        // Finds a control by both type and object name, so asking for the wrong widget class fails
        // like a misspelt name. The failure aborts the whole test program, which spares callers a
        // null check.
        W* x = dlg->findChild<W*>(name);
        if (!x) qFatal("no control %s", name);
        return x;
    }
    // Clicks the preferences button; act runs while the dialog is open and
    // ends it (a dialog left open is cancelled).
    void open(const std::function<void()>& act) {
        // The timer has to be queued before the click, since the click does not return until the
        // dialog has ended. The dialog's own event loop then fires the timer. A failed QCOMPARE
        // inside act returns from act only, so the reject that follows still closes the dialog and
        // the test cannot hang there.
        QTimer::singleShot(0, dlg, [this, act] {
            act();
            if (dlg->isVisible()) dlg->reject();
        });
        QTest::mouseClick(h.child<QPushButton>("preferencesButton"), Qt::LeftButton);
    }
    // Returns a reference to the window's live settings, so each call after an OK sees the new
    // values. Copy it to keep or alter a state separately.
    const Settings& settings() { return h.window->logic().context().settings; }
    Harness h;
    PreferencesDialog* dlg;
};
}  // namespace

void PrefsHelpTest::prefsShowsTheSettings() {
    // Each key differs from its default, so a control that ignored the file would show. TrkTimes
    // is left out on purpose of the check below that its box is then clear.
    PrefsFixture f("[SETTINGS]\r\nWptsOnly=1\r\nUnixfile=U\r\nWptLayers=A,B\r\nTrkLayers=C2\r\nTrkColour=Green\r\n");
    bool shown = false;
    f.open([&] {
        shown = true;
        QCOMPARE(f.c<QLineEdit>("waypointLayersEdit")->text(), QString("A,B"));
        QCOMPARE(f.c<QLineEdit>("trackLayersEdit")->text(), QString("C2"));
        // The index counts from 0 in the list checked below: Black 0, Blue 1, Brown 2, Green 3.
        QCOMPARE(f.c<QComboBox>("trackColourCombo")->currentIndex(), 3);
        QVERIFY(f.c<QCheckBox>("singleRouteCheck")->isChecked());
        QVERIFY(f.c<QCheckBox>("unixFileCheck")->isChecked());
        QVERIFY(!f.c<QCheckBox>("trackTimesCheck")->isChecked());
    });
    // The checks in the callback run only if the dialog opens; without this flag a button that did
    // nothing would go unnoticed.
    QVERIFY(shown);
    QCOMPARE(f.c<QLabel>("preferencesTitle")->text(), QString("ROVA to Olex Preferences"));
    // Stripping the & leaves the visible caption, so moving an access key to another letter does
    // not fail these checks.
    QCOMPARE(f.c<QCheckBox>("singleRouteCheck")->text().remove('&'), QString("Write as Single Route Only"));
    QCOMPARE(f.c<QCheckBox>("unixFileCheck")->text().remove('&'), QString("Write as Unix format file"));
    QCOMPARE(f.c<QLabel>("waypointLayersLabel")->text().remove('&'), QString("Waypoint Layer(s)"));
    QCOMPARE(f.c<QLabel>("trackLayersLabel")->text().remove('&'), QString("Trackpoint Layer(s)"));
    QCOMPARE(f.c<QLabel>("trackColourLabel")->text().remove('&'), QString("Track Colour"));
    QStringList items;
    for (int i = 0; i < f.c<QComboBox>("trackColourCombo")->count(); ++i) items << f.c<QComboBox>("trackColourCombo")->itemText(i);
    QCOMPARE(items, QStringList({"Black", "Blue", "Brown", "Green", "Purple", "Red", "Yellow"}));
    QVERIFY(!f.c<QComboBox>("trackColourCombo")->isEditable());
}

void PrefsHelpTest::prefsCancelStoresNothing() {
    PrefsFixture f;
    f.open([&] {
        f.c<QLineEdit>("waypointLayersEdit")->setText("A");
        f.c<QLineEdit>("trackLayersEdit")->setText("B");
        f.c<QComboBox>("trackColourCombo")->setCurrentIndex(5);
        f.c<QCheckBox>("singleRouteCheck")->setChecked(true);
        f.c<QCheckBox>("unixFileCheck")->setChecked(true);
        QTest::mouseClick(f.c<QPushButton>("preferencesCancelButton"), Qt::LeftButton);
    });
    QCOMPARE(f.dlg->result(), int(QDialog::Rejected));
    // The fixture's file has no [SETTINGS] section, so these are the defaults. All of them differ
    // from what was entered above; colour index 5, for example, is Red and not Blue.
    QCOMPARE(f.settings().WptLayers, std::string("J"));
    QCOMPARE(f.settings().TrkLayers, std::string("B1"));
    QCOMPARE(f.settings().TrkColour, std::string("Blue"));
    QVERIFY(!f.settings().WptsOnly);
    QCOMPARE(f.settings().LineEnd, std::string("\r\n"));
    // The same dialog object is opened again, so its fields must be refilled from the settings on
    // opening, or the discarded "A" would still stand in the box.
    f.open([&] {  // shows the stored values again
        QCOMPARE(f.c<QLineEdit>("waypointLayersEdit")->text(), QString("J"));
        QCOMPARE(f.c<QComboBox>("trackColourCombo")->currentText(), QString("Blue"));
        QVERIFY(!f.c<QCheckBox>("unixFileCheck")->isChecked());
    });
}

void PrefsHelpTest::prefsOkStoresAndIsSaved() {
    PrefsFixture f;
    f.open([&] {
        f.c<QLineEdit>("waypointLayersEdit")->setText(" a,b ");  // exactly as typed
        // The two UTF-8 bytes C3 A5 become one character, U+00E5. The settings hold it as the
        // single byte E5, which is also what the file must contain.
        f.c<QLineEdit>("trackLayersEdit")->setText(QString::fromUtf8("\xC3\xA5"));
        f.c<QComboBox>("trackColourCombo")->setCurrentIndex(6);
        f.c<QCheckBox>("singleRouteCheck")->setChecked(true);
        f.c<QCheckBox>("unixFileCheck")->setChecked(true);
        QTest::mouseClick(f.c<QPushButton>("okButton"), Qt::LeftButton);
    });
    QCOMPARE(f.dlg->result(), int(QDialog::Accepted));
    QCOMPARE(f.settings().WptLayers, std::string(" a,b "));
    QCOMPARE(f.settings().TrkLayers, std::string("\xE5"));
    QCOMPARE(f.settings().TrkColour, std::string("Yellow"));
    QVERIFY(f.settings().WptsOnly);
    // The Unix box is held as the line ending itself, "\n" when ticked and "\r\n" when not, while
    // the file spells the ticked state as Unixfile=U.
    QCOMPARE(f.settings().LineEnd, std::string("\n"));
    f.h.window->close();
    // The whole file is compared, which fixes the order of sections and keys and the spaces around
    // " a,b ". There is no TrkTimes line, because that setting was not turned on here.
    QCOMPARE(ReadBytes(f.h.sandbox.iniPath()),
             QByteArray("[GENERAL]\r\nConvMode=G\r\nInFile=\r\nOutFile=\r\n[SETTINGS]\r\nWptsOnly=1\r\nBatchMode=0\r\n"
                        "Unixfile=U\r\nWptLayers= a,b \r\nTrkLayers=\xE5\r\nTrkColour=Yellow\r\n"));
}

// Off by default and then absent from the settings file; once turned on it
// is kept there, also when turned off again.
void PrefsHelpTest::prefsTrackTimesByItsAccessKey() {
    PrefsFixture f;
    f.open([&] {
        // Focus belongs to the active window, so the dialog must be active before the key press;
        // otherwise focusWidget() could be null or lie in another window.
        QApplication::setActiveWindow(f.dlg);
        QVERIFY(QTest::qWaitForWindowActive(f.dlg));
        QVERIFY(!f.c<QCheckBox>("trackTimesCheck")->isChecked());
        QCOMPARE(f.c<QCheckBox>("trackTimesCheck")->text(), QString("Write &times of track points"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
        QTRY_VERIFY(f.c<QCheckBox>("trackTimesCheck")->isChecked());  // an access key clicks after a short delay
        QTest::mouseClick(f.c<QPushButton>("okButton"), Qt::LeftButton);
    });
    QVERIFY(f.settings().TrkTimes);
    f.h.window->close();
    QVERIFY(ReadBytes(f.h.sandbox.iniPath()).endsWith("TrkColour=Blue\r\nTrkTimes=1\r\n"));

    // A copy, so the changes below leave the window's settings alone and test saving and loading
    // directly.
    Settings s = f.settings();
    s.TrkTimes = false;
    std::string why;
    QVERIFY(SaveSettings(s, f.h.sandbox.iniPath().toStdString(), &why));
    QVERIFY(ReadBytes(f.h.sandbox.iniPath()).endsWith("TrkColour=Blue\r\nTrkTimes=0\r\n"));
    // Set to the opposite of what the file says, so that the false expected after loading can only
    // have come from TrkTimes=0.
    s.TrkTimes = true;
    LoadSettings(s, f.h.sandbox.iniPath().toStdString());
    QVERIFY(!s.TrkTimes);
}

void PrefsHelpTest::prefsKeys() {
    PrefsFixture f;
    f.open([&] {
        // Return in a line edit presses the default button, which the second half of this test
        // relies on.
        QVERIFY(f.c<QPushButton>("okButton")->isDefault());
        f.c<QLineEdit>("waypointLayersEdit")->setText("C");
        QTest::keyClick(f.c<QLineEdit>("waypointLayersEdit"), Qt::Key_Escape);
    });
    QCOMPARE(f.dlg->result(), int(QDialog::Rejected));
    QCOMPARE(f.settings().WptLayers, std::string("J"));
    // The same field and steps as before, ended with Return instead of Escape: "C" was dropped,
    // "D" must be stored.
    f.open([&] {
        f.c<QLineEdit>("waypointLayersEdit")->setText("D");
        QTest::keyClick(f.c<QLineEdit>("waypointLayersEdit"), Qt::Key_Return);
    });
    QCOMPARE(f.dlg->result(), int(QDialog::Accepted));
    QCOMPARE(f.settings().WptLayers, std::string("D"));
}

void PrefsHelpTest::prefsTabOrder() {
    PrefsFixture f;
    f.open([&] {
        QApplication::setActiveWindow(f.dlg);
        QVERIFY(QTest::qWaitForWindowActive(f.dlg));
        QCOMPARE(QApplication::focusWidget(), f.c<QWidget>("waypointLayersEdit"));
        // The list starts with the control after the first one focused and ends with that first
        // one, so nine Tab presses make a full circle. A new control that takes Tab focus must be
        // added here at its place in the order.
        for (const char* name : {"trackLayersEdit", "trackColourCombo", "okButton", "preferencesCancelButton", "preferencesHelpButton", "singleRouteCheck", "unixFileCheck",
                                 "trackTimesCheck", "waypointLayersEdit"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString(name));
        }
    });
}

void PrefsHelpTest::qtNameFilters() {
    QCOMPARE(QtNameFilters(window::BrowseChoice(window::FileKind::Rova, "").filters),
             QStringList({"ROVA files (*.gps)", "Text files (*.txt)", "All files (*)"}));
    // A label that already carries its pattern is passed on unchanged, not turned into "Olex files
    // (*.gz) (*.gz)".
    QCOMPARE(QtNameFilters({{"Olex files (*.gz)", "*.gz"}}), QStringList({"Olex files (*.gz)"}));
}

void PrefsHelpTest::helpPages_data() {
    QTest::addColumn<int>("topic");
    QTest::addColumn<QString>("page");
    QTest::newRow("main") << window::kHelpTopicMain << "qrc:/help/main.html";
    QTest::newRow("preferences") << window::kHelpTopicPrefs << "qrc:/help/prefs.html";
    // Topic numbers without a page of their own, 0 included, fall back to the index.
    QTest::newRow("unknown") << 99 << "qrc:/help/index.html";
    QTest::newRow("zero") << 0 << "qrc:/help/index.html";
}

void PrefsHelpTest::helpPages() {
    QFETCH(int, topic);
    QFETCH(QString, page);
    QCOMPARE(HelpPageFor(topic), page);
}

void PrefsHelpTest::helpWindowTopics() {
    PrefsFixture f;
    HelpViewer& help = f.h.help;
    // The help window does not exist until help is first asked for, so window() is null here and
    // again after the main window closes.
    QVERIFY(!help.window());
    QTest::mouseClick(f.h.child<QPushButton>("helpButton"), Qt::LeftButton);
    QVERIFY(help.window() && help.window()->isVisible());
    QCOMPARE(help.window()->windowTitle(), QString("ROVA Olex Help"));
    QCOMPARE(help.currentPage(), QString("qrc:/help/main.html"));
    f.open([&] {
        // Clicked from inside the dialog's callback, to show that help can be opened and change
        // page while the dialog is still up.
        QTest::mouseClick(f.c<QPushButton>("preferencesHelpButton"), Qt::LeftButton);
        QCOMPARE(help.currentPage(), QString("qrc:/help/prefs.html"));
        QVERIFY(f.dlg->isVisible());  // the dialog stays open
    });
    help.showIndex();
    QCOMPARE(help.currentPage(), QString("qrc:/help/index.html"));
    help.showTopic(99);
    QCOMPARE(help.currentPage(), QString("qrc:/help/index.html"));
    // Closing the main window closes the help windows.
    f.h.window->close();
    QVERIFY(!help.window());
}

void PrefsHelpTest::helpPagesHoldTheTexts() {
    // The ":/" form is the file path of a resource; "qrc:/" in the tests above is the URL form of
    // the same place.
    QString codes = QString::fromUtf8(ReadBytes(":/help/codes.html"));
    QVERIFY(!codes.isEmpty());
    // The codes are listed by hand, so a new return code needs adding here as well as to the page.
    for (int32_t code : {-5, -4, -3, -2, -1, 0, 1, 10, 11, 12, 20, 21, 30, 31, 32, 100, 101, 104, 102})
        QVERIFY2(codes.contains(QString::fromStdString(ReturnCodeText(code))), ReturnCodeText(code).c_str());
    QString prefs = QString::fromUtf8(ReadBytes(":/help/prefs.html"));
    // The search is in the HTML source, not the rendered text, so letters such as å must be
    // written as the entities that the page uses.
    for (const char* word : {"Svart", "Bl&aring;", "Brun", "Gr&oslash;nn", "Lilla", "R&oslash;d", "Gul", "A1", "J2", "A3"})
        QVERIFY2(prefs.contains(word), word);
    QString main = QString::fromUtf8(ReadBytes(":/help/main.html"));
    for (const char* text : {"Overwrite existing target file?", "Enable Batch Mode", "Use Source Name",
                             "The file extensions of both source and target file cannot be the same!"})
        QVERIFY2(main.contains(text), text);
    // Every control of the window, by its caption.
    PrefsFixture f;
    for (QAbstractButton* b : f.h.window->findChildren<QAbstractButton*>()) {
        // findChildren also descends into dialogs owned by the main window. Their buttons report
        // the dialog as window() and are skipped, as this page covers the main window's own
        // controls.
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
    // The examples are this platform's, every placeholder filled in.
#ifdef Q_OS_WIN
    const char* const ours[] = {"C:\\Trips\\*.gz", "C:\\ROVA\\*.gps", "from File Explorer"};
    const char* const theirs[] = {"/home/me/", "file manager"};
#else
    const char* const ours[] = {"/home/me/trips/*.gz", "/home/me/rova/*.gps", "from the file manager"};
    const char* const theirs[] = {"C:\\Trips", "File Explorer"};
#endif
    for (const char* text : ours) QVERIFY2(main.contains(text), text);
    // Finding the other platform's examples means the page was filled in with the wrong set of
    // texts.
    for (const char* text : theirs) QVERIFY2(!main.contains(text), text);
    QVERIFY(!main.contains("@HELP_"));
}

void PrefsHelpTest::f1OpensTheTopicOfTheWindowInFront() {
    PrefsFixture f;
    MainWindow& w = *f.h.window;
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QVERIFY(f.h.help.window());
    QCOMPARE(f.h.help.currentPage(), QString("qrc:/help/main.html"));
    // Help already shows main.html at this point, so reaching prefs.html proves that F1 in the
    // dialog changed the topic.
    f.open([&] {
        QApplication::setActiveWindow(f.dlg);
        QVERIFY(QTest::qWaitForWindowActive(f.dlg));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QCOMPARE(f.h.help.currentPage(), QString("qrc:/help/prefs.html"));
    });
}

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file, and it
// must come after the class.
DEDEVURU_GUI_TEST_MAIN(PrefsHelpTest)
#include "test_prefs_help.moc"
