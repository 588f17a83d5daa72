// The Olex-to-ROVA run: golden conversions, real Olex exports, and every way
// out (missing source, overwrite answers, unusable targets, bad lines, bad
// or cut gzip data, write failures, the waypoint limit, unexpected errors).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/olex/olexreader.h"
#include "convert/olextorova.h"
#include "convert/rovatoolex.h"
#include "formats/rova/rovawriter.h"
#include "core/text/fields.h"
#include "test_olex_helpers.h"
#include "reference.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

namespace fs = std::filesystem;
using testing::FileExists;
using testing::ReadFile;
using testing::ScriptedFrontEnd;
using testing::TempDir;
using testing::WriteFile;

const std::string kDamaged = "The gzip file is damaged or cut short:\r\n";
const std::string kNotGzip = "Not a valid gzip file:\r\n";
const std::string kCouldNotOpen = "Could not open the file:\r\n";
const std::string kLineError = "Error in the file:\r\n";

struct Runner {
    // overwrite: existing targets are replaced without a question.
    explicit Runner(bool overwrite = false) { ctx.convert.OverwriteAll = overwrite; }
    ScriptedFrontEnd ui;
    FixedClock clock{0};
    Context ctx{ui, clock};
    int32_t operator()(const std::string& source, const std::string& target) {
        return OlexToRova(ctx, source, target);
    }
};

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Sets DEDEVURU_INFLATE while it lives: "zlib" inflates gzip sources with
// zlib alone, "" with ISA-L and zlib taking over on damage.
struct InflateWith {
    explicit InflateWith(const char* which) { Set(which); }
    ~InflateWith() { Set(""); }
    static void Set(const char* which) {
#ifdef _WIN32
        // An empty value removes the variable.
        _putenv_s("DEDEVURU_INFLATE", which);
#else
        if (*which) {
            setenv("DEDEVURU_INFLATE", which, 1);
        } else {
            unsetenv("DEDEVURU_INFLATE");
        }
#endif
    }
    InflateWith(const InflateWith&) = delete;
    InflateWith& operator=(const InflateWith&) = delete;
};

std::vector<std::string> LinesStartingWith(const std::string& rova, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : testing::SplitCrLf(rova))
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

// Content with waypoints, routes and tracks, long enough for several chunks.
std::string SampleOlex(int routes = 20) {
    std::string s = "Ferdig forenklet\n";
    for (int r = 0; r < routes; ++r) {
        s += "Rute R" + std::to_string(r) + "\nRutetype Linje\n";
        for (int p = 0; p < 5; ++p)
            s += std::to_string(3600 + r) + "." + std::to_string(p) + " " + std::to_string(300 + p) + ".25 " +
                 std::to_string(1262304000 + 60 * p) + " Anker\n";
        s += "Rute Slepestrek\n";
        for (int p = 0; p < 5; ++p)
            s += std::to_string(3700 + r) + " -" + std::to_string(400 + p) + " " + std::to_string(1262304000 + p) +
                 " Brunsirkel\n";
    }
    return s;
}

TEST(OlexToRovaRun, GoldenFiles) {
    std::string folder = testing::TestData("olex2rova");
    std::vector<fs::path> sources;
    for (const auto& e : fs::directory_iterator(folder)) {
        std::string ext = e.path().extension().string();
        if (ext == ".olx" || ext == ".gz") sources.push_back(e.path());
    }
    std::sort(sources.begin(), sources.end());
    ASSERT_GE(sources.size(), 8u);
    for (const fs::path& src : sources) {
        fs::path expectedPath = src;
        expectedPath.replace_extension(".gps");
        ASSERT_TRUE(FileExists(expectedPath.string())) << expectedPath;
        std::string before = ReadFile(src.string());
        TempDir dir;
        Runner run;
        std::string target = dir / "out.gps";
        int32_t code = run(src.string(), target);
        EXPECT_LE(code, 0) << src;
        EXPECT_TRUE(run.ui.messages.empty()) << src;
        EXPECT_TRUE(ReadFile(target) == ReadFile(expectedPath.string())) << src;
        EXPECT_EQ(ReadFile(src.string()), before) << src;
    }
}

