// Work folders and their registry values, with a fake store and fake special
// folders; every folder made lies in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "settings/inifile.h"
#include "settings/workfolders.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedFrontEnd;
using testing::TempDir;
using testing::WriteFile;

// The separator put between a folder and a name on this system.
#ifdef _WIN32
const std::string kSep = "\\";
#else
const std::string kSep = "/";
#endif

class FakeRegistry : public RegistryStore {
public:
    using Where = std::tuple<RegBranch, std::string, std::string>;  // branch, key path, value name
    std::map<Where, std::string> values;
    bool machineWritable = true;
    bool deleteSucceeds = true;
    struct Write {
        RegBranch branch;
        std::string name, value;
    };
    // Accepted writes in call order. A refused machine-wide write leaves no entry, and the key
    // path is not kept, so checks on this log go by branch and name.
    std::vector<Write> writes;
    std::vector<std::string> deleted;

    std::string ReadString(RegBranch branch, const std::string& keyPath, const std::string& name) override {
        auto it = values.find({branch, keyPath, name});
        // A missing value reads as an empty string, just as a stored empty one would; Has() tells
        // the two apart.
        return it == values.end() ? std::string() : it->second;
    }
    bool WriteString(RegBranch branch, const std::string& keyPath, const std::string& name,
                     const std::string& value) override {
        // The refusal comes before logging and storing, so a refused write changes neither writes
        // nor values.
        if (branch == RegBranch::MachineWide && !machineWritable) return false;
        writes.push_back({branch, name, value});
        values[{branch, keyPath, name}] = value;
        return true;
    }
    bool DeleteKey(RegBranch branch, const std::string& keyPath) override {
        // A failed delete returns before anything is recorded or erased, so the values are still
        // there afterwards.
        if (!deleteSucceeds) return false;
        deleted.push_back(keyPath);
        // erase() hands back the iterator after the removed entry, which keeps the loop valid
        // while the map shrinks. Branch and key path must both match, so the same key in the other
        // branch keeps its values.
        for (auto it = values.begin(); it != values.end();)
            it = std::get<0>(it->first) == branch && std::get<1>(it->first) == keyPath ? values.erase(it) : std::next(it);
        return true;
    }
    std::string Value(RegBranch branch, const std::string& name) { return ReadString(branch, kRegKeyPath, name); }
    bool Has(RegBranch branch, const std::string& name) const { return values.count({branch, kRegKeyPath, name}) > 0; }
};

class FakeSpecialFolders : public SpecialFolders {
public:
    std::map<SpecialFolder, std::string> paths;
    // Lookups in order, including those for a folder that has no path, so a test can show that no
    // folder was asked for.
    std::vector<SpecialFolder> asked;
    std::string Path(SpecialFolder which) override {
        asked.push_back(which);
        auto it = paths.find(which);
        return it == paths.end() ? std::string() : it->second;
    }
};

bool IsDir(const std::string& p) { return fs::is_directory(p); }

// A temporary folder without its trailing "/".
std::string Base(const TempDir& dir) {
    std::string s = dir.str();
    // The callers add their own "/" before a name; the one left here would double it.
    s.pop_back();
    return s;
}

TEST(ShellRegistry, WriteOnlyWhenChanged) {
    FakeRegistry reg;
    WriteRegStringIfChanged(reg, RegBranch::CurrentUser, kRegKeyPath, "workfolder", "/a");
    WriteRegStringIfChanged(reg, RegBranch::CurrentUser, kRegKeyPath, "workfolder", "/a");
    // The second call with the same text adds nothing to the log, so one entry stands for two
    // calls.
    ASSERT_EQ(reg.writes.size(), 1u);
    WriteRegStringIfChanged(reg, RegBranch::CurrentUser, kRegKeyPath, "workfolder", "/A");  // case counts
    ASSERT_EQ(reg.writes.size(), 2u);
    EXPECT_EQ(ReadRegString(reg, RegBranch::CurrentUser, kRegKeyPath, "workfolder"), "/A");
    // The same key path and name in the other branch still reads as empty: the branches are
    // separate stores.
    EXPECT_EQ(ReadRegString(reg, RegBranch::MachineWide, kRegKeyPath, "workfolder"), "");

    reg.machineWritable = false;
    // A refused write is not an error for the caller: the call returns normally and no value
    // appears.
    WriteRegStringIfChanged(reg, RegBranch::MachineWide, kRegKeyPath, "exename", "/bin/x");
    EXPECT_FALSE(reg.Has(RegBranch::MachineWide, "exename"));
}

