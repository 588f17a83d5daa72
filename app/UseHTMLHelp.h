// The help hook: the application's help requests (topic numbers, the index,
// closing) mapped to HTML Help commands by HtmlHelpHandler, and carried out
// by our own help window, which shows the help pages built into the program.
#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>

class QTextBrowser;
class QWidget;

namespace dedevuru::gui {

// The application's help commands.
constexpr unsigned HELP_CONTEXT = 1;
constexpr unsigned HELP_QUIT = 2;
constexpr unsigned HELP_CONTEXTPOPUP = 8;
constexpr unsigned HELP_KEY = 257;
// HTML Help commands.
constexpr int HH_DISPLAY_TOPIC = 0;
constexpr int HH_DISPLAY_INDEX = 2;
constexpr int HH_HELP_CONTEXT = 15;
constexpr int HH_CLOSE_ALL = 18;

// Help topics.
constexpr int kHelpTopicMain = 10;
constexpr int kHelpTopicPrefs = 20;

struct HtmlHelpCall {
    int command;         // HH_...
    bool withHelpFile;   // the call names the application's help file
    std::uintptr_t data;
    bool operator==(const HtmlHelpCall&) const = default;
};

// The HTML Help call for an application help request.
HtmlHelpCall HtmlHelpHandler(unsigned command, std::uintptr_t data);

// The help page of a topic number, e.g. "qrc:/help/main.html"; the index
// page for an unknown topic.
QString HelpPageFor(int topic);
QString HelpIndexPage();

class TUseHTMLHelp {
public:
    TUseHTMLHelp() = default;
    ~TUseHTMLHelp();
    TUseHTMLHelp(const TUseHTMLHelp&) = delete;
    TUseHTMLHelp& operator=(const TUseHTMLHelp&) = delete;

    // An application help request; always handled.
    bool Help(unsigned command, std::uintptr_t data);
    void ShowTopic(int topic) { Help(HELP_CONTEXT, static_cast<std::uintptr_t>(topic)); }

    // The help window (null until help was asked for) and its page.
    QWidget* window() const;
    QString currentPage() const;

private:
    void Show(const QString& page);
    void CloseAll();

    QPointer<QWidget> window_;
    QPointer<QTextBrowser> browser_;
};

}  // namespace dedevuru::gui