// What the ROVA-to-Olex direction writes is read back, plain and gzipped: three
// marks (one-point routes, which are not written) and one track of two points
// without times.
TEST(OlexToRovaRun, OlexWrittenByThisProgramConvertsBack) {
    const std::string olex = ReadFile(testing::TestData("rova2olex/writer_example.olx"));
    const std::string expected =
        testing::RovaHeaderBytes() +
        "W 512-1      +60\xB0" "23.45678'   +5\xB0" "12.34567' Brunsirkel       01/01/2010 00:00:00 W1\r\n"
        "W 512-2      +60\xB0" "24.00000'   -5\xB0" "05.25000' Anker            01/01/2010 01:02:03 W2\r\n"
        "W 512-3      +59\xB0" "05.10000' -121\xB0" "52.34567' Kryss            02/01/2010 00:00:00 8-1|Depth 12 m" +
        std::string(49, '.') +
        "\r\n"
        "\r\n"
        "F Latitude        Longitude    Date       Time     S Comment\r\n"
        "T +60\xB0" "23.45678'   +5\xB0" "12.34567' 30/12/1899 00:00:00 1 Track-2048-1\r\n"
        "T +60\xB0" "23.50000'   +5\xB0" "12.25000' 30/12/1899 00:00:00 0\r\n";
    TempDir dir;
    WriteFile(dir / "trip.olx", olex);
    WriteFile(dir / "trip.gz", testing::Gzip(olex));
    for (const char* name : {"trip.olx", "trip.gz"}) {
        Runner run;
        const std::string target = dir / (std::string(name) + ".gps");
        EXPECT_EQ(run(dir / name, target), 0) << name;
        EXPECT_TRUE(run.ui.messages.empty()) << name;
        EXPECT_TRUE(ReadFile(target) == expected) << name << "\n" << ReadFile(target);
    }
}

