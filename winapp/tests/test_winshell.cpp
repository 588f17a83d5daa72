// The Windows platform services of the window on the real registry and the
// shell's folders (under Wine in the cross build). The registry cases use a
// key of their own under HKCU, never the program's.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "core/io/platform.h"
#include "winshell.h"

namespace dedevuru::win {
namespace {

// Checks the registry store, the known folders and the program path against the live system. The
// registry cases share a fixture that names a key per process, lets the store or a raw write
// create it, and deletes the whole tree after each case. Raw writes and the existence check go
// straight to the Windows API, so the store is not judged by its own reading. The folder cases
// need no fixture, since they only ask and compare with the file system.
class Registry : public ::testing::Test {
protected:
    // The process number keeps two test runs at the same time from deleting each other's key.
    void SetUp() override { key_ = "Software\\Marvane\\ROVA-tests-" + std::to_string(::GetCurrentProcessId()); }
    // The result is ignored because a case may have deleted the key itself.
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, platform::Wide(key_).c_str()); }

    bool KeyExists() const {
        HKEY h = nullptr;
        // Any failure to open counts as absent, not only a missing key.
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, platform::Wide(key_).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
            return false;
        ::RegCloseKey(h);
        return true;
    }
    // A value written past the store, as another program would.
    void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
        HKEY h = nullptr;
        // Creates the key where it is missing, so a case that checks for its absence must do so
        // before the first raw write.
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, platform::Wide(key_).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                    nullptr, &h, nullptr),
                  ERROR_SUCCESS);
        ::RegSetValueExW(h, name, 0, type, static_cast<const BYTE*>(data), bytes);
        ::RegCloseKey(h);
    }

    std::string key_;
    RegistryStore store_;
};

TEST_F(Registry, ValuesComeBackAsWrittenWhateverTheirCharacters) {
    // Folders beyond code page 1252 and the ANSI code page: UTF-8 in, UTF-8 out.
    const std::string values[] = {"C:\\Users\\ola\\AppData\\Roaming\\Marvane\\ROVA",
                                  "D:\\Kart\\Fj\xC3\xB8rd \xCE\xA9mega \xE6\xB8\xAC", "", "x"};
    for (const std::string& v : values) {
        // Each value overwrites the one before under the same name. The write must be asserted, as
        // a missing value also reads as "" and would pass for the empty string.
        ASSERT_TRUE(store_.WriteString(RegBranch::CurrentUser, key_, "workfolder", v));
        EXPECT_EQ(store_.ReadString(RegBranch::CurrentUser, key_, "workfolder"), v);
    }
}

TEST_F(Registry, AValueThatIsNoStringOrIsMissingReadsEmptyAndReadingMakesNoKey) {
    EXPECT_EQ(store_.ReadString(RegBranch::CurrentUser, key_, "workfolder"), "");
    EXPECT_FALSE(KeyExists());
    const DWORD number = 7;
    SetRaw(L"workfolder", REG_DWORD, &number, sizeof number);
    EXPECT_EQ(store_.ReadString(RegBranch::CurrentUser, key_, "workfolder"), "");
    // A string stored without its terminator still reads whole.
    const wchar_t raw[] = {L'C', L':', L'\\', L'a'};
    // sizeof gives 8 bytes, four characters and no terminator, which a write through the store
    // would have added.
    SetRaw(L"unterminated", REG_SZ, raw, sizeof raw);
    EXPECT_EQ(store_.ReadString(RegBranch::CurrentUser, key_, "unterminated"), "C:\\a");
}

TEST_F(Registry, DeleteKeyTakesItsValuesAndSubkeysAndSaysWhetherItDid) {
    ASSERT_TRUE(store_.WriteString(RegBranch::CurrentUser, key_, "workfolder", "C:\\w"));
    // The subkey matters: a plain delete of a key fails while it has subkeys, so this shows that
    // the whole tree goes.
    ASSERT_TRUE(store_.WriteString(RegBranch::CurrentUser, key_ + "\\Sub", "v", "1"));
    EXPECT_TRUE(store_.DeleteKey(RegBranch::CurrentUser, key_));
    EXPECT_FALSE(KeyExists());
    EXPECT_FALSE(store_.DeleteKey(RegBranch::CurrentUser, key_));
}

TEST(KnownFolders, DocumentsAndAppDataAreFoldersWithoutATrailingSeparator) {
    SpecialFolders folders;
    for (SpecialFolder which : {SpecialFolder::Documents, SpecialFolder::AppData}) {
        const std::string path = folders.Path(which);
        // More than three characters means more than a bare root such as C:\, and makes back() and
        // path[1] below valid.
        ASSERT_GT(path.size(), 3u) << static_cast<int>(which);
        EXPECT_NE(path.back(), '\\') << path;
        EXPECT_EQ(path[1], ':') << path;
        const DWORD a = ::GetFileAttributesW(platform::Wide(path).c_str());
        EXPECT_TRUE(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) << path;
    }
    EXPECT_NE(folders.Path(SpecialFolder::Documents), folders.Path(SpecialFolder::AppData));
}

TEST(KnownFolders, ExePathIsThisProgram) {
    const std::string exe = ExePath();
    // Keeps size() - 4 from wrapping below zero.
    ASSERT_GT(exe.size(), 4u);
    EXPECT_EQ(exe.substr(exe.size() - 4), ".exe");
    EXPECT_NE(::GetFileAttributesW(platform::Wide(exe).c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace dedevuru::win
