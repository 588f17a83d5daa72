// The command run in-process through RunCommand, as main runs it: golden
// files both ways, usage errors, the overwrite flags and info. Built for
// Linux and Windows (run under Wine there), where the spawning tests of
// test_cli.cpp cannot go.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command.h"
#include "testsupport.h"

namespace {

using dedevuru::testing::ReadFile;
using dedevuru::testing::TempDir;
using dedevuru::testing::WriteFile;

// A test file as the command's argument. Under Wine the build machine's
// folders are drive Z:, and there a path that begins with "/" would be taken
// for a Windows-style option.
std::string TestData(const std::string& name) {
    std::string path = dedevuru::testing::TestData(name);
#ifdef _WIN32
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
        std::replace(path.begin(), path.end(), '/', '\\');
    }
#endif
    return path;
}

void SetEnvironment(const std::string& name, const std::string& value) {
#ifdef _WIN32
    static std::string entry;  // _putenv keeps the string itself
    entry = name + "=" + value;
    _putenv(entry.c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the command with stdout and stderr going to files of dir and standard
// input empty: no terminal anywhere, as in a script.
Ran RunDedevuru(const TempDir& dir, const std::vector<std::string>& args) {
    const std::string inPath = dir / "stdin.txt", outPath = dir / "stdout.txt", errPath = dir / "stderr.txt";
    WriteFile(inPath, "");
    dedevuru::CommandStreams io;
    io.in = std::fopen(inPath.c_str(), "rb");
    io.out = std::fopen(outPath.c_str(), "wb");
    io.err = std::fopen(errPath.c_str(), "wb");
    Ran r;
    if (io.in && io.out && io.err) r.status = dedevuru::RunCommand(args, io);
    for (std::FILE* f : {io.in, io.out, io.err})
        if (f) std::fclose(f);
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    return r;
}

class CommandInProcess : public ::testing::Test {
protected:
    void SetUp() override { SetEnvironment("SOURCE_DATE_EPOCH", "1700000000"); }
};

TEST_F(CommandInProcess, ConvertsGoldenFilesBothWays) {
    struct Case {
        const char* subcommand;
        const char* source;
        const char* target;   // its extension chooses plain or gzip
        const char* golden;
        const char* result;
    };
    const Case cases[] = {
        {"olex-to-rova", "olex2rova/writer_example.olx", "out.gps", "olex2rova/writer_example.gps", "File Converted OK."},
        {"olex-to-rova", "olex2rova/tracks.gz", "out.gps", "olex2rova/tracks.gps", "Some symbols unrecognised and set to default."},
        {"rova-to-olex", "rova2olex/writer_example.gps", "out.olx", "rova2olex/writer_example.olx", "File Converted OK."},
        {"rova-to-olex", "rova2olex/comma.txt", "out.olx", "rova2olex/comma.olx", "File Converted OK."},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const Ran r = RunDedevuru(dir, {c.subcommand, TestData(c.source), dir / c.target});
        EXPECT_EQ(r.status, 0) << c.source << "\n" << r.err;
        EXPECT_EQ(r.out, std::string(c.result) + "\n") << c.source;
        EXPECT_TRUE(ReadFile(dir / c.target) == ReadFile(TestData(c.golden))) << c.source;
    }
}

// ROVA straight to GPX: each waypoint with its position, time, name and
// text, the track with its points.
TEST_F(CommandInProcess, RovaToGpx) {
    TempDir dir;
    const Ran r = RunDedevuru(dir, {"rova-to-gpx", TestData("rova2olex/writer_example.gps"), dir / "out.gpx"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "File Converted OK.\n");
    const std::string gpx = ReadFile(dir / "out.gpx");
    auto count = [&gpx](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t p = gpx.find(what); p != std::string::npos; p = gpx.find(what, p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("<wpt "), 3u) << gpx;
    EXPECT_EQ(count("<trkpt "), 2u) << gpx;
    // "W Harbour +59°05.10000' -121°52.34567' ... 02/01/2010 00:00:00 Harbour|Depth 12 m"
    EXPECT_NE(gpx.find("<wpt lat=\"59.085000000\" lon=\"-121.872427833\"><time>2010-01-02T00:00:00Z</time>"
                       "<name>Harbour</name><desc>Depth 12 m</desc><sym>Kryss</sym></wpt>"),
              std::string::npos)
        << gpx;
}

TEST_F(CommandInProcess, ExitStatusesAndWhereTheWordsGo) {
    TempDir dir;
    WriteFile(dir / "old.gps", "old");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* outStarts;  // stdout begins with this
        const char* errHolds;   // and stderr holds this ("" : nothing at all)
    };
    const Case cases[] = {
        {{"--version"}, 0, "dedevuru " DEDEVURU_VERSION "\n", ""},
        {{"olex-to-rova", "only-one"}, 2, "", "dedevuru: "},
        {{"sideways", "a", "b"}, 2, "", "dedevuru: unknown subcommand 'sideways'"},
        {{"olex-to-rova", dir / "missing.olx", dir / "x.gps"}, 11, "Could not open source file.\n",
         "File does not exist:\n"},
        // Without a terminal and without -y an existing target is left alone:
        // the run is cancelled, which is no failure.
        {{"olex-to-rova", TestData("olex2rova/routes.olx"), dir / "old.gps"}, 0, "Conversion Cancelled.\n",
         "Not overwritten: standard input is not a terminal"},
        {{"olex-to-rova", "-n", TestData("olex2rova/routes.olx"), dir / "old.gps"}, 0, "Conversion Cancelled.\n", ""},
    };
    for (const Case& c : cases) {
        const Ran r = RunDedevuru(dir, c.args);
        const std::string what = c.args.front() + " " + c.args.back();
        EXPECT_EQ(r.status, c.status) << what << "\n" << r.out << r.err;
        EXPECT_EQ(r.out.rfind(c.outStarts, 0), 0u) << what << "\n" << r.out;
        if (*c.errHolds == '\0')
            EXPECT_EQ(r.err, "") << what;
        else
            EXPECT_NE(r.err.find(c.errHolds), std::string::npos) << what << "\n" << r.err;
    }
    EXPECT_EQ(ReadFile(dir / "old.gps"), "old");

    const Ran y = RunDedevuru(dir, {"olex-to-rova", "-y", TestData("olex2rova/routes.olx"), dir / "old.gps"});
    EXPECT_EQ(y.status, 0) << y.err;
    EXPECT_TRUE(ReadFile(dir / "old.gps") == ReadFile(TestData("olex2rova/routes.gps")));
}

TEST_F(CommandInProcess, InfoAsJson) {
    TempDir dir;
    const Ran r = RunDedevuru(dir, {"info", "--json", TestData("olex2rova/tracks.gz"), dir / "missing.gz"});
    EXPECT_EQ(r.status, 11) << r.err;
    EXPECT_NE(r.out.find("\"format\":\"olex-gzip\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"tracks\":3,"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("missing.gz: Could not open source file."), std::string::npos) << r.err;
}

}  // namespace