// Every point line of a real export with a position becomes a "T" line, in
// order; the export gives the same result gzipped.
TEST(OlexToRovaRun, RealOlexExports) {
    // The bundled exports, and more from the folder DEDEVURU_REAL_OLEX names.
    std::vector<fs::path> sources;
    std::vector<std::string> folders = {DEDEVURU_REAL_OLEX};
    if (const char* more = std::getenv("DEDEVURU_REAL_OLEX")) folders.push_back(more);
    for (const std::string& folder : folders)
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".olx") sources.push_back(e.path());
    ASSERT_FALSE(sources.empty());
    for (const fs::path& src : sources) {
        std::string bytes = ReadFile(src.string());
        std::vector<std::string> expected;
        std::size_t start = 0;
        while (start < bytes.size()) {
            std::size_t e = bytes.find('\n', start);
            if (e == std::string::npos) e = bytes.size();
            std::string line = bytes.substr(start, e - start);
            start = e + 1;
            if (line.empty() || !(std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-')) continue;
            std::istringstream fields(line);
            std::string lat, lon;
            int64_t time = 0;
            fields >> lat >> lon >> time;
            if (std::stod(lat) == 0 && std::stod(lon) == 0) continue;
            expected.push_back("T " + testing::RefTrackPointText(lat, lon, time));
        }

        TempDir dir;
        Runner run;
        if (expected.empty()) {
            // An export of the header alone holds no data: no target.
            EXPECT_EQ(run(src.string(), dir / "plain.gps"), rc::NoData) << src;
            EXPECT_FALSE(FileExists(dir / "plain.gps")) << src;
            continue;
        }
        EXPECT_EQ(run(src.string(), dir / "plain.gps"), 0) << src;
        std::string plain = ReadFile(dir / "plain.gps");
        std::vector<std::string> tLines = LinesStartingWith(plain, "T ");
        ASSERT_EQ(tLines.size(), expected.size()) << src;
        for (std::size_t i = 0; i < tLines.size(); ++i) EXPECT_EQ(tLines[i].substr(0, 50), expected[i]) << src;

        WriteFile(dir / "export.gz", testing::Gzip(bytes));
        EXPECT_EQ(run(dir / "export.gz", dir / "gz.gps"), 0) << src;
        EXPECT_TRUE(ReadFile(dir / "gz.gps") == plain) << src;
        EXPECT_TRUE(run.ui.messages.empty()) << src;
    }
}

TEST(OlexToRovaRun, SourceMustBeAFile) {
    TempDir dir;
    fs::create_directory(dir / "folder.olx");
    for (const std::string& src : {dir / "missing.olx", dir / "folder.olx", dir / "missing.gz"}) {
        Runner run;
        std::string target = dir / "out.gps";
        EXPECT_EQ(run(src, target), 11) << src;
        EXPECT_EQ(run.ui.messages, std::vector<std::string>{"File does not exist:\r\n" + src});
        EXPECT_FALSE(fs::exists(target));
        EXPECT_TRUE(run.ui.questions.empty());
        EXPECT_TRUE(run.ui.progress.empty());
    }
}

TEST(OlexToRovaRun, OverwriteQuestion) {
    TempDir dir;
    std::string src = dir / "src.olx";
    WriteFile(src, SampleOlex(2));
    std::string target = dir / "out.gps";

    // No: the target stays as it was and reading never starts.
    {
        WriteFile(target, "keep me");
        Runner run;
        run.ctx.convert.OverwriteButtons = btnYes | btnNo | btnAll;
        EXPECT_EQ(run(src, target), -1);
        ASSERT_EQ(run.ui.questions.size(), 1u);
        EXPECT_EQ(run.ui.questions[0].text, "Overwrite existing target file?\r\n" + target);
        EXPECT_EQ(run.ui.questions[0].buttons, unsigned(btnYes | btnNo | btnAll));
        EXPECT_EQ(run.ui.questions[0].helpTopic, kHelpTopicConvert);
        EXPECT_EQ(ReadFile(target), "keep me");
        EXPECT_TRUE(run.ui.progress.empty());
        EXPECT_FALSE(run.ctx.convert.OverwriteAll);
    }
    // Yes: overwritten, and the next run asks again.
    {
        Runner run;
        run.ui.answers = {Answer::Yes, Answer::Yes};
        EXPECT_EQ(run(src, target), 0);
        EXPECT_EQ(ReadFile(target).rfind(testing::RovaHeaderBytes(), 0), 0u);
        EXPECT_FALSE(run.ctx.convert.OverwriteAll);
        EXPECT_EQ(run(src, target), 0);
        EXPECT_EQ(run.ui.questions.size(), 2u);
        EXPECT_EQ(run.ui.progress.front(), "Reading File. Please Wait.");
    }
    // All: later existing targets of the same Convert are overwritten unasked.
    {
        Runner run;
        run.ctx.convert.OverwriteButtons = btnYes | btnNo | btnAll;
        run.ui.answers = {Answer::All};
        WriteFile(target, "old");
        WriteFile(dir / "second.gps", "old");
        EXPECT_EQ(run(src, target), 0);
        EXPECT_TRUE(run.ctx.convert.OverwriteAll);
        EXPECT_EQ(run(src, dir / "second.gps"), 0);
        EXPECT_EQ(run.ui.questions.size(), 1u);
        EXPECT_EQ(ReadFile(dir / "second.gps"), ReadFile(target));
    }
    // No existing target: no question.
    {
        Runner run;
        EXPECT_EQ(run(src, dir / "new.gps"), 0);
        EXPECT_TRUE(run.ui.questions.empty());
    }
}

TEST(OlexToRovaRun, TargetCannotBeCreated) {
    TempDir dir;
    std::string src = dir / "src.olx";
    WriteFile(src, SampleOlex(1));
    fs::create_directory(dir / "folder.gps");
    struct Case {
        std::string target;
        const char* reason;
    } cases[] = {{dir / "no-such-folder/out.gps", "No such file or directory"}, {dir / "folder.gps", "Is a directory"}};
    for (const Case& c : cases) {
        const std::string& target = c.target;
        Runner run;
        EXPECT_EQ(run(src, target), 21) << target;
        EXPECT_EQ(run.ui.messages,
                  std::vector<std::string>{"Could not open target file\r\n" + target + "\r\n" + c.reason});
        EXPECT_TRUE(run.ui.questions.empty());  // a folder is no file to overwrite
        EXPECT_TRUE(run.ui.progress.empty());
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder.gps"));
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));

    // A target that is the source under another name leaves the source whole.
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need extra rights on Windows; the Windows identity tests use hard links";
#endif
    fs::create_symlink(src, dir / "link.gps");
    fs::create_hard_link(src, dir / "hard.gps");
    const std::string before = ReadFile(src);
    for (const std::string& target : {dir / "link.gps", dir / "hard.gps"}) {
        Runner run(true);
        EXPECT_EQ(run(src, target), 21) << target;
        EXPECT_EQ(run.ui.messages, std::vector<std::string>{"Could not open target file\r\n" + target +
                                                            "\r\nIt is the source file " + src + " itself."});
        EXPECT_TRUE(run.ui.questions.empty());  // refused before the overwrite question
        EXPECT_EQ(ReadFile(src), before);
    }
}

