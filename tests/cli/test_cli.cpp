// End-to-end tests of the dedevuru command: usage, exit statuses, golden
// files in both directions, the overwrite question on and off a terminal,
// batch runs and the preference options.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <sys/stat.h>

#include "process.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

using testing::FileExists;
using testing::Gunzip;
using testing::ProcessResult;
using testing::ReadFile;
using testing::TempDir;
using testing::TestData;
using testing::WriteFile;

// Each check starts the built command as a separate process and judges it by its exit status, by
// what it prints and by the bytes of the files it leaves. Dedevuru() is the usual way in and fixes
// the clock; RunProcess is called directly where a working folder matters, and RunOnTerminal where
// the command must believe a person is there. Tests that write files make their own temporary
// folders, so no test relies on another. Within a test the order of runs can matter, because a
// later run may find the target an earlier one left behind.
const std::string kExe = DEDEVURU_EXE;
// Fixes the current time that the command sees. A waypoint without a time of its own is written
// with it, which is why RovaToOlexOptions can expect the literal 1700000000; with the real clock
// that text would change from run to run.
const std::string kEpoch = "SOURCE_DATE_EPOCH=1700000000";

// An env given by the caller replaces the default list rather than adding to it, so such a caller
// must name kEpoch again to keep the clock fixed.
ProcessResult Dedevuru(std::vector<std::string> args, const std::vector<std::string>& env = {kEpoch}) {
    return testing::RunProcess(kExe, std::move(args), env);
}

// One mark, closed by an empty line so that copies can be joined into a longer file. Positions are
// in minutes: 3623.45678 is 60 degrees 23.45678 minutes, as 60 * 60 + 23.45678. The time
// 1262304000 is 1 January 2010, 00:00:00 UTC. Converted, the mark gets the ID 8-1, whose 8 matches
// the Plottsett line, so other tests search for "W 8-1 " as proof that a real conversion took
// place.
const char* const kOlexMark =
    "Rute uten navn\n"
    "Plottsett 8\n"
    "3623.45678 312.34567 1262304000 Brunsirkel\n"
    "Navn Harbour\n"
    "\n";

// Read with the default layout: ident, latitude, longitude, two skipped
// columns, comment.
const char* const kRovaWaypoint =
    "W,WPT1,N5830.500,E01005.250,-,-,Harbour\r\n";

