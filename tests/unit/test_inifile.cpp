// The settings file: private-profile reading rules, the settings keys with
// their defaults and encodings, the exact bytes written, and saving into an
// existing file.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "settings/inifile.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

using testing::ReadFile;
using testing::ScriptedFrontEnd;
using testing::TempDir;
using testing::WriteFile;

// Checks that INI text is parsed, queried and written back by set rules, and that a settings
// struct survives the trip through such text. The read tests are tables fed to IniFile::Parse and
// the Read calls. The settings tests share a fixture that owns a temporary folder and one file
// path in it; they write raw bytes, load or save through LoadSettings and SaveSettings, then
// compare fields or the exact file bytes. The last tests use IniFile directly for editing lines,
// failing saves and links. Strings outside ASCII are spelled as code page 1252 bytes, except the
// paths kept as UTF-8.
struct ReadCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::string expected;
};

// Every row is parsed afresh, so no row depends on another. A lookup stops at the first section
// whose name matches: with K only in a second [s], the result is the default, not 2. Only ASCII
// letters fold, which is why K\xC5 and k\xE5 count as different keys although K and k match.
TEST(IniRead, PrivateProfileRules) {
    // A text that no row uses as a value, so a key that is missing (this text) can be told from
    // one that is present but empty ("").
    const std::string def = "<default>";
    // Quotes go only as a matching outer pair: "a b" in double quotes loses them, while a double
    // quote closed by a single one, or a lone quote, stays. The last two rows pin the length limit
    // from both sides: 1023 characters come back whole, and 1023 followed by "yz" come back as the
    // same 1023.
    const std::vector<ReadCase> cases = {
        {"plain", "[GENERAL]\r\nInFile=a.gz\r\n", "GENERAL", "InFile", "a.gz"},
        {"section name case", "[general]\r\nInFile=a\r\n", "GENERAL", "InFile", "a"},
        {"key name case", "[GENERAL]\r\nINFILE=a\r\n", "General", "infile", "a"},
        {"first key wins", "[S]\r\nK=1\r\nk=2\r\n", "S", "K", "1"},
        {"first section wins", "[S]\r\nA=1\r\n[s]\r\nK=2\r\n", "S", "K", def},
        {"first section wins, its key", "[S]\r\nK=1\r\n[S]\r\nK=2\r\n", "S", "K", "1"},
        {"blanks around names and value", "  [ S ]  \r\n \t K \t=  v w  \r\n", "S", "K", "v w"},
        {"inner blanks kept", "[S]\r\nK=a  b\tc\r\n", "S", "K", "a  b\tc"},
        {"empty value is not missing", "[S]\r\nK=\r\n", "S", "K", ""},
        {"blank value is empty", "[S]\r\nK=   \r\n", "S", "K", ""},
        {"equals inside value", "[S]\r\nK=a=b\r\n", "S", "K", "a=b"},
        {"LF ends", "[S]\nA=1\nK=v\n", "S", "K", "v"},
        {"CR ends", "[S]\rA=1\rK=v\r", "S", "K", "v"},
        {"mixed ends", "[S]\r\nA=1\rB=2\nK=v", "S", "K", "v"},
        {"no end on last line", "[S]\r\nK=v", "S", "K", "v"},
        {"CR CR is two ends", "[S]\r\rK=v\r\r", "S", "K", "v"},
        {"comment line", "[S]\r\n;K=v\r\n", "S", "K", def},
        {"indented comment line", "[S]\r\n  ;K=v\r\n", "S", "K", def},
        {"semicolon inside value kept", "[S]\r\nK=a;b\r\n", "S", "K", "a;b"},
        {"line without equals", "[S]\r\nK\r\n", "S", "K", def},
        {"missing section", "[T]\r\nK=v\r\n", "S", "K", def},
        {"key before any section", "K=v\r\n[S]\r\n", "S", "K", def},
        {"empty file", "", "S", "K", def},
        {"key of the next section", "[S]\r\n[T]\r\nK=v\r\n", "S", "K", def},
        {"double quotes dropped", "[S]\r\nK=\"a b\"\r\n", "S", "K", "a b"},
        {"single quotes dropped", "[S]\r\nK='x'\r\n", "S", "K", "x"},
        {"unmatched quote kept", "[S]\r\nK=\"x'\r\n", "S", "K", "\"x'"},
        {"lone quote kept", "[S]\r\nK=\"\r\n", "S", "K", "\""},
        {"code page 1252 bytes", "[S]\r\nK=C:\\r\xE5te \xF8 59\xB0\r\n", "S", "K", "C:\\r\xE5te \xF8 59\xB0"},
        {"1252 letters are not folded", "[S]\r\nK\xC5=v\r\n", "S", "k\xE5", def},
        {"1023 characters kept", "[S]\r\nK=" + std::string(1023, 'x') + "\r\n", "S", "K", std::string(1023, 'x')},
        {"1024th character cut", "[S]\r\nK=" + std::string(1023, 'x') + "yz\r\n", "S", "K", std::string(1023, 'x')},
    };
    for (const ReadCase& c : cases) {
        IniFile ini = IniFile::Parse(c.text);
        EXPECT_EQ(ini.ReadString(c.section, c.key, def), c.expected) << c.name;
    }
}

