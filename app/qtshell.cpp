// Registry and special folders on Qt; see qtshell.h.
#include "qtshell.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

#include "coretext.h"

namespace dedevuru::gui {

namespace {
// Stores strings in Qt's native settings and looks up special folders, converting between Qt
// strings and file-system bytes at the edges. Each registry call opens its own settings object
// here, positioned on the wanted key, and lets it go on return, so no state is shared between
// calls.
std::unique_ptr<QSettings> Open(RegBranch branch, const std::string& keyPath) {
    auto s = std::make_unique<QSettings>(QSettings::NativeFormat,
                                         branch == RegBranch::MachineWide ? QSettings::SystemScope
                                                                          : QSettings::UserScope,
                                         "Marvane", "ROVA");
    // Our own key is the settings object itself; any other key path is a
    // group inside it.
    if (keyPath != kRegKeyPath) s->beginGroup(QString::fromStdString(keyPath).replace('\\', '/'));
    return s;
}
}  // namespace

std::string QtRegistryStore::ReadString(RegBranch branch, const std::string& keyPath, const std::string& name) {
    QVariant v = Open(branch, keyPath)->value(QString::fromStdString(name));
    // A value that is not a string counts as absent.
    if (v.typeId() != QMetaType::QString) return {};
    return ToFsBytes(v.toString());
}

bool QtRegistryStore::WriteString(RegBranch branch, const std::string& keyPath, const std::string& name,
                                  const std::string& value) {
    auto s = Open(branch, keyPath);
    // A scope the user may not write to is reported here, before any change is attempted.
    if (!s->isWritable()) return false;
    s->setValue(QString::fromStdString(name), FromFsBytes(value));
    // setValue reports nothing itself; sync forces the write, so that the status afterwards tells
    // whether it succeeded.
    s->sync();
    return s->status() == QSettings::NoError;
}

bool QtRegistryStore::DeleteKey(RegBranch branch, const std::string& keyPath) {
    auto s = Open(branch, keyPath);
    if (!s->isWritable()) return false;
    // An empty name removes everything in the current group, or every setting when Open entered no
    // group.
    s->remove(QString());
    s->sync();
    return s->status() == QSettings::NoError;
}

std::string QtSpecialFolders::Path(SpecialFolder which) {
    QString p;
    if (which == SpecialFolder::Documents)
        p = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    else if (which == SpecialFolder::AppData)
        p = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // A folder kind not handled above also ends here, as an empty path.
    if (p.isEmpty()) return {};
    p = QDir::cleanPath(p);
    while (p.size() > 1 && p.endsWith('/')) p.chop(1);
    return ToFsBytes(QDir::toNativeSeparators(p));
}

}  // namespace dedevuru::gui