// A usage error: the reason line, then the usage of the subcommand
// concerned, all on stderr, and exit status 2.
TEST(Command, UsageErrors) {
    // The reason is given without the "dedevuru: " prefix and the usage is just its first line;
    // the loop below puts the two together. A case about a subcommand's own arguments expects that
    // subcommand's usage, while a missing or unknown subcommand falls back to the general one.
    struct Case {
        std::vector<std::string> args;
        const char* reason;
        const char* usage;
    } cases[] = {
        {{}, "A subcommand is required", "Usage: dedevuru [OPTIONS] SUBCOMMAND"},
        {{"sideways", "a", "b"}, "unknown subcommand 'sideways'", "Usage: dedevuru [OPTIONS] SUBCOMMAND"},
        {{"--bogus"}, "unknown option '--bogus'", "Usage: dedevuru [OPTIONS] SUBCOMMAND"},
        {{"olex-to-rova"}, "SOURCE is required", "Usage: dedevuru olex-to-rova [OPTIONS] SOURCE TARGET"},
        {{"olex-to-rova", "a.gz"}, "TARGET is required", "Usage: dedevuru olex-to-rova [OPTIONS] SOURCE TARGET"},
        {{"olex-to-rova", "a.gz", "b.gps", "c"}, "unexpected argument 'c'",
         "Usage: dedevuru olex-to-rova [OPTIONS] SOURCE TARGET"},
        {{"olex-to-rova", "--bogus", "a.gz", "b.gps"}, "unknown option '--bogus'",
         "Usage: dedevuru olex-to-rova [OPTIONS] SOURCE TARGET"},
        {{"olex-to-rova", "-x", "a.gz", "b.gps"}, "unknown option '-x'",
         "Usage: dedevuru olex-to-rova [OPTIONS] SOURCE TARGET"},
        // A name that begins with "-" needs "--" before it.
        {{"olex-to-rova", "-mark.olx", "-"}, "unknown option '-mark.olx'",
         "Usage: dedevuru olex-to-rova [OPTIONS] SOURCE TARGET"},
        // An option of the other direction.
        {{"olex-to-rova", "--single-route", "a.gz", "b.gps"}, "--single-route is an option of rova-to-olex and gpx-to-olex",
         "Usage: dedevuru olex-to-rova [OPTIONS] SOURCE TARGET"},
        {{"olex-to-rova", "--track-colour", "Red", "a.gz", "b.gps"}, "--track-colour is an option of rova-to-olex and gpx-to-olex",
         "Usage: dedevuru olex-to-rova [OPTIONS] SOURCE TARGET"},
        {{"rova-to-olex", "--track-colour", "Orange", "a.gps", "b.gz"},
         "--track-colour: unknown track colour 'Orange'", "Usage: dedevuru rova-to-olex [OPTIONS] SOURCE TARGET"},
        {{"rova-to-olex", "--track-colour", "", "a.gps", "b.gz"}, "--track-colour: unknown track colour ''",
         "Usage: dedevuru rova-to-olex [OPTIONS] SOURCE TARGET"},
        {{"rova-to-olex", "a.gps", "b.gz", "--waypoint-layers"}, "--waypoint-layers: 1 required CODES missing",
         "Usage: dedevuru rova-to-olex [OPTIONS] SOURCE TARGET"},
        {{"rova-to-olex", "a.gps", "b.gz", "--track-colour"}, "--track-colour: 1 required NAME missing",
         "Usage: dedevuru rova-to-olex [OPTIONS] SOURCE TARGET"},
        {{"olex-to-rova", "-y", "-n", "a.gz", "b.gps"}, "--overwrite excludes --no-overwrite",
         "Usage: dedevuru olex-to-rova [OPTIONS] SOURCE TARGET"},
        {{"rova-to-olex", "--no-overwrite", "a.gps", "b.gz", "--overwrite"}, "--overwrite excludes --no-overwrite",
         "Usage: dedevuru rova-to-olex [OPTIONS] SOURCE TARGET"},
        {{"olex-to-rova", "-yn", "a.gz", "b.gps"}, "--overwrite excludes --no-overwrite",
         "Usage: dedevuru olex-to-rova [OPTIONS] SOURCE TARGET"},
        {{"olex-to-rova", "--batch=false", "a.gz", "b.gps"}, "batch was given a disallowed flag override",
         "Usage: dedevuru olex-to-rova [OPTIONS] SOURCE TARGET"},
    };
    for (const Case& c : cases) {
        ProcessResult r = Dedevuru(c.args);
        const std::string what = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.status, 2) << what;
        // Calling rfind with position 0 tests for a prefix: the reason must be the very first
        // thing on stderr, followed by an empty line and the usage line. What comes after the
        // usage line is left open, so the option list can change without touching these cases.
        EXPECT_EQ(r.err.rfind(std::string("dedevuru: ") + c.reason + "\n\n" + c.usage + "\n", 0), 0u)
            << what << "\n" << r.err;
        // Usage errors must leave stdout empty, so that a caller who captures it does not take the
        // usage text for a result.
        EXPECT_TRUE(r.out.empty()) << what;
    }
}

// --help of the program and of each subcommand: on stdout, exit 0, with the
// usage line, an example and the exit codes; --version anywhere.
TEST(Command, Help) {
    // The usage is compared with the start of the output, whereas the entries in lines may stand
    // anywhere below it. Column spacing inside an entry counts, so realigning the help text means
    // changing these strings too.
    struct Case {
        std::vector<std::string> args;
        const char* usage;
        std::vector<const char*> lines;  // lines the help must hold
    } cases[] = {
        {{"--help"},
         "Usage: dedevuru [OPTIONS] SUBCOMMAND",
         {"  dedevuru olex-to-rova [OPTIONS] SOURCE TARGET", "  dedevuru rova-to-olex [OPTIONS] SOURCE TARGET",
          "Exit status: 0 success (notices included); 2 usage error; otherwise the return code of"}},
        {{"-h"}, "Usage: dedevuru [OPTIONS] SUBCOMMAND", {"  dedevuru olex-to-rova [OPTIONS] SOURCE TARGET"}},
        {{"olex-to-rova", "--help"},
         "Usage: dedevuru olex-to-rova [OPTIONS] SOURCE TARGET",
         {"Examples:", "  dedevuru olex-to-rova trip.gz trip.gps", "Exit status:",
          "  1    no data found in the source; no target written",
          "  2    usage error, or source and target with the same extension",
          "  -y,--overwrite            Overwrite existing targets without asking"}},
        // Help wins over whatever else is wrong on the line.
        {{"rova-to-olex", "a.gps", "-h", "--bogus"},
         "Usage: dedevuru rova-to-olex [OPTIONS] SOURCE TARGET",
         {"  dedevuru rova-to-olex --track-colour Red --track-layers A trip.gps trip.gz", "Exit status:",
          "  --track-colour NAME       Track colour: Black, Blue, Brown, Green,",
          "  --single-route            Write all waypoints as one single route"}},
    };
    for (const Case& c : cases) {
        ProcessResult r = Dedevuru(c.args);
        const std::string what = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.status, 0) << what;
        EXPECT_EQ(r.err, "") << what;
        EXPECT_EQ(r.out.rfind(std::string(c.usage) + "\n", 0), 0u) << what << "\n" << r.out;
        // The line break on both sides makes this a match of a whole line, not of a part of one.
        // The first line of the output has no break before it and could not match, but that is the
        // usage line, checked above.
        for (const char* line : c.lines)
            EXPECT_NE(r.out.find(std::string("\n") + line + "\n"), std::string::npos) << what << ": " << line;
    }
    // The help of one direction does not offer the other's options.
    EXPECT_EQ(Dedevuru({"olex-to-rova", "--help"}).out.find("--single-route"), std::string::npos);

    // The second form gives a subcommand without SOURCE and TARGET, which would otherwise be a
    // usage error, so the version request has to be answered before the arguments are counted.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, std::vector<std::string>{"olex-to-rova", "--version"}}) {
        ProcessResult version = Dedevuru(args);
        EXPECT_EQ(version.status, 0);
        // DEDEVURU_VERSION must be defined as a string literal, since it is joined to its
        // neighbours by the compiler.
        EXPECT_EQ(version.out, "dedevuru " DEDEVURU_VERSION "\n");
    }
}

