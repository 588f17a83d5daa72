// The Olex preferences dialog: what only the ROVA-to-Olex direction uses.
// It edits the shared settings directly; every showing starts from them and
// only OK writes them back.
#pragma once

#include <QDialog>
#include <functional>

#include "core/context.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dedevuru::gui {

class TOlexPrefFrm : public QDialog {
    Q_OBJECT
public:
    TOlexPrefFrm(Context& ctx, std::function<void(int)> help, QWidget* parent = nullptr);

    void FormShow();
    void OKbtnClick();
    void helpbtnClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    Context& ctx_;
    std::function<void(int)> help_;
    QLabel* Label1;
    QCheckBox* cbwptsonly;
    QCheckBox* cbunixfile;
    QCheckBox* cbtrktimes;
    QLabel* Label2;
    QLineEdit* ebWptLayers;
    QLabel* Label3;
    QLineEdit* ebtrkLayers;
    QLabel* Label4;
    QComboBox* cbtrkcolour;
    QPushButton* OKbtn;
    QPushButton* BitBtn2;
    QPushButton* helpbtn;
};

}  // namespace dedevuru::gui
