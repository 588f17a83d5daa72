// The Olex preferences dialog; see OlexPref.h.
#include "OlexPref.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include "UseHTMLHelp.h"
#include "coretext.h"
#include "core/text/fields.h"

namespace dedevuru::gui {

namespace {
// In colour index order, so a list position is the colour number.
const char* const kColours[] = {"Black", "Blue", "Brown", "Green", "Purple", "Red", "Yellow"};

// Hands the widget back with its own type, so creating, naming and storing it fit in one
// expression. The object name is what findChild and style sheet selectors look up.
template <class W>
W* Named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}
}  // namespace

// Builds the controls, their layout and the tab order, but loads no settings: the main window
// creates this dialog once, hidden, and runs it again for each use, so FormShow fills the fields
// at every showing.
TOlexPrefFrm::TOlexPrefFrm(Context& ctx, std::function<void(int)> help, QWidget* parent)
    : QDialog(parent), ctx_(ctx), help_(std::move(help)) {
    setObjectName("OlexPrefFrm");
    setWindowTitle("OlexPrefFrm");

    Label1 = Named(new QLabel("ROVA to Olex Preferences", this), "Label1");
    cbwptsonly = Named(new QCheckBox("Write as &Single Route Only", this), "cbwptsonly");
    cbunixfile = Named(new QCheckBox("Write as &Unix format file", this), "cbunixfile");
    cbtrktimes = Named(new QCheckBox("Write &times of track points", this), "cbtrktimes");
    Label2 = Named(new QLabel("&Waypoint Layer(s)", this), "Label2");
    // The text here and in ebtrkLayers only stands until FormShow replaces it.
    ebWptLayers = Named(new QLineEdit("XXX", this), "ebWptLayers");
    Label3 = Named(new QLabel("T&rackpoint Layer(s)", this), "Label3");
    ebtrkLayers = Named(new QLineEdit("XXX", this), "ebtrkLayers");
    Label4 = Named(new QLabel("Track &Colour", this), "Label4");
    // The seven names only, no free text: the colour is always one of them.
    cbtrkcolour = Named(new QComboBox(this), "cbtrkcolour");
    for (const char* c : kColours) cbtrkcolour->addItem(c);
    cbtrkcolour->setEditable(false);
    Label2->setBuddy(ebWptLayers);
    Label3->setBuddy(ebtrkLayers);
    Label4->setBuddy(cbtrkcolour);

    OKbtn = Named(new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), tr("&OK"), this), "OKbtn");
    BitBtn2 = Named(new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), tr("C&ancel"), this), "BitBtn2");
    helpbtn = Named(new QPushButton(style()->standardIcon(QStyle::SP_MessageBoxQuestion), tr("&Help"), this), "helpbtn");
    OKbtn->setDefault(true);  // Enter; Escape rejects (QDialog)
    // Push buttons in a dialog are auto-default and would take over Enter when focused. With that
    // off for these two, Enter stays with OK.
    BitBtn2->setAutoDefault(false);
    helpbtn->setAutoDefault(false);
    connect(OKbtn, &QPushButton::clicked, this, &TOlexPrefFrm::OKbtnClick);
    // Cancelling needs no undo, since the settings are changed in OKbtnClick alone.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpbtn, &QPushButton::clicked, this, &TOlexPrefFrm::helpbtnClick);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &TOlexPrefFrm::helpbtnClick);

    Label1->setStyleSheet("font-weight: bold");
    auto* checks = new QVBoxLayout;
    checks->setContentsMargins(24, 0, 0, 0);
    checks->addWidget(cbwptsonly);
    checks->addWidget(cbunixfile);
    checks->addWidget(cbtrktimes);
    auto* fields = new QGridLayout;
    fields->setContentsMargins(8, 8, 8, 8);
    fields->setHorizontalSpacing(24);
    fields->addWidget(Label2, 0, 0);
    fields->addWidget(ebWptLayers, 0, 1);
    fields->addWidget(Label3, 1, 0);
    fields->addWidget(ebtrkLayers, 1, 1);
    fields->addWidget(Label4, 2, 0);
    fields->addWidget(cbtrkcolour, 2, 1);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OKbtn);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(helpbtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(checks);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);

    // Each call puts its second widget right after its first, so the pairs must stay in chain
    // order. The check boxes come last although they stand at the top.
    setTabOrder(ebWptLayers, ebtrkLayers);
    setTabOrder(ebtrkLayers, cbtrkcolour);
    setTabOrder(cbtrkcolour, OKbtn);
    setTabOrder(OKbtn, BitBtn2);
    setTabOrder(BitBtn2, helpbtn);
    setTabOrder(helpbtn, cbwptsonly);
    setTabOrder(cbwptsonly, cbunixfile);
    setTabOrder(cbunixfile, cbtrktimes);
    resize(358, 278);
}

// Runs at each exec, so edits left in the controls by a cancelled use are replaced by the current
// settings.
void TOlexPrefFrm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TOlexPrefFrm::FormShow() {
    ebWptLayers->setText(FromCp1252(ctx_.settings.WptLayers));
    ebtrkLayers->setText(FromCp1252(ctx_.settings.TrkLayers));
    cbtrkcolour->setCurrentIndex(ColourIndex(ctx_.settings.TrkColour));
    cbwptsonly->setChecked(ctx_.settings.WptsOnly);
    // Only the first character counts: "\n" ticks the box, while "\r\n" or an empty value leaves
    // it clear.
    cbunixfile->setChecked(!ctx_.settings.LineEnd.empty() && ctx_.settings.LineEnd[0] == '\n');
    cbtrktimes->setChecked(ctx_.settings.TrkTimes);
    // The dialog object lives on between uses, so the focus is put back to the start each time.
    ebWptLayers->setFocus();  // the first of the tab order
}

// The counterpart of FormShow: every value loaded there is stored here. Nothing is written to disk
// at this point.
void TOlexPrefFrm::OKbtnClick() {
    ctx_.settings.WptLayers = ToCp1252(ebWptLayers->text());
    ctx_.settings.TrkLayers = ToCp1252(ebtrkLayers->text());
    // The index is -1 when nothing is selected; that falls back to entry 0, "Black", while 3 gives
    // "Green". The bound 7 must match the length of kColours.
    int i = cbtrkcolour->currentIndex();
    ctx_.settings.TrkColour = kColours[i >= 0 && i < 7 ? i : 0];
    ctx_.settings.WptsOnly = cbwptsonly->isChecked();
    ctx_.settings.LineEnd = cbunixfile->isChecked() ? "\n" : "\r\n";
    ctx_.settings.TrkTimes = cbtrktimes->isChecked();
    accept();
}

// Calling an empty std::function would throw, hence the test.
void TOlexPrefFrm::helpbtnClick() {
    if (help_) help_(kHelpTopicPrefs);
}

}  // namespace dedevuru::gui
