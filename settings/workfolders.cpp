// Work folders and the registry values that record them; see workfolders.h.
#include "settings/workfolders.h"

#include <filesystem>
#include <system_error>

#include "core/io/platform.h"

namespace dedevuru {

namespace {

namespace fs = std::filesystem;

bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(platform::FsPath(path), ec);
}

// The path up to its last separator. The separator itself goes, unless the
// parent would then no longer name the root it stands for; on Windows that
// is a "\" right after ":" (C:\) or a run of them at the start (\, \\), and
// a ":" always stays.
// The result is always shorter than the path or equal to it (a root).
std::string ParentOf(const std::string& path) {
    std::size_t k = path.size();
    while (k > 0 && !IsSeparator(path[k - 1])) --k;
    if (k == 0) return std::string();
    std::string parent = path.substr(0, k);
#ifdef _WIN32
    // A run of separators counts as one, except at the start ("\\" of a
    // network path).
    std::size_t end = k;
    while (end > 1 && IsSeparator(path[end - 2]) && path[end - 2] != ':') --end;
    if (path[end - 1] == ':') return path.substr(0, end);
    if (end == 1) return parent;  // "\" alone: the root of the current drive
    if (path[end - 2] == ':') return path.substr(0, end);
    parent = path.substr(0, end - 1);
#else
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
#endif
    return parent;
}

}  // namespace

std::string ReadRegString(RegistryStore& reg, RegBranch branch, const std::string& keyPath, const std::string& name) {
    return reg.ReadString(branch, keyPath, name);
}

void WriteRegStringIfChanged(RegistryStore& reg, RegBranch branch, const std::string& keyPath,
                             const std::string& name, const std::string& text) {
    if (reg.ReadString(branch, keyPath, name) == text) return;
    // A branch we may not write (the machine-wide one without the right to)
    // is simply left alone.
    reg.WriteString(branch, keyPath, name, text);
}

void DeleteRegKey(RegistryStore& reg, FrontEnd& ui, RegBranch branch, const std::string& keyPath) {
    if (reg.DeleteKey(branch, keyPath)) ui.Message("Deleted Key: " + keyPath);
}

bool ForceFolder(const std::string& path) {
    if (IsFolder(path)) return true;
    if (path.empty()) return false;
    std::string parent = ParentOf(path);
    if (parent == path) return false;
    if (!ForceFolder(parent)) return false;
    std::error_code ec;
    fs::create_directory(platform::FsPath(path), ec);
    // Also true when the folder was there already (a trailing separator, or
    // another program made it meanwhile).
    return IsFolder(path);
}

void EnsureUserFolder(WorkFolders& folders, SpecialFolders& special, FrontEnd& ui) {
    if (!folders.UserFolder.empty() && IsFolder(folders.UserFolder)) return;
    std::string documents = special.Path(SpecialFolder::Documents);
    folders.UserFolder = documents + kFolderSeparator + "My ROVA";
    // With no documents folder the path would name a folder at the root.
    if (documents.empty() || !ForceFolder(folders.UserFolder))
        ui.Message("Unable to find or create user folder: " + folders.UserFolder);
}

std::string FindWorkFolder(const WorkFolders& folders, const std::string& exePath, RegistryStore& reg,
                           SpecialFolders& special, FrontEnd& ui) {
    WriteRegStringIfChanged(reg, RegBranch::MachineWide, kRegKeyPath, "exename", exePath);
    std::string w = ReadRegString(reg, RegBranch::CurrentUser, kRegKeyPath, "workfolder");
    if (w.empty()) {
        std::string appData = special.Path(SpecialFolder::AppData);
        if (!appData.empty()) {
            w = appData + kFolderSeparator + "Marvane" + kFolderSeparator + "ROVA";
        } else if (!folders.ExeFolder.empty()) {
            w = folders.ExeFolder.substr(0, folders.ExeFolder.size() - 1);
        }
        WriteRegStringIfChanged(reg, RegBranch::CurrentUser, kRegKeyPath, "workfolder", w);
    }
    if (!ForceFolder(w)) {
        // Forget the value so that the next start derives the folder anew.
        DeleteRegKey(reg, ui, RegBranch::CurrentUser, kRegKeyPath);
        w.clear();
    }
    return w;
}

std::string IniPathFor(const std::string& workFolder) { return workFolder + kFolderSeparator + "dedevuru.ini"; }

}  // namespace dedevuru