// A failed load reports nothing to the caller; it acts like an empty file, so reads fall back to
// the default passed in.
TEST(IniRead, MissingOrUnreadableFileGivesDefaults) {
    TempDir dir;
    EXPECT_EQ(IniFile::Load(dir / "none.ini").ReadString("S", "K", "d"), "d");
    // A folder in place of the file.
    EXPECT_EQ(IniFile::Load(dir.str()).ReadString("S", "K", "d"), "d");
}

// One value with the result expected under each default. Equal columns mean the text was taken as
// a number, as "2" gives true twice; false beside true means the default came through, as for
// "12abc".
struct BoolCase {
    const char* value;
    bool withDefaultFalse;
    bool withDefaultTrue;
};

// Decimal or hexadecimal ("0x", "0X", "$") integers; non-zero is true; any
// other text gives the default, whichever it is.
TEST(IniRead, BooleansAsIntegers) {
    // The limits depend on the notation. Decimal must fit a signed 32-bit integer, so 2147483647
    // passes and 2147483648 gives the default, yet hexadecimal may fill all 32 bits, so 0xFFFFFFFF
    // passes and 0x100000000 does not. A sign may stand before the prefix, as in -$1, and a prefix
    // without digits is no number.
    const std::vector<BoolCase> cases = {
        {"1", true, true},         {"0", false, false},       {"2", true, true},
        {" 7 ", true, true},       {"-1", true, true},        {"+1", true, true},
        {"-0", false, false},      {"000", false, false},     {"0x1F", true, true},
        {"0X10", true, true},      {"0x0", false, false},     {"$ff", true, true},
        {"$0", false, false},      {"-$1", true, true},       {"0xFFFFFFFF", true, true},
        {"2147483647", true, true}, {"-2147483648", true, true},
        // Not numbers.
        {"12abc", false, true},    {"abc", false, true},      {"", false, true},
        {"0x", false, true},       {"$", false, true},        {"-", false, true},
        {"0xG", false, true},      {"1 2", false, true},      {"1.0", false, true},
        {"x1", false, true},       {"1e3", false, true},      {"ff", false, true},
        // Beyond 32 bits.
        {"2147483648", false, true}, {"-2147483649", false, true}, {"0x100000000", false, true},
        {"99999999999999999999999", false, true},
    };
    for (const BoolCase& c : cases) {
        // The value goes through the same parsing as a real file, so the blanks in " 7 " are gone
        // before the number is read.
        IniFile ini = IniFile::Parse(std::string("[S]\r\nK=") + c.value + "\r\n");
        EXPECT_EQ(ini.ReadBool("S", "K", false), c.withDefaultFalse) << '"' << c.value << '"';
        EXPECT_EQ(ini.ReadBool("S", "K", true), c.withDefaultTrue) << '"' << c.value << '"';
    }
    // A file object with no lines at all takes the missing key path, which must honour both
    // defaults as well.
    IniFile empty;
    EXPECT_TRUE(empty.ReadBool("S", "K", true));
    EXPECT_FALSE(empty.ReadBool("S", "K", false));
}