// Arguments that look like options or subcommands but stand where a file
// name does: "--" ends the options, "-" is a name, and a file may be named
// like a subcommand.
TEST(Command, FileNamesThatLookLikeArguments) {
    struct Case {
        std::vector<std::string> args;
        const char* target;
    } cases[] = {
        {{"olex-to-rova", "-y", "--", "-mark.olx", "-mark.gps"}, "-mark.gps"},
        {{"olex-to-rova", "info", "olex-to-rova.gps"}, "olex-to-rova.gps"},
        {{"olex-to-rova", "rova-to-olex", "info.gps"}, "info.gps"},
        {{"olex-to-rova", "-y", "--", "-mark.olx", "-"}, "-"},
        {{"olex-to-rova", "-b", "--", "-*", "-out/*.gps"}, "-out/-mark.gps"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, because several cases write with -y or to similar names, and
        // a target left by an earlier case could make a later one pass.
        TempDir dir;
        WriteFile(dir / "-mark.olx", kOlexMark);
        WriteFile(dir / "info", kOlexMark);
        WriteFile(dir / "rova-to-olex", kOlexMark);
        std::filesystem::create_directory(dir / "-out");
        // The temporary folder is passed as the working folder, so the arguments can stay bare
        // names. Joined to the folder's path, "-mark.olx" would no longer begin with "-" and the
        // case would prove nothing.
        ProcessResult r = testing::RunProcess(kExe, c.args, {kEpoch}, "", dir.str());
        const std::string what = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.status, 0) << what << "\n" << r.err;
        // For the target "-" this also shows that a file of that name was written, and that the
        // result did not go to stdout.
        EXPECT_NE(ReadFile(dir / c.target).find("W 8-1 "), std::string::npos) << what;
    }
}

TEST(Command, EqualExtensionsAndMissingSource) {
    TempDir dir;
    // The content is no gzip data. The expected status is 2 and not 11, so the extensions have to
    // be compared before the source is read.
    WriteFile(dir / "a.gz", "x");
    // The extensions differ in letter case alone: ".gz" and ".GZ" count as the same.
    ProcessResult r = Dedevuru({"olex-to-rova", dir / "a.gz", dir / "b.GZ"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("The file extensions of both source and target file cannot be the same!"), std::string::npos);
    EXPECT_TRUE(r.out.empty());
    EXPECT_FALSE(FileExists(dir / "b.GZ"));

    // In single mode the text for the return code goes to stdout, while the detail with the path
    // goes to stderr. The target must not exist afterwards, not even as an empty file.
    r = Dedevuru({"olex-to-rova", dir / "missing.gz", dir / "b.gps"});
    EXPECT_EQ(r.status, 11);
    EXPECT_EQ(r.out, "Could not open source file.\n");
    EXPECT_NE(r.err.find("File does not exist:\n" + dir / "missing.gz"), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(dir / "b.gps"));

    r = Dedevuru({"rova-to-olex", dir.str(), dir / "b.gz"});  // a folder is no source file
    EXPECT_EQ(r.status, 11);
}

// Every golden pair under data/<sub>: SOURCE (any of the extensions) -> NAME<want>.
std::vector<std::pair<std::string, std::string>> GoldenPairs(const std::string& sub,
                                                             const std::vector<std::string>& sourceExts,
                                                             const std::string& want) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& e : std::filesystem::directory_iterator(TestData(sub))) {
        std::string ext = e.path().extension().string();
        // The comparison is exact, with the leading dot and in the given letter case. It also
        // keeps the expected files, which lie in the same folder, from being taken as sources.
        if (std::find(sourceExts.begin(), sourceExts.end(), ext) == sourceExts.end()) continue;
        std::filesystem::path expected = e.path();
        // Just the last extension is replaced, so two sources that differ in nothing but their
        // extension share one expected file.
        expected.replace_extension(want);
        // A source without an expected file is passed over silently. The callers therefore demand
        // a minimum number of pairs.
        if (std::filesystem::exists(expected)) pairs.emplace_back(e.path().string(), expected.string());
    }
    // A directory is listed in no defined order; sorting makes the order of runs, and so of any
    // failure messages, the same everywhere.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

