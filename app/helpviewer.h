// The help window: the help pages built into the program, opened by topic
// number (window::kHelpTopicMain, window::kHelpTopicPrefs).
#pragma once

#include <QPointer>
#include <QString>

class QTextBrowser;
class QWidget;

namespace dedevuru::gui {

// The help page of a topic number, e.g. "qrc:/help/main.html"; the index
// page for an unknown topic.
QString HelpPageFor(int topic);
QString HelpIndexPage();

class HelpViewer {
public:
    HelpViewer() = default;
    ~HelpViewer();
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    // Shows the topic's page, opening the help window when it is closed.
    void showTopic(int topic);
    // Shows the index page.
    void showIndex();
    // Closes every help window.
    void closeAll();

    // The help window (null until help was asked for) and its page.
    QWidget* window() const;
    QString currentPage() const;

private:
    void show(const QString& page);

    QPointer<QWidget> window_;
    QPointer<QTextBrowser> browser_;
};

}  // namespace dedevuru::gui