// Googletest builds a new fixture object for each test, so every test starts with its own folder
// and no settings file in it until the test writes one.
class SettingsTest : public ::testing::Test {
protected:
    TempDir dir;
    // Must stay declared after dir: members are initialised in the order of declaration, and this
    // path is built from the folder.
    std::string ini = dir / "dedevuru.ini";

    // Writes the text as the settings file and loads it into a new Settings, so several calls in
    // one test do not pass field values on to each other.
    Settings Loaded(const std::string& text) {
        WriteFile(ini, text);
        Settings settings;
        LoadSettings(settings, ini);
        return settings;
    }
    // Everything unlike the defaults, so that a load must set each field.
    Settings NonDefault() {
        Settings settings;
        settings.OlexPath = "x";
        settings.OtherPath = "y";
        settings.ToOlex = true;
        settings.WptsOnly = true;
        settings.BatchMode = true;
        settings.LineEnd = "\n";
        settings.WptLayers = "Q";
        settings.TrkLayers = "Q";
        settings.TrkColour = "Q";
        return settings;
    }
};

// Uses EXPECT rather than ASSERT, so one run reports each field that differs instead of stopping
// at the first.
void ExpectDefaults(const Settings& settings) {
    EXPECT_EQ(settings.OlexPath, "");
    EXPECT_EQ(settings.OtherPath, "");
    EXPECT_FALSE(settings.ToOlex);
    EXPECT_FALSE(settings.WptsOnly);
    EXPECT_FALSE(settings.BatchMode);
    EXPECT_EQ(settings.LineEnd, "\r\n");
    EXPECT_EQ(settings.WptLayers, "J");
    EXPECT_EQ(settings.TrkLayers, "B1");
    EXPECT_EQ(settings.TrkColour, "Blue");
}

// Starting from values unlike the defaults shows that a load resets fields even when there is
// nothing to read. Loading must not create the file either.
TEST_F(SettingsTest, MissingFileGivesDefaults) {
    Settings settings = NonDefault();
    LoadSettings(settings, dir / "none.ini");
    ExpectDefaults(settings);
    EXPECT_FALSE(testing::FileExists(dir / "none.ini"));
}

// The keys carry known names but stand under [OTHER], so a lookup that ignored the section would
// bring in "a" and "K".
TEST_F(SettingsTest, MissingSectionsGiveDefaults) {
    WriteFile(ini, "[OTHER]\r\nInFile=a\r\nWptLayers=K\r\n");
    Settings settings = NonDefault();
    LoadSettings(settings, ini);
    ExpectDefaults(settings);
}

// Section and key names are in mixed case on purpose, and BatchMode uses the $ notation, so the
// name folding and number rules are shown to hold for settings too. Each value differs from its
// default, so a key that was not read would show up.
TEST_F(SettingsTest, EveryKeyRead) {
    Settings settings = Loaded(
        "[general]\r\ninfile=/olex/r\xE5te.gz\r\nOUTFILE=/rova/r.gps\r\nConvMode=G\r\n"
        "[Settings]\r\nWptsOnly=1\r\nBatchMode=$1\r\nUnixfile=U\r\nWptLayers=JK\r\nTrkLayers=B2\r\nTrkColour=Red\r\n");
    EXPECT_EQ(settings.OlexPath, "/olex/r\xE5te.gz");
    EXPECT_EQ(settings.OtherPath, "/rova/r.gps");
    EXPECT_TRUE(settings.ToOlex);
    EXPECT_TRUE(settings.WptsOnly);
    EXPECT_TRUE(settings.BatchMode);
    EXPECT_EQ(settings.LineEnd, "\n");
    EXPECT_EQ(settings.WptLayers, "JK");
    EXPECT_EQ(settings.TrkLayers, "B2");
    EXPECT_EQ(settings.TrkColour, "Red");
}

// Blanks and quotes are removed by the string read before the comparison, so " G " and the quoted
// G count. After that the whole value must be a capital G: "g", "GG" and "Garmin" leave the
// direction at its default, false.
TEST_F(SettingsTest, ConvModeIsGExactly) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"G", true}, {" G ", true}, {"\"G\"", true}, {"g", false}, {"O", false},
        {"GG", false}, {"", false}, {"Garmin", false},
    };
    for (const auto& [value, toOlex] : cases) {
        Settings settings = Loaded("[GENERAL]\r\nConvMode=" + value + "\r\n");
        EXPECT_EQ(settings.ToOlex, toOlex) << '"' << value << '"';
    }
}

