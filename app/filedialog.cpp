// The file dialog of the Browse buttons and its filters; see filedialog.h.
#include "filedialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include "convert/driver.h"
#include "core/text/fields.h"

namespace dedevuru::gui {

namespace {
// Picks a filter list and the entry to preselect from a path's extension, turns such a list into
// Qt name filters, and runs the open dialog with them. The lists alternate description and
// pattern, split by bars, and SelectFilter's entry numbers count these pairs from 1, so reordering
// a list means changing those numbers.
const char* const kRovaFilter = "ROVA files (*.gps)|*.gps|Text files (*.txt)|*.txt|All files (*.*)|*.*";
const char* const kOlexFilter = "Olex files (*.gz)|*.gz|Text files (*.txt)|*.txt|All files (*.*)|*.*";
}  // namespace

FilterChoice SelectFilter(FileKind kind, const QString& path) {
    std::string ext = FoldCase(ExtensionOf(path.toStdString()));
    int entry = 3;
    // The extension is compared with its dot and in upper case; for a Rova path, a.txt gives 2 and
    // a.gz gives 3.
    if (ext == (kind == FileKind::Rova ? ".GPS" : ".GZ"))
        entry = 1;
    else if (ext == ".TXT")
        entry = 2;
    return {kind == FileKind::Rova ? kRovaFilter : kOlexFilter, entry};
}

QStringList QtNameFilters(const QString& filter) {
    QStringList parts = filter.split('|');
    QStringList out;
    // Six parts give i = 0, 2 and 4; a last description without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        if (parts[i + 1] == "*.*") desc.replace("(*.*)", "(*)");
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