TEST(OlexToRovaRun, BadPointLinePlainAndGzip) {
    const std::string content =
        "Rute a\n3600 300 0 Anker\n3601 300 0 Anker\nRute b\n3602 300 0 Anker\n3603 bad 0 Anker\n"
        "3604 300 0 Anker\nRute Slepestrek\n3605 300 0 Anker\n";
    TempDir dir;
    WriteFile(dir / "src.olx", content);
    WriteFile(dir / "src.gz", testing::Gzip(content));

    Runner plain;
    EXPECT_EQ(plain(dir / "src.olx", dir / "plain.gps"), 11);
    const std::string why = "\r\nline 6: 'bad' is not a valid floating point value";
    EXPECT_EQ(plain.ui.messages, std::vector<std::string>{kLineError + dir / "src.olx" + why});
    Runner gz;
    EXPECT_EQ(gz(dir / "src.gz", dir / "gz.gps"), 11);
    EXPECT_EQ(gz.ui.messages, std::vector<std::string>{kLineError + dir / "src.gz" + why});

    // The waypoints completed before the bad line, and nothing else.
    std::string out = ReadFile(dir / "plain.gps");
    EXPECT_EQ(out, ReadFile(dir / "gz.gps"));
    EXPECT_EQ(out.rfind(testing::RovaHeaderBytes(), 0), 0u);
    std::vector<std::string> lines = testing::SplitCrLf(out.substr(testing::RovaHeaderBytes().size()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 12), "W W1        ");
    EXPECT_EQ(lines[2].substr(0, 12), "W W3        ");
}

TEST(OlexToRovaRun, InvalidGzipHeader) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"plain text", SampleOlex(1)},
        {"short", std::string("\x1F\x8B\x08\x00", 4)},
        {"reserved flags", testing::GzipHeader(0x40) + testing::RawDeflate("Rute x\n")},
    };
    for (const Case& c : cases) {
        std::string src = dir / "src.gz";
        WriteFile(src, c.bytes);
        // Refused before any data: an existing target stays, none is made.
        WriteFile(dir / "old.gps", "old");
        Runner run(true);
        EXPECT_EQ(run(src, dir / "old.gps"), 11) << c.what;
        ASSERT_EQ(run.ui.messages.size(), 1u) << c.what;
        EXPECT_TRUE(StartsWith(run.ui.messages[0], kNotGzip + src + "\r\n")) << c.what;
        EXPECT_GT(run.ui.messages[0].size(), (kNotGzip + src + "\r\n").size()) << c.what;  // what is wrong
        EXPECT_EQ(ReadFile(dir / "old.gps"), "old") << c.what;
        Runner fresh;
        EXPECT_EQ(fresh(src, dir / "new.gps"), 11) << c.what;
        EXPECT_FALSE(FileExists(dir / "new.gps")) << c.what;
    }
}

void CutsOfAGzipFileAreReported() {
    TempDir dir;
    const std::string content = SampleOlex(25);
    const std::string gz = testing::Gzip(content);
    ASSERT_GT(content.size(), 2 * 4096u);
    std::string src = dir / "cut.gz", target = dir / "out.gps";
    // Every cut in the header, the first deflate bytes and the trailer, and
    // every 11th in between: the places where a cut is handled differently.
    std::vector<std::size_t> cuts;
    for (std::size_t len = 0; len < gz.size(); ++len)
        if (len < 48 || len + 24 >= gz.size() || len % 11 == 0) cuts.push_back(len);
    int partial = 0;
    for (std::size_t len : cuts) {
        WriteFile(src, gz.substr(0, len));
        WriteFile(target, "old");
        Runner run(true);
        int32_t code = run(src, target);
        ASSERT_EQ(code, 11) << len;
        ASSERT_EQ(run.ui.messages.size(), 1u) << len;
        EXPECT_TRUE(StartsWith(run.ui.messages[0], (len < 10 ? kNotGzip : kDamaged) + src + "\r\n")) << len;
        // Either the waypoints read before the cut, or the old target untouched.
        std::string out = ReadFile(target);
        if (out == "old") continue;
        ++partial;
        EXPECT_EQ(out.rfind(testing::RovaHeaderBytes(), 0), 0u) << len;
        EXPECT_FALSE(LinesStartingWith(out, "W ").empty()) << len;
        EXPECT_TRUE(LinesStartingWith(out, "R ").empty()) << len;
        EXPECT_TRUE(LinesStartingWith(out, "T ").empty()) << len;
    }
    EXPECT_GT(partial, 0);
    WriteFile(src, gz);
    Runner run(true);
    EXPECT_EQ(run(src, target), 0);
}

