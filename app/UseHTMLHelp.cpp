// Help hook and help window; see UseHTMLHelp.h.
#include "UseHTMLHelp.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>

#include "dialogs.h"

namespace dedevuru::gui {

// Answers help requests in two steps: HtmlHelpHandler translates a request into an HtmlHelpCall,
// and Help acts on that call by showing a page or closing the window. Context requests end at
// HelpPageFor; a key or unknown request ends at the index, with its data unused. The window is
// built when Show finds none and is reused while it stays open. window_ and browser_ are
// QPointers, so they turn null by themselves when the window is deleted.
HtmlHelpCall HtmlHelpHandler(unsigned command, std::uintptr_t data) {
    switch (command) {
        case HELP_CONTEXT:
        case HELP_CONTEXTPOPUP: return {HH_HELP_CONTEXT, true, data};
        case HELP_KEY: return {HH_DISPLAY_INDEX, true, data};
        case HELP_QUIT: return {HH_CLOSE_ALL, false, 0};
        default: return {HH_DISPLAY_TOPIC, true, 0};
    }
}

QString HelpIndexPage() { return QStringLiteral("qrc:/help/index.html"); }

QString HelpPageFor(int topic) {
    switch (topic) {
        case kHelpTopicMain: return QStringLiteral("qrc:/help/main.html");
        case kHelpTopicPrefs: return QStringLiteral("qrc:/help/prefs.html");
        default: return HelpIndexPage();
    }
}

TUseHTMLHelp::~TUseHTMLHelp() { CloseAll(); }

bool TUseHTMLHelp::Help(unsigned command, std::uintptr_t data) {
    HtmlHelpCall call = HtmlHelpHandler(command, data);
    switch (call.command) {
        // ShowTopic widened the int topic to uintptr_t and this narrows it back: HELP_CONTEXT with
        // 20 becomes HH_HELP_CONTEXT with 20 and opens prefs.html, while 30 matches no topic and
        // opens the index.
        case HH_HELP_CONTEXT: Show(HelpPageFor(static_cast<int>(call.data))); break;
        case HH_CLOSE_ALL: CloseAll(); break;
        default: Show(HelpIndexPage()); break;  // the index, and the default topic
    }
    return true;
}

QWidget* TUseHTMLHelp::window() const { return window_; }

QString TUseHTMLHelp::currentPage() const { return browser_ ? browser_->source().toString() : QString(); }

void TUseHTMLHelp::Show(const QString& page) {
    if (!window_) {
        auto* w = new QWidget(nullptr, Qt::Window);
        w->setObjectName("HelpWindow");
        // Closing the window deletes it, which clears both pointers, so the next Show builds a new
        // window with an empty history.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowTitle(kBoxTitle);
        auto* browser = new QTextBrowser(w);
        browser->setObjectName("helpbrowser");
        browser->setOpenLinks(true);
        auto* back = new QPushButton(QObject::tr("&Back"), w);
        auto* index = new QPushButton(QObject::tr("&Index"), w);
        auto* close = new QPushButton(QObject::tr("&Close"), w);
        QObject::connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
        QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
        back->setEnabled(false);
        QObject::connect(index, &QPushButton::clicked, browser, [browser] { browser->setSource(QUrl(HelpIndexPage())); });
        QObject::connect(close, &QPushButton::clicked, w, &QWidget::close);
        auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), w);
        QObject::connect(esc, &QShortcut::activated, w, &QWidget::close);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(back);
        buttons->addWidget(index);
        buttons->addStretch();
        buttons->addWidget(close);
        auto* layout = new QVBoxLayout(w);
        layout->addLayout(buttons);
        layout->addWidget(browser);
        w->resize(560, 520);
        window_ = w;
        browser_ = browser;
    }
    browser_->setSource(QUrl(page));
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void TUseHTMLHelp::CloseAll() {
    if (window_) {
        // The member is cleared before the delete, so code run by the window's destruction already
        // finds no help window; browser_ goes with its parent.
        QWidget* w = window_;
        window_ = nullptr;
        delete w;
    }
}

}  // namespace dedevuru::gui