// Only the first character after trimming decides, and case matters: "Unix" and " U" give LF,
// while "unix" and "XU" give CR LF.
TEST_F(SettingsTest, UnixfileCapitalUFirst) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"U", "\n"}, {"Unix", "\n"}, {" U", "\n"}, {"u", "\r\n"}, {"unix", "\r\n"},
        {"N", "\r\n"}, {"", "\r\n"}, {"XU", "\r\n"},
    };
    for (const auto& [value, lineEnd] : cases) {
        Settings settings = Loaded("[SETTINGS]\r\nUnixfile=" + value + "\r\n");
        EXPECT_EQ(settings.LineEnd, lineEnd) << '"' << value << '"';
    }
}

// Words such as "yes" and "true" are not numbers, so they give the default of false rather than
// true.
TEST_F(SettingsTest, WptsOnlyTwoAndNonNumbers) {
    EXPECT_TRUE(Loaded("[SETTINGS]\r\nWptsOnly=2\r\n").WptsOnly);
    EXPECT_FALSE(Loaded("[SETTINGS]\r\nWptsOnly=yes\r\n").WptsOnly);
    EXPECT_FALSE(Loaded("[SETTINGS]\r\nWptsOnly=true\r\n").WptsOnly);
    EXPECT_FALSE(Loaded("[SETTINGS]\r\nWptsOnly=\r\n").WptsOnly);
    EXPECT_TRUE(Loaded("[SETTINGS]\r\nBatchMode=0x1F\r\n").BatchMode);
    EXPECT_FALSE(Loaded("[SETTINGS]\r\nBatchMode=12abc\r\n").BatchMode);

    // After a save the value is "1" or "0".
    Settings settings = Loaded("[SETTINGS]\r\nWptsOnly=2\r\nBatchMode=abc\r\n");
    ASSERT_TRUE(SaveSettings(settings, ini));
    std::string text = ReadFile(ini);
    // The line ends on both sides of the search text make it match one whole line, so a longer key
    // name or value cannot satisfy it.
    EXPECT_NE(text.find("\r\nWptsOnly=1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nBatchMode=0\r\n"), std::string::npos) << text;
}

// A key present with no value overrides the default with an empty string; TrkLayers, which is
// absent, still gets B1.
TEST_F(SettingsTest, EmptyValuesStayEmpty) {
    Settings settings = Loaded("[SETTINGS]\r\nWptLayers=\r\nTrkColour=\r\n");
    EXPECT_EQ(settings.WptLayers, "");
    EXPECT_EQ(settings.TrkColour, "");
    EXPECT_EQ(settings.TrkLayers, "B1");
}

// The exact bytes of a new file, as Windows writes them.
TEST_F(SettingsTest, NewFileBytes) {
    Settings settings;
    settings.OlexPath = "/home/kari/Olex/r\xE5te \xF8st.gz";
    settings.OtherPath = "/home/kari/ROVA/r\xE5te.gps";
    settings.ToOlex = true;
    settings.WptsOnly = true;
    settings.BatchMode = false;
    settings.LineEnd = "\n";
    settings.WptLayers = "JK";
    settings.TrkLayers = "B1C";
    settings.TrkColour = "Red";
    // Preset so the check after the save can show that success leaves the caller's text alone.
    std::string reason = "untouched";
    ASSERT_TRUE(SaveSettings(settings, ini, &reason));
    EXPECT_EQ(reason, "untouched");
    EXPECT_EQ(ReadFile(ini),
              "[GENERAL]\r\n"
              "InFile=/home/kari/Olex/r\xE5te \xF8st.gz\r\n"
              "OutFile=/home/kari/ROVA/r\xE5te.gps\r\n"
              "ConvMode=G\r\n"
              "[SETTINGS]\r\n"
              "WptsOnly=1\r\n"
              "BatchMode=0\r\n"
              "Unixfile=U\r\n"
              "WptLayers=JK\r\n"
              "TrkLayers=B1C\r\n"
              "TrkColour=Red\r\n");
}