TEST(OlexToRovaRun, CutsOfAGzipFileAreReported) {
    for (const char* which : {"", "zlib"}) {
        InflateWith with(which);
        SCOPED_TRACE(*which ? "zlib alone" : "ISA-L, zlib on damage");
        CutsOfAGzipFileAreReported();
    }
}

void CorruptDeflateData() {
    TempDir dir;
    const std::string content = SampleOlex(4);
    const std::string gz = testing::Gzip(content);
    std::string src = dir / "bad.gz", target = dir / "out.gps";
    WriteFile(dir / "good.gz", gz);
    Runner good;
    ASSERT_EQ(good(dir / "good.gz", dir / "good.gps"), 0);
    const std::string goodOut = ReadFile(dir / "good.gps");
    int decompressErrors = 0;
    for (std::size_t at = 10; at < gz.size() - 8; ++at) {
        std::string bad = gz;
        bad[at] = static_cast<char>(bad[at] ^ 0x5A);
        WriteFile(src, bad);
        Runner run(true);
        int32_t code = run(src, target);
        if (code == 0) {
            // Only a change the decompressor never looks at gets through.
            EXPECT_TRUE(ReadFile(target) == goodOut) << at;
            continue;
        }
        // A damaged byte that makes a bad line before any point: no data.
        ASSERT_TRUE(code == 11 || code == 1) << at << ": " << code;
        ASSERT_FALSE(run.ui.messages.empty()) << at;
        const std::string& last = run.ui.messages.back();
        EXPECT_TRUE(StartsWith(last, kDamaged + src + "\r\n") || StartsWith(last, kLineError + src + "\r\n"))
            << at << ": " << last;
        if (run.ui.messages.size() == 2) {
            EXPECT_EQ(run.ui.messages[0].rfind("Decompress Error ", 0), 0u) << at;
            EXPECT_TRUE(EndsWith(run.ui.messages[0], "\r\n" + src)) << at;  // names the file
            ++decompressErrors;
        }
        EXPECT_LE(run.ui.messages.size(), 2u) << at;
        EXPECT_TRUE(LinesStartingWith(ReadFile(target), "R ").empty()) << at;
    }
    EXPECT_GT(decompressErrors, 0);
}

TEST(OlexToRovaRun, CorruptDeflateData) {
    for (const char* which : {"", "zlib"}) {
        InflateWith with(which);
        SCOPED_TRACE(*which ? "zlib alone" : "ISA-L, zlib on damage");
        CorruptDeflateData();
    }
}

TEST(OlexToRovaRun, EmptyAndGarbageSources) {
    TempDir dir;
    {
        // No data: no target, and the code says so.
        WriteFile(dir / "empty.olx", "");
        Runner run;
        EXPECT_EQ(run(dir / "empty.olx", dir / "empty.gps"), rc::NoData);
        EXPECT_FALSE(FileExists(dir / "empty.gps"));
        EXPECT_TRUE(run.ui.messages.empty());
    }
    // Binary garbage as a plain source: whatever it is taken for, the run
    // ends with a code of its table and a target that starts with the header.
    uint32_t seed = 99;
    for (int round = 0; round < 20; ++round) {
        std::string bytes(20000, '\0');
        for (char& c : bytes) c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
        if (round % 2) bytes[0] = '3';  // a point line first
        WriteFile(dir / "garbage.olx", bytes);
        Runner run(true);
        std::filesystem::remove(dir / "garbage.gps");
        int32_t code = run(dir / "garbage.olx", dir / "garbage.gps");
        EXPECT_TRUE(code == 0 || code == -2 || code == 12 || code == 11 || code == 1) << round << ": " << code;
        if (code == 11 || (code == 1 && !run.ui.messages.empty())) {
            ASSERT_EQ(run.ui.messages.size(), 1u);
            EXPECT_TRUE(StartsWith(run.ui.messages[0], kLineError + dir / "garbage.olx" + "\r\nline "));
        }
        // A target exactly when something was converted: never for code 1,
        // always for a code below 11; a bad line (11) may come before or
        // after the first point.
        const bool written = FileExists(dir / "garbage.gps");
        if (code == 1 || code < 11) {
            EXPECT_EQ(written, code != 1) << round;
        }
        if (written) {
            EXPECT_EQ(ReadFile(dir / "garbage.gps").rfind(testing::RovaHeaderBytes(), 0), 0u);
        }
    }
}

