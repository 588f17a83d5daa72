// The main window's controls, their layout and tab order, and the arrow keys
// of the mode group; see mainwindow.h.
#include <QCheckBox>
#include <algorithm>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include "mainwindow.h"
#include "named.h"
#include "pathedit.h"
#include "previewpanel.h"
#include "previewplot.h"

namespace dedevuru::gui {

void MainWindow::buildControls() {
    makeControls();
    connectControls();
    layOutControls();
    QWidget* order[] = {browseSourceButton_, browseTargetButton_, convertButton_,   cancelButton_,
                        sourceEdit_,         targetEdit_,         useSourceNameButton_, helpButton_,
                        olexToRovaButton_,   rovaToOlexButton_,   olexToGpxButton_,     gpxToOlexButton_,
                        preferencesButton_,  batchModeCheck_,     keepNamesCheck_};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    for (QWidget* w : {static_cast<QWidget*>(titleLabel_), static_cast<QWidget*>(modeGroup_)})
        w->setFocusPolicy(Qt::NoFocus);

    // The size it asks for, but never more than the screen has room for:
    // on 800 x 600 the window starts at its smaller minimum and fits.
    QSize size = QSize(542, 405).expandedTo(sizeHint());
    if (const QScreen* s = screen()) size = size.boundedTo(s->availableGeometry().size()).expandedTo(minimumSizeHint());
    resize(size);
}

void MainWindow::makeControls() {
    setObjectName("mainWindow");
    setWindowTitle(window::kWindowCaption);

    titleLabel_ = Named(new QLabel(window::kWindowTitle, this), "titleLabel");
    QFont title = titleLabel_->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 16.0 / 11.0);
    titleLabel_->setFont(title);
    titleLabel_->setAlignment(Qt::AlignCenter);

    makeModeGroup();
    batchModeCheck_ = Named(new QCheckBox("Enable &Batch Mode", this), "batchModeCheck");
    keepNamesCheck_ = Named(new QCheckBox("&Keep Names", this), "keepNamesCheck");
    keepNamesCheck_->setToolTip("Olex to ROVA: name each track by its Olex name instead of Track-N; ROVA to Olex: name each waypoint by its comment's name part instead of its ID");

    sourceLabel_ = Named(new QLabel("&Source File", this), "sourceLabel");
    sourceEdit_ = Named(new PathEdit(this), "sourceEdit");
    sourceLabel_->setBuddy(sourceEdit_);
    browseSourceButton_ = Named(new QPushButton("Bro&wse...", this), "browseSourceButton");
    targetLabel_ = Named(new QLabel("Tar&get File", this), "targetLabel");
    useSourceNameButton_ = Named(new QPushButton("&Use Source Name", this), "useSourceNameButton");
    targetEdit_ = Named(new PathEdit(this), "targetEdit");
    targetLabel_->setBuddy(targetEdit_);
    browseTargetButton_ = Named(new QPushButton("Brows&e...", this), "browseTargetButton");
    preferencesButton_ = Named(new QPushButton("Olex &Preferences", this), "preferencesButton");
    convertButton_ = Named(new QPushButton("&Convert", this), "convertButton");
    progressLabel_ = Named(new QLabel("Progress", this), "progressLabel");
    helpButton_ = Named(new QPushButton(style()->standardIcon(QStyle::SP_MessageBoxQuestion), tr("&Help"), this), "helpButton");
    progressBar_ = Named(new QProgressBar(this), "progressBar");
    progressBar_->setFocusPolicy(Qt::NoFocus);
    progressBar_->setRange(0, 1000);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    progressBar_->setEnabled(false);
    cancelButton_ = Named(new QPushButton(tr("Ca&ncel"), this), "cancelButton");
    cancelButton_->setEnabled(false);
    resultLabel_ = Named(new QLabel("Return Code = ", this), "resultLabel");
    resultLabel_->setAlignment(Qt::AlignCenter);