TEST(ShellRegistry, DeleteKeyTellsOnlyWhenDone) {
    FakeRegistry reg;
    ScriptedFrontEnd ui;
    // Seeded directly, so there is a value whose removal can be checked.
    reg.values[{RegBranch::CurrentUser, kRegKeyPath, "workfolder"}] = "/w";
    DeleteRegKey(reg, ui, RegBranch::CurrentUser, kRegKeyPath);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Deleted Key: Software\\Marvane\\ROVA"});
    EXPECT_FALSE(reg.Has(RegBranch::CurrentUser, "workfolder"));

    reg.deleteSucceeds = false;
    DeleteRegKey(reg, ui, RegBranch::CurrentUser, kRegKeyPath);
    // The messages are not cleared between the two calls, so a size of 1 is the first call's
    // message and the failed delete added none.
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST(ShellForceFolder, MakesOrRefuses) {
    TempDir dir;
    const std::string base = Base(dir);
    WriteFile(base + "/file", "x");
    fs::create_directory(base + "/have");

    struct Case {
        std::string path;
        bool result;
        std::string madeOrNot;  // a folder that must exist afterwards (result true) or must not
    };
    // The cases share one temporary folder and run in order. Successes cover a folder that exists,
    // missing parents, a trailing slash and repeated slashes. The three paths through "file" fail
    // because a plain file stands where a folder is needed; for the deepest one the check looks at
    // "file/sub", the first level that would have had to be made.
    const std::vector<Case> cases = {
        {base + "/have", true, base + "/have"},
        {base + "/new", true, base + "/new"},
        {base + "/a/b/c", true, base + "/a/b/c"},
        {base + "/t/", true, base + "/t"},
        {base + "/d//e///f", true, base + "/d/e/f"},
        {base + "/file", false, base + "/file"},
        {base + "/file/sub", false, base + "/file/sub"},
        {base + "/file/sub/deeper/work", false, base + "/file/sub"},
        {"", false, ""},
        {"/", true, "/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ForceFolder(c.path), c.result) << '"' << c.path << '"';
        if (!c.madeOrNot.empty()) {
            EXPECT_EQ(IsDir(c.madeOrNot), c.result) << '"' << c.path << '"';
        }
    }
    // The file that blocked three cases must still be a file, neither replaced nor removed.
    EXPECT_TRUE(fs::is_regular_file(base + "/file"));
}

// A relative path cannot be traced to a root: it is made only below a
// folder that exists already.
TEST(ShellForceFolder, RelativePaths) {
    TempDir dir;
    // The current folder belongs to the whole process, so it is kept here and put back before the
    // test ends.
    const fs::path before = fs::current_path();
    fs::current_path(dir.str());
    fs::create_directory("here");
    EXPECT_TRUE(ForceFolder("here"));
    EXPECT_TRUE(ForceFolder("here/sub"));
    // A single missing name fails too, although the current folder exists: "here" passes because
    // it is there already, and "here/sub" because its parent is.
    EXPECT_FALSE(ForceFolder("gone"));
    EXPECT_FALSE(ForceFolder("gone/sub"));
    // Looked up while relative names still resolve inside the temporary folder, and checked after
    // the folder is restored. The EXPECT checks above don't leave the function on failure, so the
    // restore is reached; an ASSERT there could skip it.
    const bool madeSub = IsDir("here/sub");
    const bool madeGone = fs::exists("gone");
    fs::current_path(before);
    EXPECT_TRUE(madeSub);
    EXPECT_FALSE(madeGone);
}

TEST(ShellUserFolder, MadeUnderDocuments) {
    TempDir dir;
    FakeSpecialFolders special;
    // The test doesn't create Documents itself, so both it and the folder below it have to be
    // made.
    special.paths[SpecialFolder::Documents] = dir / "Documents";
    ScriptedFrontEnd ui;
    WorkFolders folders;
    EnsureUserFolder(folders, special, ui);
    EXPECT_EQ(folders.UserFolder, dir / "Documents/My ROVA");
    EXPECT_TRUE(IsDir(dir / "Documents/My ROVA"));
    EXPECT_TRUE(ui.messages.empty());

    // A user folder that exists is kept as it is.
    fs::create_directory(dir / "mine");
    folders.UserFolder = dir / "mine";
    // Drops the lookup made by the first call, so an empty list afterwards shows that an existing
    // user folder is accepted without asking for Documents.
    special.asked.clear();
    EnsureUserFolder(folders, special, ui);
    EXPECT_EQ(folders.UserFolder, dir / "mine");
    EXPECT_TRUE(special.asked.empty());
}

TEST(ShellUserFolder, CannotBeMade) {
    TempDir dir;
    // A plain file where Documents should be makes any folder below it impossible.
    WriteFile(dir / "Documents", "a file, not a folder");
    FakeSpecialFolders special;
    special.paths[SpecialFolder::Documents] = dir / "Documents";
    ScriptedFrontEnd ui;
    WorkFolders folders;
    EnsureUserFolder(folders, special, ui);
    // The path that could not be made is still kept in UserFolder; the failure shows in the
    // message alone.
    EXPECT_EQ(folders.UserFolder, dir / "Documents/My ROVA");
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"Unable to find or create user folder: " + dir / "Documents/My ROVA"});
}

