// Registry and known folders; see winshell.h.
#include "winshell.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "core/io/platform.h"

namespace dedevuru::win {

using platform::Utf8;
using platform::Wide;

namespace {
// Carries out registry access and folder lookups with the wide Windows API, converting names and
// values from and to UTF-8 around each call. Registry failures come back as an empty string or
// false, so a reader cannot tell a missing value from an empty one. Opened keys are held in a
// small guard that closes them on each return path.
HKEY Root(RegBranch branch) { return branch == RegBranch::MachineWide ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// Closes the key when it goes out of scope.
struct Key {
    HKEY h = nullptr;
    ~Key() {
        if (h) ::RegCloseKey(h);
    }
};
}  // namespace

std::string RegistryStore::ReadString(RegBranch branch, const std::string& keyPath, const std::string& name) {
    Key key;
    if (::RegOpenKeyExW(Root(branch), Wide(keyPath).c_str(), 0, KEY_QUERY_VALUE, &key.h) != ERROR_SUCCESS) return {};
    const std::wstring value = Wide(name);
    DWORD type = 0;
    DWORD bytes = 0;
    // The first query passes no buffer and only fetches type and size, so a value of another type
    // is turned away before it is read.
    if (::RegQueryValueExW(key.h, value.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
    // Room for a terminator the stored value may lack.
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    // The size goes in as the buffer's room and comes out as the bytes stored. Four characters
    // without a terminator take 8 bytes: the buffer holds five, and got returns as 8. A value that
    // grew beyond the room since the first query fails and reads empty.
    DWORD got = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(key.h, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &got) !=
        ERROR_SUCCESS)
        return {};
    text.resize(got / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return Utf8(text);
}

bool RegistryStore::WriteString(RegBranch branch, const std::string& keyPath, const std::string& name,
                                const std::string& value) {
    Key key;
    // Opens the key or creates it, with the missing keys above it.
    if (::RegCreateKeyExW(Root(branch), Wide(keyPath).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                          nullptr, &key.h, nullptr) != ERROR_SUCCESS)
        return false;
    const std::wstring text = Wide(value);
    // REG_SZ sizes are in bytes and include the terminator: "x" is stored as 4 bytes.
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key.h, Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            bytes) == ERROR_SUCCESS;
}

bool RegistryStore::DeleteKey(RegBranch branch, const std::string& keyPath) {
    // Named as a subkey, the key goes with its values and subkeys.
    return ::RegDeleteTreeW(Root(branch), Wide(keyPath).c_str()) == ERROR_SUCCESS;
}

std::string SpecialFolders::Path(SpecialFolder which) {
    const KNOWNFOLDERID* id = which == SpecialFolder::Documents ? &FOLDERID_Documents : &FOLDERID_RoamingAppData;
    PWSTR path = nullptr;
    std::string result;
    if (SUCCEEDED(::SHGetKnownFolderPath(*id, KF_FLAG_DEFAULT, nullptr, &path)) && path) result = Utf8(path);
    ::CoTaskMemFree(path);
    while (result.size() > 3 && result.back() == '\\') result.pop_back();
    return result;
}

std::string ExePath() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        // A path that fits returns its length without the terminator, so less than the buffer. A
        // result equal to the buffer size means it was cut short, and the buffer doubles: 260,
        // 520, 1040.
        if (n < buf.size()) {
            buf.resize(n);
            return Utf8(buf);
        }
        buf.resize(buf.size() * 2);
    }
}

}  // namespace dedevuru::win
