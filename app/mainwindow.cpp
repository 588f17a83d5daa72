// The main window: the shell's side of the window logic; see mainwindow.h.
#include "mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

#include "coretext.h"
#include "dialogs.h"
#include "helpviewer.h"
#include "pathedit.h"
#include "preferencesdialog.h"
#include "previewreader.h"

namespace dedevuru::gui {

using window::Box;
using window::Check;
using window::Control;

// Passes the user's actions to logic_ and carries out what logic_ asks of its shell: box texts,
// control states, dialogs and the conversion thread. runConvert starts a worker; callOnUiThread
// and postToUiThread bring calls from it back to this thread, and convertThreadFinished frees it
// before logic_ hears of the end. The controls and the preferences dialog are created before
// logic_ starts, because from then on it may call any shell method.
MainWindow::MainWindow(MainDeps deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
    if (!deps_.chooseFile) deps_.chooseFile = RunFileDialog;
    // This hook is shared by all message boxes and holds this window's pointer, so the destructor
    // has to clear it.
    Dialogs::setHelpHandler([this](int topic) { showHelp(topic); });
    buildControls();
    // Created hidden, right after the main window.
    preferences_ = new PreferencesDialog([this](int topic) { showHelp(topic); }, this);
    // Modal for the main window only, so its help window stays usable.
    preferences_->setWindowModality(Qt::WindowModal);
    logic_ = std::make_unique<window::MainWindowLogic>(static_cast<window::MainWindowShell&>(*this), deps_.logic);
    logic_->start();
}

MainWindow::~MainWindow() {
    if (worker_) {
        // Normally closeEvent has waited already; keep serving the worker's
        // questions until it stops. Its end is not shown: the window is going.
        destroying_ = true;
        // A plain wait() could hang for good: a worker inside callOnUiThread is blocked until this
        // thread handles its queued call. Hence the short waits with event processing between
        // them.
        logic_->cancel();
        while (!worker_->wait(10)) QCoreApplication::processEvents();
        delete worker_;
        worker_ = nullptr;
        // logic_ is not told of the end on this path, so the cursor that setBusy(true) pushed is
        // popped here.
        QApplication::restoreOverrideCursor();
    }
    // The preview's reads stop before the window's parts go.
    delete sourcePreview_;
    delete targetPreview_;
    sourcePreview_ = targetPreview_ = nullptr;
    Dialogs::setHelpHandler(nullptr);
}

void MainWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Qt sends a show event again when a hidden or minimised window returns; logic_ and the first
    // focus are served only once.
    if (shown_) return;
    shown_ = true;
    logic_->shown();
    // The first control of the tab order has the focus, as on Windows, and
    // its focus frame shows before any key is pressed.
    setAttribute(Qt::WA_KeyboardFocusChange);
    browseSourceButton_->setFocus(Qt::TabFocusReason);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    if (!logic_->closing()) {
        e->ignore();  // after the Convert has stopped
        return;
    }
    // The help window has no parent, so it would stay open and keep the event loop running after
    // this window closed.
    if (deps_.help) deps_.help->closeAll();
    e->accept();
}

// ---- The user's actions --------------------------------------------------

void MainWindow::modeClicked() {
    // The four buttons become two flags, "to Olex" and "GPX": ROVA to Olex gives true, false; GPX
    // to Olex true, true; Olex to GPX false, true; and Olex to ROVA false, false.
    logic_->modeChosen(rovaToOlexButton_->isChecked() || gpxToOlexButton_->isChecked(),
                       olexToGpxButton_->isChecked() || gpxToOlexButton_->isChecked());
}
void MainWindow::batchModeClicked(bool on) { logic_->batchModeToggled(on); }
void MainWindow::keepNamesClicked(bool on) { logic_->keepNamesToggled(on); }
void MainWindow::useSourceNameClicked() { logic_->useSourceName(); }
void MainWindow::browseSourceClicked() { logic_->browseSource(); }
void MainWindow::browseTargetClicked() { logic_->browseTarget(); }
void MainWindow::preferencesClicked() { logic_->preferences(); }
void MainWindow::helpClicked() { logic_->help(); }
void MainWindow::convertClicked() { logic_->convert(); }
void MainWindow::cancelClicked() { logic_->cancel(); }

// ---- Controls ------------------------------------------------------------

PathEdit* MainWindow::box(Box b) const { return b == Box::Source ? sourceEdit_ : targetEdit_; }

// A new Control value needs its case here: showControl and enableControl use the result without a
// null check.
QWidget* MainWindow::control(Control c) const {
    switch (c) {
        case Control::Mode: return modeGroup_;
        case Control::BatchMode: return batchModeCheck_;
        case Control::KeepNames: return keepNamesCheck_;
        case Control::BrowseSource: return browseSourceButton_;
        case Control::BrowseTarget: return browseTargetButton_;
        case Control::UseSourceName: return useSourceNameButton_;
        case Control::Preferences: return preferencesButton_;
        case Control::Convert: return convertButton_;
        case Control::Cancel: return cancelButton_;
        case Control::Progress: return progressBar_;
    }
    return nullptr;
}

std::string MainWindow::boxText(Box b) const { return box(b)->text().toStdString(); }
void MainWindow::setBoxText(Box b, const std::string& utf8) { box(b)->setText(QString::fromStdString(utf8)); }

void MainWindow::setBoxesReadOnly(bool readOnly) {
    sourceEdit_->setReadOnly(readOnly);
    targetEdit_->setReadOnly(readOnly);
}

void MainWindow::setTargetCaption(const std::string& utf8) { targetLabel_->setText(QString::fromStdString(utf8)); }