TEST(Command, OlexToRovaGoldenFiles) {
    auto pairs = GoldenPairs("olex2rova", {".olx", ".gz"}, ".gps");
    // Without this lower bound a wrong data folder or a renamed extension would leave the list
    // empty, and the loop would pass without having checked anything.
    ASSERT_GE(pairs.size(), 3u);
    for (const auto& [source, expected] : pairs) {
        TempDir dir;
        ProcessResult r = Dedevuru({"olex-to-rova", source, dir / "out.gps"});
        EXPECT_EQ(r.status, 0) << source << "\n" << r.err;
        // Both texts go with status 0: a symbol that is not recognised is a notice and not a
        // failure, and some samples may contain one.
        EXPECT_TRUE(r.out == "File Converted OK.\n" || r.out == "Some symbols unrecognised and set to default.\n")
            << source << ": " << r.out;
        EXPECT_EQ(ReadFile(dir / "out.gps"), ReadFile(expected)) << source;
    }
}

TEST(Command, RovaToOlexGoldenFiles) {
    auto pairs = GoldenPairs("rova2olex", {".gps", ".txt"}, ".olx");
    ASSERT_GE(pairs.size(), 3u);
    for (const auto& [source, expected] : pairs) {
        TempDir dir;
        ProcessResult plain = Dedevuru({"rova-to-olex", source, dir / "out.olx"});
        EXPECT_EQ(plain.status, 0) << source << "\n" << plain.err;
        // That sample's second waypoint lies off the globe and is left out.
        const bool leftOut = std::filesystem::path(source).filename() == "default_layout.gps";
        EXPECT_EQ(plain.out, leftOut ? "Points without a readable position were left out.\n" : "File Converted OK.\n")
            << source;
        EXPECT_EQ(ReadFile(dir / "out.olx"), ReadFile(expected)) << source;
        // The same text inside a gzip member.
        ProcessResult gz = Dedevuru({"rova-to-olex", source, dir / "out.gz"});
        EXPECT_EQ(gz.status, 0) << source;
        std::string bytes = ReadFile(dir / "out.gz");
        // A gzip member has a header of at least 10 bytes and a trailer of 8, so anything shorter
        // than 18 cannot be one. Stopping here also keeps the checks below from working on a
        // truncated file.
        ASSERT_GE(bytes.size(), 18u);
        // The length 10 must be given, because the literal contains zero bytes and would otherwise
        // end after the third. The zeros include the time stamp and the flags, so neither the
        // moment of writing nor a file name gets into the header.
        EXPECT_EQ(bytes.substr(0, 10), std::string("\x1F\x8B\x08\0\0\0\0\0\0\0", 10));
        EXPECT_EQ(Gunzip(bytes), ReadFile(expected)) << source;
    }
}

