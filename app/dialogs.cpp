// Message boxes and questions; see dialogs.h.
#include "dialogs.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <map>

#include "window/shell.h"

namespace dedevuru::gui {

namespace {
Dialogs::Script* g_script = nullptr;
std::function<void(int)> g_help;

bool Scripted(ShownDialog::Kind kind, const QString& text, unsigned buttons, int topic) {
    if (!g_script) return false;
    g_script->shown.push_back({kind, kBoxTitle, text, buttons, topic});
    return true;
}

void AddHelpKey(QMessageBox& box, int topic) {
    if (topic <= 0) return;
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), &box);
    QObject::connect(f1, &QShortcut::activated, &box, [topic] {
        if (g_help) g_help(topic);
    });
}

// Boxes block only the window they belong to, so the help window opened
// from a box stays usable.
void Prepare(QMessageBox& box) {
    if (box.parentWidget()) box.setWindowModality(Qt::WindowModal);
}

void Plain(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, kBoxTitle, text, QMessageBox::Ok, parent);
    Prepare(box);
    box.exec();
}
}  // namespace

void Dialogs::setScript(Script* script) { g_script = script; }
void Dialogs::setHelpHandler(std::function<void(int)> handler) { g_help = std::move(handler); }

void Dialogs::message(QWidget* parent, const QString& text) {
    if (Scripted(ShownDialog::Message, text, btnOK, 0)) return;
    Plain(parent, text, QMessageBox::NoIcon);
}

void Dialogs::warning(QWidget* parent, const QString& text) {
    if (Scripted(ShownDialog::Warning, text, btnOK, 0)) return;
    Plain(parent, text, QMessageBox::Warning);
}

Answer Dialogs::question(QWidget* parent, const QString& text, unsigned buttons, int helpTopic) {
    if (Scripted(ShownDialog::Question, text, buttons, helpTopic)) {
        if (g_script->answers.empty()) return window::EscapeAnswer(buttons);
        Answer a = g_script->answers.front();
        g_script->answers.pop_front();
        return a;
    }
    QMessageBox box(QMessageBox::Warning, kBoxTitle, text, QMessageBox::NoButton, parent);
    std::map<QAbstractButton*, Answer> answers;
    // One role for all answers keeps them in the written order (Yes, No,
    // All / OK, Abort, All) whatever the style's button layout; the first
    // is the default, so Enter never means All.
    auto add = [&](unsigned bit, const QString& caption, Answer a) {
        if (!(buttons & bit)) return;
        QPushButton* b = box.addButton(caption, QMessageBox::ActionRole);
        answers[b] = a;
        if (answers.size() == 1) box.setDefaultButton(b);
        if (a == window::EscapeAnswer(buttons)) box.setEscapeButton(b);
    };
    add(btnYes, QObject::tr("&Yes"), Answer::Yes);
    add(btnOK, QObject::tr("&OK"), Answer::OK);
    add(btnNo, QObject::tr("&No"), Answer::No);
    add(btnAbort, QObject::tr("A&bort"), Answer::Abort);
    add(btnAll, QObject::tr("&All"), Answer::All);
    QPushButton* help = nullptr;
    if (helpTopic > 0 && g_help) help = box.addButton(QMessageBox::Help);
    AddHelpKey(box, helpTopic);
    Prepare(box);
    for (;;) {
        box.exec();
        // Help shows the topic and asks again.
        if (help && box.clickedButton() == help) {
            g_help(helpTopic);
            continue;
        }
        auto it = answers.find(box.clickedButton());
        return it == answers.end() ? window::EscapeAnswer(buttons) : it->second;
    }
}

}  // namespace dedevuru::gui