// Shows how the defaults are encoded: ToOlex false becomes O, CR LF becomes N and false becomes 0.
// No KeepNames or Utf8 key appears, so a save with defaults adds none of these.
TEST_F(SettingsTest, DefaultsBytes) {
    Settings settings;
    ASSERT_TRUE(SaveSettings(settings, ini));
    EXPECT_EQ(ReadFile(ini),
              "[GENERAL]\r\nInFile=\r\nOutFile=\r\nConvMode=O\r\n"
              "[SETTINGS]\r\nWptsOnly=0\r\nBatchMode=0\r\nUnixfile=N\r\nWptLayers=J\r\nTrkLayers=B1\r\nTrkColour=Blue\r\n");
    // Nothing but the file is left in the folder.
    int count = 0;
    // A helper file left behind by the save would raise the count above one.
    for (const auto& entry : std::filesystem::directory_iterator(dir.str())) {
        (void)entry;
        ++count;
    }
    EXPECT_EQ(count, 1);
}

TEST_F(SettingsTest, LoadSaveLoadRoundTrip) {
    Settings first = NonDefault();
    first.OlexPath = "/d/\xC6gir \xE5.gz";
    first.OtherPath = "/d/out put.gps";
    first.ToOlex = true;
    first.BatchMode = true;
    first.WptsOnly = false;
    first.LineEnd = "\n";
    first.WptLayers = "ABC";
    first.TrkLayers = "T9";
    first.TrkColour = "Yellow";
    ASSERT_TRUE(SaveSettings(first, ini));
    Settings second;
    LoadSettings(second, ini);
    EXPECT_EQ(second.OlexPath, "/d/\xC6gir \xE5.gz");
    EXPECT_EQ(second.OtherPath, "/d/out put.gps");
    EXPECT_TRUE(second.ToOlex);
    EXPECT_TRUE(second.BatchMode);
    EXPECT_FALSE(second.WptsOnly);
    EXPECT_EQ(second.LineEnd, "\n");
    EXPECT_EQ(second.WptLayers, "ABC");
    EXPECT_EQ(second.TrkLayers, "T9");
    EXPECT_EQ(second.TrkColour, "Yellow");

    // Saving what was loaded changes no byte.
    std::string bytes = ReadFile(ini);
    ASSERT_TRUE(SaveSettings(second, ini));
    EXPECT_EQ(ReadFile(ini), bytes);
}

// Other sections, keys, comments and blank lines of an existing file stay;
// the settings keys change in place, keeping the file's spelling of names;
// missing keys follow their section's last line; a missing section goes last.
TEST_F(SettingsTest, ExistingFileKeepsItsOtherLines) {
    // The input ends its lines with LF and has blanks around one equals sign; the save turns every
    // line end into CR LF and rewrites "infile = /old/in.gz" without the blanks. OutFile is
    // missing, so it goes after ConvMode but before the blank line that closes the section. InFile
    // under [Other] must not be touched.
    WriteFile(ini,
              "; kept comment\n"
              "[general]\n"
              "Window=10,20\n"
              "infile = /old/in.gz\n"
              "ConvMode=O\n"
              "\n"
              "[Other]\n"
              "InFile=not ours\n"
              "just a line\n"
              "\n");
    Settings settings;
    settings.OlexPath = "/new/in.gz";
    settings.OtherPath = "/new/out.gps";
    settings.ToOlex = true;
    ASSERT_TRUE(SaveSettings(settings, ini));
    EXPECT_EQ(ReadFile(ini),
              "; kept comment\r\n"
              "[general]\r\n"
              "Window=10,20\r\n"
              "infile=/new/in.gz\r\n"
              "ConvMode=G\r\n"
              "OutFile=/new/out.gps\r\n"
              "\r\n"
              "[Other]\r\n"
              "InFile=not ours\r\n"
              "just a line\r\n"
              "\r\n"
              "[SETTINGS]\r\n"
              "WptsOnly=0\r\n"
              "BatchMode=0\r\n"
              "Unixfile=N\r\n"
              "WptLayers=J\r\n"
              "TrkLayers=B1\r\n"
              "TrkColour=Blue\r\n");
}

