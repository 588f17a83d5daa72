// The settings through the window's logic: each key read at start and
// written back at close byte for byte, typed paths saved, a close and a new
// start, paths beyond code page 1252, two windows at once, a work folder
// that cannot be made, and a save that fails.
#include "fakeshell.h"

namespace dedevuru::windowtest {
namespace {

// Drives the window logic through a fake shell, then compares the settings, what the shell shows
// and the bytes of the saved file. A test prepares its Window first (an ini text, registry values,
// files in the way, a replaced save), then opens it, acts through boxes, modes and dialogs, and
// closes it, which is when settings are saved. Restart tests open another Window that Again() has
// pointed at the same folders, so it reads what the earlier one wrote.
TEST(WindowSettings, FirstStartClosedAtOnceWritesTheDefaults) {
    Window w;
    w.open();
    ASSERT_TRUE(w.close());
    EXPECT_EQ(w.ini(), kDefaultsIni);
    EXPECT_TRUE(w.shell.shown.empty());
}

// One ini text with the state expected after the start. The saved line must stand below another
// line, because the test looks for it with a line break in front.
struct ReadCase {
    const char* name;
    const char* ini;
    bool toOlex, batch, wptsOnly, unix;
    const char* saved;  // the line written back
};

class SettingsRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SettingsRead, AtStartAndWrittenBackAtClose) {
    const ReadCase& c = GetParam();
    Window w;
    w.writeIni(c.ini);
    w.open();
    EXPECT_EQ(w.settings().ToOlex, c.toOlex);
    EXPECT_EQ(w.shell.modeShown, c.toOlex);
    // The Preferences control is expected to be visible in the to-Olex mode and hidden in the
    // other.
    EXPECT_EQ(w.shell.visible.at(Control::Preferences), c.toOlex);
    EXPECT_EQ(w.shell.checks.at(Check::BatchMode), c.batch);
    EXPECT_EQ(w.settings().BatchMode, c.batch);
    EXPECT_EQ(w.settings().WptsOnly, c.wptsOnly);
    EXPECT_EQ(w.settings().LineEnd, c.unix ? "\n" : "\r\n");
    ASSERT_TRUE(w.close());
    // The leading line break and the one that ends saved make this match a whole line, so a longer
    // key or value cannot pass by containing it.
    EXPECT_NE(w.ini().find(std::string("\r\n") + c.saved), std::string::npos) << w.ini();
}

// Only exactly "G" selects to-Olex; "g" and "Gx" fall back to O. Unixfile goes by a capital U in
// front, so "Unix" counts and "u" does not. The number keys take decimal, 0x and $ forms: 2, 0x10
// and $1 are non-zero and saved as 1, while "yes" and "1.5" do not parse and, like 0X0, are saved
// as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsRead,
    ::testing::Values(ReadCase{"ConvModeG", "[GENERAL]\r\nConvMode=G\r\n", true, false, false, false, "ConvMode=G\r\n"},
                    ReadCase{"ConvModeSmallG", "[GENERAL]\r\nConvMode=g\r\n", false, false, false, false, "ConvMode=O\r\n"},
                    // Names are matched without regard to case, and a save keeps the file's spelling.
                    ReadCase{"ConvModeGx", "[general]\r\nconvmode=Gx\r\n", false, false, false, false, "convmode=O\r\n"},
                    ReadCase{"UnixfileU", "[SETTINGS]\r\nUnixfile=U\r\n", false, false, false, true, "Unixfile=U\r\n"},
                    ReadCase{"UnixfileUnix", "[SETTINGS]\r\nUnixfile=Unix\r\n", false, false, false, true, "Unixfile=U\r\n"},
                    ReadCase{"UnixfileSmallU", "[SETTINGS]\r\nUnixfile=u\r\n", false, false, false, false, "Unixfile=N\r\n"},
                    ReadCase{"UnixfileEmpty", "[SETTINGS]\r\nUnixfile=\r\n", false, false, false, false, "Unixfile=N\r\n"},
                    ReadCase{"WptsOnly2", "[SETTINGS]\r\nWptsOnly=2\r\n", false, false, true, false, "WptsOnly=1\r\n"},
                    ReadCase{"WptsOnlyYes", "[SETTINGS]\r\nWptsOnly=yes\r\n", false, false, false, false, "WptsOnly=0\r\n"},
                    ReadCase{"WptsOnlyHex", "[SETTINGS]\r\nWptsOnly=0x10\r\n", false, false, true, false, "WptsOnly=1\r\n"},
                    ReadCase{"BatchModeDollar", "[SETTINGS]\r\nBatchMode=$1\r\n", false, true, false, false, "BatchMode=1\r\n"},
                    ReadCase{"BatchMode0X0", "[SETTINGS]\r\nBatchMode=0X0\r\n", false, false, false, false, "BatchMode=0\r\n"},
                    ReadCase{"BatchMode1point5", "[SETTINGS]\r\nBatchMode=1.5\r\n", false, false, false, false, "BatchMode=0\r\n"}),
    [](const ::testing::TestParamInfo<ReadCase>& i) { return std::string(i.param.name); });

