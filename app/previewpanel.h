// The summary beside the preview's drawing: what the source holds and, after
// a Convert, what the target holds, in two columns, so the counts can be
// compared at a glance. The texts are the window logic's (PreviewColumn).
#pragma once

#include <QString>
#include <QWidget>
#include <array>

#include "window/previewmodel.h"

class QLabel;

namespace dedevuru::gui {

using window::PreviewRow;
using window::PreviewSide;

class PreviewPanel : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPanel(QWidget* parent = nullptr);

    void showColumn(PreviewSide side, const window::PreviewColumn& column);

    QString text(PreviewSide side, PreviewRow row) const;
    QString toolTip(PreviewSide side, PreviewRow row) const;
    // The notes are shown as a failure (in red).
    bool failed(PreviewSide side) const;

private:
    QLabel* cell(PreviewSide side, PreviewRow row) const;

    std::array<std::array<QLabel*, window::kPreviewRows>, 2> cells_{};
    std::array<bool, 2> failed_{};
};

}  // namespace dedevuru::gui