TEST(ShellUserFolder, NoDocumentsFolderMakesNothingAtTheRoot) {
    FakeSpecialFolders special;
    ScriptedFrontEnd ui;
    WorkFolders folders;
    // This path lies outside the temporary folder and may exist on the machine, so the state
    // before is compared with the state after instead of expecting the folder to be absent.
    const bool before = fs::exists(kSep + "My ROVA");
    EnsureUserFolder(folders, special, ui);
    // An empty Documents path leaves just the separator and the name, "/My ROVA" where the
    // separator is "/". It is recorded and reported, yet nothing is created there.
    EXPECT_EQ(folders.UserFolder, kSep + "My ROVA");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Unable to find or create user folder: " + kSep + "My ROVA"});
    EXPECT_EQ(fs::exists(kSep + "My ROVA"), before);
}

// Each test gets fresh members. Nothing is recorded and no special folder has a path until the
// test sets one, so an unset AppData is itself a case.
class WorkFolderTest : public ::testing::Test {
protected:
    TempDir dir;
    FakeRegistry reg;
    FakeSpecialFolders special;
    ScriptedFrontEnd ui;
    WorkFolders folders;
    // Built from dir, so dir must stay declared above it: members are initialised in the order of
    // their declaration.
    const std::string exe = dir / "bin/dedevuru-gui";

    void SetUp() override {
        fs::create_directory(dir / "bin");
        folders.ExeFolder = dir / "bin/";
    }
    // The registry, folders and messages carry over between calls, so a second call within one
    // test acts as the next start of the program.
    std::string Find() { return FindWorkFolder(folders, exe, reg, special, ui); }
    void SetWorkFolderValue(const std::string& w) { reg.values[{RegBranch::CurrentUser, kRegKeyPath, "workfolder"}] = w; }
};

// First start: nothing recorded, no settings file.
TEST_F(WorkFolderTest, FirstStart) {
    special.paths[SpecialFolder::AppData] = dir / "share";
    const std::string w = Find();
    EXPECT_EQ(w, dir / "share/Marvane/ROVA");
    EXPECT_TRUE(IsDir(dir / "share/Marvane/ROVA"));
    EXPECT_EQ(reg.Value(RegBranch::CurrentUser, "workfolder"), dir / "share/Marvane/ROVA");
    EXPECT_EQ(reg.Value(RegBranch::MachineWide, "exename"), dir / "bin/dedevuru-gui");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(IniPathFor(w), dir / "share/Marvane/ROVA/dedevuru.ini");

    FixedClock clock(0);
    Context ctx(ui, clock);
    // Set to values other than the defaults before loading, so the checks below show that loading
    // without a settings file resets them and does not just leave them alone.
    ctx.settings.ToOlex = true;
    ctx.settings.TrkColour = "Red";
    LoadSettings(ctx.settings, IniPathFor(w));
    EXPECT_FALSE(ctx.settings.ToOlex);
    EXPECT_FALSE(ctx.settings.BatchMode);
    EXPECT_EQ(ctx.settings.LineEnd, "\r\n");
    EXPECT_EQ(ctx.settings.WptLayers, "J");
    EXPECT_EQ(ctx.settings.TrkLayers, "B1");
    EXPECT_EQ(ctx.settings.TrkColour, "Blue");
    EXPECT_EQ(ctx.settings.OlexPath, "");
    EXPECT_EQ(ctx.settings.OtherPath, "");
}