// Typed paths are saved by the mode table, in code page 1252.
class TypedThenClose : public ::testing::TestWithParam<bool> {};

// InFile and OutFile do not follow the boxes directly. In the to-Olex mode the Source box is saved
// as OutFile and the Target box as InFile; in the other mode Source goes to InFile and Target to
// OutFile.
TEST_P(TypedThenClose, SavesTheTypedPathsByMode) {
    const bool toOlex = GetParam();
    Window w;
    w.open();
    w.logic->modeChosen(toOlex);
    // The boxes hold UTF-8 and the file one byte per character: C3 A5 is saved as E5, and E2 82 AC
    // in the next path as 80.
    w.type(Box::Source, "/olex/r\xC3\xA5te.gz");
    w.type(Box::Target, "/rova/\xE2\x82\xAC x.gps");
    ASSERT_TRUE(w.close());
    std::string general = toOlex ? "[GENERAL]\r\nInFile=/rova/\x80 x.gps\r\nOutFile=/olex/r\xE5te.gz\r\nConvMode=G\r\n"
                                 : "[GENERAL]\r\nInFile=/olex/r\xE5te.gz\r\nOutFile=/rova/\x80 x.gps\r\nConvMode=O\r\n";
    // Compares the whole file, so the order of sections and keys, the defaults of untouched keys
    // and the absence of extra keys are checked too.
    EXPECT_EQ(w.ini(), general +
                           "[SETTINGS]\r\nWptsOnly=0\r\nBatchMode=0\r\nUnixfile=N\r\nWptLayers=J\r\nTrkLayers=B1\r\n"
                           "TrkColour=Blue\r\n");
    EXPECT_TRUE(w.shell.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, TypedThenClose, ::testing::Bool());

// A second window on the same work folder (and registry) as w.
void Again(Window& again, const Window& w) {
    // The callers run this before again.open(), since the start looks up its folders and reads the
    // settings from them.
    again.registry = w.registry;
    again.special.paths = w.special.paths;
    again.deps.exePath = w.deps.exePath;
}

TEST(WindowSettings, CloseThenStartGivesTheSameSettings) {
    Window w;
    w.open();
    w.logic->modeChosen(true);
    w.type(Box::Source, "/rova/trip.gps");
    // Stands in for the user in the dialog: it edits the form and returns true to accept. It must
    // be set before preferences() is called. Colour 5 is the one saved as "Red".
    w.shell.preferencesDialog = [](PreferencesForm& f) {
        f.colour = 5;
        f.wptLayers = "A,B";
        return true;
    };
    w.logic->preferences();
    w.logic->batchModeToggled(true);
    ASSERT_TRUE(w.close());

    Window again;
    Again(again, w);
    again.open();
    EXPECT_EQ(again.shell.modeShown, true);
    EXPECT_TRUE(again.shell.checks.at(Check::BatchMode));
    EXPECT_EQ(again.shell.boxes[Box::Source], "/rova/trip.gps");
    EXPECT_EQ(again.shell.boxes[Box::Target], "/rova/*.gz");  // the mode's extension: none was typed
    EXPECT_EQ(again.settings().OtherPath, "/rova/trip.gps");
    EXPECT_EQ(again.settings().TrkColour, "Red");
    EXPECT_EQ(again.settings().WptLayers, "A,B");
}

// The inFile form has one "?" for each character that code page 1252 lacks, not for each byte:
// eight Cyrillic letters, 16 bytes in UTF-8, give eight question marks.
struct BeyondCase {
    const char* name;
    const char* path;    // UTF-8
    const char* inFile;  // the code page form other programs read
};

class BeyondTheCodePage : public ::testing::TestWithParam<BeyondCase> {};

TEST_P(BeyondTheCodePage, PathSurvivesARestart) {
    const BeyondCase& c = GetParam();
    Window w;
    w.open();
    w.type(Box::Source, c.path);
    w.type(Box::Target, "/r/x.gps");
    ASSERT_TRUE(w.close());
    // A search from the back limited to position 0 can match only at the start of the file, so
    // this tests a prefix without scanning the rest.
    EXPECT_EQ(w.ini().rfind(std::string("[GENERAL]\r\nInFile=") + c.inFile + "\r\nOutFile=/r/x.gps\r\nInFileUtf8=" +
                                c.path + "\r\n",
                            0),
              0u)
        << w.ini();

    Window again;
    Again(again, w);
    again.open();
    // The question marks in InFile cannot be turned back into letters, so the path can only have
    // come from InFileUtf8.
    EXPECT_EQ(again.shell.boxes[Box::Source], c.path);
    // A path that fits again takes the extra key away.
    again.type(Box::Source, "/d/r\xC3\xA5te.gz");
    again.type(Box::Target, "/r/x.gps");
    ASSERT_TRUE(again.close());
    // The second window saved to the same file, so it is read here through the first.
    EXPECT_EQ(w.ini().rfind("[GENERAL]\r\nInFile=/d/r\xE5te.gz\r\nOutFile=/r/x.gps\r\nConvMode=O\r\n", 0), 0u);
    EXPECT_EQ(w.ini().find("Utf8"), std::string::npos);
}

// Some literals are split on purpose. "?" "?/" keeps the compiler from seeing the trigraph for a
// backslash, and the break before "d" keeps that letter out of the hex escape in front of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BeyondTheCodePage,
    ::testing::Values(BeyondCase{"Cyrillic", "/data/\xD0\x9C\xD1\x83\xD1\x80\xD0\xBC\xD0\xB0\xD0\xBD\xD1\x81\xD0\xBA.gz",
                               "/data/????????.gz"},
                    BeyondCase{"Cjk", "/\xE6\x9D\xB1\xE4\xBA\xAC/\xE8\x88\xAA\xE8\xB7\xAF.gz", "/?" "?/??.gz"},
                    BeyondCase{"PartlyInTheCodePage", "/d/\xC5\x81\xC3\xB3" "d\xC5\xBA.gz", "/d/?\xF3" "d?.gz"}),
    [](const ::testing::TestParamInfo<BeyondCase>& i) { return std::string(i.param.name); });

