// The command under hostile use: targets that are the source under another
// name, batches into the source folder, runs killed or starved of disk
// space, two runs on one target, sources without data, and positions that
// cannot be read or lie off the globe. The user's files must survive all of it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../unit/test_olex_helpers.h"
#include "process.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

namespace fs = std::filesystem;
using testing::FileExists;
using testing::ProcessResult;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const std::string kExe = DEDEVURU_EXE;
const std::string kEpoch = "SOURCE_DATE_EPOCH=1700000000";

// Every run started through here gets the same fixed clock, so points without a date come out with
// a time the tests can name.
ProcessResult Dedevuru(std::vector<std::string> args) { return testing::RunProcess(kExe, std::move(args), {kEpoch}); }

// Directory order is not defined, hence the sort: callers compare the result with a sorted list.
// Hidden names are included, so a temporary file left behind would show up.
std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One mark at 3623.45678 and 312.34567 minutes, which is 60°23.45678' north and 5°12.34567' east.
// Its plot set 8 gives the ROVA name "8-1" that the tests look for.
const char* const kOlexMark = "Rute uten navn\nPlottsett 8\n3623.45678 312.34567 1262304000 Brunsirkel\nNavn Harbour\n\n";
// N5830.500 is 58°30.5', or 58 * 60 + 30.5 = 3510.5 Olex minutes; E01005.250 is 605.25. The line
// holds no date, so the converted mark takes its time from SOURCE_DATE_EPOCH.
const char* const kRovaMark = "W,WPT1,N5830.500,E01005.250,-,-,Harbour\r\n";

// Large sources: a conversion takes long enough to be caught in the act.
std::string BigRova(int points) {
    std::string s = "F Lat Lon S Comment\r\nT N58.12345 E010.12345 1 Trip\r\n";
    // Each point line is 24 bytes with its line end, and 64 covers the two lines at the top, so
    // the string grows without being copied again. 1,500,000 points make about 36 MB.
    s.reserve(static_cast<std::size_t>(points) * 24 + 64);
    for (int i = 0; i < points; ++i) s += "T N58.12345 E010.12345\r\n";
    return s;
}
std::string BigOlex(int marks) {
    std::string s = "Rute uten navn\n";
    // A mark line is 31 bytes, so 32 for each is enough; 1,000,000 marks make about 31 MB.
    s.reserve(static_cast<std::size_t>(marks) * 32 + 32);
    for (int i = 0; i < marks; ++i) s += "3600.5 300.25 1262304000 Anker\n";
    return s;
}