// A path that code page 1252 cannot hold keeps its exact form in an extra
// key beside the code page one (which other programs read); the key goes
// again when the path fits once more.
TEST_F(SettingsTest, PathsBeyondTheCodePageKeepAnExactForm) {
    // The code page form has one question mark for each character that does not fit, not for each
    // byte: the Cyrillic name is 8 letters in 16 bytes and gives 8 marks. Letters that do fit
    // stay, so the last case keeps \xF3 and d between two marks.
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp1252;  // what InFile holds
    } cases[] = {
        {"Cyrillic", "/data/\xD0\x9C\xD1\x83\xD1\x80\xD0\xBC\xD0\xB0\xD0\xBD\xD1\x81\xD0\xBA.gz",
         "/data/????????.gz"},
        {"CJK", "/\xE6\x9D\xB1\xE4\xBA\xAC/\xE8\x88\xAA\xE8\xB7\xAF.gz", "/?" "?/??.gz"},
        {"one letter without a code page form", "/d/\xC5\x81\xC3\xB3\x64\xC5\xBA.gz", "/d/?\xF3" "d?.gz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The helper returns the path itself when code page 1252 cannot hold it, and an empty
        // string when it can, as the check further down shows. Empty therefore means that no extra
        // key is needed.
        EXPECT_EQ(Utf8FormBeyondCp1252(c.utf8), c.utf8);
        Settings settings;
        settings.OlexPath = c.cp1252;
        settings.OlexPathUtf8 = c.utf8;
        settings.OtherPath = "/r/x.gps";
        // Each case needs a new file, because position depends on it: a new file puts InFileUtf8
        // before ConvMode, while adding the key to an existing section would put it after the last
        // line.
        std::filesystem::remove(ini);
        ASSERT_TRUE(SaveSettings(settings, ini));
        std::string text = ReadFile(ini);
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // file begins with these lines.
        EXPECT_EQ(text.rfind("[GENERAL]\r\nInFile=" + c.cp1252 + "\r\nOutFile=/r/x.gps\r\nInFileUtf8=" + c.utf8 +
                                 "\r\nConvMode=O\r\n",
                             0),
                  0u)
            << text;
        EXPECT_EQ(text.find("OutFileUtf8"), std::string::npos);
        Settings back;
        LoadSettings(back, ini);
        EXPECT_EQ(back.OlexPath, c.cp1252);
        EXPECT_EQ(back.OlexPathUtf8, c.utf8);
        EXPECT_EQ(back.OtherPathUtf8, "");

        // Fits again: the file is as if the key had never been there.
        back.OlexPath = "/d/r\xE5te.gz";
        back.OlexPathUtf8 = Utf8FormBeyondCp1252("/d/r\xC3\xA5te.gz");
        EXPECT_EQ(back.OlexPathUtf8, "");
        ASSERT_TRUE(SaveSettings(back, ini));
        std::string fits = ReadFile(ini);
        // Removing the file and saving again gives a reference built from nothing. The earlier
        // save, which had to delete the extra key from an existing file, must equal it byte for
        // byte.
        std::filesystem::remove(ini);
        ASSERT_TRUE(SaveSettings(back, ini));
        EXPECT_EQ(fits, ReadFile(ini));
        EXPECT_EQ(fits.find("Utf8"), std::string::npos);
    }
}

// An exact form whose code page form another program has changed since is
// not taken, nor is one that is not UTF-8.
TEST_F(SettingsTest, AStaleOrBrokenExactFormIsIgnored) {
    // The first exact form would read /?.gz in the code page, which does not match /other/a.gz, so
    // it is stale. The second has a matching partner, /?.gps, but its \xD0 is followed by a full
    // stop instead of a continuation byte, so it is not valid UTF-8.
    Settings settings = Loaded("[GENERAL]\r\nInFile=/other/a.gz\r\nInFileUtf8=/\xD0\x9C.gz\r\n"
                             "OutFile=/?.gps\r\nOutFileUtf8=/\xD0.gps\r\n");
    EXPECT_EQ(settings.OlexPath, "/other/a.gz");
    EXPECT_EQ(settings.OlexPathUtf8, "");
    EXPECT_EQ(settings.OtherPathUtf8, "");
}

