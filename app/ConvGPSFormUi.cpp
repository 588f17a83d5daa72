// The main window's controls, their layout and tab order, and the arrow keys
// of the mode group; see ConvGPSForm.h.
#include <QCheckBox>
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
#include <QVBoxLayout>

#include "ConvGPSForm.h"
#include "pathedit.h"
#include "previewpanel.h"
#include "previewplot.h"

namespace dedevuru::gui {

namespace {
template <class W>
W* Named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}
}  // namespace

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
    rgmodeItems[0] = Named(new QRadioButton("&Olex to ROVA", rgmode), "rgmodeOlexToRova");
    rgmodeItems[1] = Named(new QRadioButton("&ROVA to Olex", rgmode), "rgmodeRovaToOlex");
    auto* modeLayout = new QHBoxLayout(rgmode);
    for (QRadioButton* rb : rgmodeItems) {
        modeLayout->addWidget(rb, 1);
        rb->installEventFilter(this);
        rb->setFocusPolicy(Qt::ClickFocus);
        // Only a change of mode refreshes the boxes; clicking the chosen
        // item again keeps what was typed.
        connect(rb, &QRadioButton::clicked, this, [this] {
            if (rgmodeItems[1]->isChecked() != ctx_.settings.ToOlex) rgmodeClick();
        });
        // The checked item is the group's one tab stop.
        connect(rb, &QRadioButton::toggled, rb, [rb](bool on) { rb->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus); });
    }
    cbbatchmode = Named(new QCheckBox("Enable &Batch Mode", this), "cbbatchmode");
    connect(cbbatchmode, &QCheckBox::clicked, this, &TMainfrm::cbbatchmodeClick);
    cbkeepnames = Named(new QCheckBox("&Keep Track Names", this), "cbkeepnames");
    cbkeepnames->setToolTip("Name each track by its Olex name instead of Track-N");
    connect(cbkeepnames, &QCheckBox::toggled, this, [this](bool on) { ctx_.settings.KeepNames = on; });

    Label1 = Named(new QLabel("&Source File", this), "Label1");
    ebsource = Named(new PathEdit(this), "ebsource");
    Label1->setBuddy(ebsource);
    BtnBrowseSrc = Named(new QPushButton("Bro&wse...", this), "BtnBrowseSrc");
    lbltarget = Named(new QLabel("Tar&get File", this), "lbltarget");
    btnusesrc = Named(new QPushButton("&Use Source Name", this), "btnusesrc");
    ebtarget = Named(new PathEdit(this), "ebtarget");
    lbltarget->setBuddy(ebtarget);
    btnBrowseTarg = Named(new QPushButton("Brows&e...", this), "btnBrowseTarg");
    olexprefbtn = Named(new QPushButton("Olex &Preferences", this), "olexprefbtn");
    convbtn = Named(new QPushButton("&Convert", this), "convbtn");
    lblprogress = Named(new QLabel("Progress", this), "lblprogress");
    Helpbtn = Named(new QPushButton(style()->standardIcon(QStyle::SP_MessageBoxQuestion), tr("&Help"), this), "Helpbtn");
    progressbar = Named(new QProgressBar(this), "progressbar");
    progressbar->setFocusPolicy(Qt::NoFocus);
    progressbar->setRange(0, 1000);
    progressbar->setValue(0);
    progressbar->setTextVisible(false);
    progressbar->setEnabled(false);
    cancelbtn = Named(new QPushButton(tr("Ca&ncel"), this), "cancelbtn");
    cancelbtn->setEnabled(false);
    rclbl = Named(new QLabel("Return Code = ", this), "rclbl");
    rclbl->setAlignment(Qt::AlignCenter);

    for (QPushButton* b : {BtnBrowseSrc, btnBrowseTarg, Helpbtn}) b->setMinimumHeight(41);
    for (QPushButton* b : {olexprefbtn, convbtn, cancelbtn}) b->setMinimumHeight(33);
    BtnBrowseSrc->setMinimumWidth(89);
    btnBrowseTarg->setMinimumWidth(89);
    convbtn->setMinimumWidth(121);
    olexprefbtn->setMinimumWidth(113);
    // The path boxes take the room a larger window gives; small screens
    // (800 x 600) still hold the whole window.
    for (PathEdit* box : {ebsource, ebtarget}) {
        box->setMinimumWidth(160);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    connect(BtnBrowseSrc, &QPushButton::clicked, this, &TMainfrm::BtnBrowseSrcClick);
    connect(btnBrowseTarg, &QPushButton::clicked, this, &TMainfrm::btnBrowseTargClick);
    connect(btnusesrc, &QPushButton::clicked, this, &TMainfrm::btnusesrcClick);
    connect(olexprefbtn, &QPushButton::clicked, this, &TMainfrm::olexprefbtnClick);
    connect(convbtn, &QPushButton::clicked, this, &TMainfrm::convbtnClick);
    connect(cancelbtn, &QPushButton::clicked, this, &TMainfrm::cancelbtnClick);
    connect(Helpbtn, &QPushButton::clicked, this, &TMainfrm::HelpbtnClick);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &TMainfrm::HelpbtnClick);
    // Escape stops a running Convert as Cancel does; otherwise it does nothing.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TMainfrm::cancelbtnClick);
    // Enter in a path box converts, as the Convert button would.
    for (PathEdit* box : {ebsource, ebtarget})
        connect(box, &QLineEdit::returnPressed, this, [this] {
            if (convbtn->isEnabled()) convbtnClick();
        });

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
    auto* options = new QVBoxLayout;
    options->addStretch();
    options->addWidget(cbbatchmode);
    options->addWidget(cbkeepnames);
    grid->addLayout(options, 0, 2);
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

    // The designed form on the left; the preview on the right, its drawing
    // above its summary. The two columns share what a larger window gives,
    // so the path boxes widen with the drawing; the drawing takes the height.
    BuildPreview();
    auto* left = new QVBoxLayout;
    left->addWidget(Label2);
    left->addSpacing(12);
    left->addLayout(grid);
    left->addSpacing(8);
    left->addWidget(resultArea);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    right->addWidget(previewplot, 1);
    right->addWidget(previewpanel);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);
    outer->setSpacing(16);
    outer->addLayout(left, 1);
    outer->addLayout(right, 1);

    QWidget* order[] = {BtnBrowseSrc, btnBrowseTarg, convbtn,        cancelbtn,   ebsource,   ebtarget,
                        btnusesrc,    Helpbtn,       rgmodeItems[0], rgmodeItems[1], olexprefbtn, cbbatchmode,
                        cbkeepnames};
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

}  // namespace dedevuru::gui
