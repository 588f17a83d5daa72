// The main window; see ConvGPSForm.h.
#include "ConvGPSForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

#include "OlexPref.h"
#include "UseHTMLHelp.h"
#include "coretext.h"
#include "dialogs.h"
#include "inifns.h"
#include "pathedit.h"
#include "primfns.h"

namespace dedevuru::gui {

namespace {
const char* const kRovaFilter = "ROVA files (*.gps)|*.gps|Text files (*.txt)|*.txt|All files (*.*)|*.*";
const char* const kOlexFilter = "Olex files (*.gz)|*.gz|Text files (*.txt)|*.txt|All files (*.*)|*.*";
// The result label's designed top; it moves below it in steps of 8.
constexpr int kResultHomeTop = 320;

template <class W>
W* Named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}

// Path rules of the core on the box texts. The separators and "." are
// ASCII, so working on the UTF-8 form keeps every other character.
QString QFolderPart(const QString& p) { return QString::fromStdString(FolderPart(p.toStdString())); }
QString QExtensionOf(const QString& p) { return QString::fromStdString(ExtensionOf(p.toStdString())); }

std::optional<QString> RunFileDialog(QWidget* parent, const QString& start, const QStringList& filters, int entry) {
    QFileDialog dlg(parent);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // A target may not exist yet; the conversion asks before overwriting.
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilters(filters);
    if (entry >= 1 && entry <= filters.size()) dlg.selectNameFilter(filters[entry - 1]);
    if (!start.isEmpty()) {
        QFileInfo fi(start);
        dlg.setDirectory(fi.absolutePath());
        dlg.selectFile(fi.fileName());
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().first();
}
}  // namespace

FilterChoice SelectFilter(FileKind kind, const QString& path) {
    std::string ext = FoldCase(ExtensionOf(path.toStdString()));
    int entry = 3;
    if (ext == (kind == FileKind::Rova ? ".GPS" : ".GZ"))
        entry = 1;
    else if (ext == ".TXT")
        entry = 2;
    return {kind == FileKind::Rova ? kRovaFilter : kOlexFilter, entry};
}

QStringList QtNameFilters(const QString& filter) {
    QStringList parts = filter.split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        if (parts[i + 1] == "*.*") desc.replace("(*.*)", "(*)");
        out << desc;
    }
    return out;
}

TMainfrm::TMainfrm(MainDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), ui_(this), ctx_(ui_, *deps_.clock) {
    if (!deps_.save) deps_.save = [](const ConvContext& c, const std::string& p, std::string* r) {
        return SaveSettings(c, p, r);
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
        // questions until it stops.
        cancel_ = true;
        while (!worker_->wait(10)) QCoreApplication::processEvents();
        delete worker_;
    }
    Dialogs::setHelpHandler(nullptr);
}

