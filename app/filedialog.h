// The open-file dialog of both Browse buttons, on Qt.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "window/shell.h"

class QWidget;

namespace dedevuru::gui {

// The filters as Qt name filters ("ROVA files (*.gps)"); "*.*" becomes
// "*", so names without a dot are listed too, as on Windows.
QStringList QtNameFilters(const std::vector<window::FileFilter>& filters);

// Chooses a file from start with the filters and the preselected entry
// (from 1); nothing when the user cancels.
using ChooseFileFn = std::function<std::optional<QString>(QWidget* parent, const QString& start,
                                                          const QStringList& filters, int entry)>;
// The platform's open dialog. It accepts a name that does not exist yet
// (a new target) and asks no overwrite question.
std::optional<QString> RunFileDialog(QWidget* parent, const QString& start, const QStringList& filters, int entry);

}  // namespace dedevuru::gui