// Both windows read the same file at the start, and second saves while first is open. When first
// closes, it must write its own change without putting back the older values it still holds for
// the other keys.
TEST(WindowSettings, TwoWindowsKeepEachOthersChanges) {
    Window first;
    first.writeIni("[GENERAL]\r\nInFile=/o/a.gz\r\nOutFile=/r/a.gps\r\n");
    first.open();
    {
        Window second;
        Again(second, first);
        second.open();
        second.logic->modeChosen(true);
        second.shell.preferencesDialog = [](PreferencesForm& f) {
            f.colour = 5;
            return true;
        };
        second.logic->preferences();
        ASSERT_TRUE(second.close());
    }
    // The only setting first changes. Its mode and colour are still those read before second
    // saved, so writing them too would undo second's work.
    first.logic->batchModeToggled(true);
    ASSERT_TRUE(first.close());
    Window again;
    Again(again, first);
    again.open();
    EXPECT_TRUE(again.settings().ToOlex);
    EXPECT_EQ(again.settings().TrkColour, "Red");
    EXPECT_TRUE(again.settings().BatchMode);
}

TEST(WindowSettings, WorkFolderThatCannotBeMade) {
    Window w;
    // A plain file where a parent folder is needed makes creating the work folder fail.
    WriteFile(w.dir / "FILE", "a file, not a folder");
    w.registry.WriteString(RegBranch::CurrentUser, kRegKeyPath, "workfolder", w.dir / "FILE/ROVA/work");
    // The settings file would be in the root folder: record the save instead.
    std::vector<std::string> saves;
    w.deps.save = [&](const Settings&, const std::string& path, std::string*) {
        saves.push_back(path);
        return true;
    };
    w.open();
    ASSERT_EQ(w.shell.shown.size(), 1u);
    EXPECT_EQ(w.shell.shown[0].text, "Deleted Key: Software\\Marvane\\ROVA");
    EXPECT_EQ(w.registry.ReadString(RegBranch::CurrentUser, kRegKeyPath, "workfolder"), "");
    EXPECT_EQ(w.logic->folders().WorkFolder, "");
    // With an empty work folder, only the separator is left in front of the file name.
    EXPECT_EQ(w.logic->folders().IniPath, std::string(1, kFolderSeparator) + "dedevuru.ini");
    EXPECT_FALSE(w.settings().ToOlex);
    EXPECT_EQ(w.settings().TrkColour, "Blue");
    ASSERT_TRUE(w.close());
    EXPECT_EQ(saves, std::vector<std::string>{std::string(1, kFolderSeparator) + "dedevuru.ini"});
}

TEST(WindowSettings, UserFolderThatCannotBeMadeIsToldAndStartGoesOn) {
    Window w;
    // This blocks only the user folder below it; the ini path checked at the end stays where it
    // normally is.
    WriteFile(w.dir / "Documents", "a file where the documents folder should be");
    w.open();
    ASSERT_EQ(w.shell.shown.size(), 1u);
    EXPECT_EQ(w.shell.shown[0].text, "Unable to find or create user folder: " + (w.dir / "Documents/My ROVA"));
    EXPECT_EQ(w.logic->folders().IniPath, w.iniPath());
}

TEST(WindowSettings, AFailedSaveIsToldOnceAndTheWindowStillCloses) {
    Window w;
    int saves = 0;
    // Fails on every call and counts the calls, so the test can tell a second attempt from a
    // second message.
    w.deps.save = [&](const Settings&, const std::string&, std::string* reason) {
        ++saves;
        *reason = "No space left on device";
        return false;
    };
    w.open();
    EXPECT_TRUE(w.close());
    // Closing again must neither retry the save nor repeat the message, yet still report that the
    // window may close.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(w.shell.shown.size(), 1u);
    EXPECT_EQ(w.shell.shown[0].kind, Shown::Message);
    EXPECT_EQ(w.shell.shown[0].text, "The settings could not be saved to " + w.iniPath() + ": No space left on device");
}

}  // namespace
}  // namespace dedevuru::windowtest