// Two windows started from the same file: the one closed last keeps the
// other's changes to keys it left alone, and writes its own.
TEST_F(SettingsTest, TwoWindowsKeepEachOthersChanges) {
    WriteFile(ini, "[GENERAL]\r\nInFile=/a.gz\r\nOutFile=/a.gps\r\nConvMode=O\r\n[SETTINGS]\r\nTrkColour=Blue\r\n");
    Settings first, second;
    // Each snapshot holds what its own window loaded. Handing it back to SaveSettings lets the
    // save tell keys this window changed from keys it merely still holds.
    SettingsSnapshot firstLoaded, secondLoaded;
    LoadSettings(first, ini, &firstLoaded);
    LoadSettings(second, ini, &secondLoaded);
    second.TrkColour = "Red";
    second.KeepNames = true;
    second.OlexPath = "/data/?.gz";
    second.OlexPathUtf8 = "/data/\xD0\x9C.gz";
    ASSERT_TRUE(SaveSettings(second, ini, nullptr, &secondLoaded));
    first.ToOlex = true;
    first.OtherPath = "/b.gps";
    // The first window still holds Blue and /a.gz in memory, but these equal its snapshot, so Red
    // and the new InFile pair stay in the file. Only ConvMode and OutFile are replaced.
    ASSERT_TRUE(SaveSettings(first, ini, nullptr, &firstLoaded));
    EXPECT_EQ(ReadFile(ini),
              "[GENERAL]\r\n"
              "InFile=/data/?.gz\r\n"
              "OutFile=/b.gps\r\n"
              "ConvMode=G\r\n"
              "InFileUtf8=/data/\xD0\x9C.gz\r\n"
              "[SETTINGS]\r\n"
              "TrkColour=Red\r\n"
              "WptsOnly=0\r\n"
              "BatchMode=0\r\n"
              "Unixfile=N\r\n"
              "WptLayers=J\r\n"
              "TrkLayers=B1\r\n"
              "KeepNames=1\r\n");
    // Without what was loaded, every key is written (one window's view).
    ASSERT_TRUE(SaveSettings(first, ini));
    Settings back;
    LoadSettings(back, ini);
    EXPECT_EQ(back.TrkColour, "Blue");
    EXPECT_EQ(back.OlexPath, "/a.gz");
    EXPECT_EQ(back.OlexPathUtf8, "");
}

// Reading takes the first of two equal keys, so replacing that one is enough to change the
// setting; the second line stays as it was.
TEST_F(SettingsTest, DuplicateKeysChangeOnlyTheFirst) {
    WriteFile(ini, "[SETTINGS]\r\nTrkColour=Red\r\nTrkColour=Green\r\n");
    Settings settings;
    settings.TrkColour = "Black";
    ASSERT_TRUE(SaveSettings(settings, ini));
    IniFile saved = IniFile::Load(ini);
    EXPECT_EQ(saved.ReadString("SETTINGS", "TrkColour", ""), "Black");
    EXPECT_NE(ReadFile(ini).find("\r\nTrkColour=Black\r\nTrkColour=Green\r\n"), std::string::npos);
}

TEST_F(SettingsTest, LineBreakInValueCannotAddKeys) {
    Settings settings;
    // Written raw, this would put a ConvMode=G line ahead of the real ConvMode=O, and since the
    // first key wins, loading would turn ToOlex on. The value is cut at the line break instead.
    settings.OlexPath = "/a/b\r\nConvMode=G";
    ASSERT_TRUE(SaveSettings(settings, ini));
    Settings back;
    LoadSettings(back, ini);
    EXPECT_EQ(back.OlexPath, "/a/b");
    EXPECT_FALSE(back.ToOlex);
}

