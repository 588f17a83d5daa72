// A one-line path box that takes a file dropped from a file manager.
#pragma once

#include <QLineEdit>

class QMimeData;

namespace dedevuru::gui {

class PathEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    // The local file path of the first dropped URL; empty when none.
    static QString DroppedPath(const QMimeData* mime);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
};

}  // namespace dedevuru::gui