void TMainfrm::BuildControls() {
    setObjectName("Mainfrm");
    setWindowTitle("ROVA Olex File Converter - V1.20");

    Label2 = Named(new QLabel("Olex <--> ROVA File Converter", this), "Label2");
    QFont title = Label2->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 16.0 / 11.0);
    Label2->setFont(title);
    Label2->setAlignment(Qt::AlignCenter);

    rgmode = Named(new QGroupBox("Mode", this), "rgmode");
    rgmodeItems[0] = Named(new QRadioButton("Olex to ROVA", rgmode), "rgmodeOlexToRova");
    rgmodeItems[1] = Named(new QRadioButton("ROVA to Olex", rgmode), "rgmodeRovaToOlex");
    auto* modeLayout = new QHBoxLayout(rgmode);
    for (QRadioButton* rb : rgmodeItems) {
        modeLayout->addWidget(rb, 1);
        rb->installEventFilter(this);
        rb->setFocusPolicy(Qt::ClickFocus);
        // Only a change of mode refreshes the boxes; clicking the chosen
        // item again keeps what was typed.
        connect(rb, &QRadioButton::clicked, this, [this] {
            if (rgmodeItems[1]->isChecked() != ctx_.ToOlex) rgmodeClick();
        });
        // The checked item is the group's one tab stop.
        connect(rb, &QRadioButton::toggled, rb, [rb](bool on) { rb->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus); });
    }
    cbbatchmode = Named(new QCheckBox("Enable Batch Mode", this), "cbbatchmode");
    connect(cbbatchmode, &QCheckBox::clicked, this, &TMainfrm::cbbatchmodeClick);

    Label1 = Named(new QLabel("Source File", this), "Label1");
    ebsource = Named(new PathEdit(this), "ebsource");
    Label1->setBuddy(ebsource);
    BtnBrowseSrc = Named(new QPushButton("Browse...", this), "BtnBrowseSrc");
    lbltarget = Named(new QLabel("Target File", this), "lbltarget");
    btnusesrc = Named(new QPushButton("Use Source Name", this), "btnusesrc");
    ebtarget = Named(new PathEdit(this), "ebtarget");
    lbltarget->setBuddy(ebtarget);
    btnBrowseTarg = Named(new QPushButton("Browse...", this), "btnBrowseTarg");
    olexprefbtn = Named(new QPushButton("Olex Preferences", this), "olexprefbtn");
    convbtn = Named(new QPushButton("Convert", this), "convbtn");
    lblprogress = Named(new QLabel("Progress", this), "lblprogress");
    Helpbtn = Named(new QPushButton(style()->standardIcon(QStyle::SP_MessageBoxQuestion), tr("&Help"), this), "Helpbtn");
    progressbar = Named(new QProgressBar(this), "progressbar");
    progressbar->setFocusPolicy(Qt::NoFocus);
    progressbar->setRange(0, 1000);
    progressbar->setValue(0);
    progressbar->setTextVisible(false);
    progressbar->setEnabled(false);
    cancelbtn = Named(new QPushButton(tr("Cancel"), this), "cancelbtn");
    cancelbtn->setEnabled(false);
    rclbl = Named(new QLabel("Return Code = ", this), "rclbl");
    rclbl->setAlignment(Qt::AlignCenter);

    for (QPushButton* b : {BtnBrowseSrc, btnBrowseTarg, Helpbtn}) b->setMinimumHeight(41);
    for (QPushButton* b : {olexprefbtn, convbtn, cancelbtn}) b->setMinimumHeight(33);
    BtnBrowseSrc->setMinimumWidth(89);
    btnBrowseTarg->setMinimumWidth(89);
    convbtn->setMinimumWidth(121);
    olexprefbtn->setMinimumWidth(113);
    ebsource->setMinimumWidth(393);

    connect(BtnBrowseSrc, &QPushButton::clicked, this, &TMainfrm::BtnBrowseSrcClick);
    connect(btnBrowseTarg, &QPushButton::clicked, this, &TMainfrm::btnBrowseTargClick);
    connect(btnusesrc, &QPushButton::clicked, this, &TMainfrm::btnusesrcClick);
    connect(olexprefbtn, &QPushButton::clicked, this, &TMainfrm::olexprefbtnClick);
    connect(convbtn, &QPushButton::clicked, this, &TMainfrm::convbtnClick);
    connect(cancelbtn, &QPushButton::clicked, this, &TMainfrm::cancelbtnClick);
    connect(Helpbtn, &QPushButton::clicked, this, &TMainfrm::HelpbtnClick);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &TMainfrm::HelpbtnClick);

    connect(&ui_, &GuiFrontEnd::progressText, lblprogress, &QLabel::setText);
    connect(&ui_, &GuiFrontEnd::progressShare, progressbar, [this](double share) {
        if (share < 0) {
            progressbar->setRange(0, 0);  // not known: a busy bar
        } else {
            progressbar->setRange(0, 1000);
            progressbar->setValue(static_cast<int>(std::min(share, 1.0) * 1000));
        }
    });

    // The arrangement of the designed form: mode and batch mode on top, the
    // source and target rows with their Browse buttons on the right, the
    // action row, then progress and the result label.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(rgmode, 0, 0, 1, 2);
    grid->addWidget(cbbatchmode, 0, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(ebsource, 2, 0, 1, 2);
    grid->addWidget(BtnBrowseSrc, 1, 2, 2, 1);
    auto* targetHead = new QHBoxLayout;
    targetHead->addWidget(lbltarget);
    targetHead->addSpacing(12);
    targetHead->addWidget(btnusesrc);
    targetHead->addStretch();
    grid->addLayout(targetHead, 3, 0, 1, 2);
    grid->addWidget(ebtarget, 4, 0, 1, 2);
    grid->addWidget(btnBrowseTarg, 3, 2, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowMinimumHeight(5, 12);
    auto* actions = new QHBoxLayout;
    actions->addWidget(olexprefbtn);
    actions->addWidget(convbtn);
    actions->addSpacing(8);
    actions->addWidget(lblprogress, 1);
    grid->addLayout(actions, 6, 0, 1, 2);
    grid->addWidget(Helpbtn, 6, 2);
    grid->addWidget(progressbar, 7, 0, 1, 2);
    grid->addWidget(cancelbtn, 7, 2);

    // The result label sits below a margin that grows by 8 for each Convert.
    auto* resultArea = new QWidget(this);
    rclblPlace = new QVBoxLayout(resultArea);
    rclblPlace->setContentsMargins(0, 0, 0, 0);
    rclblPlace->addWidget(rclbl);
    rclblPlace->addStretch();
    resultArea->setMinimumHeight(rclbl->sizeHint().height() + 32 + 4);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 12, 24, 12);
    outer->addWidget(Label2);
    outer->addSpacing(12);
    outer->addLayout(grid);
    outer->addSpacing(8);
    outer->addWidget(resultArea);
    outer->addStretch();

    QWidget* order[] = {BtnBrowseSrc, btnBrowseTarg, convbtn,        cancelbtn,   ebsource,   ebtarget,
                        btnusesrc,    Helpbtn,       rgmodeItems[0], rgmodeItems[1], olexprefbtn, cbbatchmode};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    for (QWidget* w : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(rgmode)}) w->setFocusPolicy(Qt::NoFocus);

    resize(QSize(542, 405).expandedTo(sizeHint()));
}