TEST(OlexToRovaRun, WriteFailure) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    TempDir dir;
    for (const char* name : {"src.olx", "src.gz"}) {
        std::string content = SampleOlex(3);
        WriteFile(dir / name, std::string(name).find(".gz") != std::string::npos ? testing::Gzip(content) : content);
        Runner run;
        run.ui.answers = {Answer::Yes};
        EXPECT_EQ(run(dir / name, "/dev/full"), 21) << name;  // the target failed, not the source
        ASSERT_EQ(run.ui.messages.size(), 1u) << name;
        const std::string prefix = "Could not write target file:\r\n/dev/full\r\n";
        EXPECT_EQ(run.ui.messages[0].rfind(prefix, 0), 0u) << run.ui.messages[0];
        EXPECT_GT(run.ui.messages[0].size(), prefix.size()) << name;  // the reason follows
    }
}

TEST(OlexToRovaRun, WaypointLimitPlainAndGzip) {
    TempDir dir;
    const std::string content = SampleOlex(3);
    WriteFile(dir / "src.olx", content);
    WriteFile(dir / "src.gz", testing::Gzip(content));
    std::string outs[2];
    int i = 0;
    for (const char* name : {"src.olx", "src.gz"}) {
        Runner run(true);
        run.ctx.convert.MaxPoints = 7;
        EXPECT_EQ(run(dir / name, dir / "out.gps"), 100) << name;
        EXPECT_TRUE(run.ui.messages.empty()) << name;
        outs[i++] = ReadFile(dir / "out.gps");
    }
    EXPECT_EQ(outs[0], outs[1]);
    // Seven reach the limit and the pending eighth is written; the routes
    // and the track collected so far follow.
    EXPECT_EQ(LinesStartingWith(outs[0], "W ").size(), 8u + 5u + 3u);
    EXPECT_EQ(LinesStartingWith(outs[0], "R "), (std::vector<std::string>{"R 01 Route R0", "R 02 Route R1"}));
    EXPECT_EQ(LinesStartingWith(outs[0], "T ").size(), 5u);
}

TEST(OlexToRovaRun, GzipIsChosenByExtension) {
    TempDir dir;
    const std::string content = SampleOlex(2);
    Runner ref;
    WriteFile(dir / "ref.olx", content);
    ASSERT_EQ(ref(dir / "ref.olx", dir / "ref.gps"), 0);
    const std::string expected = ReadFile(dir / "ref.gps");
    struct Case {
        const char* name;
        bool gzipped;
    } cases[] = {{"a.gz", true}, {"b.GZ", true}, {"c.gZ", true}, {"d.gzip", false}, {"e", false},
                 {"f.txt", false}, {"g.gz.olx", false}};
    for (const Case& c : cases) {
        WriteFile(dir / c.name, c.gzipped ? testing::Gzip(content) : content);
        Runner run(true);
        EXPECT_EQ(run(dir / c.name, dir / "out.gps"), 0) << c.name;
        EXPECT_TRUE(ReadFile(dir / "out.gps") == expected) << c.name;
    }
}

TEST(OlexToRovaRun, ProgressTexts) {
    TempDir dir;
    const std::string content = SampleOlex(2);
    WriteFile(dir / "lf.olx", content);
    WriteFile(dir / "lf.gz", testing::Gzip(content));
    Runner plain;
    ASSERT_EQ(plain(dir / "lf.olx", dir / "out.gps"), 0);
    ASSERT_GE(plain.ui.progress.size(), 3u);
    EXPECT_EQ(plain.ui.progress.front(), "Reading File. Please Wait.");
    EXPECT_EQ(plain.ui.progress.back(), "Finalising data.");
    for (std::size_t i = 1; i + 1 < plain.ui.progress.size(); ++i) {
        const std::string& p = plain.ui.progress[i];
        EXPECT_EQ(p.substr(p.size() - 12), "% processed.") << p;
        if (i > 1) {
            EXPECT_LT(std::atoi(plain.ui.progress[i - 1].c_str()), std::atoi(p.c_str()));
        }
    }
    Runner gz(true);
    ASSERT_EQ(gz(dir / "lf.gz", dir / "out.gps"), 0);
    // A gzip source reports progress too (share of its compressed bytes).
    ASSERT_GE(gz.ui.progress.size(), 2u);
    EXPECT_EQ(gz.ui.progress.front(), "Reading File. Please Wait.");
    EXPECT_EQ(gz.ui.progress.back(), "Finalising data.");
}