TEST(Command, RoundTripKeepsPositionsAndTimes) {
    // Olex -> ROVA -> Olex through the command: the ROVA header declares UTC,
    // so the times come back unchanged.
    TempDir dir;
    ProcessResult r = Dedevuru({"olex-to-rova", TestData("olex2rova/writer_example.olx"), dir / "trip.gps"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadFile(dir / "trip.gps").find("S Timezone=+00:00\r\n"), std::string::npos);
    r = Dedevuru({"rova-to-olex", dir / "trip.gps", dir / "trip.olx"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string back = ReadFile(dir / "trip.olx");
    EXPECT_EQ(back, ReadFile(TestData("rova2olex/writer_example.olx")));
    // These points are also in the golden file, but spelling them out keeps the promise visible if
    // that file is ever regenerated. They cover western longitudes, which are negative: -305.25 is
    // 5 degrees 5.25 minutes west. The second time lies 3723 seconds after the first, which is
    // 01:02:03, so a loss of hours, minutes or seconds would show.
    for (const char* point : {"3623.45678 312.34567 1262304000 Brunsirkel\r\n", "3624.00000 -305.25000 1262307723 Anker\r\n",
                              "3545.10000 -7312.34567 1262390400 Kryss\r\n"})
        EXPECT_NE(back.find(point), std::string::npos) << point;
}

TEST(Command, OverwriteWithoutTerminal) {
    TempDir dir;
    WriteFile(dir / "in.olx", kOlexMark);
    WriteFile(dir / "out.gps", "old");
    // No terminal and no flag: the answer is No, and the command says so.
    ProcessResult r = Dedevuru({"olex-to-rova", dir / "in.olx", dir / "out.gps"});
    // Declining to overwrite is not an error: the status is 0, and a script has to read stdout to
    // learn that nothing was converted.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Conversion Cancelled.\n");
    EXPECT_NE(r.err.find("Overwrite existing target file?\n" + dir / "out.gps"), std::string::npos);
    EXPECT_NE(r.err.find("use -y"), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "out.gps"), "old");

    // The target still holds "old" from before, so this run meets the same conflict and must
    // settle it the same way by flag. The run that overwrites has to come last.
    r = Dedevuru({"olex-to-rova", "-n", dir / "in.olx", dir / "out.gps"});
    EXPECT_EQ(r.out, "Conversion Cancelled.\n");
    EXPECT_EQ(ReadFile(dir / "out.gps"), "old");

    r = Dedevuru({"olex-to-rova", "--overwrite", dir / "in.olx", dir / "out.gps"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "File Converted OK.\n");
    EXPECT_NE(ReadFile(dir / "out.gps").find("W 8-1 "), std::string::npos);
}

TEST(Command, OverwriteQuestionOnTerminal) {
    TempDir dir;
    WriteFile(dir / "in.olx", kOlexMark);
    WriteFile(dir / "out.gps", "old");
    // The last two arguments are the prompt text and the answer given to it. The choices are part
    // of the expectation: a single file offers yes and no, without the "all" that a batch adds
    // further down.
    ProcessResult r = testing::RunOnTerminal(kExe, {"olex-to-rova", dir / "in.olx", dir / "out.gps"},
                                             "[y = yes, n = no]", "n\n");
    EXPECT_EQ(r.status, 0);
    // On a terminal the output arrives in r.out whichever stream it was written to; the question,
    // which is on stderr without a terminal, is found there as well.
    EXPECT_NE(r.out.find("Conversion Cancelled."), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "out.gps"), "old");

    r = testing::RunOnTerminal(kExe, {"olex-to-rova", dir / "in.olx", dir / "out.gps"}, "[y = yes, n = no]", "y\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("File Converted OK."), std::string::npos);
    EXPECT_NE(ReadFile(dir / "out.gps").find("W 8-1 "), std::string::npos);

    // A batch of two offers All, which holds for the rest of the batch.
    TempDir out;
    // With in.olx this makes two sources for "*.olx". The targets go to a second folder where both
    // already exist, so each of them would need an answer.
    WriteFile(dir / "second.olx", kOlexMark);
    WriteFile(out / "in.gps", "old");
    WriteFile(out / "second.gps", "old");
    r = testing::RunOnTerminal(kExe, {"olex-to-rova", "-b", dir / "*.olx", out / "*.gps"},
                               "[y = yes, n = no, a = all]", "a\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("2 Files Converted OK."), std::string::npos);
    const auto asked = r.out.find("Overwrite existing target file?");
    ASSERT_NE(asked, std::string::npos) << r.out;  // asked once, for the first file only
    EXPECT_EQ(r.out.find("Overwrite existing target file?", asked + 1), std::string::npos) << r.out;
    // The question came once, yet the second target changed too, so the answer given for the first
    // file was carried over to it.
    EXPECT_NE(ReadFile(out / "second.gps"), "old");
}

TEST(Command, ProgressOnlyOnATerminal) {
    TempDir dir;
    std::string olex;
    // Fifty marks give the command enough to read for a percentage to be shown along the way.
    for (int i = 0; i < 50; ++i) olex += kOlexMark;
    WriteFile(dir / "in.olx", olex);
    // The target is new, so no overwrite question arises and there is nothing to answer; the
    // prompt is a bare control character and the reply is empty.
    ProcessResult tty = testing::RunOnTerminal(kExe, {"olex-to-rova", dir / "in.olx", dir / "a.gps"}, "\x01", "");
    EXPECT_EQ(tty.status, 0);
    // A carriage return followed by ESC [ K goes back to the start of the line and erases it, so
    // each progress text replaces the one before instead of filling the screen.
    EXPECT_NE(tty.out.find("\r\033[KReading File. Please Wait."), std::string::npos);
    EXPECT_NE(tty.out.find("% processed."), std::string::npos);
    EXPECT_NE(tty.out.find("\r\033[KFinalising data."), std::string::npos);
    ProcessResult piped = Dedevuru({"olex-to-rova", dir / "in.olx", dir / "b.gps"});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err.find("processed"), std::string::npos);
    EXPECT_EQ(piped.err.find("Reading File"), std::string::npos);
    // Showing progress must not affect the result. The bytes can be compared because every mark in
    // the source has its own time.
    EXPECT_EQ(ReadFile(dir / "a.gps"), ReadFile(dir / "b.gps"));
}

TEST(Command, ProgressOfARovaSourceOnATerminal) {
    TempDir dir;
    std::string rova;
    for (int i = 0; i < 50; ++i) rova += kRovaWaypoint;
    WriteFile(dir / "in.gps", rova);
    ProcessResult tty = testing::RunOnTerminal(kExe, {"rova-to-olex", dir / "in.gps", dir / "a.olx"}, "\x01", "");
    EXPECT_EQ(tty.status, 0);
    EXPECT_NE(tty.out.find("\r\033[KFinalising data."), std::string::npos);
    ProcessResult piped = Dedevuru({"rova-to-olex", dir / "in.gps", dir / "b.olx"});
    EXPECT_EQ(piped.status, 0);
    // Stricter than the test for Olex sources: stderr must be completely empty, not merely free of
    // progress texts.
    EXPECT_EQ(piped.err, "");
    // Only the existence is checked. The waypoints have no time of their own and get the current
    // one, and the terminal run is not given kEpoch here, so the two targets need not agree.
    EXPECT_TRUE(FileExists(dir / "a.olx"));
}

// A mask without an extension: each target is the source name without its
// extension, nothing of an earlier target's name carried over.
TEST(Command, BatchTargetMaskWithoutAnExtension) {
    TempDir dir, out;
    // Two dots in the name show that just the last extension is dropped, giving "a.b". The shorter
    // "c" comes after it and would reveal anything left over from the longer name.
    WriteFile(dir / "a.b.txt", kOlexMark);
    WriteFile(dir / "c.txt", kOlexMark);
    ProcessResult r = Dedevuru({"olex-to-rova", "-b", dir / "*.txt", out / "*"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "2 Files Converted OK.\n");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(out.str())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.b", "c"}));
    EXPECT_EQ(ReadFile(out / "a.b"), ReadFile(out / "c"));
}

TEST(Command, BatchReportsFailuresAndExitsWithTheLastFailedCode) {
    TempDir dir, out;
    // The faulty file sits between two good ones by name; both good targets must exist at the end,
    // so a failure does not stop the batch.
    WriteFile(dir / "a.olx", kOlexMark);
    // A point line in error after a waypoint (before any point there would be no data).
    WriteFile(dir / "b.olx", "Rute uten navn\n3600 300 0 Anker\n12.5 x 1 Anker\n");
    WriteFile(dir / "c.olx", kOlexMark);
    ProcessResult r = Dedevuru({"olex-to-rova", "--batch", dir / "*.olx", out / "*.gps"});
    // One failure decides the exit status, although two files were converted. The count on stdout
    // covers the successful files alone.
    EXPECT_EQ(r.status, 11);
    EXPECT_EQ(r.out, "2 Files Converted OK.\n");
    // The failed file with its line and reason, once, then the prompt with
    // the code's text and the names, which leaves the reason to that line.
    const std::string fileLine = dir / "b.olx" + ":3: 'x' is not a valid floating point value\n";
    const std::size_t failure = r.err.find(fileLine);
    ASSERT_NE(failure, std::string::npos) << r.err;
    EXPECT_TRUE(failure == 0 || r.err[failure - 1] == '\n') << r.err;
    EXPECT_EQ(r.err.find(fileLine, failure + fileLine.size()), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("line 3"), std::string::npos) << r.err;  // the reason once
    const std::string prompt = "Could not open source file.\n\nSource = " + dir / "b.olx" + "\nTarget = " + out / "b.gps";
    // Comparing the position, not just the presence, requires the prompt to follow the failure
    // line directly, with nothing in between.
    EXPECT_EQ(r.err.find(prompt, failure), failure + fileLine.size()) << r.err;
    EXPECT_TRUE(FileExists(out / "a.gps"));
    EXPECT_TRUE(FileExists(out / "c.gps"));

    // A mask that matches nothing is a success with a count of zero, unlike a single source that
    // does not exist, which ends with status 11.
    r = Dedevuru({"olex-to-rova", "-b", dir / "*.nothing", out / "*.gps"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0 Files Converted OK.\n");
}

// A failed file is named on stderr as compilers name a place, file:line:
// reason, in both directions and in single mode too; a target that could not
// be written is named itself.
TEST(Command, AFailedFileIsNamedWithItsLineAndReason) {
    TempDir dir;
    // The faulty waypoint is the fifth line of the file, hence ":5: " below. That case leaves the
    // wording of the reason open and fixes just the file and the line number.
    WriteFile(dir / "bad.gps", "H  SOFTWARE NAME & VERSION\r\nI  ROVA 5.12 01 FREEWARE VERSION\r\n"
                               "S DateFormat=dd/mm/yy\r\nF ID Lat Lon Sign Comment\r\nW A      N58 E10 x C\r\n");
    WriteFile(dir / "good.olx", kOlexMark);
    struct Case {
        std::vector<std::string> args;
        // The status tells the two sides apart: 11 when the source cannot be read, 21 when the
        // target cannot be written. The folders missing from a target's path are not created, so
        // that case fails.
        int status;
        std::string line;
    } cases[] = {
        {{"rova-to-olex", dir / "bad.gps", dir / "bad.olx"}, 11, dir / "bad.gps" + ":5: "},
        {{"rova-to-olex", dir / "none.gps", dir / "none.olx"}, 11, dir / "none.gps" + ": the file does not exist\n"},
        {{"olex-to-rova", dir / "none.olx", dir / "none.gps"}, 11, dir / "none.olx" + ": the file does not exist\n"},
        {{"olex-to-rova", dir / "good.olx", dir / "no/such/folder/x.gps"}, 21,
         dir / "no/such/folder/x.gps" + ": No such file or directory\n"},
    };
    for (const Case& c : cases) {
        ProcessResult r = Dedevuru(c.args);
        const std::string what = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.status, c.status) << what;
        const std::size_t at = r.err.find(c.line);
        ASSERT_NE(at, std::string::npos) << what << "\n" << r.err;
        EXPECT_TRUE(at == 0 || r.err[at - 1] == '\n') << what << "\n" << r.err;  // a line of its own
        EXPECT_EQ(r.err.find(c.line, at + 1), std::string::npos) << what << "\n" << r.err;  // once
    }
}

TEST(Command, RovaToOlexOptions) {
    TempDir dir;
    WriteFile(dir / "in.txt", kRovaWaypoint);
    ProcessResult r = Dedevuru({"rova-to-olex", "--single-route", "--unix-line-ends", "--waypoint-layers", "A,B",
                           dir / "in.txt", dir / "harbour.route.olx"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string dots(52, '.');
    // Each option shows in the result. Layers A and B add up to Plottsett 3, as 1 + 2. The route
    // is named after the target, where "harbour.route.olx" gives "harbour". N5830.500 becomes 58 *
    // 60 + 30.5 = 3510.5 minutes and E01005.250 becomes 605.25. The comment is filled up with
    // dots: 7 letters and 52 dots make 59 characters.
    EXPECT_EQ(ReadFile(dir / "harbour.route.olx"),
              "Rute harbour\n"
              "Plottsett 3\n"
              "3510.50000 605.25000 1700000000 Brunsirkel\n"
              "Navn WPT1\n"
              "MTekst 0:Harbour" + dots + "\n"
              "\n");
    // Without the options the defaults apply; the waypoint without a time
    // gets the (reproducible) current time.
    r = Dedevuru({"rova-to-olex", dir / "in.txt", dir / "plain.olx"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadFile(dir / "plain.olx"),
              "Rute uten navn\r\n"
              "Plottsett 512\r\n"
              "3510.50000 605.25000 1700000000 Brunsirkel\r\n"
              "Navn WPT1\r\n"
              "MTekst 0:Harbour" + dots + "\r\n"
              "\r\n");
}

TEST(Command, TrackOptions) {
    TempDir dir;
    // The literals are split after \xB0 because a hex escape takes in every hex digit that
    // follows; unsplit, the "23" of the minutes would become part of it. The same holds for the
    // "d" after \xF8 further down.
    WriteFile(dir / "t.gps",
              "S DateFormat=dd/mm/yy\r\n"
              "F Latitude        Longitude    Date       Time     S Comment\r\n"
              "T +60\xB0" "23.45678'   +5\xB0" "12.34567' 01/01/2010 00:00:00 1 Trip\r\n");
    // The colour is given in lower case and accepted, so its letter case does not matter.
    ProcessResult r = Dedevuru({"rova-to-olex", "--track-layers", "A", "--track-colour", "red", dir / "t.gps",
                           dir / "t.olx"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "t.olx"),
              "Rute uten navn\r\nRutetype Linje\r\nLinjefarge R\xF8" "d\r\nPlottsett 1\r\n"
              "3623.45678 312.34567\r\nNavn Trip\r\n");
    r = Dedevuru({"rova-to-olex", "--track-times", dir / "t.gps", dir / "times.olx"});
    EXPECT_EQ(r.status, 0) << r.err;
    // With --track-times the point line gains a time and a symbol, and an extra line opens the
    // file. Neither layers nor colour are given here, so this also fixes the track defaults:
    // Plottsett 2048 and the blue line colour. The source has no time zone line, and its
    // 01/01/2010 00:00:00 is taken as UTC.
    EXPECT_EQ(ReadFile(dir / "times.olx"),
              "Ferdig forenklet\r\nRute uten navn\r\nRutetype Linje\r\nLinjefarge Bl\xE5\r\nPlottsett 2048\r\n"
              "3623.45678 312.34567 1262304000 Brunsirkel\r\nNavn Trip\r\n");
    // The source t.olx was written by the first run above and does exist, so the option is what is
    // wrong here: it belongs to the other direction.
    EXPECT_NE(Dedevuru({"olex-to-rova", "--track-times", dir / "t.olx", dir / "t2.gps"}).status, 0);
}

TEST(Command, KeepNames) {
    TempDir dir;
    WriteFile(dir / "a.olx", "Rute Slepestrek\n3623.45678 312.34567 1262304000 Brunsirkel\nNavn Fare\nMTekst 0:Aktiv\n");
    ProcessResult r = Dedevuru({"olex-to-rova", "--keep-names", dir / "a.olx", dir / "a.gps"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The name and the text of the point are joined with "|". Without the option the same point
    // gets the made-up comment "Track-0", as the next run shows.
    EXPECT_NE(ReadFile(dir / "a.gps").find(" 1 Fare|Aktiv\r\n"), std::string::npos);
    r = Dedevuru({"olex-to-rova", dir / "a.olx", dir / "b.gps"});
    EXPECT_NE(ReadFile(dir / "b.gps").find(" 1 Track-0\r\n"), std::string::npos);
}

// A mark's name goes to ROVA as its comment's first part; back to Olex with
// --keep-names it is the name again, without it the ID names the mark.
TEST(Command, KeepNamesBackToOlex) {
    TempDir dir;
    WriteFile(dir / "m.olx", "Rute uten navn\nPlottsett 8\n3623.45678 312.34567 1262304000 Brunsirkel\n"
                             "Navn BUOYA\nMTekst 0:Red\n\n");
    ProcessResult r = Dedevuru({"olex-to-rova", dir / "m.olx", dir / "m.gps"});
    ASSERT_EQ(r.status, 0) << r.err;
    // A precondition for both runs below: the name must already be in the ROVA comment, here
    // without --keep-names, or the way back would have nothing to recover.
    ASSERT_NE(ReadFile(dir / "m.gps").find(" BUOYA|Red\r\n"), std::string::npos);
    r = Dedevuru({"rova-to-olex", "--keep-names", dir / "m.gps", dir / "kept.olx"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The comment "BUOYA|Red" is taken apart at the "|": the first part becomes the name again and
    // the rest the text. The dot after "Red" is the start of the padding.
    EXPECT_NE(ReadFile(dir / "kept.olx").find("\r\nNavn BUOYA\r\nMTekst 0:Red."), std::string::npos)
        << ReadFile(dir / "kept.olx");
    r = Dedevuru({"rova-to-olex", dir / "m.gps", dir / "ids.olx"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ids = ReadFile(dir / "ids.olx");
    EXPECT_EQ(ids.find("Navn BUOYA"), std::string::npos) << ids;
    // The name is dropped rather than moved: the text is still "Red" alone, and the ID 8-1 stands
    // where the name was.
    EXPECT_NE(ids.find("\r\nNavn 8-1\r\nMTekst 0:Red."), std::string::npos) << ids;
}

// What stands at a single source path that is no file is said, as info
// says it, not taken for a missing file; the reason of a failed line is
// printed once, as file:line: reason.
TEST(Command, SourcesThatAreNoFileAndFailedLinesAreToldOnce) {
    TempDir dir;
    // Opening a pipe for reading waits until something opens it for writing, and nothing here
    // does. The command has to look at the kind of file before it opens it, or this case would
    // hang instead of failing.
    ASSERT_EQ(::mkfifo((dir / "pipe.olx").c_str(), 0600), 0);
    // The folders carry the usual source extensions, so nothing but their being folders can cause
    // the refusal.
    std::filesystem::create_directory(dir / "folder.olx");
    std::filesystem::create_directory(dir / "folder.gps");
    WriteFile(dir / "bad.olx", "Rute uten navn\n3600 300 0 Anker\n12.5 x 1 Anker\n");
    struct Case {
        std::vector<std::string> args;
        std::string reason;  // once on stderr
        std::string absent;  // nowhere on stderr
    } cases[] = {
        {{"olex-to-rova", dir / "pipe.olx", dir / "p.gps"}, dir / "pipe.olx" + ": it is not a regular file\n",
         "does not exist"},
        {{"olex-to-rova", dir / "folder.olx", dir / "f.gps"}, dir / "folder.olx" + ": Is a directory\n",
         "does not exist"},
        {{"rova-to-olex", dir / "folder.gps", dir / "f.olx"}, dir / "folder.gps" + ": Is a directory\n",
         "does not exist"},
        {{"olex-to-rova", dir / "bad.olx", dir / "bad.gps"},
         dir / "bad.olx" + ":3: 'x' is not a valid floating point value\n", "line 3"},
    };
    for (const Case& c : cases) {
        ProcessResult r = Dedevuru(c.args);
        const std::string what = ::testing::PrintToString(c.args);
        // All the cases share the status of a source that cannot be opened; what went wrong can be
        // told from stderr alone.
        EXPECT_EQ(r.status, 11) << what;
        const std::size_t at = r.err.find(c.reason);
        ASSERT_NE(at, std::string::npos) << what << "\n" << r.err;
        EXPECT_EQ(r.err.find(c.reason, at + 1), std::string::npos) << what << "\n" << r.err;
        EXPECT_EQ(r.err.find(c.absent), std::string::npos) << what << "\n" << r.err;
    }
}

}  // namespace
}  // namespace dedevuru
