// The file dialog of the Browse buttons; see filedialog.h.
#include "filedialog.h"

#include <QFileDialog>
#include <QFileInfo>


namespace dedevuru::gui {

QStringList QtNameFilters(const std::vector<window::FileFilter>& filters) {
    QStringList out;
    for (const window::FileFilter& f : filters) {
        QString desc = QString::fromStdString(f.description);
        if (f.pattern == "*.*") desc.replace("(*.*)", "(*)");
        out << desc;
    }
    return out;
}

std::optional<QString> RunFileDialog(QWidget* parent, const QString& start, const QStringList& filters, int entry) {
    QFileDialog dlg(parent);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // A target may not exist yet; the conversion run asks before overwriting.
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

}  // namespace dedevuru::gui