bool TMainfrm::eventFilter(QObject* watched, QEvent* e) {
    // Arrow keys choose within the mode group, as in a Windows radio group.
    if (e->type() == QEvent::KeyPress && (watched == rgmodeItems[0] || watched == rgmodeItems[1])) {
        int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
            QRadioButton* other = watched == rgmodeItems[0] ? rgmodeItems[1] : rgmodeItems[0];
            if (other->isEnabled()) {
                other->click();
                other->setFocus(Qt::TabFocusReason);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TMainfrm::FormCreate() {
    ctx_.MaxPoints = 999999999;
    folders_.ExeFolder = FolderPart(deps_.exePath);
    EnsureUserFolder(folders_, *deps_.special, ui_);
    folders_.WorkFolder = FindWorkFolder(folders_, deps_.exePath, *deps_.registry, *deps_.special, ui_);
    folders_.IniPath = IniPathFor(folders_.WorkFolder);
    LoadSettings(ctx_, folders_.IniPath);
    ShowPaths();
    rclbl->clear();
    rclblHomeTop_ = rclblTop_ = kResultHomeTop;
    PlaceResultLabel();
    olexprefbtn->setVisible(ctx_.ToOlex);
    cbbatchmode->setChecked(ctx_.BatchMode);
    // The core reads numbers with "." (the C locale, which main keeps), so
    // the other decimal mark is ",".
    ctx_.AltDecimalSep = ',';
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
    SelectMode(ctx_.ToOlex);
    lblprogress->clear();
    // The first control of the tab order has the focus, as on Windows.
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
    if (ctx_.ToOlex) {
        ctx_.InFile = StorePath(ebtarget->text());
        ctx_.OutFile = StorePath(ebsource->text());
    } else {
        ctx_.OutFile = StorePath(ebtarget->text());
        ctx_.InFile = StorePath(ebsource->text());
    }
    std::string reason;
    // A settings file that cannot be written must not keep the window open:
    // say so once and close.
    if (!deps_.save(ctx_, folders_.IniPath, &reason)) {
        QString text = "The settings could not be saved to " + FromFsBytes(folders_.IniPath);
        if (!reason.empty()) text += ": " + FromCoreMessage(reason);
        Dialogs::message(this, text);
    }
}

std::string TMainfrm::StorePath(const QString& text) {
    std::string stored = ToCp1252(text);
    exactPaths_[stored] = text;
    return stored;
}

QString TMainfrm::PathText(const std::string& stored) const {
    auto it = exactPaths_.find(stored);
    return it != exactPaths_.end() ? it->second : FromCp1252(stored);
}

void TMainfrm::ShowPaths() {
    const std::string& src = ctx_.ToOlex ? ctx_.OutFile : ctx_.InFile;
    const std::string& trg = ctx_.ToOlex ? ctx_.InFile : ctx_.OutFile;
    ebsource->setText(PathText(src));
    ebtarget->setText(PathText(trg));
    olexprefbtn->setVisible(ctx_.ToOlex);
    if (ctx_.BatchMode) ebtarget->setText(QFolderPart(ebsource->text()) + "*" + QExtensionOf(ebtarget->text()));
}

void TMainfrm::ShowBatchMode() {
    btnusesrc->setVisible(!ctx_.BatchMode);
    lbltarget->setText(ctx_.BatchMode ? "Target Folder and Extension" : "Target File");
    btnusesrcClick();
}

void TMainfrm::btnusesrcClick() {
    std::string src = ebsource->text().toStdString();
    std::string e = ExtensionOf(src);
    std::string x = ExtensionOf(ebtarget->text().toStdString());
    std::string stem = src.substr(0, src.size() - e.size());
    (ctx_.ToOlex ? ctx_.InFile : ctx_.OutFile) = StorePath(QString::fromStdString(stem + x));
    ShowPaths();
}

void TMainfrm::rgmodeClick() {
    ctx_.ToOlex = rgmodeItems[1]->isChecked();
    ShowPaths();
}

void TMainfrm::cbbatchmodeClick() {
    ctx_.BatchMode = cbbatchmode->isChecked();
    ShowBatchMode();
}

void TMainfrm::Browse(bool sourceSide) {
    // The source side is the ROVA file in "ROVA to Olex" mode.
    bool rovaSide = sourceSide == ctx_.ToOlex;
    std::string& stored = rovaSide ? ctx_.OutFile : ctx_.InFile;
    QString start = PathText(stored);
    FilterChoice choice = SelectFilter(rovaSide ? FileKind::Rova : FileKind::Olex, start);
    std::optional<QString> chosen = deps_.chooseFile(this, start, QtNameFilters(choice.filter), choice.entry);
    if (!chosen) return;
    stored = StorePath(*chosen);
    (sourceSide ? ebsource : ebtarget)->setText(*chosen);
}

void TMainfrm::BtnBrowseSrcClick() { Browse(true); }
void TMainfrm::btnBrowseTargClick() { Browse(false); }

void TMainfrm::HelpbtnClick() {
    if (deps_.help) deps_.help->ShowTopic(kHelpTopicMain);
}

void TMainfrm::olexprefbtnClick() { prefs_->exec(); }

void TMainfrm::convbtnClick() {
    if (worker_ || ctx_.Converting) return;  // never two at once
    std::string source = ToFsBytes(ebsource->text());
    std::string target = ToFsBytes(ebtarget->text());
    lblprogress->clear();
    rclbl->clear();
    if (SameExtension(source, target)) {
        // Refused before any work: no busy cursor, the label stays put.
        ui_.Message(kSameExtensionMessage);
        return;
    }
    cancel_ = false;
    ctx_.CancelFlag = &cancel_;
    SetRunning(true);
    worker_ = QThread::create([this, source, target] { outcome_ = Convert(ctx_, source, target, deps_.runs); });
    connect(worker_, &QThread::finished, this, &TMainfrm::OnConvertFinished);
    worker_->start();
}

void TMainfrm::cancelbtnClick() {
    if (worker_) cancel_ = true;
}

void TMainfrm::OnConvertFinished() {
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    ctx_.CancelFlag = nullptr;
    SetRunning(false);
    if (!outcome_.refused) {
        QString text = FromCoreMessage(outcome_.text);
        // A batch's result line is its count; say that it was stopped.
        if (outcome_.cancelled && ctx_.BatchMode)
            text += "  " + QString::fromStdString(ReturnCodeText(rc::Cancelled, ctx_.MaxPoints));
        rclbl->setText(text);
        QPalette p = rclbl->palette();
        p.setColor(QPalette::WindowText, outcome_.red ? Qt::red : Qt::black);
        rclbl->setPalette(p);
        rclblTop_ = NextResultLabelTop(rclblTop_, rclblHomeTop_);
        PlaceResultLabel();
    }
    lblprogress->clear();
    emit convertFinished();
    if (closePending_) close();
}

void TMainfrm::PlaceResultLabel() { rclblPlace->setContentsMargins(0, rclblTop_ - rclblHomeTop_, 0, 0); }

void TMainfrm::SetRunning(bool running) {
    bool cancelHadFocus = cancelbtn->hasFocus();
    convbtn->setEnabled(!running);
    cancelbtn->setEnabled(running);
    // These change the settings the running Convert reads.
    for (QWidget* w : {static_cast<QWidget*>(rgmode), static_cast<QWidget*>(cbbatchmode),
                       static_cast<QWidget*>(BtnBrowseSrc), static_cast<QWidget*>(btnBrowseTarg),
                       static_cast<QWidget*>(btnusesrc), static_cast<QWidget*>(olexprefbtn)})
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
