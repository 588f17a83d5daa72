// The main window; see ConvGPSForm.h.
#include "ConvGPSForm.h"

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

#include "OlexPref.h"
#include "UseHTMLHelp.h"
#include "coretext.h"
#include "dialogs.h"
#include "settings/inifile.h"
#include "pathedit.h"
#include "core/text/fields.h"

namespace dedevuru::gui {

namespace {
// The result label's designed top; it moves below it in steps of 8.
constexpr int kResultHomeTop = 320;

// Path rules of the core on the box texts. The separators and "." are
// ASCII, so working on the UTF-8 form keeps every other character.
QString QFolderPart(const QString& p) { return QString::fromStdString(FolderPart(p.toStdString())); }
QString QExtensionOf(const QString& p) { return QString::fromStdString(ExtensionOf(p.toStdString())); }
}  // namespace

TMainfrm::TMainfrm(MainDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), ui_(this), ctx_(ui_, *deps_.clock) {
    // Only what this window changed is written, so a second window open at
    // the same time keeps its changes too.
    if (!deps_.save) deps_.save = [this](const Settings& c, const std::string& p, std::string* r) {
        return SaveSettings(c, p, r, &loadedSettings_);
    };
    if (!deps_.chooseFile) deps_.chooseFile = RunFileDialog;
    Dialogs::setHelpHandler([this](int topic) {
        if (deps_.help) deps_.help->ShowTopic(topic);
    });
    BuildControls();
    FormCreate();
    // Created hidden, right after the main window.
    prefs_ = new TOlexPrefFrm(ctx_, [this](int topic) {
        if (deps_.help) deps_.help->ShowTopic(topic);
    }, this);
    // Modal for the main window only, so its help window stays usable.
    prefs_->setWindowModality(Qt::WindowModal);
}

TMainfrm::~TMainfrm() {
    if (worker_) {
        // Normally closeEvent has waited already; keep serving the worker's
        // questions until it stops. Its end is not shown: the window is going.
        destroying_ = true;
        cancel_ = true;
        while (!worker_->wait(10)) QCoreApplication::processEvents();
        delete worker_;
        worker_ = nullptr;
    }
    // The preview's reads stop before the window's parts go.
    delete sourcePreview_;
    delete targetPreview_;
    Dialogs::setHelpHandler(nullptr);
}

void TMainfrm::FormCreate() {
    ctx_.convert.MaxPoints = 999999999;
    folders_.ExeFolder = FolderPart(deps_.exePath);
    EnsureUserFolder(folders_, *deps_.special, ui_);
    folders_.WorkFolder = FindWorkFolder(folders_, deps_.exePath, *deps_.registry, *deps_.special, ui_);
    folders_.IniPath = IniPathFor(folders_.WorkFolder);
    LoadSettings(ctx_.settings, folders_.IniPath, &loadedSettings_);
    ShowPaths();
    rclbl->clear();
    rclblHomeTop_ = rclblTop_ = kResultHomeTop;
    PlaceResultLabel();
    olexprefbtn->setVisible(ctx_.settings.ToOlex);
    cbkeepnames->setVisible(!ctx_.settings.ToOlex);
    cbkeepnames->setChecked(ctx_.settings.KeepNames);
    cbbatchmode->setChecked(ctx_.settings.BatchMode);
    // The core reads numbers with "." (the C locale, which main keeps), so
    // the other decimal mark is ",".
    ctx_.settings.AltDecimalSep = ',';
    ShowBatchMode();
}

void TMainfrm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TMainfrm::FormShow() {
    SelectMode(ctx_.settings.ToOlex);
    lblprogress->clear();
    // The first control of the tab order has the focus, as on Windows, and
    // its focus frame shows before any key is pressed.
    setAttribute(Qt::WA_KeyboardFocusChange);
    BtnBrowseSrc->setFocus(Qt::TabFocusReason);
}

void TMainfrm::SelectMode(bool toOlex) {
    rgmodeItems[toOlex ? 1 : 0]->setChecked(true);
}

void TMainfrm::closeEvent(QCloseEvent* e) {
    if (worker_) {
        // Stop the conversion first; the window closes when it has ended,
        // so the settings are saved from a context no thread still uses.
        closePending_ = true;
        cancel_ = true;
        e->ignore();
        return;
    }
    FormClose();
    if (deps_.help) deps_.help->Help(HELP_QUIT, 0);
    e->accept();
}

void TMainfrm::FormClose() {
    if (closed_) return;
    closed_ = true;
    TakeTypedPaths();
    std::string reason;
    // A settings file that cannot be written must not keep the window open:
    // say so once and close.
    if (!deps_.save(ctx_.settings, folders_.IniPath, &reason)) {
        QString text = "The settings could not be saved to " + FromFsBytes(folders_.IniPath);
        if (!reason.empty()) text += ": " + FromCoreMessage(reason);
        Dialogs::message(this, text);
    }
}

void TMainfrm::TakeTypedPaths() {
    StorePath(ctx_.settings.ToOlex, ebtarget->text());
    StorePath(!ctx_.settings.ToOlex, ebsource->text());
}

void TMainfrm::StorePath(bool inFile, const QString& text) {
    std::string utf8 = text.toStdString();
    (inFile ? ctx_.settings.InFile : ctx_.settings.OutFile) = Utf8ToCp1252(utf8);
    (inFile ? ctx_.settings.InFileUtf8 : ctx_.settings.OutFileUtf8) = Utf8FormBeyondCp1252(utf8);
}

QString TMainfrm::PathText(bool inFile) const {
    const std::string& stored = inFile ? ctx_.settings.InFile : ctx_.settings.OutFile;
    const std::string& exact = inFile ? ctx_.settings.InFileUtf8 : ctx_.settings.OutFileUtf8;
    // The exact form only while it belongs to the stored path.
    if (!exact.empty() && Utf8ToCp1252(exact) == stored) return QString::fromStdString(exact);
    return FromCp1252(stored);
}

void TMainfrm::ShowPaths() {
    ebsource->setText(PathText(!ctx_.settings.ToOlex));
    ebtarget->setText(PathText(ctx_.settings.ToOlex));
    olexprefbtn->setVisible(ctx_.settings.ToOlex);
    cbkeepnames->setVisible(!ctx_.settings.ToOlex);
    if (ctx_.settings.BatchMode) ebtarget->setText(QFolderPart(ebsource->text()) + "*" + QExtensionOf(ebtarget->text()));
    PreviewSource();
}

void TMainfrm::ShowBatchMode() {
    btnusesrc->setVisible(!ctx_.settings.BatchMode);
    lbltarget->setText(ctx_.settings.BatchMode ? "Tar&get Folder and Extension" : "Tar&get File");
    btnusesrcClick();
}

void TMainfrm::btnusesrcClick() {
    TakeTypedPaths();
    std::string src = ebsource->text().toStdString();
    std::string e = ExtensionOf(src);
    std::string x = ExtensionOf(ebtarget->text().toStdString());
    std::string stem = src.substr(0, src.size() - e.size());
    StorePath(ctx_.settings.ToOlex, QString::fromStdString(stem + x));
    ShowPaths();
}

void TMainfrm::rgmodeClick() {
    TakeTypedPaths();
    ctx_.settings.ToOlex = rgmodeItems[1]->isChecked();
    ShowPaths();
}

void TMainfrm::cbbatchmodeClick() {
    TakeTypedPaths();
    ctx_.settings.BatchMode = cbbatchmode->isChecked();
    ShowBatchMode();
}

void TMainfrm::Browse(bool sourceSide) {
    // The source side is the ROVA file in "ROVA to Olex" mode.
    bool rovaSide = sourceSide == ctx_.settings.ToOlex;
    TakeTypedPaths();
    bool inFile = !rovaSide;
    QString start = PathText(inFile);
    FilterChoice choice = SelectFilter(rovaSide ? FileKind::Rova : FileKind::Olex, start);
    std::optional<QString> chosen = deps_.chooseFile(this, start, QtNameFilters(choice.filter), choice.entry);
    if (!chosen) return;
    StorePath(inFile, *chosen);
    (sourceSide ? ebsource : ebtarget)->setText(*chosen);
    // A file chosen again may have changed since it was read.
    if (sourceSide) {
        previewedSource_.clear();
        PreviewSource();
    }
}

void TMainfrm::BtnBrowseSrcClick() { Browse(true); }
void TMainfrm::btnBrowseTargClick() { Browse(false); }

void TMainfrm::HelpbtnClick() {
    if (deps_.help) deps_.help->ShowTopic(kHelpTopicMain);
}

void TMainfrm::olexprefbtnClick() { prefs_->exec(); }

void TMainfrm::convbtnClick() {
    if (worker_ || ctx_.convert.Converting) return;  // never two at once
    std::string source = ToFsBytes(ebsource->text());
    std::string target = ToFsBytes(ebtarget->text());
    lblprogress->clear();
    rclbl->clear();
    if (SameExtension(source, target)) {
        // Refused before any work: no busy cursor, the label stays put.
        ui_.Message(kSameExtensionMessage);
        return;
    }
    // Until this run ends, the target column shows nothing.
    outcome_ = ConvertOutcome{};
    convertedTarget_ = target;
    PreviewTarget();
    cancel_ = false;
    ctx_.convert.CancelFlag = &cancel_;
    SetRunning(true);
    worker_ = QThread::create([this, source, target] { outcome_ = Convert(ctx_, source, target, deps_.runs); });
    connect(worker_, &QThread::finished, this, &TMainfrm::OnConvertFinished);
    worker_->start();
}

void TMainfrm::cancelbtnClick() {
    if (worker_) cancel_ = true;
}

void TMainfrm::OnConvertFinished() {
    // Delivered late, after the destructor has ended the worker itself.
    if (destroying_ || !worker_) return;
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    ctx_.convert.CancelFlag = nullptr;
    SetRunning(false);
    if (!outcome_.refused) {
        QString text = FromCoreMessage(outcome_.text);
        // A batch's result line is its count; say that it was stopped.
        if (outcome_.cancelled && ctx_.settings.BatchMode)
            text += "  " + QString::fromStdString(ReturnCodeText(rc::Cancelled, ctx_.convert.MaxPoints));
        rclbl->setText(text);
        QPalette p = rclbl->palette();
        p.setColor(QPalette::WindowText, outcome_.red ? Qt::red : Qt::black);
        rclbl->setPalette(p);
        rclblTop_ = NextResultLabelTop(rclblTop_, rclblHomeTop_);
        PlaceResultLabel();
    }
    lblprogress->clear();
    PreviewTarget();
    emit convertFinished();
    if (closePending_) close();
}

int NextResultLabelTop(int top, int homeTop) {
    top += 8;
    return top > homeTop + 32 ? homeTop : top;
}

void TMainfrm::PlaceResultLabel() { rclblPlace->setContentsMargins(0, rclblTop_ - rclblHomeTop_, 0, 0); }

void TMainfrm::SetRunning(bool running) {
    bool cancelHadFocus = cancelbtn->hasFocus();
    convbtn->setEnabled(!running);
    cancelbtn->setEnabled(running);
    // These change the settings the running Convert reads.
    for (QWidget* w : {static_cast<QWidget*>(rgmode), static_cast<QWidget*>(cbbatchmode),
                       static_cast<QWidget*>(BtnBrowseSrc), static_cast<QWidget*>(btnBrowseTarg),
                       static_cast<QWidget*>(btnusesrc), static_cast<QWidget*>(olexprefbtn),
                       static_cast<QWidget*>(cbkeepnames)})
        w->setEnabled(!running);
    ebsource->setReadOnly(running);
    ebtarget->setReadOnly(running);
    progressbar->setEnabled(running);
    progressbar->setRange(0, running ? 0 : 1000);
    progressbar->setValue(0);
    if (running) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        cancelbtn->setFocus(Qt::OtherFocusReason);
    } else {
        QApplication::restoreOverrideCursor();
        if (cancelHadFocus || !focusWidget()) convbtn->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace dedevuru::gui
