// The platform services of the work-folder rules, on Qt: the registry as
// Qt's native settings of organisation "Marvane", application "ROVA" (on
// Windows exactly HKCU/HKLM\Software\Marvane\ROVA; on Linux Marvane/ROVA.conf
// in the user's or the system's config folder), and the special folders as
// Qt's standard locations. Paths are file-system bytes.
#pragma once

#include "settings/workfolders.h"

namespace dedevuru::gui {

class QtRegistryStore : public RegistryStore {
public:
    std::string ReadString(RegBranch branch, const std::string& keyPath, const std::string& name) override;
    bool WriteString(RegBranch branch, const std::string& keyPath, const std::string& name,
                     const std::string& value) override;
    bool DeleteKey(RegBranch branch, const std::string& keyPath) override;
};

// Documents and application data (the user's data folder,
// $XDG_DATA_HOME or ~/.local/share on Linux); empty when the system has none.
class QtSpecialFolders : public SpecialFolders {
public:
    std::string Path(SpecialFolder which) override;
};

}  // namespace dedevuru::gui
