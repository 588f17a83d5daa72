// The main window's logic at start and in use: the first start, which
// stored path each box shows by mode and batch mode, batch naming of the
// target, Use Source Name, typed texts, Browse (start path, filter, what is
// stored), Keep Names and Help.
#include "fakeshell.h"

namespace dedevuru::windowtest {
namespace {

// With no settings file written beforehand, the values below are the program's own defaults, and
// the start itself has to create the folders and registry entries.
TEST(WindowStart, FirstStartShowsTheDefaults) {
    Window w;
    w.open();
    EXPECT_TRUE(w.shell.shown.empty());
    // The work folder is recorded per user, but the program's path machine-wide, so the two reads
    // name different registry branches.
    EXPECT_EQ(w.registry.ReadString(RegBranch::CurrentUser, kRegKeyPath, "workfolder"), w.workFolder());
    EXPECT_EQ(w.registry.ReadString(RegBranch::MachineWide, kRegKeyPath, "exename"), w.deps.exePath);
    EXPECT_TRUE(std::filesystem::is_directory(w.workFolder()));
    EXPECT_TRUE(std::filesystem::is_directory(w.dir / "Documents/My ROVA"));
    EXPECT_EQ(w.logic->folders().IniPath, w.iniPath());
    EXPECT_EQ(w.logic->folders().ExeFolder, w.dir / "bin/");

    // False is the Olex to ROVA direction, the same sense as Settings::ToOlex, so a fresh start
    // shows an Olex source and a ROVA target.
    EXPECT_EQ(w.shell.modeShown, false);
    EXPECT_FALSE(w.shell.checks.at(Check::BatchMode));
    EXPECT_FALSE(w.shell.checks.at(Check::KeepNames));
    EXPECT_EQ(w.shell.boxes[Box::Source], "");
    EXPECT_EQ(w.shell.boxes[Box::Target], "");
    // The preferences are offered only for conversions to Olex, so this default direction hides
    // them.
    EXPECT_FALSE(w.shell.visible.at(Control::Preferences));
    EXPECT_TRUE(w.shell.visible.at(Control::KeepNames));
    EXPECT_TRUE(w.shell.visible.at(Control::UseSourceName));
    EXPECT_EQ(w.shell.targetCaption, "Tar&get File");
    EXPECT_EQ(w.shell.result, ResultLine{});
    EXPECT_EQ(w.shell.progressText, "");
    // An empty source box has no file to read, so the drawing holds a note instead of
    // "Reading...".
    EXPECT_EQ(w.shell.plot.note, "No source file");
    const Settings& c = w.settings();
    EXPECT_EQ(c.LineEnd, "\r\n");
    EXPECT_EQ(c.WptLayers, "J");
    EXPECT_EQ(c.TrkLayers, "B1");
    EXPECT_EQ(c.TrkColour, "Blue");
    // The point limit sits in the context's limits, not among the settings checked around it.
    EXPECT_EQ(w.logic->context().limits.MaxPoints, 999999999);
    EXPECT_EQ(c.AltDecimalSep, ',');
}

// The boxes at start, from the stored paths, mode and batch mode: a start
// names the target after the source (with the target's extension).
struct StartCase {
    // Becomes the suffix of the test's name through the lambda at the end of the suite, so it must
    // be unique and made of letters and digits.
    const char* name;
    // Pasted straight in front of the [SETTINGS] heading, so each key needs its own \r\n; without
    // the last one the heading would run into the value.
    const char* general;  // the GENERAL keys
    bool batch;
    const char* source;
    // Box texts are UTF-8 while the settings file is code page 1252: the stored byte E5 is
    // expected here as C3 A5.
    const char* target;
    const char* caption;
};

class BoxesAtStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(BoxesAtStart, ShowTheStoredPathsByMode) {
    const StartCase& c = GetParam();
    Window w;
    w.writeIni(std::string("[GENERAL]\r\n") + c.general + "[SETTINGS]\r\nBatchMode=" + (c.batch ? "1" : "0") + "\r\n");
    w.open();
    EXPECT_EQ(w.shell.boxes[Box::Source], c.source);
    // The stored target gives only its extension. From InFile=/olex/a.gz and OutFile=/rova/b.gps
    // comes /olex/a.gps: the folder and name of the source with .gps.
    EXPECT_EQ(w.shell.boxes[Box::Target], c.target);
    EXPECT_EQ(w.shell.targetCaption, c.caption);
    // A batch has no single name to copy, so the button is hidden exactly when batch mode is on.
    EXPECT_EQ(w.shell.visible.at(Control::UseSourceName), !c.batch);
    // The search respects case, as the program must: ConvMode=g is not G and leaves the direction
    // at Olex to ROVA.
    bool toOlex = std::string(c.general).find("ConvMode=G") != std::string::npos;
    EXPECT_EQ(w.shell.modeShown, toOlex);
    EXPECT_EQ(w.shell.visible.at(Control::Preferences), toOlex);
    EXPECT_TRUE(w.shell.visible.at(Control::KeepNames));  // names are kept both ways
    EXPECT_EQ(w.shell.checks.at(Check::BatchMode), c.batch);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxesAtStart,
    ::testing::Values(
        StartCase{"OlexToRova", "InFile=/olex/a.gz\r\nOutFile=/rova/b.gps\r\nConvMode=O\r\n", false, "/olex/a.gz",
                  "/olex/a.gps", "Tar&get File"},
        StartCase{"RovaToOlex", "InFile=/olex/a.gz\r\nOutFile=/rova/b.gps\r\nConvMode=G\r\n", false, "/rova/b.gps",
                  "/rova/b.gz", "Tar&get File"},
        StartCase{"SmallGMeansOlexToRova", "InFile=/olex/a.gz\r\nOutFile=/rova/b.gps\r\nConvMode=g\r\n", false,
                  "/olex/a.gz", "/olex/a.gps", "Tar&get File"},
        StartCase{"BatchOlexToRova", "InFile=/olex/*.gz\r\nOutFile=/rova/b.txt\r\nConvMode=O\r\n", true,
                  "/olex/*.gz", "/olex/*.txt", "Tar&get Folder and Extension"},
        StartCase{"BatchRovaToOlex", "InFile=/olex/a.gz\r\nOutFile=/rova/*.gps\r\nConvMode=G\r\n", true,
                  "/rova/*.gps", "/rova/*.gz", "Tar&get Folder and Extension"},
        StartCase{"SourceWithoutExtension", "InFile=/olex/track\r\nOutFile=/rova/b.gps\r\nConvMode=O\r\n", false,
                  "/olex/track", "/olex/track.gps", "Tar&get File"},
        // A target without an extension (none stored yet) gets the mode's own.
        StartCase{"Cp1252PathNoTargetYet", "InFile=/olex/\xE5r.gz\r\nOutFile=\r\nConvMode=O\r\n", false,
                  "/olex/\xC3\xA5r.gz", "/olex/\xC3\xA5r.gps", "Tar&get File"},
        StartCase{"RovaToOlexNoTargetYet", "InFile=\r\nOutFile=/rova/b.txt\r\nConvMode=G\r\n", false,
                  "/rova/b.txt", "/rova/b.gz", "Tar&get File"},
        StartCase{"TargetWithoutExtension", "InFile=/olex/a.gz\r\nOutFile=/rova/plain\r\nConvMode=O\r\n", false,
                  "/olex/a.gz", "/olex/a.gps", "Tar&get File"},
        StartCase{"BatchNoTargetYet", "InFile=/olex/*.gz\r\nOutFile=\r\nConvMode=O\r\n", true, "/olex/*.gz",
                  "/olex/*.gps", "Tar&get Folder and Extension"}),
    [](const ::testing::TestParamInfo<StartCase>& i) { return std::string(i.param.name); });

// No ConvMode is written, so the window starts from Olex to ROVA. Changing the mode exchanges the
// boxes but renames neither path, which is why going back restores the first pair exactly.
TEST(WindowMode, ChangingTheModeSwapsTheBoxesAndTheModesControls) {
    Window w;
    w.writeIni("[GENERAL]\r\nInFile=/olex/a.gz\r\nOutFile=/rova/b.gps\r\n");
    w.open();
    // The start named the ROVA side after the Olex source.
    EXPECT_EQ(w.settings().OtherPath, "/olex/a.gps");
    // The stored paths belong to the Olex side and the other side, not to source and target. The
    // swap only changes which box shows which.
    w.logic->modeChosen(true);
    EXPECT_TRUE(w.settings().ToOlex);
    EXPECT_EQ(w.shell.boxes[Box::Source], "/olex/a.gps");
    EXPECT_EQ(w.shell.boxes[Box::Target], "/olex/a.gz");
    EXPECT_TRUE(w.shell.visible.at(Control::Preferences));
    EXPECT_TRUE(w.shell.visible.at(Control::KeepNames));
    w.logic->modeChosen(false);
    EXPECT_EQ(w.shell.boxes[Box::Source], "/olex/a.gz");
    EXPECT_EQ(w.shell.boxes[Box::Target], "/olex/a.gps");
    EXPECT_FALSE(w.shell.visible.at(Control::Preferences));
    EXPECT_TRUE(w.shell.visible.at(Control::KeepNames));
}

// The second argument of modeChosen selects GPX for the side that is not Olex. Three windows in
// turn share one settings file, to show that the choice survives a close and that leaving GPX is
// saved too.
TEST(WindowMode, GpxModesNameTheOtherSideGpxAndAreStored) {
    Window w;
    w.writeIni("[GENERAL]\r\nInFile=/olex/a.gz\r\nOutFile=/rova/b.gps\r\nConvMode=O\r\n");
    w.open();
    w.logic->modeChosen(false, true);
    EXPECT_TRUE(w.settings().Gpx);
    EXPECT_FALSE(w.settings().ToOlex);
    EXPECT_EQ(w.shell.boxes[Box::Source], "/olex/a.gz");
    // Only the extension changes: /olex/a.gps, as named at the start, becomes /olex/a.gpx.
    EXPECT_EQ(w.shell.boxes[Box::Target], "/olex/a.gpx");
    EXPECT_FALSE(w.shell.visible.at(Control::KeepNames));  // a ROVA option
    // Browsing is used here just to see the request the shell gets: the filters must follow GPX,
    // and entry 1 must match the .gpx path in the box.
    w.logic->browseTarget();
    ASSERT_FALSE(w.shell.fileChoices.empty());
    EXPECT_EQ(w.shell.fileChoices.back().filters.front().description, "GPX files (*.gpx)");
    EXPECT_EQ(w.shell.fileChoices.back().entry, 1);
    // The same file type with the direction turned: the GPX path moves to the source box and the
    // Olex path becomes the target.
    w.logic->modeChosen(true, true);
    EXPECT_EQ(w.shell.boxes[Box::Source], "/olex/a.gpx");
    EXPECT_EQ(w.shell.boxes[Box::Target], "/olex/a.gz");
    EXPECT_TRUE(w.shell.visible.at(Control::Preferences));
    ASSERT_TRUE(w.close());
    // The mode is written on close, and one key holds both direction and file type. The file's
    // text is printed if the key is not found.
    EXPECT_NE(w.ini().find("ConvMode=XO"), std::string::npos) << w.ini();
    // Back to ROVA: the other side is a ROVA file again.
    Window again;
    // Registry, program path and special folders must be handed over before open(), since the
    // start uses them to find the settings file the first window wrote.
    again.registry = w.registry;
    again.deps.exePath = w.deps.exePath;
    again.special.paths = w.special.paths;
    again.open();
    EXPECT_TRUE(again.settings().Gpx && again.settings().ToOlex);
    // The GPX argument is left out, which means ROVA, so the target's .gpx turns back into .gps.
    again.logic->modeChosen(false);
    EXPECT_EQ(again.shell.boxes[Box::Target], "/olex/a.gps");
    ASSERT_TRUE(again.close());
    // A third start reads what the second window saved; checking the second window alone would not
    // show that the return to ROVA reached the file.
    Window third;
    third.registry = w.registry;
    third.deps.exePath = w.deps.exePath;
    third.special.paths = w.special.paths;
    third.open();
    EXPECT_FALSE(third.settings().Gpx || third.settings().ToOlex);
}

// Typing changes only the box. The text reaches the stored paths when an action takes it, and
// choosing the mode already shown is no such action.
TEST(WindowMode, TypedTextIsTakenBeforeAChangeOfModeAndChoosingTheSameModeKeepsIt) {
    Window w;
    w.open();
    w.type(Box::Source, "/typed/src.gz");
    w.type(Box::Target, "/typed/dst.gps");
    w.logic->modeChosen(false);  // the mode shown already
    EXPECT_EQ(w.shell.boxes[Box::Source], "/typed/src.gz");
    EXPECT_EQ(w.settings().OlexPath, "");  // nothing taken yet
    // Both boxes must be stored under the old direction before the swap. Taken afterwards,
    // /typed/src.gz would land on the ROVA side or be lost.
    w.logic->modeChosen(true);
    EXPECT_EQ(w.settings().OlexPath, "/typed/src.gz");
    EXPECT_EQ(w.settings().OtherPath, "/typed/dst.gps");
    EXPECT_EQ(w.shell.boxes[Box::Source], "/typed/dst.gps");
    EXPECT_EQ(w.shell.boxes[Box::Target], "/typed/src.gz");
}

// The target box shows a pattern while batch mode is on, but the stored path keeps its full file
// name. Switching off names the target anew from whatever the source box then holds.
TEST(WindowBatch, BatchModeNamesTheTargetFolderAndOffNamesTheTargetAfterTheSource) {
    Window w;
    w.writeIni("[GENERAL]\r\nInFile=/olex/trip.gz\r\nOutFile=/rova/old.gps\r\n");
    w.open();
    w.logic->batchModeToggled(true);
    EXPECT_TRUE(w.settings().BatchMode);
    // The folder of the source /olex/trip.gz, a * for the name and the target's extension .gps.
    EXPECT_EQ(w.shell.boxes[Box::Target], "/olex/*.gps");
    EXPECT_EQ(w.shell.targetCaption, "Tar&get Folder and Extension");
    EXPECT_FALSE(w.shell.visible.at(Control::UseSourceName));
    // The stored path is not the batch text.
    EXPECT_EQ(w.settings().OtherPath, "/olex/trip.gps");
    // Typed while batch mode is on and not yet stored, so the toggle below must take the text
    // before it names the target.
    w.type(Box::Source, "/other/*.gz");
    w.logic->batchModeToggled(false);
    EXPECT_EQ(w.shell.boxes[Box::Source], "/other/*.gz");
    EXPECT_EQ(w.shell.boxes[Box::Target], "/other/*.gps");
    EXPECT_EQ(w.shell.targetCaption, "Tar&get File");
    EXPECT_TRUE(w.shell.visible.at(Control::UseSourceName));
}

// Use Source Name: the target side's stored path := the source box's text
// less its extension + the target box's extension, as typed, or the mode's
// own extension when the box has none.
struct NameCase {
    bool toOlex;
    // Typed into the source box as UTF-8; it may lack an extension or be empty.
    const char* source;
    // Only its extension matters; folder and name are dropped.
    const char* target;
    const char* named;
};

class UseSourceName : public ::testing::TestWithParam<NameCase> {};

TEST_P(UseSourceName, NamesTheTargetAfterTheSource) {
    const NameCase& c = GetParam();
    Window w;
    w.open();
    // The mode comes first because a change of mode takes the box texts and swaps them; typed
    // earlier, source and target would trade places.
    w.logic->modeChosen(c.toOlex);
    w.type(Box::Source, c.source);
    w.type(Box::Target, c.target);
    w.logic->useSourceName();
    EXPECT_EQ(w.shell.boxes[Box::Source], c.source);
    EXPECT_EQ(w.shell.boxes[Box::Target], c.named);
    // The target is the Olex side when converting to Olex and the other side otherwise. Stored
    // paths are code page 1252, so the expected UTF-8 text is converted before comparing.
    EXPECT_EQ(c.toOlex ? w.settings().OlexPath : w.settings().OtherPath, Utf8ToCp1252(c.named));
}

// The extension keeps its case, so old.GZ gives trip.GZ. A dot in a folder name does not start an
// extension: /d.x/trip stays whole and gets .txt. A trailing dot as in old.txt. counts as no
// extension, and an empty source leaves just .gps.
INSTANTIATE_TEST_SUITE_P(Cases, UseSourceName,
                         ::testing::Values(NameCase{false, "/d/trip.gz", "/x/old.gps", "/d/trip.gps"},
                                         NameCase{true, "/d/trip.gps", "/x/old.GZ", "/d/trip.GZ"},
                                         NameCase{false, "/d/trip", "/x/old.gps", "/d/trip.gps"},
                                         NameCase{false, "/d.x/trip", "/x/old.txt", "/d.x/trip.txt"},
                                         // No extension in the box: the mode's own.
                                         NameCase{false, "/d/trip.gz", "/x/noext", "/d/trip.gps"},
                                         NameCase{true, "/d/typed.gps", "", "/d/typed.gz"},
                                         NameCase{false, "/d/typed.gz", "", "/d/typed.gps"},
                                         NameCase{true, "/d/trip.txt", "/x/old.txt.", "/d/trip.gz"},
                                         NameCase{false, "/d/tr\xC3\xA5p.gz", "b.gps", "/d/tr\xC3\xA5p.gps"},
                                         NameCase{false, "", "/x/old.gps", ".gps"}));

// Browse: the dialog starts from the side's stored path with the side's
// filter; the entry follows the start path's extension.
struct BrowseCase {
    bool toOlex;
    // Together with toOlex this selects the file kind: the source is Olex when converting to ROVA,
    // the target is Olex when converting to Olex.
    bool sourceSide;
    const char* stored;  // the side's stored path
    const char* firstFilter;
    // Counted from 1: the side's own kind, then text files, then all files.
    int entry;
};

class Browse : public ::testing::TestWithParam<BrowseCase> {};

// Browses twice from the same box: first cancelled, to check the request and that nothing changes,
// then with a file chosen, to check box and stored path.
TEST_P(Browse, StartsFromTheStoredPathWithItsFilter) {
    const BrowseCase& c = GetParam();
    Window w;
    w.open();
    w.logic->modeChosen(c.toOlex);
    w.type(c.sourceSide ? Box::Source : Box::Target, c.stored);
    w.shell.chosenFiles.push_back(std::nullopt);  // cancelled: nothing changes
    // Copied after the typing, so the comparison below sees only what the cancelled dialog might
    // have changed.
    std::map<Box, std::string> before = w.shell.boxes;
    c.sourceSide ? w.logic->browseSource() : w.logic->browseTarget();
    // Stops the test here if no dialog was asked for, since the next line indexes the list.
    ASSERT_EQ(w.shell.fileChoices.size(), 1u);
    const FileChoice& choice = w.shell.fileChoices[0];
    EXPECT_EQ(choice.start, c.stored);  // the typed text, taken first
    EXPECT_EQ(choice.filters.at(0).description, c.firstFilter);
    EXPECT_EQ(choice.entry, c.entry);
    EXPECT_EQ(w.shell.boxes, before);

    w.shell.chosenFiles.push_back("/chosen/f\xC3\xA5.any");
    c.sourceSide ? w.logic->browseSource() : w.logic->browseTarget();
    EXPECT_EQ(w.shell.boxes[c.sourceSide ? Box::Source : Box::Target], "/chosen/f\xC3\xA5.any");
    // True when the browsed side is Olex. Source side with toOlex false gives true; source side
    // with toOlex true gives false, the ROVA file.
    bool inFile = c.sourceSide != c.toOlex;  // the Olex side
    // The dialog returns UTF-8 and the box shows it unchanged, but the stored path holds the same
    // letter as the single byte E5.
    EXPECT_EQ(inFile ? w.settings().OlexPath : w.settings().OtherPath, "/chosen/f\xE5.any");
}

// The extension is compared without regard to case, so a.TXT selects entry 2 and a.Gz entry 1. An
// unlisted extension such as .dat, or an empty path, falls back to entry 3, all files.
INSTANTIATE_TEST_SUITE_P(Cases, Browse,
                         ::testing::Values(BrowseCase{true, true, "/r/a.gps", "ROVA files (*.gps)", 1},
                                         BrowseCase{true, true, "/r/a.TXT", "ROVA files (*.gps)", 2},
                                         BrowseCase{true, true, "/r/a.dat", "ROVA files (*.gps)", 3},
                                         BrowseCase{true, false, "/o/a.gz", "Olex files (*.gz)", 1},
                                         BrowseCase{false, true, "/o/a.Gz", "Olex files (*.gz)", 1},
                                         BrowseCase{false, true, "", "Olex files (*.gz)", 3},
                                         BrowseCase{false, false, "/r/a.txt", "ROVA files (*.gps)", 2}));

// The preselected entry is a position in this list, so a change of order here would make entries 1
// to 3 point at the wrong filter.
TEST(BrowseChoice, HoldsTheFilterEntriesInOrder) {
    FileChoice rova = BrowseChoice(FileKind::Rova, "a.gps");
    EXPECT_EQ(rova.filters, (std::vector<FileFilter>{{"ROVA files (*.gps)", "*.gps"},
                                                     {"Text files (*.txt)", "*.txt"},
                                                     {"All files (*.*)", "*.*"}}));
    FileChoice olex = BrowseChoice(FileKind::Olex, "a.gz");
    EXPECT_EQ(olex.filters, (std::vector<FileFilter>{{"Olex files (*.gz)", "*.gz"},
                                                     {"Text files (*.txt)", "*.txt"},
                                                     {"All files (*.*)", "*.*"}}));
}

// The toggle changes the settings at once, but only a second window started on the same folders
// shows that closing wrote the option to the file.
TEST(WindowOptions, KeepNamesIsStoredAndSaved) {
    Window w;
    w.open();
    w.logic->keepNamesToggled(true);
    EXPECT_TRUE(w.settings().KeepNames);
    ASSERT_TRUE(w.close());
    Window again;
    again.registry = w.registry;
    again.deps.exePath = w.deps.exePath;
    // Same folders: read the file the first window wrote.
    again.special.paths = w.special.paths;
    again.open();
    EXPECT_TRUE(again.settings().KeepNames);
    EXPECT_TRUE(again.shell.checks.at(Check::KeepNames));
}

TEST(WindowOptions, HelpAsksForTheMainTopic) {
    Window w;
    w.open();
    w.logic->help();
    // Comparing the whole list also checks that help was asked for just once.
    EXPECT_EQ(w.shell.helpTopics, std::vector<int>{kHelpTopicMain});
}

}  // namespace
}  // namespace dedevuru::windowtest