// Sources large enough for many batches of inflated data and many blocks of
// track texts: every track point arrives in order with its marker, cuts and
// the waypoint limit end the run as in small files.
TEST(OlexToRovaRun, LargeSources) {
    std::string content = "Rute start\n3600 300 0 Anker\n3601 300 0 Anker\n";
    std::vector<std::string> expected;
    const int sizes[] = {40000, 0, 32768, 1, 0, 50003, 10000};
    uint64_t seed = 7;
    int trackNo = 0;
    for (int n : sizes) {
        content += "Rute Slepestrek\n";
        std::string name = "Track-" + std::to_string(trackNo++);
        for (int i = 0; i < n; ++i) {
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            // Five decimals: no sixth digit can sit on a rounding tie.
            std::string lat = std::to_string(3000 + (seed >> 40) % 1000) + "." + std::to_string(10000 + (seed >> 20) % 90000);
            std::string lon = "-" + std::to_string((seed >> 8) % 7000) + "." + std::to_string(10000 + seed % 90000);
            const int64_t time = 1262304000 + 3 * i;
            content += lat + " " + lon + " " + std::to_string(time) + " Brunsirkel\n";
            expected.push_back("T " + testing::RefTrackPointText(lat, lon, time) + (i == 0 ? " 1 " + name : std::string(" 0")));
        }
    }
    TempDir dir;
    WriteFile(dir / "big.olx", content);
    const std::string gz = testing::Gzip(content);
    WriteFile(dir / "big.gz", gz);
    std::string outs[2];
    int k = 0;
    for (const char* name : {"big.olx", "big.gz"}) {
        Runner run(true);
        ASSERT_EQ(run(dir / name, dir / "out.gps"), 0) << name;
        outs[k++] = ReadFile(dir / "out.gps");
        std::vector<std::string> t = LinesStartingWith(outs[k - 1], "T ");
        ASSERT_EQ(t.size(), expected.size()) << name;
        for (std::size_t i = 0; i < t.size(); ++i) ASSERT_EQ(t[i], expected[i]) << name << " " << i;
    }
    EXPECT_TRUE(outs[0] == outs[1]);

    WriteFile(dir / "cut.gz", gz.substr(0, gz.size() / 2));
    Runner cut(true);
    EXPECT_EQ(cut(dir / "cut.gz", dir / "out.gps"), 11);
    ASSERT_EQ(cut.ui.messages.size(), 1u);
    EXPECT_TRUE(StartsWith(cut.ui.messages[0], kDamaged + dir / "cut.gz" + "\r\n")) << cut.ui.messages[0];

    Runner limited(true);
    limited.ctx.convert.MaxPoints = 1;
    EXPECT_EQ(limited(dir / "big.gz", dir / "out.gps"), 100);
    EXPECT_EQ(LinesStartingWith(ReadFile(dir / "out.gps"), "T ").size(), 0u);
}

// The comments of the first points of the tracks of a ROVA text: the name
// (and with names kept the description) of each track.
std::vector<std::string> TrackNames(const std::string& rova) {
    std::vector<std::string> names;
    for (const std::string& line : testing::SplitCrLf(rova))
        if (line.rfind("T ", 0) == 0 && line.size() > 53 && line.compare(51, 2, "1 ") == 0) names.push_back(line.substr(53));
    return names;
}