void MainWindow::showMode(bool toOlex) { (toOlex ? rovaToOlexButton_ : olexToRovaButton_)->setChecked(true); }
void MainWindow::showGpxMode(bool toOlex) { (toOlex ? gpxToOlexButton_ : olexToGpxButton_)->setChecked(true); }

void MainWindow::setChecked(Check check, bool on) {
    (check == Check::BatchMode ? batchModeCheck_ : keepNamesCheck_)->setChecked(on);
}

void MainWindow::showControl(Control c, bool visible) { control(c)->setVisible(visible); }

void MainWindow::enableControl(Control c, bool enabled) {
    // Disabling Cancel moves the focus elsewhere; setBusy(false) gives it
    // to Convert then.
    if (c == Control::Cancel && !enabled && cancelButton_->hasFocus()) cancelHadFocus_ = true;
    control(c)->setEnabled(enabled);
}

// ---- Convert -------------------------------------------------------------

void MainWindow::showProgressText(const std::string& utf8) { progressLabel_->setText(QString::fromStdString(utf8)); }

void MainWindow::showProgressShare(double share) {
    if (share < 0) {
        progressBar_->setRange(0, 0);  // not known: a busy bar
    } else {
        // The range is set again on each call, since an unknown share may have left it at 0 to 0.
        // A share of 0.375 shows as 375, and anything above 1 is held at 1000.
        progressBar_->setRange(0, 1000);
        progressBar_->setValue(static_cast<int>(std::min(share, 1.0) * 1000));
    }
}

// Override cursors form a stack, so each setBusy(true) needs one setBusy(false). Qt ignores
// setFocus on a disabled widget, so Cancel has to be enabled before the first and Convert before
// the second.
void MainWindow::setBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        cancelButton_->setFocus(Qt::OtherFocusReason);
    } else {
        QApplication::restoreOverrideCursor();
        // Focus the user has moved to another control during the run is left there.
        if (cancelHadFocus_ || !focusWidget()) convertButton_->setFocus(Qt::OtherFocusReason);
        cancelHadFocus_ = false;
    }
}

void MainWindow::showResult(const window::ResultLine& line) {
    resultLabel_->setText(QString::fromStdString(line.text));
    resultLabel_->setToolTip(QString::fromStdString(line.detail));
    QPalette p = resultLabel_->palette();
    // Black is set explicitly because the label's palette still holds the red of an earlier
    // failure.
    p.setColor(QPalette::WindowText, line.red ? Qt::red : Qt::black);
    resultLabel_->setPalette(p);
    // The label sits below a margin that grows by 8 for each Convert.
    resultPlace_->setContentsMargins(0, line.offset, 0, 0);
}

// The thread keeps only a reference, so job must live until the worker has ended. One worker at a
// time: worker_ is overwritten without a look at its old value.
void MainWindow::runConvert(window::ConvertJob& job) {
    worker_ = QThread::create([&job] { job.run(); });
    // Connected before start(), so the end of a very short job is not missed. The signal comes
    // from the worker and is queued to this thread.
    connect(worker_, &QThread::finished, this, &MainWindow::convertThreadFinished);
    worker_->start();
}

void MainWindow::convertThreadFinished() {
    // Delivered late, after the destructor has ended the worker itself.
    if (destroying_ || !worker_) return;
    // finished is emitted shortly before the thread has really ended, and deleting a running
    // QThread aborts the program.
    worker_->wait();
    delete worker_;
    // Cleared before convertEnded, so logic_ may start another conversion or close the window from
    // there.
    worker_ = nullptr;
    logic_->convertEnded();
    emit convertFinished();
}

// Returns after f has run, which is why f can be captured by reference. The thread check matters:
// a blocking queued call to the own thread would deadlock.
void MainWindow::callOnUiThread(const std::function<void()>& f) {
    if (QThread::currentThread() == thread())
        f();
    else
        QMetaObject::invokeMethod(this, [&f] { f(); }, Qt::BlockingQueuedConnection);
}

// Takes f by value, as the caller may be gone when it runs. Called on the window's own thread it
// runs at once, ahead of calls still queued.
void MainWindow::postToUiThread(std::function<void()> f) {
    if (QThread::currentThread() == thread())
        f();
    else
        QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

// ---- Boxes and dialogs ---------------------------------------------------

void MainWindow::message(const std::string& utf8) { Dialogs::message(this, QString::fromStdString(utf8)); }
void MainWindow::warning(const std::string& utf8) { Dialogs::warning(this, QString::fromStdString(utf8)); }

Answer MainWindow::ask(const std::string& utf8, unsigned buttons, int helpTopic) {
    return Dialogs::question(this, QString::fromStdString(utf8), buttons, helpTopic);
}

std::optional<std::string> MainWindow::chooseFile(const window::FileChoice& choice) {
    std::optional<QString> chosen =
        deps_.chooseFile(this, QString::fromStdString(choice.start), QtNameFilters(choice.filters), choice.entry);
    // Nothing means cancelled, which logic_ can tell from an empty path.
    if (!chosen) return std::nullopt;
    return chosen->toStdString();
}

bool MainWindow::editPreferences(window::PreferencesForm& form) { return preferences_->edit(form); }

void MainWindow::showHelp(int topic) {
    // Requests from message boxes and the preferences dialog arrive here too; without a help
    // viewer they do nothing.
    if (deps_.help) deps_.help->showTopic(topic);
}

// close() goes through closeEvent, so logic_->closing() is asked even when logic_ itself wants the
// window closed.
void MainWindow::closeWindow() { close(); }

std::string MainWindow::toFileSystem(const std::string& utf8) const { return ToFsBytes(QString::fromStdString(utf8)); }
std::string MainWindow::fromFileSystem(const std::string& bytes) const { return FromFsBytes(bytes).toStdString(); }

}  // namespace dedevuru::gui
