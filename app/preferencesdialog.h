// The Olex preferences dialog: what only the ROVA-to-Olex direction uses.
// It shows and edits the window logic's PreferencesForm; what the form
// starts from and what OK stores are the logic's.
#pragma once

#include <QDialog>
#include <functional>

#include "window/preferences.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dedevuru::gui {

class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreferencesDialog(std::function<void(int topic)> help, QWidget* parent = nullptr);

    // Shows the dialog filled from form; on OK the entries go back into
    // form and the result is true.
    bool edit(window::PreferencesForm& form);

private slots:
    void helpClicked();

private:
    std::function<void(int)> help_;
    QLabel* titleLabel_;
    QCheckBox* singleRouteCheck_;
    QCheckBox* unixFileCheck_;
    QCheckBox* trackTimesCheck_;
    QLabel* waypointLayersLabel_;
    QLineEdit* waypointLayersEdit_;
    QLabel* trackLayersLabel_;
    QLineEdit* trackLayersEdit_;
    QLabel* trackColourLabel_;
    QComboBox* trackColourCombo_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QPushButton* helpButton_;
};

}  // namespace dedevuru::gui
