// Work folders and the per-user key-value store that records them. The
// store and the special-folder lookup are platform services, injected so
// the rules here stay testable without touching the real user's folders.
#pragma once

#include <string>

#include "core/frontend.h"

namespace dedevuru {

// The separator put between a folder and a name.
#ifdef _WIN32
constexpr char kFolderSeparator = '\\';
#else
constexpr char kFolderSeparator = '/';
#endif

// The key under which the program keeps its values, in both branches.
constexpr const char* kRegKeyPath = "Software\\Marvane\\ROVA";

enum class RegBranch { CurrentUser, MachineWide };

// String values under a key path, per branch (the registry on Windows).
class RegistryStore {
public:
    virtual ~RegistryStore() = default;
    // The value; empty when the key cannot be opened or the value is absent.
    virtual std::string ReadString(RegBranch branch, const std::string& keyPath, const std::string& name) = 0;
    // Returns false when the key cannot be opened for writing.
    virtual bool WriteString(RegBranch branch, const std::string& keyPath, const std::string& name,
                             const std::string& value) = 0;
    // Deletes the key with everything under it; true when that succeeded.
    virtual bool DeleteKey(RegBranch branch, const std::string& keyPath) = 0;
};

// The shell's special folders the work-folder rules use.
enum class SpecialFolder {
    Documents,  // the user's documents
    AppData,    // the user's (roaming) application data
};
class SpecialFolders {
public:
    virtual ~SpecialFolders() = default;
    // The folder's file-system path, without a trailing separator; empty
    // when it has none.
    virtual std::string Path(SpecialFolder which) = 0;
};

std::string ReadRegString(RegistryStore& reg, RegBranch branch, const std::string& keyPath, const std::string& name);
// Writes only when the stored text differs (letter case counts).
void WriteRegStringIfChanged(RegistryStore& reg, RegBranch branch, const std::string& keyPath,
                             const std::string& name, const std::string& text);
// Deletes the key; when that succeeded, says "Deleted Key: " + keyPath.
void DeleteRegKey(RegistryStore& reg, FrontEnd& ui, RegBranch branch, const std::string& keyPath);

// True when the folder exists afterwards; makes missing parents first.
// The parent is the path up to its last separator ("/"; "\\" or ":" on
// Windows), without that separator unless it is all that is left of a root
// ("/", "C:\\", "\\\\"). A root that does not exist, an empty path, a
// relative path whose first folder does not exist and a path below a file
// give false; nothing recurses forever.
bool ForceFolder(const std::string& path);

// The folders the desktop program keeps, fixed at start-up.
struct WorkFolders {
    std::string ExeFolder;   // folder of the executable, with its trailing separator
    std::string UserFolder;  // documents + "My ROVA"
    std::string WorkFolder;  // holds the settings file; empty when none
    std::string IniPath;     // WorkFolder + separator + "dedevuru.ini"
};

// When folders.UserFolder is empty or names no folder: sets it to documents
// + separator + "My ROVA" and makes it; tells the user "Unable to find or
// create user folder: " + folder when it cannot. Without a documents folder
// nothing is made at the root: that is told the same way.
void EnsureUserFolder(WorkFolders& folders, SpecialFolders& special, FrontEnd& ui);
// Records exePath as "exename" (machine-wide, skipped where that cannot be
// written), reads or derives the work folder ("workfolder", current user),
// makes it, and forgets the key when it cannot be made. Returns the work
// folder, empty when none could be found or made.
std::string FindWorkFolder(const WorkFolders& folders, const std::string& exePath, RegistryStore& reg,
                           SpecialFolders& special, FrontEnd& ui);
// The settings file path in a work folder: workFolder + separator +
// "dedevuru.ini" (with no work folder, separator + "dedevuru.ini").
std::string IniPathFor(const std::string& workFolder);

}  // namespace dedevuru
