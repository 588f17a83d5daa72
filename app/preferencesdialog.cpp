// The Olex preferences dialog; see preferencesdialog.h.
#include "preferencesdialog.h"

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

#include "named.h"
#include "window/mainwindowlogic.h"

namespace dedevuru::gui {

// Builds a modal dialog once and lets it be shown many times over a PreferencesForm. The
// constructor makes the widgets, wires the buttons and F1, and fixes layout and tab order; edit
// then loads the form into the widgets, runs the dialog and copies the entries back only when it
// was accepted. Nothing is stored here, so the caller must act on a true result. Help goes out
// through the callback given at construction and leaves the dialog open.
PreferencesDialog::PreferencesDialog(std::function<void(int)> help, QWidget* parent)
    : QDialog(parent), help_(std::move(help)) {
    setObjectName("preferencesDialog");
    setWindowTitle("OlexPrefFrm");

    titleLabel_ = Named(new QLabel("ROVA to Olex Preferences", this), "preferencesTitle");
    singleRouteCheck_ = Named(new QCheckBox("Write as &Single Route Only", this), "singleRouteCheck");
    unixFileCheck_ = Named(new QCheckBox("Write as &Unix format file", this), "unixFileCheck");
    trackTimesCheck_ = Named(new QCheckBox("Write &times of track points", this), "trackTimesCheck");
    waypointLayersLabel_ = Named(new QLabel("&Waypoint Layer(s)", this), "waypointLayersLabel");
    waypointLayersEdit_ = Named(new QLineEdit("XXX", this), "waypointLayersEdit");
    trackLayersLabel_ = Named(new QLabel("T&rackpoint Layer(s)", this), "trackLayersLabel");
    trackLayersEdit_ = Named(new QLineEdit("XXX", this), "trackLayersEdit");
    trackColourLabel_ = Named(new QLabel("Track &Colour", this), "trackColourLabel");
    // The seven names only, no free text: the colour is always one of them.
    trackColourCombo_ = Named(new QComboBox(this), "trackColourCombo");
    // Item i holds the name of colour i, so the combo's index is the form's colour number and edit
    // needs no lookup: colour 2 selects the third name. Sorting the items or inserting one would
    // break that.
    for (int i = 0; i < window::kTrackColours; ++i) trackColourCombo_->addItem(window::TrackColourName(i));
    trackColourCombo_->setEditable(false);
    waypointLayersLabel_->setBuddy(waypointLayersEdit_);
    trackLayersLabel_->setBuddy(trackLayersEdit_);
    trackColourLabel_->setBuddy(trackColourCombo_);

    okButton_ = Named(new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), tr("&OK"), this), "okButton");
    cancelButton_ =
        Named(new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), tr("C&ancel"), this), "preferencesCancelButton");
    helpButton_ =
        Named(new QPushButton(style()->standardIcon(QStyle::SP_MessageBoxQuestion), tr("&Help"), this), "preferencesHelpButton");
    okButton_->setDefault(true);  // Enter; Escape rejects (QDialog)
    // Buttons in a QDialog are auto-default and would take Enter while focused. With this off for
    // Cancel and Help, Enter still presses OK when either has the focus.
    cancelButton_->setAutoDefault(false);
    helpButton_->setAutoDefault(false);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpButton_, &QPushButton::clicked, this, &PreferencesDialog::helpClicked);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &PreferencesDialog::helpClicked);

    titleLabel_->setStyleSheet("font-weight: bold");
    auto* checks = new QVBoxLayout;
    checks->setContentsMargins(24, 0, 0, 0);
    checks->addWidget(singleRouteCheck_);
    checks->addWidget(unixFileCheck_);
    checks->addWidget(trackTimesCheck_);
    auto* fields = new QGridLayout;
    fields->setContentsMargins(8, 8, 8, 8);
    fields->setHorizontalSpacing(24);
    fields->addWidget(waypointLayersLabel_, 0, 0);
    fields->addWidget(waypointLayersEdit_, 0, 1);
    fields->addWidget(trackLayersLabel_, 1, 0);
    fields->addWidget(trackLayersEdit_, 1, 1);
    fields->addWidget(trackColourLabel_, 2, 0);
    fields->addWidget(trackColourCombo_, 2, 1);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(helpButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel_);
    layout->addLayout(checks);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);

    QWidget* order[] = {waypointLayersEdit_, trackLayersEdit_, trackColourCombo_, okButton_,
                        cancelButton_,       helpButton_,      singleRouteCheck_, unixFileCheck_,
                        trackTimesCheck_};
    // Each call links one pair, so the chain must be built from front to back; nine widgets give
    // eight calls, and i + 1 stops the loop before it reads past the array.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    resize(358, 278);
}

// Every widget is overwritten from the form first, so entries left from an earlier, cancelled
// showing don't come back.
bool PreferencesDialog::edit(window::PreferencesForm& form) {
    waypointLayersEdit_->setText(QString::fromStdString(form.wptLayers));
    trackLayersEdit_->setText(QString::fromStdString(form.trkLayers));
    trackColourCombo_->setCurrentIndex(form.colour);
    singleRouteCheck_->setChecked(form.wptsOnly);
    unixFileCheck_->setChecked(form.unixFile);
    trackTimesCheck_->setChecked(form.trkTimes);
    waypointLayersEdit_->setFocus();  // the first of the tab order
    // Blocks in a nested event loop until the dialog closes. Cancel, Escape and closing the window
    // all return here with the form untouched.
    if (exec() != QDialog::Accepted) return false;
    // The texts go back as UTF-8 just as typed, neither trimmed nor checked, and may be empty.
    form.wptLayers = waypointLayersEdit_->text().toStdString();
    form.trkLayers = trackLayersEdit_->text().toStdString();
    form.colour = trackColourCombo_->currentIndex();
    form.wptsOnly = singleRouteCheck_->isChecked();
    form.unixFile = unixFileCheck_->isChecked();
    form.trkTimes = trackTimesCheck_->isChecked();
    return true;
}

void PreferencesDialog::helpClicked() {
    // Calling an empty std::function throws, so without a callback the button and F1 do nothing.
    if (help_) help_(window::kHelpTopicPrefs);
}

}  // namespace dedevuru::gui