// With names kept, a track's "Navn" (and its "MTekst" text after a "|")
// names it instead of Track-N; names are made distinct; off, the names are
// those of today.
TEST(OlexToRovaRun, KeptTrackNames) {
    const std::string pt = "3623.45678 312.34567 1262304000 Brunsirkel\n";
    const std::string longName(1200, 'x');
    struct Case {
        const char* what;
        std::string olex;
        std::vector<std::string> kept;
        std::vector<std::string> off;
    } cases[] = {
        {"no name", "Rute Slepestrek\n" + pt, {"Track-0"}, {"Track-0"}},
        {"one name twice, then none",
         "Rute Slepestrek\n" + pt + "Navn Fare\nLinjefarge Gul\n" + pt + "Navn Fare\nLinjefarge Gul\n" + pt +
             "Navn Fare (2)\nLinjefarge Gul\n" + pt,
         {"Fare", "Fare (2)", "Fare (2) (2)", "Track-3"},
         {"Track-0", "Track-1", "Track-2", "Track-3"}},
        {"code page 1252 and text", "Rute Slepestrek\n" + pt + "Navn Fareomr\xE5" "det\nMTekst 0:Aktiv i dag\n",
         {"Fareomr\xE5" "det|Aktiv i dag"}, {"Track-0"}},
        {"longer than a value", "Rute ARPA-strek\nNavn " + longName + "\n" + pt, {std::string(999, 'x')}, {"Track-0"}},
        {"the name wins over the set's", "Rute Slepestrek\nNavn Named\nPlottsett J\n" + pt, {"Named"}, {"Track-J-1"}},
        {"a route's name stays the route's", "Rute Lang\n" + pt + "Navn Harbour\n" + pt + "Linjefarge Gul\n" + pt,
         {"Track-0"}, {"Track-0"}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteFile(dir / "in.olx", c.olex);
        for (bool keep : {true, false}) {
            Runner run(true);
            run.ctx.settings.KeepNames = keep;
            ASSERT_EQ(run(dir / "in.olx", dir / "out.gps"), 0) << c.what;
            EXPECT_EQ(TrackNames(ReadFile(dir / "out.gps")), keep ? c.kept : c.off) << c.what;
        }
    }
}

// The real export: each danger area keeps its name and text, and converted
// back to Olex the area has its name line again.
TEST(OlexToRovaRun, KeptNamesOfARealExportAndBack) {
    TempDir dir;
    Runner run(true);
    run.ctx.settings.KeepNames = true;
    ASSERT_EQ(run(std::string(DEDEVURU_REAL_OLEX) + "/ANDOYA_2026-04-08.olx", dir / "out.gps"), 0);
    std::vector<std::string> names = TrackNames(ReadFile(dir / "out.gps"));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].rfind("Andoya Danger Area| Navn: Danger area sea DR Beskrivelse: Fareomr\xE5" "det er aktivt", 0), 0u)
        << names[0];
    EXPECT_EQ(names[1].rfind("Andoya Danger Area (2)| Navn: Danger area sea UR", 0), 0u) << names[1];

    testing::Job back;
    ASSERT_EQ(RovaToOlex(back.ctx, dir / "out.gps", dir / "back.olx"), 0);
    const std::string olex = ReadFile(dir / "back.olx");
    EXPECT_NE(olex.find("\r\nNavn Andoya Danger Area\r\nMTekst 0: Navn: Danger area sea DR Beskrivelse: Fareomr\xE5"
                        "det er aktiv\r\nMTekst 1:t 09.04.2026"),
              std::string::npos);
    EXPECT_NE(olex.find("\r\nNavn Andoya Danger Area (2)\r\nMTekst 0: Navn: Danger area sea UR"), std::string::npos);
}

// A front end that fails with what throw() makes: an exhausted machine, or
// any failure nobody foresaw.
class FailingFrontEnd : public ScriptedFrontEnd {
public:
    explicit FailingFrontEnd(std::function<void()> fail) : fail_(std::move(fail)) {}
    void Progress(const std::string& text) override {
        ScriptedFrontEnd::Progress(text);
        fail_();
    }

private:
    std::function<void()> fail_;
};

// Contained, with the reason in the message and the result, and no target.
TEST(OlexToRovaRun, UnexpectedFailuresAreContainedWithTheirReason) {
    TempDir dir;
    WriteFile(dir / "src.olx", SampleOlex(1));
    const std::string src = dir / "src.olx";
    struct Case {
        std::function<void()> fail;
        std::string message;
        std::string reason;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, "Not enough memory to convert:\r\n" + src, "out of memory"},
        {[] { throw std::logic_error("a store lost count"); }, "The conversion failed:\r\n" + src + "\r\na store lost count",
         "a store lost count"},
        {[] { throw 42; }, "The conversion failed:\r\n" + src, "an unknown failure"},
    };
    for (const Case& c : cases) {
        FailingFrontEnd ui(c.fail);
        FixedClock clock(0);
        Context ctx(ui, clock);
        RunResult res;
        EXPECT_NO_THROW(res = OlexToRovaRun(ctx, src, dir / "out.gps"));
        EXPECT_EQ(res.code, 11);
        EXPECT_EQ(res.reason, c.reason);
        EXPECT_EQ(ui.messages, std::vector<std::string>{c.message});
        EXPECT_FALSE(FileExists(dir / "out.gps"));  // an unforeseen failure never leaves a partial target
    }
}

}  // namespace
}  // namespace dedevuru