// Writing through either kind of link would destroy the source, and comparing path names would not
// show it. Both directions are tried with a symbolic and a hard link, and the run must refuse the
// target and leave source and link as they were.
TEST(Hostile, TargetIsTheSourceUnderAnotherName) {
    struct Case {
        const char* mode;
        const char* source;
        const char* content;
        const char* target;
        bool hardLink;
    } cases[] = {
        {"rova-to-olex", "s.gps", kRovaMark, "l.olx", false},
        {"rova-to-olex", "s.gps", kRovaMark, "h.olx", true},
        {"olex-to-rova", "s.olx", kOlexMark, "l.gps", false},
        {"olex-to-rova", "s.olx", kOlexMark, "h.gps", true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteFile(dir / c.source, c.content);
        if (c.hardLink) {
            fs::create_hard_link(dir / c.source, dir / c.target);
        } else {
            fs::create_symlink(c.source, dir / c.target);  // a relative link, as `ln -s` makes
        }
        // With -y the overwrite question is out of the way, so the refusal has to come from
        // recognising the same file.
        ProcessResult r = Dedevuru({c.mode, "-y", dir / c.source, dir / c.target});
        EXPECT_EQ(r.status, 21) << c.target;
        EXPECT_EQ(r.out, "Could not open target file.\n") << c.target;
        EXPECT_NE(r.err.find("It is the source file " + dir / c.source + " itself."), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(dir / c.source), c.content) << c.target;
        // The symbolic link must still be a link, not replaced by a regular file; a hard link
        // never counts as one.
        EXPECT_EQ(fs::is_symlink(dir / c.target), !c.hardLink);
    }
}

TEST(Hostile, BatchIntoTheSourceFolder) {
    TempDir dir;
    WriteFile(dir / "a.gps", kRovaMark);
    WriteFile(dir / "keep.olx", "keep\r\n");
    // The pattern "*" takes in both files. a.gps becomes a.olx, while keep.olx maps to its own
    // name. The refused file makes the batch end with 21, although the other one is converted and
    // counted.
    ProcessResult r = Dedevuru({"rova-to-olex", "-b", "-y", dir / "*", dir / "*.olx"});
    EXPECT_EQ(r.status, 21);
    EXPECT_EQ(r.out, "1 File Converted OK.\n");
    EXPECT_EQ(ReadFile(dir / "keep.olx"), "keep\r\n");  // its own target: refused, not emptied
    EXPECT_NE(ReadFile(dir / "a.olx").find("Navn WPT1"), std::string::npos);
    EXPECT_EQ(Listing(dir.str()), (std::vector<std::string>{"a.gps", "a.olx", "keep.olx"}));
}

TEST(Hostile, BatchNeverOverwritesWhatItWrote) {
    // a.gz and a.olx both name a.gps; the first one listed wins.
    TempDir dir, out;
    WriteFile(dir / "a.gz", testing::Gzip(kOlexMark));
    WriteFile(dir / "a.olx", "Rute uten navn\nPlottsett 9\n3600 300 1262304000 Anker\nNavn Other\n\n");
    ProcessResult r = Dedevuru({"olex-to-rova", "-b", "-y", dir / "a.*", out / "*.gps"});
    EXPECT_EQ(r.status, 21);
    EXPECT_EQ(r.out, "1 File Converted OK.\n");
    EXPECT_NE(r.err.find("This batch has already written it from another source file."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Source = " + dir / "a.olx"), std::string::npos);
    // The plot set number tells the sources apart: 8 comes from a.gz and 9 from a.olx. Finding
    // "8-1" without "9-1" shows that the second source neither replaced the target nor was added
    // to it, even under -y.
    std::string rova = ReadFile(out / "a.gps");
    EXPECT_NE(rova.find("W 8-1 "), std::string::npos);
    EXPECT_EQ(rova.find("W 9-1 "), std::string::npos);
}

// Each source is run twice: to a new target, which must not appear, and with -y over an old one,
// which must keep its content. No data ends with status 1, apart from the 11 of a source that
// cannot be opened or read.
TEST(Hostile, SourcesWithoutData) {
    std::string noise(5000, '\0');
    // A fixed seed makes the same noise in every run, so a failure can be repeated. The unsigned
    // product wraps at 32 bits by definition, and the shift keeps the top byte, since the low bits
    // of such a generator repeat quickly.
    uint32_t seed = 5;
    for (char& c : noise) c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
    std::string utf16;
    // A zero byte after each character makes this little-endian UTF-16 without a byte order mark,
    // so the words of the format no longer stand together as plain bytes.
    for (char c : std::string(kOlexMark)) utf16 += std::string(1, c) + '\0';
    std::string utf16Rova;
    for (char c : std::string(kRovaMark)) utf16Rova += std::string(1, c) + '\0';
    struct Case {
        const char* mode;
        const char* name;
        std::string bytes;
    } cases[] = {
        {"olex-to-rova", "empty.olx", ""},
        {"olex-to-rova", "noise.olx", noise},
        {"olex-to-rova", "utf16.olx", utf16},
        {"olex-to-rova", "rova.olx", std::string("I  ROVA\r\n") + kRovaMark},
        {"olex-to-rova", "gzip.olx", testing::Gzip(kOlexMark)},
        {"rova-to-olex", "empty.gps", ""},
        {"rova-to-olex", "noise.gps", noise},
        {"rova-to-olex", "utf16.gps", utf16Rova},
        {"rova-to-olex", "olex.gps", kOlexMark},
        {"rova-to-olex", "gzip.gps", testing::Gzip(kRovaMark)},
    };
    // The two gzip cases hold good data under a plain extension. They are expected to end as no
    // data, whereas the same bytes under a .gz name are converted in other tests here.
    for (const Case& c : cases) {
        TempDir dir;
        WriteFile(dir / c.name, c.bytes);
        // The Olex direction writes to a .gz name, so the compressed target must also stay
        // unwritten when there is no data.
        const std::string ext = std::string(c.mode) == "olex-to-rova" ? ".gps" : ".gz";
        ProcessResult r = Dedevuru({c.mode, dir / c.name, dir / ("new" + ext)});
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.err;
        EXPECT_EQ(r.out, "No data found in file.\n") << c.name;
        WriteFile(dir / ("old" + ext), "old");
        r = Dedevuru({c.mode, "-y", dir / c.name, dir / ("old" + ext)});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(ReadFile(dir / ("old" + ext)), "old") << c.name;
        std::vector<std::string> expected = {c.name, "old" + ext};
        // The source's name may sort before or after "old", so the list is sorted as Listing does
        // it. An exact match also shows that the first run left no "new" file.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Listing(dir.str()), expected) << c.name;
    }
}

// Faults that once passed for success or lost data: a gzip file of two
// members (cat a.gz b.gz) converted only its first; a bad line before the
// first point was called "no data"; a batch did not count a file that ended
// with a notice, and never told the notice. "info" ends as the conversion.
TEST(Hostile, MembersLineErrorsAndNoticesEndHonestly) {
    // The text breaks off in the middle of "Harbour" and goes on in the second string. Each is
    // compressed as its own gzip member, so the whole word comes out only if the members are read
    // as one unbroken stream.
    const std::string first = "Rute uten navn\nPlottsett 8\n3623.45678 312.34567 1262304000 Brunsirkel\nNavn Har";
    const std::string second = "bour\n\nPlottsett 8\n3600 300 1262304000 Anker\nNavn Second\n\n";
    // "Ukjent" is the unknown symbol here; it leads to the notice about symbols set to default,
    // while the file is still converted.
    const std::string unknownSymbol = "Rute uten navn\nPlottsett 8\n3600 300 1262304000 Ukjent\nNavn B\n\n";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // the sources
        std::vector<std::string> args;  // "@" stands for the folder
        int status;
        std::string out;
        // An empty text is found in whatever stderr holds, so such a case makes no claim about it.
        std::string err;     // found in stderr
        std::string target;  // a file the case ends with ("@" for the folder)
        std::vector<std::string> holds;  // found in it; "old" alone: left as it was
    } cases[] = {
        {"two gzip members, a line across them", {{"ab.gz", testing::Gzip(first) + testing::Gzip(second)}},
         {"olex-to-rova", "-y", "@ab.gz", "@t.gps"}, 0, "File Converted OK.\n", "", "@t.gps",
         {"W 8-1 ", "Harbour", "W 8-2 ", "Second"}},
        {"garbage after the gzip data", {{"g.gz", testing::Gzip(kOlexMark) + "garbage"}},
         {"olex-to-rova", "-y", "@g.gz", "@t.gps"}, 11, "Could not open source file.\n",
         "on start no gzip member", "@t.gps", {"old"}},
        {"zero padding after the gzip data", {{"g.gz", testing::Gzip(kOlexMark) + std::string(100, '\0')}},
         {"olex-to-rova", "-y", "@g.gz", "@t.gps"}, 0, "File Converted OK.\n",
         "Warning: Trailing garbage ignored after the gzip data:\n", "@t.gps", {"Harbour"}},
        {"an Olex line in error before any point", {{"bad.olx", "Rute x\n3600 300  Anker\n3601 301 0 Anker\n"}},
         {"olex-to-rova", "-y", "@bad.olx", "@t.gps"}, 11, "Could not open source file.\n", "@bad.olx:2: ", "@t.gps",
         {"old"}},
        {"info on it", {{"bad.olx", "Rute x\n3600 300  Anker\n3601 301 0 Anker\n"}}, {"info", "@bad.olx"}, 11, "",
         "line 2: ", "", {}},
        {"a ROVA line in error before any point", {{"bad.gps", "F,ID,Lat,Lon,SI\r\nW,A,58,10,x\r\nW,B,59,11,1\r\n"}},
         {"rova-to-olex", "-y", "@bad.gps", "@t.olx"}, 11, "Could not open source file.\n", "@bad.gps:2: ", "@t.olx",
         {"old"}},
        {"info on it", {{"bad.gps", "F,ID,Lat,Lon,SI\r\nW,A,58,10,x\r\nW,B,59,11,1\r\n"}}, {"info", "@bad.gps"}, 11,
         "", "line 2: ", "", {}},
        {"a batch file with a notice", {{"a.olx", kOlexMark}, {"b.olx", unknownSymbol}},
         {"olex-to-rova", "-b", "-y", "@*.olx", "@*.gps"}, 0, "2 Files Converted OK.\n",
         "Some symbols unrecognised and set to default.\n\nSource = @b.olx\nTarget = @b.gps\n", "@b.gps",
         {"W 8-1 "}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string d = dir.str() + "/";
        auto at = [&](std::string text) {
            // The search goes on behind the inserted folder, so an "@" in the folder's own name is
            // not expanded again, which would never end.
            for (std::size_t i = text.find('@'); i != std::string::npos; i = text.find('@', i + d.size()))
                text.replace(i, 1, d);
            return text;
        };
        for (const auto& [name, bytes] : c.files) WriteFile(d + name, bytes);
        // The target starts as "old" in the successful cases as well, so the same setup shows
        // either that it was replaced or that it was left alone.
        if (!c.target.empty()) WriteFile(at(c.target), "old");
        std::vector<std::string> args;
        for (const std::string& a : c.args) args.push_back(at(a));
        ProcessResult r = Dedevuru(args);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        // The report of info on stdout is not compared; for those cases the status and the error
        // text are what counts.
        if (c.args[0] != "info") {
            EXPECT_EQ(r.out, c.out) << c.what;
        }
        EXPECT_NE(r.err.find(at(c.err)), std::string::npos) << c.what << "\n" << r.err;
        if (c.target.empty()) continue;
        const std::string target = ReadFile(at(c.target));
        // A list of just "old" means the whole file must be unchanged. Other lists are fragments
        // to search for, and there "old" would be too weak as a mere part of the text.
        if (c.holds == std::vector<std::string>{"old"}) {
            EXPECT_EQ(target, "old") << c.what;
            continue;
        }
        for (const std::string& h : c.holds) EXPECT_NE(target.find(h), std::string::npos) << c.what << ": " << h;
    }
}

TEST(Hostile, PositionsOffTheGlobeOrUnreadable) {
    TempDir dir;
    // Olex: a point line off the globe is a line error; what came before stays.
    WriteFile(dir / "off.olx", std::string(kOlexMark) + "Rute uten navn\n99999 99999 1262304000 Anker\n");
    ProcessResult r = Dedevuru({"olex-to-rova", dir / "off.olx", dir / "off.gps"});
    EXPECT_EQ(r.status, 11);
    EXPECT_NE(r.err.find(dir / "off.olx" + ":7: the position is not on the globe"), std::string::npos) << r.err;
    std::string rova = ReadFile(dir / "off.gps");
    EXPECT_NE(rova.find("W 8-1 "), std::string::npos);
    // 99999 minutes are 1666.65 degrees, so the digits 666 would betray the point if it had been
    // written all the same.
    EXPECT_EQ(rova.find("666"), std::string::npos);

    // ROVA: such points are left out, the rest converted, and the notice exits 0.
    WriteFile(dir / "pts.gps", std::string(kRovaMark) + "W,WPT2,N9130.000,E01005.250,-,-,Off\r\n" +
                                   "W,WPT3,N58?30,E01005.250,-,-,Unreadable\r\n" +
                                   "W,WPT4,N5831.000,E01005.250,x,y,Good\r\n");
    // WPT2 lies at 91°30' north, beyond the pole, and WPT3 has a "?" in its latitude. WPT4 comes
    // after both, which shows that the reader carries on behind a point it leaves out.
    r = Dedevuru({"rova-to-olex", dir / "pts.gps", dir / "pts.olx"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Points without a readable position were left out.\n");
    std::string olex = ReadFile(dir / "pts.olx");
    EXPECT_NE(olex.find("3510.50000 605.25000 1700000000 Brunsirkel\r\nNavn WPT1\r\n"), std::string::npos);
    // 58°31.000' is 58 * 60 + 31 = 3511 minutes. The "x" and "y" in the line give no usable time,
    // so the mark gets the fixed 1700000000, as WPT1 does.
    EXPECT_NE(olex.find("3511.00000 605.25000 1700000000 Brunsirkel\r\nNavn WPT4\r\n"), std::string::npos);
    EXPECT_EQ(olex.find("WPT2"), std::string::npos);
    EXPECT_EQ(olex.find("WPT3"), std::string::npos);
}

// What one direction writes must read back as it was meant: a control
// character in a name or comment (or in the target's file name, which names
// the route in single-route mode) must not end the target's data or start a
// line of its own, and a time past 2038 must not stop the reader. The notice
// of blanked names exits 0, and a batch treats it as the other notices (not
// counted, not prompted). The target is read back by the command's info.
TEST(Hostile, WhatIsWrittenReadsBackAsMeant) {
    const std::string blankedNotice = "Control characters in names or comments were replaced by spaces.\n";
    const std::string rovaHead = "S DateFormat=dd/mm/yy\r\nF ID-------- Latitude      Longitude      "
                                 "Symbol---------- Date       Time     Comment\r\n";
    // Several literals below are split right after a hex escape. Such an escape takes in all the
    // hex digits that follow, so "\x1Abour" would swallow the b; closing the string and opening a
    // new one ends the escape.
    struct Case {
        const char* what;
        std::vector<std::string> options;
        const char* source;
        std::string bytes;
        std::string target;
        std::string out;
        // The counts expose a misread target: a mark lost behind 1A would give 1 waypoint instead
        // of 2, and a forged W line would give 2 instead of 1. The times in 2045 lie above
        // 2147483647, the largest signed 32-bit second, which falls in 2038.
        std::vector<std::string> readBack;  // in the JSON of info on the target
    } cases[] = {
        {"1A in a comment would end the ROVA data", {}, "eof.gz",
         testing::Gzip(std::string("Rute uten navn\nPlottsett 8\n3600 300 1262304000 Anker\nNavn Har\x1A" "bour\n\n") +
                       kOlexMark),
         "eof.gps", blankedNotice, {"\"waypoints\":2,"}},
        {"CR in a comment would forge a W line", {}, "cr.gz",
         testing::Gzip("Rute uten navn\nPlottsett 8\n3600 300 1262304000 Anker\nNavn Harbour\rW FORGED     +60\xB0"
                       "00.00000'   +5\xB0" "00.00000' Anker            01/01/2010 00:00:00 \n"),
         "cr.gps", blankedNotice, {"\"waypoints\":1,"}},
        {"line ends in the target's name would make the route a track", {"--single-route"}, "H.gps", kRovaMark,
         "trip\nRute Slepestrek\nx.olx", blankedNotice, {"\"waypoints\":1,", "\"tracks\":0,"}},
        {"a batch counts the notice as it counts the others", {"-b"}, "eof.gz",
         testing::Gzip("Rute uten navn\nPlottsett 8\n3600 300 1262304000 Anker\nNavn a\x1A" "b\n"), "*.gps",
         "1 File Converted OK.\n", {"\"waypoints\":1,"}},
        {"a ROVA date in 2045 reads back from the Olex target", {}, "t.gps",
         rovaHead + "W WPT1        +60\xB0" "23.45678'   +5\xB0" "12.34567' Anker            05/11/45   12:30:00 \r\n" +
             "W WPT2        +60\xB0" "24.00000'   +5\xB0" "12.34567' Anker            05/11/10   12:30:00 \r\n",
         "t.olx", "File Converted OK.\n", {"\"waypoints\":2,", "\"lastTime\":\"2045-11-05T12:30:00Z\""}},
        {"an Olex time in 2045 reads back from the ROVA target", {}, "t.olx",
         std::string("Rute uten navn\nPlottsett 8\n3600 300 2393497800 Anker\nNavn Late\n\n") + kOlexMark, "t.gps",
         "File Converted OK.\n", {"\"waypoints\":2,", "\"lastTime\":\"2045-11-05T12:30:00Z\""}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteFile(dir / c.source, c.bytes);
        // The source's extension sets the direction: .gps goes to Olex, the others (.gz and .olx)
        // go to ROVA.
        const bool toOlex = std::string(c.source).find(".gps") != std::string::npos;
        std::vector<std::string> args = {toOlex ? "rova-to-olex" : "olex-to-rova", "-y"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(dir / c.source);
        args.push_back(dir / c.target);
        ProcessResult r = Dedevuru(args);
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.what;
        std::string target = c.target;
        // A batch names the target after its source, so "*.gps" with the source eof.gz becomes
        // eof.gps. Info needs that real name.
        if (target == "*.gps") target = std::string(c.source).substr(0, std::string(c.source).find('.')) + ".gps";
        ProcessResult back = Dedevuru({"info", "--json", dir / target});
        EXPECT_EQ(back.status, 0) << c.what << "\n" << back.err;
        for (const std::string& want : c.readBack) EXPECT_NE(back.out.find(want), std::string::npos) << c.what << "\n" << back.out;
    }
}

// Whether descriptor fd of pid is open for writing (its flags in fdinfo).
bool OpenForWriting(pid_t pid, const char* fd) {
    // If the process or descriptor is already gone, the stream does not open, the loop never runs
    // and the answer is false.
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + fd);
    std::string key;
    while (info >> key) {
        if (key == "flags:") {
            std::string octal;
            info >> octal;
            // The flags are in octal and the access mode is in the lowest bits: 0100002 masked
            // with O_ACCMODE leaves 2, read and write, while read-only is 0.
            return (std::stoul(octal, nullptr, 8) & O_ACCMODE) != O_RDONLY;
        }
    }
    return false;
}

// The first descriptor of pid open for writing on a file in folder with
// some bytes in it; "" when there is none. Its link text tells whether it
// has a name.
std::string WrittenFileOf(pid_t pid, const std::string& folder, const std::string& except) {
    std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = opendir(fds.c_str());
    // The process may end between two polls; its folder in /proc is then gone, and the caller sees
    // the same empty answer as for a run that has not written yet.
    if (!d) return "";
    std::string found;
    while (dirent* e = readdir(d)) {
        std::string fd = fds + "/" + e->d_name;
        char link[4096];
        // readlink adds no terminating zero, so the length it returns is what builds the string.
        // The entries "." and ".." are not links; they fail here and are passed over.
        ssize_t n = readlink(fd.c_str(), link, sizeof link - 1);
        if (n <= 0) continue;
        std::string to(link, static_cast<std::size_t>(n));
        struct stat st {};
        // stat goes through the descriptor's entry in /proc and not through the link's text, so it
        // reaches a file that has no name any more. Asking for a size above 0 makes sure the run
        // is caught after its first bytes and not just after opening the file.
        if (to.rfind(folder, 0) == 0 && to != except && ::stat(fd.c_str(), &st) == 0 && st.st_size > 0 &&
            OpenForWriting(pid, e->d_name)) {
            found = to;
            break;
        }
    }
    closedir(d);
    return found;
}

TEST(Hostile, KilledRunLeavesTheOldTargetAndNoPartialFile) {
    if (!fs::is_directory("/proc/self/fd")) GTEST_SKIP() << "no /proc to watch the run with";
    struct Case {
        const char* mode;
        const char* source;
        const char* target;
    } cases[] = {{"rova-to-olex", "big.gps", "old.olx"}, {"olex-to-rova", "big.olx", "old.gps"}};
    for (const Case& c : cases) {
        TempDir dir;
        // The fifth character tells the sources apart: 'g' in "big.gps", 'o' in "big.olx".
        WriteFile(dir / c.source, c.source[4] == 'g' ? BigRova(1500000) : BigOlex(1000000));
        WriteFile(dir / c.target, "old");
        pid_t pid = testing::StartProcess(kExe, {c.mode, "-y", dir / c.source, dir / c.target}, {kEpoch});
        ASSERT_GT(pid, 0);
        // Kill it once it has written into its temporary file.
        std::string temp;
        int status = -1;
        // Polls about once a millisecond, at most 60000 times, so a run that never writes ends the
        // wait after a minute or somewhat more.
        for (int waited = 0; waited < 60000 && temp.empty(); ++waited) {
            temp = WrittenFileOf(pid, dir.str(), dir / c.source);
            if (!temp.empty()) break;
            int ws = 0;
            // WNOHANG only looks. If the run has already ended, this call has reaped it, and pid
            // becomes -1 so that the code below neither signals nor waits for a number the system
            // may hand out again.
            if (waitpid(pid, &ws, WNOHANG) == pid) {
                status = testing::DecodeStatus(ws);
                pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (pid > 0) {
            // SIGKILL cannot be caught, so the program gets no chance to tidy up. What is in the
            // folder afterwards is what its way of writing leaves behind by itself.
            kill(pid, SIGKILL);
            status = testing::WaitProcess(pid);
        }
        // Without a file caught in the act, the checks below would prove nothing about an
        // interrupted write, so the test fails here instead of passing by luck.
        ASSERT_FALSE(temp.empty()) << c.mode << ": the run was not caught writing";
        EXPECT_EQ(status, 128 + SIGKILL) << c.mode;
        EXPECT_EQ(ReadFile(dir / c.target), "old") << c.mode;
        EXPECT_NE(temp, dir / c.target) << c.mode;  // it never wrote under the target's name
        std::vector<std::string> names = Listing(dir.str());
        // Linux adds "(deleted)" to the link text of an open file that has no name in a folder.
        // Such a file vanishes with its last descriptor, hence the exact listing.
        if (temp.find("(deleted)") != std::string::npos) {
            // An unnamed temporary file: nothing at all is left behind.
            EXPECT_EQ(names, (std::vector<std::string>{c.source, c.target})) << c.mode;
        } else {
            // A named one is hidden beside the target, under another name.
            for (const std::string& n : names)
                EXPECT_TRUE(n == c.source || n == c.target || n.rfind(std::string(".") + c.target + ".", 0) == 0) << n;
        }
    }
}

TEST(Hostile, TwoRunsOnOneTargetLeaveOneCompleteResult) {
    TempDir dir;
    WriteFile(dir / "src.gps", BigRova(300000));
    // A single undisturbed run gives the reference. Source and clock are the same for the later
    // runs, so their result must match it byte for byte.
    ASSERT_EQ(Dedevuru({"rova-to-olex", dir / "src.gps", dir / "ref.olx"}).status, 0);
    const std::string expected = ReadFile(dir / "ref.olx");
    ASSERT_GT(expected.size(), 1000000u);
    // The rounds differ in what the runs find: no target at first, then a short old one, then the
    // complete result of the round before.
    for (int round = 0; round < 3; ++round) {
        if (round == 1) WriteFile(dir / "out.olx", "old");
        pid_t a = testing::StartProcess(kExe, {"rova-to-olex", "-y", dir / "src.gps", dir / "out.olx"}, {kEpoch});
        // The second run starts before the first is waited for, so the two overlap. Both must
        // succeed; whichever finishes last, the target has to be one whole result and never a
        // mixture.
        pid_t b = testing::StartProcess(kExe, {"rova-to-olex", "-y", dir / "src.gps", dir / "out.olx"}, {kEpoch});
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        EXPECT_EQ(testing::WaitProcess(a), 0) << round;
        EXPECT_EQ(testing::WaitProcess(b), 0) << round;
        // EXPECT_TRUE keeps more than a megabyte of text out of the failure message, which
        // EXPECT_EQ would print.
        EXPECT_TRUE(ReadFile(dir / "out.olx") == expected) << round;
        EXPECT_EQ(Listing(dir.str()), (std::vector<std::string>{"out.olx", "ref.olx", "src.gps"})) << round;
    }
}

// Runs the conversion inside a mount namespace of its own, with the target
// folder on a tmpfs too small for the result. Skipped where no such
// namespace or mount can be had.
TEST(Hostile, FullDiskKeepsTheOldTargetAndSaysWhy) {
    std::string unshare;
    for (const char* p : {"/usr/bin/unshare", "/bin/unshare"})
        if (access(p, X_OK) == 0) unshare = p;
    if (unshare.empty()) GTEST_SKIP() << "no unshare command";
    struct Case {
        const char* mode;
        const char* source;
        const char* target;
    } cases[] = {{"rova-to-olex", "src.gps", "out.olx"}, {"olex-to-rova", "src.olx", "out.gps"}};
    for (const Case& c : cases) {
        TempDir dir;
        // The source stays outside the small file system, so only the target can run out of room.
        // Both sizes are chosen to give a result above the 256 KB limit.
        WriteFile(dir / c.source, c.source[4] == 'g' ? BigRova(100000) : BigOlex(30000));
        fs::create_directory(dir / "small");
        const std::string d = dir.str();
        const std::string small = d + "small/";
        // The mount exists only inside the new namespace and is gone when the shell ends. The
        // script therefore copies the target and the listing out to the ordinary folder, where the
        // test can read them. Status 99 marks a failed mount, apart from the statuses of the
        // command.
        const std::string script =
            "mount -t tmpfs -o size=256k tmpfs '" + small + "' || exit 99\n"
            "printf old > '" + small + c.target + "'\n'" + kExe + "' " + c.mode + " -y '" + d + c.source + "' '" +
            small + c.target + "' > '" + d + "res.out' 2> '" + d + "res.err'\n"
            "echo $? > '" + d + "res.rc'\n"
            "ls -a '" + small + "' > '" + d + "res.ls'\n"
            "cat '" + small + c.target + "' > '" + d + "res.target'\n";
        // Root needs just a mount namespace. Another user also gets a user namespace with -r, in
        // which he counts as root and may mount a tmpfs.
        std::vector<std::string> args = {geteuid() == 0 ? "-m" : "-rm", "sh", "-c", script};
        ProcessResult r = testing::RunProcess(unshare, args);
        // A missing res.rc means that the script never got as far as the conversion, for instance
        // because unshare itself was refused. That says nothing about the command, so it is a skip
        // and not a failure.
        if (r.status == 99 || !FileExists(d + "res.rc")) GTEST_SKIP() << "no tmpfs to be mounted here: " << r.err;
        EXPECT_EQ(ReadFile(d + "res.rc"), "21\n") << c.mode;
        EXPECT_EQ(ReadFile(d + "res.out"), "Could not open target file.\n") << c.mode;
        EXPECT_NE(ReadFile(d + "res.err").find("Could not write target file:\n" + small + c.target +
                                               "\nNo space left on device"),
                  std::string::npos)
            << ReadFile(d + "res.err");
        EXPECT_EQ(ReadFile(d + "res.target"), "old") << c.mode;
        // The listing is made with -a, so a hidden temporary file left on the full disk would
        // appear between these names.
        EXPECT_EQ(ReadFile(d + "res.ls"), std::string(".\n..\n") + c.target + "\n") << c.mode;
    }
}

// Owner and group of path, as "uid:gid".
std::string OwnerOf(const std::string& path) {
    // stat follows links, so this is the owner of the file a link leads to. "none" matches no
    // uid:gid pair, so a missing file fails the comparison.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "none";
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
}

// Targets and outputs that must neither be lost nor hold the command up,
// each with its minimal input: links that lead nowhere, pipes, names near
// the system's limit, another user's file, an output with no room. Every
// run has a time limit, so a run that waits for ever fails instead.
TEST(Hostile, TargetsAndOutputsThatMustNotBeLostOrHang) {
    const bool root = ::geteuid() == 0;
    // Another user must reach the program too: a clone below a folder only
    // its owner may enter (mktemp -d makes such) cannot be run as one.
    const bool setpriv = ::access("/usr/bin/setpriv", X_OK) == 0 &&
                         std::system(("/usr/bin/setpriv --reuid=1234 --regid=1234 --clear-groups /usr/bin/test -x '" +
                                      kExe + "'").c_str()) == 0;
    // 255 bytes is the usual limit for one name on Linux. A temporary name made by adding to this
    // one would be too long, so replacing such a file needs a name formed in another way. One more
    // "n" makes the target itself impossible.
    const std::string longest = std::string(251, 'n');  // with ".gps": 255 bytes
    using Check = std::function<void(const std::string&)>;
    struct Case {
        const char* what;
        std::function<void(const std::string&)> setup;  // given the folder, "/" at its end
        std::vector<std::string> args;                  // "@" stands for the folder
        int status;
        std::string out;
        std::string err;  // a part of stderr
        Check check;
        // Cases that need nothing special give {} here: skip is then null, stdout is not
        // redirected and the command runs as the present user.
        struct {
            const char* skip;             // why the case cannot run here
            std::string redirect;         // of stdout, for the shell
            std::vector<std::string> as;  // runs the command through this one
        } how;
    };
    auto none = [](const std::string&) {};
    // The two direction-specific writers are both covered where a target matters. Opening a pipe
    // to write waits for a reader, and there is none, so a run must recognise it beforehand.
    // /dev/full takes no byte and answers each write with "No space left on device".
    const Case cases[] = {
        {"-n, a link to nothing", [](const std::string& d) { fs::create_symlink("nowhere.gps", d + "t.gps"); },
         {"olex-to-rova", "-n", "@s.olx", "@t.gps"}, 0, "Conversion Cancelled.\n", "",
         [](const std::string& d) { EXPECT_EQ(fs::read_symlink(d + "t.gps"), "nowhere.gps"); }, {}},
        {"-n, a link in a loop", [](const std::string& d) { fs::create_symlink("t.olx", d + "t.olx"); },
         {"rova-to-olex", "-n", "@s.gps", "@t.olx"}, 0, "Conversion Cancelled.\n", "",
         [](const std::string& d) { EXPECT_EQ(fs::read_symlink(d + "t.olx"), "t.olx"); }, {}},
        {"no terminal, a link to nothing", [](const std::string& d) { fs::create_symlink("nowhere.olx", d + "t.olx"); },
         {"rova-to-olex", "@s.gps", "@t.olx"}, 0, "Conversion Cancelled.\n", "Not overwritten",
         [](const std::string& d) { EXPECT_EQ(fs::read_symlink(d + "t.olx"), "nowhere.olx"); }, {}},
        {"a pipe as Olex target", [](const std::string& d) { ::mkfifo((d + "p.olx").c_str(), 0600); },
         {"rova-to-olex", "-y", "@s.gps", "@p.olx"}, 21, "Could not open target file.\n",
         "It is a named pipe, not a file.", [](const std::string& d) { EXPECT_TRUE(fs::is_fifo(d + "p.olx")); }, {}},
        {"a pipe as ROVA target", [](const std::string& d) { ::mkfifo((d + "p.gps").c_str(), 0600); },
         {"olex-to-rova", "-y", "@s.olx", "@p.gps"}, 21, "Could not open target file.\n",
         "It is a named pipe, not a file.", [](const std::string& d) { EXPECT_TRUE(fs::is_fifo(d + "p.gps")); }, {}},
        {"info on a pipe", [](const std::string& d) { ::mkfifo((d + "p.gps").c_str(), 0600); },
         {"info", "@p.gps"}, 11, "", "Could not open source file. (it is not a regular file)", none, {}},
        {"the longest name replaced, ROVA", [&](const std::string& d) { WriteFile(d + longest + ".gps", "old"); },
         {"olex-to-rova", "-y", "@s.olx", "@" + longest + ".gps"}, 0, "File Converted OK.\n", "",
         [&](const std::string& d) { EXPECT_NE(ReadFile(d + longest + ".gps").find("W 8-1 "), std::string::npos); }, {}},
        {"the longest name replaced, Olex", [&](const std::string& d) { WriteFile(d + longest + ".olx", "old"); },
         {"rova-to-olex", "-y", "@s.gps", "@" + longest + ".olx"}, 0, "File Converted OK.\n", "",
         [&](const std::string& d) { EXPECT_NE(ReadFile(d + longest + ".olx").find("Navn WPT1"), std::string::npos); }, {}},
        {"a name too long", none, {"olex-to-rova", "@s.olx", "@" + longest + "n.gps"}, 21,
         "Could not open target file.\n", "File name too long", none, {}},
        {"another user's target, ROVA",
         [](const std::string& d) {
             WriteFile(d + "t.gps", "old");
             // Changing the owner needs root, hence the skip below for other users. Different
             // numbers for user and group show that both are carried over and not one of them
             // twice.
             EXPECT_EQ(::chown((d + "t.gps").c_str(), 1234, 4321), 0);
         },
         {"olex-to-rova", "-y", "@s.olx", "@t.gps"}, 0, "File Converted OK.\n", "",
         [](const std::string& d) {
             EXPECT_EQ(OwnerOf(d + "t.gps"), "1234:4321");
             // Together with the owner check this shows that the content was really replaced; a
             // target simply left alone would keep its owner too.
             EXPECT_NE(ReadFile(d + "t.gps"), "old");
         },
         {root ? nullptr : "giving a file to another user needs root", "", {}}},
        {"another user's target, Olex",
         [](const std::string& d) {
             WriteFile(d + "t.olx", "old");
             EXPECT_EQ(::chown((d + "t.olx").c_str(), 1234, 4321), 0);
         },
         {"rova-to-olex", "-y", "@s.gps", "@t.olx"}, 0, "File Converted OK.\n", "",
         [](const std::string& d) {
             EXPECT_EQ(OwnerOf(d + "t.olx"), "1234:4321");
             EXPECT_NE(ReadFile(d + "t.olx"), "old");
         },
         {root ? nullptr : "giving a file to another user needs root", "", {}}},
        {"an owner that cannot be kept",
         [](const std::string& d) {
             // The command runs as user 1234 in this case, so the folder must let others create
             // and rename files in it.
             fs::permissions(d, fs::perms::all);
             WriteFile(d + "t.olx", "old");
             // All permissions without the three execute bits are 0666, so user 1234 may write the
             // target although it belongs to 4321. The overwrite is thus allowed, and only keeping
             // the owner is not.
             fs::permissions(d + "t.olx", fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                                            fs::perms::others_exec));
             EXPECT_EQ(::chown((d + "t.olx").c_str(), 4321, 4321), 0);
         },
         {"rova-to-olex", "-y", "@s.gps", "@t.olx"}, 0, "File Converted OK.\n",
         "now has the owner and group of the user who converted it: the old one could not be kept (Operation not "
         "permitted).",
         [](const std::string& d) {
             // The new file belongs to the user and group that setpriv set, since an ordinary user
             // may not give a file away. The conversion still counts as done: status 0, with the
             // change of owner told on stderr.
             EXPECT_EQ(OwnerOf(d + "t.olx"), "1234:1234");
             EXPECT_NE(ReadFile(d + "t.olx"), "old");
         },
         {root && setpriv ? nullptr : "running as another user needs root, setpriv and a program that user may run", "",
          {"/usr/bin/setpriv", "--reuid=1234", "--regid=1234", "--clear-groups"}}},
        {"info --json with no room for it", none, {"info", "--json", "@s.gps"}, 21, "",
         "dedevuru: cannot write the output: No space left on device", none, {nullptr, " > /dev/full", {}}},
        {"info with no room for it", none, {"info", "@s.olx"}, 21, "",
         "dedevuru: cannot write the output: No space left on device", none, {nullptr, " > /dev/full", {}}},
    };
    for (const Case& c : cases) {
        if (c.how.skip) {
            // GTEST_SKIP would leave the whole test and lose the cases that follow, so a case that
            // cannot run here is only printed and passed over.
            std::printf("skipped \"%s\": %s\n", c.what, c.how.skip);
            continue;
        }
        // A new folder for each case keeps its links, pipes and owners away from the next one.
        // Both sources are written before setup, which may change the permissions of the folder.
        TempDir dir;
        const std::string d = dir.str();
        WriteFile(d + "s.olx", kOlexMark);
        WriteFile(d + "s.gps", kRovaMark);
        c.setup(d);
        // The "sh" after the script becomes $0, so that the words that follow form "$@" with none
        // lost. They are passed on as separate arguments and need no quoting, while the
        // redirection is part of the script and is read by the shell.
        std::vector<std::string> args = {"-c", "exec \"$@\"" + c.how.redirect, "sh"};
        args.insert(args.end(), c.how.as.begin(), c.how.as.end());
        // timeout ends a run after 20 seconds and then returns 124, which no case expects. It
        // stands behind the setpriv words, so it runs as the same user as the command and may
        // signal it.
        args.insert(args.end(), {"/usr/bin/timeout", "20", kExe});
        // Only an "@" at the start is replaced, which is enough here because the folder appears
        // just at the beginning of an argument.
        for (const std::string& a : c.args) args.push_back(a[0] == '@' ? d + a.substr(1) : a);
        ProcessResult r = testing::RunProcess("/bin/sh", args, {kEpoch});
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << "\n" << r.err;
        c.check(d);
        // Whatever becomes of the target, both sources must come through unchanged, including the
        // one that the case does not use.
        EXPECT_EQ(ReadFile(d + "s.olx"), kOlexMark) << c.what;
        EXPECT_EQ(ReadFile(d + "s.gps"), kRovaMark) << c.what;
        // Nothing left behind beside the targets.
        for (const std::string& n : Listing(d)) EXPECT_EQ(n.find(".dedevuru-"), std::string::npos) << c.what << ": " << n;
    }
}

}  // namespace
}  // namespace dedevuru
