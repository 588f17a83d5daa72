// The platform services of the work-folder rules on Windows itself: the
// registry (HKEY_CURRENT_USER / HKEY_LOCAL_MACHINE) and the shell's known
// folders. Paths and values are UTF-8, turned into UTF-16 at this edge.
#pragma once

#include <string>

#include "settings/workfolders.h"

namespace dedevuru::win {

// String values under HKCU or HKLM; a value that is not a string counts as
// absent, and reading never creates a key.
class RegistryStore : public dedevuru::RegistryStore {
public:
    std::string ReadString(RegBranch branch, const std::string& keyPath, const std::string& name) override;
    bool WriteString(RegBranch branch, const std::string& keyPath, const std::string& name,
                     const std::string& value) override;
    bool DeleteKey(RegBranch branch, const std::string& keyPath) override;
};

// Documents and the roaming application data from SHGetKnownFolderPath;
// empty for a folder without a file-system path.
class SpecialFolders : public dedevuru::SpecialFolders {
public:
    std::string Path(SpecialFolder which) override;
};

// The running program's full path (UTF-8).
std::string ExePath();

}  // namespace dedevuru::win
