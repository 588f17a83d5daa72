// The real message boxes (no script): caption, buttons, what Escape answers
// and what each button answers, and the Help button that asks again.
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "guitestsupport.h"

using namespace dedevuru;
using namespace dedevuru::gui;
using namespace dedevuru::guitest;

namespace {
// The test never gets a pointer to the box, which is up only while a Dialogs call runs, so it is
// looked for among the top-level windows. Null means no visible box at this moment; callers just
// try again at the next tick.
QMessageBox* ShownBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

// The button captions from left to right, as the user sees them.
QStringList ButtonTexts(QMessageBox* box) {
    QList<QAbstractButton*> buttons = box->buttons();
    // buttons() promises no visual order, so the captions are sorted by position. Mapping to the
    // box gives all buttons one origin, whatever widget holds them.
    std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton* a, QAbstractButton* b) {
        return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
    });
    QStringList texts;
    // text() returns a copy, so removing the access key mark leaves the real button alone.
    for (QAbstractButton* b : buttons) texts << b->text().remove('&');
    return texts;
}

// Runs `act` on the box once it is shown, recording what it showed.
struct BoxWatcher {
    // Dialogs::question blocks until its box is closed, so the test can act only from inside the
    // box's own event loop. The timer does that, which is why a watcher must be built before the
    // call.
    explicit BoxWatcher(std::function<void(QMessageBox*)> act) : act_(std::move(act)) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QMessageBox* box = ShownBox()) {
                // Counted before act_ runs, so the action can tell the first box from the second.
                // It counts ticks that found a box, so an action that left its box open would be
                // counted again.
                ++seen;
                title = box->windowTitle();
                text = box->text();
                buttons = ButtonTexts(box);
                act_(box);
            }
        });
        // The timer repeats, because a second box may follow the first.
        timer.start(10);
    }
    QTimer timer;
    int seen = 0;
    QString title, text;
    QStringList buttons;
    std::function<void(QMessageBox*)> act_;
};

// A missing button ends the program: returning without a click would leave the box open and the
// test waiting in it. qFatal does not return, so no value is needed after it.
QAbstractButton* ButtonNamed(QMessageBox* box, const QString& text) {
    for (QAbstractButton* b : box->buttons())
        if (b->text().remove('&') == text) return b;
    qFatal("no button %s", qPrintable(text));
}
}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Dialogs::setScript(nullptr); }
    void questionAnswers_data();
    void questionAnswers();
    void helpAsksAgain();
    void plainMessage();
};

void DialogsTest::questionAnswers_data() {
    // The types here must match those in QFETCH exactly.
    QTest::addColumn<unsigned>("buttons");
    QTest::addColumn<QString>("press");  // a button's text, "Escape" or "Enter"
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("shown");
    const QStringList yesNo{"Yes", "No"}, yesNoAll{"Yes", "No", "All"}, okAbortAll{"OK", "Abort", "All"};
    QTest::newRow("overwrite, Escape") << unsigned(btnYes | btnNo) << "Escape" << int(Answer::No) << yesNo;
    QTest::newRow("overwrite, Enter") << unsigned(btnYes | btnNo) << "Enter" << int(Answer::Yes) << yesNo;
    QTest::newRow("batch overwrite, Enter") << unsigned(btnYes | btnNo | btnAll) << "Enter" << int(Answer::Yes) << yesNoAll;
    // Enter goes on with the batch and asks again at the next failure.
    QTest::newRow("error prompt, Enter") << unsigned(btnOK | btnAbort | btnAll) << "Enter" << int(Answer::OK) << okAbortAll;
    QTest::newRow("overwrite, Yes") << unsigned(btnYes | btnNo) << "Yes" << int(Answer::Yes) << yesNo;
    QTest::newRow("batch overwrite, Escape") << unsigned(btnYes | btnNo | btnAll) << "Escape" << int(Answer::No) << yesNoAll;
    QTest::newRow("batch overwrite, All") << unsigned(btnYes | btnNo | btnAll) << "All" << int(Answer::All) << yesNoAll;
    // With no No button, Escape answers OK and not Abort, the same as Enter does for this set.
    QTest::newRow("error prompt, Escape") << unsigned(btnOK | btnAbort | btnAll) << "Escape" << int(Answer::OK) << okAbortAll;
    QTest::newRow("error prompt, Abort") << unsigned(btnOK | btnAbort | btnAll) << "Abort" << int(Answer::Abort) << okAbortAll;
    QTest::newRow("error prompt, All") << unsigned(btnOK | btnAbort | btnAll) << "All" << int(Answer::All) << okAbortAll;
}

void DialogsTest::questionAnswers() {
    QFETCH(unsigned, buttons);
    QFETCH(QString, press);
    QFETCH(int, answer);
    QFETCH(QStringList, shown);
    QWidget owner;
    owner.show();
    // Return goes to the widget with the focus, as a real key would, so the Enter rows also check
    // which button the box focuses first.
    BoxWatcher watch([press](QMessageBox* box) {
        if (press == "Escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else if (press == "Enter")
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Return);
        else
            ButtonNamed(box, press)->click();
    });
    // No help handler: no Help button.
    Dialogs::setHelpHandler(nullptr);
    Answer a = Dialogs::question(&owner, "Overwrite existing target file?\r\n/x.gz", buttons, 10);
    QCOMPARE(int(a), answer);
    // One press was enough: the box closed and did not come back.
    QCOMPARE(watch.seen, 1);
    QCOMPARE(watch.title, QString("ROVA Olex Help"));
    QCOMPARE(watch.buttons, shown);
}

void DialogsTest::helpAsksAgain() {
    QWidget owner;
    owner.show();
    std::vector<int> topics;
    Dialogs::setHelpHandler([&](int topic) { topics.push_back(topic); });
    // The lambda names watch while it is being built; that works because it runs only later, from
    // the timer.
    BoxWatcher watch([&](QMessageBox* box) {
        if (watch.seen == 1)
            ButtonNamed(box, "Help")->click();
        else
            ButtonNamed(box, "Yes")->click();
    });
    Answer a = Dialogs::question(&owner, "Overwrite existing target file?", btnYes | btnNo, 10);
    // The handler refers to the local topics, so it is removed before the checks, any of which may
    // leave the function early.
    Dialogs::setHelpHandler(nullptr);
    QCOMPARE(a, Answer::Yes);
    // The first tick clicks Help, which hands topic 10 to the handler and brings the box back; the
    // second clicks Yes.
    QCOMPARE(watch.seen, 2);
    QCOMPARE(topics, std::vector<int>{10});
    // Yes, No and Help. Where Help stands depends on the platform's button layout, so only the
    // order of Yes and No is checked.
    QCOMPARE(watch.buttons.size(), 3);
    QVERIFY(watch.buttons.indexOf("Yes") < watch.buttons.indexOf("No"));
}

void DialogsTest::plainMessage() {
    QWidget owner;
    owner.show();
    BoxWatcher watch([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    Dialogs::message(&owner, QString::fromUtf8("Deleted Key: Software\\Marvane\\ROVA"));
    QCOMPARE(watch.seen, 1);
    QCOMPARE(watch.title, QString("ROVA Olex Help"));
    QCOMPARE(watch.text, QString("Deleted Key: Software\\Marvane\\ROVA"));
    QCOMPARE(watch.buttons, QStringList({"OK"}));
}

DEDEVURU_GUI_TEST_MAIN(DialogsTest)
#include "test_dialogs.moc"
