// The preferences through the window's logic: what the dialog shows, what
// OK stores (and the settings file then holds), what Cancel leaves alone,
// the colour cases; and the Browse filters' preselected entry.
#include "fakeshell.h"

namespace dedevuru::windowtest {
namespace {

// Every option differs from its default, so a field the dialog failed to fill from the settings
// would show.
TEST(Preferences, TheDialogShowsTheStoredSettings) {
    Window w;
    // The layer list holds the single byte E5 of code page 1252; the form must carry it as UTF-8,
    // C3 A5.
    w.writeIni("[SETTINGS]\r\nWptsOnly=1\r\nUnixfile=U\r\nWptLayers=A,\xE5\r\nTrkLayers=C2\r\nTrkColour=Green\r\nTrkTimes=1\r\n");
    w.open();
    w.logic->preferences();
    ASSERT_EQ(w.shell.preferencesShown.size(), 1u);
    // The colour is a list position, and Green is 3.
    EXPECT_EQ(w.shell.preferencesShown[0], (PreferencesForm{"A,\xC3\xA5", "C2", 3, true, true, true}));
}

TEST(Preferences, CancelStoresNothingAndTheNextShowingStartsFromTheSettings) {
    Window w;
    w.open();
    // Changes every field before returning false, so a store that ignored the answer would be
    // caught in each setting.
    w.shell.preferencesDialog = [](PreferencesForm& f) {
        f = PreferencesForm{"A", "B", 5, true, true, true};
        return false;
    };
    w.logic->preferences();
    const Settings& s = w.settings();
    EXPECT_EQ(s.WptLayers, "J");
    EXPECT_EQ(s.TrkLayers, "B1");
    EXPECT_EQ(s.TrkColour, "Blue");
    EXPECT_FALSE(s.WptsOnly);
    EXPECT_EQ(s.LineEnd, "\r\n");
    EXPECT_FALSE(s.TrkTimes);
    w.logic->preferences();
    // The second form is built afresh from the settings, not from the abandoned edits: Blue is
    // position 1 again.
    EXPECT_EQ(w.shell.preferencesShown.at(1), (PreferencesForm{"J", "B1", 1, false, false, false}));
}

// OK stores the form without trimming or tidying it; only the encoding, the colour position and
// the line end are translated into the settings' own form.
TEST(Preferences, OkStoresExactlyAsTypedAndIsSaved) {
    Window w;
    w.open();
    w.shell.preferencesDialog = [](PreferencesForm& f) {
        // The spaces around a,b must survive, and the UTF-8 letter must become the one byte E5.
        // Position 6 is Yellow.
        f = PreferencesForm{" a,b ", "\xC3\xA5", 6, true, true, false};
        return true;
    };
    w.logic->preferences();
    const Settings& s = w.settings();
    EXPECT_EQ(s.WptLayers, " a,b ");
    EXPECT_EQ(s.TrkLayers, "\xE5");
    EXPECT_EQ(s.TrkColour, "Yellow");
    EXPECT_TRUE(s.WptsOnly);
    EXPECT_EQ(s.LineEnd, "\n");
    ASSERT_TRUE(w.close());
    // The whole file is compared, so order and omissions count too: KeepNames and TrkTimes are off
    // and have no line, while BatchMode=0 is written.
    EXPECT_EQ(w.ini(), "[GENERAL]\r\nInFile=\r\nOutFile=\r\nConvMode=O\r\n[SETTINGS]\r\nWptsOnly=1\r\nBatchMode=0\r\n"
                       "Unixfile=U\r\nWptLayers= a,b \r\nTrkLayers=\xE5\r\nTrkColour=Yellow\r\n");
}

// Off by default and then absent from the settings file; once turned on it
// is kept there.
TEST(Preferences, TrackTimesAreSavedOnceTurnedOn) {
    Window w;
    w.open();
    // Touches one field only; the rest of the form goes back as shown, which is why the colour
    // saved is still Blue.
    w.shell.preferencesDialog = [](PreferencesForm& f) {
        f.trkTimes = true;
        return true;
    };
    w.logic->preferences();
    EXPECT_TRUE(w.settings().TrkTimes);
    ASSERT_TRUE(w.close());
    const std::string end = "TrkColour=Blue\r\nTrkTimes=1\r\n";
    // Compares just the tail, where TrkTimes follows TrkColour. Were the file shorter than the
    // tail, the subtraction would wrap round and substr would throw.
    EXPECT_EQ(w.ini().substr(w.ini().size() - end.size()), end);
}

struct ColourCase {
    // The spelling in the settings file, which need not match the list.
    const char* stored;
    int index;
    // What the settings hold after OK on an untouched form.
    const char* afterOk;
};

class PreferencesColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(PreferencesColour, SelectsTheListItemAndOkStoresItsSpelling) {
    const ColourCase& c = GetParam();
    Window w;
    // The quotes let an empty value and the leading space of " Red" arrive unchanged, which the
    // check after open() confirms.
    w.writeIni(std::string("[SETTINGS]\r\nTrkColour=\"") + c.stored + "\"\r\n");
    w.open();
    EXPECT_EQ(w.settings().TrkColour, c.stored);
    w.shell.preferencesDialog = [](PreferencesForm&) { return true; };
    w.logic->preferences();
    EXPECT_EQ(w.shell.preferencesShown.at(0).colour, c.index);
    // An OK without edits still rewrites the colour from its list position: bLUE shows as 1 and is
    // stored as Blue, while Orange is not listed, shows as 0 and becomes Black.
    EXPECT_EQ(w.settings().TrkColour, c.afterOk);
}

INSTANTIATE_TEST_SUITE_P(Cases, PreferencesColour,
                         ::testing::Values(ColourCase{"Purple", 4, "Purple"}, ColourCase{"bLUE", 1, "Blue"},
                                         ColourCase{"YELLOW", 6, "Yellow"}, ColourCase{"Orange", 0, "Black"},
                                         ColourCase{"", 0, "Black"}, ColourCase{" Red", 0, "Black"}));

// Calls StorePreferences directly, without a window, because the dialog's list position may lie
// outside the list, as with -1 for no selection.
TEST(Preferences, AColourOutsideTheListIsStoredAsBlack) {
    const std::pair<int, const char*> cases[] = {{-1, "Black"}, {0, "Black"}, {2, "Brown"}, {6, "Yellow"},
                                                 {7, "Black"},  {1000, "Black"}};
    for (auto [index, name] : cases) {
        Job job;
        // Starts from a colour that none of the cases expects, so a call that stored nothing would
        // fail.
        job.ctx.settings.TrkColour = "Red";
        PreferencesForm form;
        form.colour = index;
        StorePreferences(form, job.ctx.settings);
        EXPECT_EQ(job.ctx.settings.TrkColour, name) << index;
    }
}

struct FilterCase {
    FileKind kind;
    const char* path;
    int entry;
};

class FilterEntry : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterEntry, FollowsTheExtensionWithoutRegardToCase) {
    EXPECT_EQ(BrowseChoice(GetParam().kind, GetParam().path).entry, GetParam().entry);
}

// Only the last extension of the file name counts: /a.gps/b has its dot in the folder and .gpsx is
// longer than .gps, so both get entry 3. The other kind's extension is also just "all files".
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterEntry,
    ::testing::Values(FilterCase{FileKind::Rova, "/a/b.gps", 1}, FilterCase{FileKind::Rova, "/a/b.GpS", 1},
                    FilterCase{FileKind::Rova, "/a/b.TXT", 2}, FilterCase{FileKind::Rova, "b.txt", 2},
                    FilterCase{FileKind::Rova, "/a/b.gz", 3}, FilterCase{FileKind::Rova, "/a.gps/b", 3},
                    FilterCase{FileKind::Rova, "", 3}, FilterCase{FileKind::Rova, "/a/b.gpsx", 3},
                    FilterCase{FileKind::Olex, "/a/b.gz", 1}, FilterCase{FileKind::Olex, "/a/b.GZ", 1},
                    FilterCase{FileKind::Olex, "/a/b.Txt", 2}, FilterCase{FileKind::Olex, "/a/b.gps", 3},
                    FilterCase{FileKind::Olex, "/a/b.olx", 3}));

}  // namespace
}  // namespace dedevuru::windowtest
