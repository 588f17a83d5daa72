// Every message box and question of the desktop program goes through
// Dialogs, so tests can answer them and see what was asked.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "core/frontend.h"

class QWidget;

namespace dedevuru::gui {

// The caption of every box: the application's title.
inline const char* const kBoxTitle = "ROVA Olex Help";

struct ShownDialog {
    enum Kind { Message, Warning, Question } kind;
    QString title;
    QString text;
    unsigned buttons;  // ButtonBits
    int helpTopic;     // 0 when the box has none
};

class Dialogs {
public:
    static void message(QWidget* parent, const QString& text);
    static void warning(QWidget* parent, const QString& text);
    // A warning box with the given buttons (Yes/No/All or OK/Abort/All).
    // Escape answers No where No is offered, else OK.
    static Answer question(QWidget* parent, const QString& text, unsigned buttons, int helpTopic);

    // F1 in a box with a help topic asks for that topic.
    static void setHelpHandler(std::function<void(int topic)> handler);

    // Test hook: while set, no box is shown; each box is recorded and a
    // question takes the next queued answer (Escape's answer when none).
    struct Script {
        std::deque<Answer> answers;
        std::vector<ShownDialog> shown;
    };
    static void setScript(Script* script);
};

}  // namespace dedevuru::gui
