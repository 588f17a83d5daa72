// Path box with file drops; see pathedit.h.
#include "pathedit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace dedevuru::gui {

// Lets a path box take a file by drag and drop. The enter and move handlers accept a drag only
// while DroppedPath finds a local file, skipping URLs of other kinds, and the box is not
// read-only; other drags go to QLineEdit.
QString PathEdit::DroppedPath(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return {};
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

void PathEdit::dragEnterEvent(QDragEnterEvent* e) {
    if (!DroppedPath(e->mimeData()).isEmpty() && !isReadOnly())
        e->acceptProposedAction();
    else
        QLineEdit::dragEnterEvent(e);
}

void PathEdit::dragMoveEvent(QDragMoveEvent* e) {
    if (!DroppedPath(e->mimeData()).isEmpty() && !isReadOnly())
        e->acceptProposedAction();
    else
        QLineEdit::dragMoveEvent(e);
}

void PathEdit::dropEvent(QDropEvent* e) {
    QString path = DroppedPath(e->mimeData());
    if (path.isEmpty() || isReadOnly()) {
        QLineEdit::dropEvent(e);
        return;
    }
    // Replaces the whole text and emits textChanged but not textEdited, unlike typing.
    setText(path);
    setFocus();
    e->acceptProposedAction();
}

}  // namespace dedevuru::gui