// Saving does not create missing folders; it fails with the system's message for the error, and
// the folder must still be absent afterwards.
TEST_F(SettingsTest, SaveIntoMissingFolderFails) {
    Settings settings;
    std::string reason;
    std::string path = dir / "no-such-folder/dedevuru.ini";
    EXPECT_FALSE(SaveSettings(settings, path, &reason));
    EXPECT_EQ(reason, std::make_error_code(std::errc::no_such_file_or_directory).message());
    EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

TEST_F(SettingsTest, SaveOntoAFolderFailsAndLeavesIt) {
    std::filesystem::create_directory(ini);
    // Gives the folder some content, so the test can see whether a failed save removed or emptied
    // it.
    WriteFile(ini + "/inside.txt", "x");
    Settings settings;
    std::string reason;
    EXPECT_FALSE(SaveSettings(settings, ini, &reason));
#ifdef _WIN32
    // Windows refuses to replace a folder as an access denied.
    EXPECT_EQ(reason, std::make_error_code(std::errc::permission_denied).message());
#else
    EXPECT_EQ(reason, std::make_error_code(std::errc::is_a_directory).message());
#endif
    EXPECT_EQ(ReadFile(ini + "/inside.txt"), "x");
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.str())) {
        (void)entry;
        ++count;
    }
    EXPECT_EQ(count, 1);  // no temporary file left behind
}

// Uses a path that runs through an ordinary file, so the folder part cannot be opened as a folder.
// The reason pointer is optional, and a failure without one must still return false.
TEST(IniWrite, SaveTellsWhyItFailed) {
    TempDir dir;
    WriteFile(dir / "file", "x");
    IniFile ini = IniFile::Parse("[S]\r\nK=v\r\n");
    std::string reason;
    EXPECT_FALSE(ini.Save(dir / "file/dedevuru.ini", &reason));
#ifdef _WIN32
    // A file in the middle of a path is a path not found there.
    EXPECT_EQ(reason, std::make_error_code(std::errc::no_such_file_or_directory).message());
#else
    EXPECT_EQ(reason, std::make_error_code(std::errc::not_a_directory).message());
#endif
    EXPECT_EQ(ReadFile(dir / "file"), "x");
    EXPECT_FALSE(ini.Save(dir / "sub/dedevuru.ini"));  // no reason asked for
    // Clears the text of the earlier failure; otherwise the check after the successful save could
    // not show that nothing was written to it.
    reason.clear();
    EXPECT_TRUE(ini.Save(dir / "ok.ini", &reason));
    EXPECT_EQ(reason, "");
    EXPECT_EQ(ReadFile(dir / "ok.ini"), "[S]\r\nK=v\r\n");
}

// The save has to reach the file the link points to. Simply renaming a new file onto the link's
// path would replace the link and leave the real file with the old value.
TEST(IniWrite, SaveThroughALinkKeepsTheLink) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need extra rights on Windows";
#endif
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    WriteFile(dir / "real/dedevuru.ini", "[S]\r\nK=old\r\n");
    std::filesystem::create_symlink(dir / "real/dedevuru.ini", dir / "link.ini");
    IniFile ini = IniFile::Load(dir / "link.ini");
    ini.WriteString("S", "K", "new");
    ASSERT_TRUE(ini.Save(dir / "link.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
    EXPECT_EQ(ReadFile(dir / "real/dedevuru.ini"), "[S]\r\nK=new\r\n");
}

// Names match without regard to case, so writing "a", "x" changes X=1 to X=9 and keeps the
// spelling in the file. Z is placed before the blank line that ends [A], and the unknown section C
// is added at the end.
TEST(IniWrite, WriteStringAddsAndReplaces) {
    IniFile ini = IniFile::Parse("[A]\r\nX=1\r\n\r\n[B]\r\nY=2\r\n");
    ini.WriteString("a", "x", "9");
    ini.WriteString("A", "Z", "3");
    ini.WriteString("C", "W", "4");
    // Blanks are written as given and trimmed only on reading, so the text keeps "  padded  "
    // while ReadString returns "padded".
    ini.WriteString("B", "Y", "  padded  ");
    EXPECT_EQ(ini.Text(), "[A]\r\nX=9\r\nZ=3\r\n\r\n[B]\r\nY=  padded  \r\n[C]\r\nW=4\r\n");
    EXPECT_EQ(ini.ReadString("B", "Y", ""), "padded");
    EXPECT_EQ(ini.ReadString("C", "W", ""), "4");
}

}  // namespace
}  // namespace dedevuru