TEST_F(WorkFolderTest, RecordedFolderIsUsedAndMade) {
    special.paths[SpecialFolder::AppData] = dir / "share";
    SetWorkFolderValue(dir / "custom/work");
    EXPECT_EQ(Find(), dir / "custom/work");
    EXPECT_TRUE(IsDir(dir / "custom/work"));
    // The recorded folder wins over the application data folder, which is not even created.
    EXPECT_FALSE(fs::exists(dir / "share"));
    // The log may hold a write of exename, so it is searched for a rewritten work folder instead
    // of being expected empty.
    for (const auto& wr : reg.writes) EXPECT_NE(wr.name, "workfolder");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(WorkFolderTest, RecordedFolderThatCannotBeMade) {
    WriteFile(dir / "plain", "x");
    special.paths[SpecialFolder::AppData] = dir / "share";
    SetWorkFolderValue(dir / "plain/no/way");
    // The failure gives an empty path and removes the whole key, so the bad folder is not found
    // again at the next start.
    EXPECT_EQ(Find(), "");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Deleted Key: Software\\Marvane\\ROVA"});
    EXPECT_FALSE(reg.Has(RegBranch::CurrentUser, "workfolder"));
    EXPECT_EQ(reg.deleted, std::vector<std::string>{"Software\\Marvane\\ROVA"});
    EXPECT_FALSE(fs::exists(dir / "share"));  // not derived in the same start
    EXPECT_EQ(IniPathFor(""), kSep + "dedevuru.ini");

    // The next start derives the folder anew.
    ui.messages.clear();
    EXPECT_EQ(Find(), dir / "share/Marvane/ROVA");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(WorkFolderTest, DerivedFolderThatCannotBeMade) {
    // The file blocks the derived path share/Marvane/ROVA. A derived folder that fails ends like a
    // recorded one: empty result, key deleted, nothing left recorded.
    WriteFile(dir / "share", "x");
    special.paths[SpecialFolder::AppData] = dir / "share";
    EXPECT_EQ(Find(), "");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Deleted Key: Software\\Marvane\\ROVA"});
    EXPECT_FALSE(reg.Has(RegBranch::CurrentUser, "workfolder"));
}

TEST_F(WorkFolderTest, DeleteThatFailsSaysNothing) {
    WriteFile(dir / "plain", "x");
    SetWorkFolderValue(dir / "plain/w");
    reg.deleteSucceeds = false;
    // The result is still empty when the key can't be deleted; the message belongs to a successful
    // delete, so here there is none.
    EXPECT_EQ(Find(), "");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(WorkFolderTest, NoAppDataFolderUsesExeFolder) {
    // ExeFolder was set with a trailing separator, but the result has none, so the settings file's
    // path gets a single one.
    EXPECT_EQ(Find(), dir / "bin");
    EXPECT_EQ(reg.Value(RegBranch::CurrentUser, "workfolder"), dir / "bin");
    EXPECT_EQ(IniPathFor(dir / "bin"), dir / "bin/dedevuru.ini");
}

TEST_F(WorkFolderTest, ExeNameWrittenOnlyWhenChanged) {
    special.paths[SpecialFolder::AppData] = dir / "share";
    // Already the current path, so the first call has no reason to write it.
    reg.values[{RegBranch::MachineWide, kRegKeyPath, "exename"}] = exe;
    Find();
    for (const auto& wr : reg.writes) EXPECT_NE(wr.name, "exename");

    reg.values[{RegBranch::MachineWide, kRegKeyPath, "exename"}] = dir / "old/dedevuru-gui";
    Find();
    int exenameWrites = 0;
    for (const auto& wr : reg.writes) exenameWrites += wr.name == "exename" && wr.branch == RegBranch::MachineWide;
    // The log still covers both calls; the first added no exename, so this one entry comes from
    // the call that found the old path.
    EXPECT_EQ(exenameWrites, 1);
    EXPECT_EQ(reg.Value(RegBranch::MachineWide, "exename"), exe);
}

TEST_F(WorkFolderTest, MachineWideNotWritableIsSkippedSilently) {
    special.paths[SpecialFolder::AppData] = dir / "share";
    reg.machineWritable = false;
    // A refused exename must not stop the search: the work folder goes to the current user's
    // branch, which still accepts writes.
    EXPECT_EQ(Find(), dir / "share/Marvane/ROVA");
    EXPECT_FALSE(reg.Has(RegBranch::MachineWide, "exename"));
    EXPECT_TRUE(ui.messages.empty());
}

// These are checks on text: the folders need not exist, and an empty work folder gives the
// separator followed by the file name.
TEST(ShellIniPath, InWorkFolder) {
#ifdef _WIN32
    EXPECT_EQ(IniPathFor("C:\\Users\\kari\\AppData\\Roaming\\Marvane\\ROVA"),
              "C:\\Users\\kari\\AppData\\Roaming\\Marvane\\ROVA\\dedevuru.ini");
    EXPECT_EQ(IniPathFor(""), "\\dedevuru.ini");
#else
    EXPECT_EQ(IniPathFor("/home/kari/.local/share/Marvane/ROVA"), "/home/kari/.local/share/Marvane/ROVA/dedevuru.ini");
    EXPECT_EQ(IniPathFor(""), "/dedevuru.ini");
#endif
}

}  // namespace
}  // namespace dedevuru
