// The help window; see helpviewer.h.
#include "helpviewer.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>

#include "dialogs.h"
#include "window/mainwindowlogic.h"

namespace dedevuru::gui {

// Shows the built-in help pages in one window that is created when needed. showTopic and showIndex
// each choose a page address and pass it to show, which builds the window if there is none, loads
// the page and brings the window to the front. The user can close the window between two requests;
// the QPointers then read null, and show starts afresh.
QString HelpIndexPage() { return QStringLiteral("qrc:/help/index.html"); }

QString HelpPageFor(int topic) {
    switch (topic) {
        case window::kHelpTopicMain: return QStringLiteral("qrc:/help/main.html");
        case window::kHelpTopicPrefs: return QStringLiteral("qrc:/help/prefs.html");
        default: return HelpIndexPage();
    }
}

// In main this runs after QApplication is gone, so main calls closeAll first and nothing is left
// to delete here.
HelpViewer::~HelpViewer() { closeAll(); }

void HelpViewer::showTopic(int topic) { show(HelpPageFor(topic)); }
void HelpViewer::showIndex() { show(HelpIndexPage()); }

QWidget* HelpViewer::window() const { return window_; }

QString HelpViewer::currentPage() const { return browser_ ? browser_->source().toString() : QString(); }

void HelpViewer::show(const QString& page) {
    if (!window_) {
        auto* w = new QWidget(nullptr, Qt::Window);
        w->setObjectName("helpWindow");
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowTitle(kBoxTitle);
        auto* browser = new QTextBrowser(w);
        browser->setObjectName("helpBrowser");
        browser->setOpenLinks(true);
        auto* back = new QPushButton(QObject::tr("&Back"), w);
        auto* index = new QPushButton(QObject::tr("&Index"), w);
        auto* close = new QPushButton(QObject::tr("&Close"), w);
        QObject::connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
        QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
        // A new window has no history; from here on backwardAvailable switches the button.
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

void HelpViewer::closeAll() {
    if (window_) {
        // A direct delete rather than close(): WA_DeleteOnClose would delete only later, through
        // the event loop, which has already ended when main calls this.
        QWidget* w = window_;
        window_ = nullptr;
        delete w;
    }
}

}  // namespace dedevuru::gui
