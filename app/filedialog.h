// The open-file dialog of both Browse buttons: its filter string, the entry
// preselected by the extension of the path it starts from, and the dialog.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace dedevuru::gui {

enum class FileKind { Rova, Olex };
// The filter string ("description|mask|..." entries) and the entry (from 1)
// preselected for the extension of path.
struct FilterChoice {
    QString filter;
    int entry;
    bool operator==(const FilterChoice&) const = default;
};
FilterChoice SelectFilter(FileKind kind, const QString& path);
// The filter string as Qt name filters; "*.*" becomes "*", so names without
// a dot are listed too, as on Windows.
QStringList QtNameFilters(const QString& filter);

// Chooses a file from start with the filters and the preselected entry;
// nothing when the user cancels.
using ChooseFileFn = std::function<std::optional<QString>(QWidget* parent, const QString& start,
                                                          const QStringList& filters, int entry)>;
// The platform's open dialog. It accepts a name that does not exist yet
// (a new target) and asks no overwrite question.
std::optional<QString> RunFileDialog(QWidget* parent, const QString& start, const QStringList& filters, int entry);

}  // namespace dedevuru::gui
