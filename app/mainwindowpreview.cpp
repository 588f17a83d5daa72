// The main window's preview: the widgets, the pause in the typing before a
// source is read, and the reading threads; what is shown is the logic's.
// See mainwindow.h.
#include <QLabel>
#include <QTimer>

#include "mainwindow.h"
#include "pathedit.h"
#include "previewpanel.h"
#include "previewplot.h"
#include "previewreader.h"

namespace dedevuru::gui {

namespace {
// Typing pauses this long before the source is read.
constexpr int kTypingPauseMs = 300;
}  // namespace

void MainWindow::buildPreview() {
    previewPanel_ = new PreviewPanel(this);
    previewPlot_ = new PreviewPlot(this);
    sourcePreview_ = new PreviewReader(this);
    targetPreview_ = new PreviewReader(this);
    previewDelay_ = new QTimer(this);
    previewDelay_->setSingleShot(true);
    previewDelay_->setInterval(kTypingPauseMs);
    connect(previewDelay_, &QTimer::timeout, this, [this] { logic_->sourceBoxChanged(); });
    connect(sourceEdit_, &QLineEdit::textEdited, previewDelay_, qOverload<>(&QTimer::start));
    // A text set by the program (Browse, a drop, a change of mode) is read
    // at once; a typed one (textEdited follows textChanged) after the pause.
    connect(sourceEdit_, &QLineEdit::textChanged, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!previewDelay_->isActive() && logic_) logic_->sourceBoxChanged();
        });
    });
    for (auto [reader, side] : {std::pair{sourcePreview_, window::PreviewSide::Source},
                                std::pair{targetPreview_, window::PreviewSide::Target}})
        connect(reader, &PreviewReader::ready, this, [this, side](const window::PreviewResult& r) {
            logic_->previewRead(side, r);
            emit previewShown();
        });
}

void MainWindow::readPreview(window::PreviewSide side, const window::PreviewRequest& request) {
    if (side == window::PreviewSide::Source) previewDelay_->stop();
    (side == window::PreviewSide::Source ? sourcePreview_ : targetPreview_)->request(request);
}

void MainWindow::cancelPreview(window::PreviewSide side) {
    (side == window::PreviewSide::Source ? sourcePreview_ : targetPreview_)->cancel();
}

void MainWindow::showPreviewColumn(window::PreviewSide side, const window::PreviewColumn& column) {
    previewPanel_->showColumn(side, column);
}

void MainWindow::showPlot(const window::PlotContent& content) { previewPlot_->setContent(content); }

}  // namespace dedevuru::gui