    for (QPushButton* b : {browseSourceButton_, browseTargetButton_, helpButton_}) b->setMinimumHeight(41);
    for (QPushButton* b : {preferencesButton_, convertButton_, cancelButton_}) b->setMinimumHeight(33);
    browseSourceButton_->setMinimumWidth(89);
    browseTargetButton_->setMinimumWidth(89);
    convertButton_->setMinimumWidth(121);
    preferencesButton_->setMinimumWidth(113);
    // The path boxes take the room a larger window gives; small screens
    // (800 x 600) still hold the whole window.
    for (PathEdit* b : {sourceEdit_, targetEdit_}) {
        b->setMinimumWidth(160);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

void MainWindow::makeModeGroup() {
    modeGroup_ = Named(new QGroupBox("Mode", this), "modeGroup");
    olexToRovaButton_ = Named(new QRadioButton("&Olex to ROVA", modeGroup_), "olexToRovaButton");
    rovaToOlexButton_ = Named(new QRadioButton("&ROVA to Olex", modeGroup_), "rovaToOlexButton");
    olexToGpxButton_ = Named(new QRadioButton("Olex &to GPX", modeGroup_), "olexToGpxButton");
    gpxToOlexButton_ = Named(new QRadioButton("GP&X to Olex", modeGroup_), "gpxToOlexButton");
    // The ROVA modes on the first row, the GPX modes below them.
    auto* modeLayout = new QGridLayout(modeGroup_);
    int modeIndex = 0;
    for (QRadioButton* rb : ModeButtons()) {
        modeLayout->addWidget(rb, modeIndex / 2, modeIndex % 2);
        ++modeIndex;
        rb->installEventFilter(this);
        rb->setFocusPolicy(Qt::ClickFocus);
        connect(rb, &QRadioButton::clicked, this, &MainWindow::modeClicked);
        // The checked item is the group's one tab stop.
        connect(rb, &QRadioButton::toggled, rb, [rb](bool on) { rb->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus); });
    }
}

void MainWindow::connectControls() {
    connect(batchModeCheck_, &QCheckBox::clicked, this, &MainWindow::batchModeClicked);
    connect(keepNamesCheck_, &QCheckBox::clicked, this, &MainWindow::keepNamesClicked);
    connect(browseSourceButton_, &QPushButton::clicked, this, &MainWindow::browseSourceClicked);
    connect(browseTargetButton_, &QPushButton::clicked, this, &MainWindow::browseTargetClicked);
    connect(useSourceNameButton_, &QPushButton::clicked, this, &MainWindow::useSourceNameClicked);
    connect(preferencesButton_, &QPushButton::clicked, this, &MainWindow::preferencesClicked);
    connect(convertButton_, &QPushButton::clicked, this, &MainWindow::convertClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &MainWindow::cancelClicked);
    connect(helpButton_, &QPushButton::clicked, this, &MainWindow::helpClicked);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &MainWindow::helpClicked);
    // Escape stops a running Convert as Cancel does; otherwise it does nothing.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &MainWindow::cancelClicked);
    // Enter in a path box converts, as the Convert button would.
    for (PathEdit* b : {sourceEdit_, targetEdit_})
        connect(b, &QLineEdit::returnPressed, this, &MainWindow::convertClicked);
}

void MainWindow::layOutControls() {
    // The arrangement of the designed form: mode and batch mode on top, the
    // source and target rows with their Browse buttons on the right, the
    // action row, then progress and the result label.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(modeGroup_, 0, 0, 1, 2);
    auto* options = new QVBoxLayout;
    options->addStretch();
    options->addWidget(batchModeCheck_);
    options->addWidget(keepNamesCheck_);
    grid->addLayout(options, 0, 2);
    grid->addWidget(sourceLabel_, 1, 0);
    grid->addWidget(sourceEdit_, 2, 0, 1, 2);
    grid->addWidget(browseSourceButton_, 1, 2, 2, 1);
    auto* targetHead = new QHBoxLayout;
    targetHead->addWidget(targetLabel_);
    targetHead->addSpacing(12);
    targetHead->addWidget(useSourceNameButton_);
    targetHead->addStretch();
    grid->addLayout(targetHead, 3, 0, 1, 2);
    grid->addWidget(targetEdit_, 4, 0, 1, 2);
    grid->addWidget(browseTargetButton_, 3, 2, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowMinimumHeight(5, 12);
    auto* actions = new QHBoxLayout;
    actions->addWidget(preferencesButton_);
    actions->addWidget(convertButton_);
    actions->addSpacing(8);
    actions->addWidget(progressLabel_, 1);
    grid->addLayout(actions, 6, 0, 1, 2);
    grid->addWidget(helpButton_, 6, 2);
    grid->addWidget(progressBar_, 7, 0, 1, 2);
    grid->addWidget(cancelButton_, 7, 2);

    // The result label sits below a margin that grows by 8 for each Convert.
    auto* resultArea = new QWidget(this);
    resultPlace_ = new QVBoxLayout(resultArea);
    resultPlace_->setContentsMargins(0, 0, 0, 0);
    resultPlace_->addWidget(resultLabel_);
    resultPlace_->addStretch();
    resultArea->setMinimumHeight(resultLabel_->sizeHint().height() + 32 + 4);

    // The designed form on the left; the preview on the right, its drawing
    // above its summary. The two columns share what a larger window gives,
    // so the path boxes widen with the drawing; the drawing takes the height.
    buildPreview();
    auto* left = new QVBoxLayout;
    left->addWidget(titleLabel_);
    left->addSpacing(12);
    left->addLayout(grid);
    left->addSpacing(8);
    left->addWidget(resultArea);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    right->addWidget(previewPlot_, 1);
    right->addWidget(previewPanel_);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);
    outer->setSpacing(16);
    outer->addLayout(left, 1);
    outer->addLayout(right, 1);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    // Arrow keys choose within the mode group, as in a Windows radio group.
    const std::array<QRadioButton*, 4> buttons = ModeButtons();
    const auto at = std::find(buttons.begin(), buttons.end(), watched);
    if (e->type() == QEvent::KeyPress && at != buttons.end()) {
        int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
            // The next item, or the one before, round the group.
            const bool back = key == Qt::Key_Left || key == Qt::Key_Up;
            const std::size_t index = static_cast<std::size_t>(at - buttons.begin());
            QRadioButton* other = buttons[(index + (back ? buttons.size() - 1 : 1)) % buttons.size()];
            if (other->isEnabled()) {
                other->click();
                other->setFocus(Qt::TabFocusReason);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace dedevuru::gui
