// The GPX that olex-to-gpx writes, read by real clients where they are
// installed: valid against the GPX 1.1 schema (xmllint), and GPSBabel and
// GDAL count the same waypoints, route points and track points as the file
// holds. And gpx-to-olex on the command line: GPX written by GPSBabel (1.0
// and 1.1), a malformed file's reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "process.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;
using testing::ReadFile;
using testing::TempDir;
using testing::TestData;
using testing::WriteFile;

const std::string kExe = DEDEVURU_EXE;
const std::string kEpoch = "SOURCE_DATE_EPOCH=1700000000";

// The path of a tool, or empty when it is not installed.
std::string Tool(const std::string& name) {
    // The PATH is not consulted: these three folders are tried in order and the first that holds
    // the name wins. Mere existence counts, so a file that cannot be executed would still be
    // returned.
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (fs::exists(std::string(dir) + name)) return std::string(dir) + name;
    return {};
}

// The GPX 1.1 schema beside the project (DEDEVURU_GPX_XSD may name it).
std::string Schema() {
    // The environment variable takes the place of the built-in path. If it names a file that does
    // not exist, the result is empty and the built-in path is not tried, so the caller leaves the
    // schema check out.
    const char* env = std::getenv("DEDEVURU_GPX_XSD");
    const std::string path = env ? env : DEDEVURU_GPX_XSD;
    return fs::exists(path) ? path : std::string();
}

// The search resumes one character after each hit, so overlapping matches would count too. Callers
// pass a tag with its trailing space, such as "<wpt ", which leaves out closing tags and longer
// tag names.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Data lines of GPSBabel's unicsv output (the first line names the columns).
std::size_t BabelCount(const std::string& babel, const std::string& kind, const std::string& file) {
    // kind is -w, -r or -t and picks waypoints, routes or tracks; "-F -" sends the table to
    // stdout, where it can be counted.
    ProcessResult r = testing::RunProcess(babel, {kind, "-i", "gpx", "-f", file, "-o", "unicsv", "-F", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::size_t lines = Count(r.out, "\n");
    // Three points give four lines and so 3. With no output at all there is no heading to take
    // off, and 0 - 1 would wrap round to a huge unsigned number.
    return lines == 0 ? 0 : lines - 1;
}

// "Feature Count: N" of each layer of GDAL's GPX driver, as
// "layer=N;" in the order GDAL lists them.
std::string OgrCounts(const std::string& ogrinfo, const std::string& file) {
    ProcessResult r = testing::RunProcess(ogrinfo, {"-ro", "-so", "-al", file});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string counts;
    // In this regex dialect "." stops at a line end, so [^] stands for any character at all. The
    // lazy *? pairs each layer name with the nearest count after it, not with the last one in the
    // output.
    const std::regex layer("Layer name: (\\w+)[^]*?Feature Count: ([0-9]+)");
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), layer), end; it != end; ++it)
        counts += (*it)[1].str() + "=" + (*it)[2].str() + ";";
    return counts;
}

std::vector<fs::path> OlexSources() {
    std::vector<fs::path> sources;
    for (const std::string& folder : {TestData("olex2rova"), TestData("real-olex")})
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".olx" || e.path().extension() == ".gz") sources.push_back(e.path());
    return sources;
}

// Each client that is installed is checked on its own, and the test is skipped only when none can
// be used. The expected numbers come from counting tags in the written text, so the clients are
// compared with the file and not with the converter's own report.
TEST(GpxClients, OurGpxIsValidAndCountedAlike) {
    const std::string xmllint = Tool("xmllint"), babel = Tool("gpsbabel"), ogrinfo = Tool("ogrinfo");
    const std::string schema = Schema();
    if ((xmllint.empty() || schema.empty()) && babel.empty() && ogrinfo.empty())
        GTEST_SKIP() << "none of xmllint (with the schema), gpsbabel, ogrinfo";
    TempDir dir;
    int written = 0, extended = 0;
    for (const fs::path& src : OlexSources()) {
        const std::string out = dir / (src.filename().string() + ".gpx");
        ProcessResult r = testing::RunProcess(kExe, {"olex-to-gpx", "-y", src.string(), out}, {kEpoch});
        if (r.status == 1) continue;  // no data
        ASSERT_EQ(r.status, 0) << src << r.err;
        ++written;
        const std::string gpx = ReadFile(out);
        // Counts the outputs that carry olex elements, so that the check after the loop can tell
        // whether the clients really met any.
        if (gpx.find("<extensions><olex:") != std::string::npos) ++extended;
        if (!xmllint.empty() && !schema.empty()) {
            // With --nonet xmllint fetches nothing from the network, so the result depends on the
            // local schema alone.
            ProcessResult v = testing::RunProcess(xmllint, {"--noout", "--nonet", "--schema", schema, out});
            EXPECT_EQ(v.status, 0) << src << v.err;
        }
        const std::size_t wpts = Count(gpx, "<wpt "), rtepts = Count(gpx, "<rtept "), trkpts = Count(gpx, "<trkpt ");
        if (!babel.empty()) {
            EXPECT_EQ(BabelCount(babel, "-w", out), wpts) << src;
            EXPECT_EQ(BabelCount(babel, "-r", out), rtepts) << src;
            EXPECT_EQ(BabelCount(babel, "-t", out), trkpts) << src;
        }
        if (!ogrinfo.empty()) {
            const std::string counts = OgrCounts(ogrinfo, out);
            // The closing semicolon makes the number exact: "waypoints=3;" is not found in
            // "waypoints=30;".
            EXPECT_NE(counts.find("waypoints=" + std::to_string(wpts) + ";"), std::string::npos) << src << counts;
            EXPECT_NE(counts.find("route_points=" + std::to_string(rtepts) + ";"), std::string::npos) << src << counts;
            EXPECT_NE(counts.find("track_points=" + std::to_string(trkpts) + ";"), std::string::npos) << src << counts;
        }
    }
    // Sources without data are passed over above, so without a lower bound the test would also
    // pass if hardly anything had been converted.
    EXPECT_GE(written, 8);
    // Colours, areas and sets in our extensions, which the clients must take.
    EXPECT_GE(extended, 5);
}

TEST(GpxClients, GpsBabelGpxToOlex) {
    const std::string babel = Tool("gpsbabel");
    if (babel.empty()) GTEST_SKIP() << "no gpsbabel";
    TempDir dir;
    WriteFile(dir / "in.csv",
              "name,lat,lon,date,time,desc\n"
              "F\xC3\xB8rste,60.5,5.25,2010/01/02,03:04:05,near &amp; far\n"
              "Second,-1.125,-179.5,2010/01/02,03:04:06,\n");
    for (const std::string version : {"1.0", "1.1"}) {
        const std::string gpx = dir / ("in" + version + ".gpx");
        ProcessResult b = testing::RunProcess(
            babel, {"-i", "unicsv", "-f", dir / "in.csv", "-o", "gpx,gpxver=" + version, "-F", gpx});
        ASSERT_EQ(b.status, 0) << b.err;
        const std::string olx = dir / ("out" + version + ".olx");
        // With --unix-line-ends the expected text below can be written with a bare \n.
        ProcessResult r = testing::RunProcess(kExe, {"gpx-to-olex", "-y", "--unix-line-ends", gpx, olx}, {kEpoch});
        ASSERT_EQ(r.status, 0) << version << r.err;
        const std::string olex = ReadFile(olx);
        // Olex positions are in minutes: 60.5 * 60 = 3630 and 5.25 * 60 = 315. The time is
        // 2010-01-02 03:04:05 UTC in Unix seconds. The two UTF-8 bytes C3 B8 of the name must
        // arrive as the single byte F8.
        EXPECT_NE(olex.find("3630.00000 315.00000 1262401445 Brunsirkel\nNavn F\xF8rste\n"), std::string::npos)
            << version << "\n" << olex;
        // South and west stay negative: -1.125 * 60 = -67.5 and -179.5 * 60 = -10770. The time is
        // one second after the first point's.
        EXPECT_NE(olex.find("-67.50000 -10770.00000 1262401446 Brunsirkel\nNavn Second\n"), std::string::npos)
            << version << "\n" << olex;
    }
}

TEST(GpxClients, MalformedGpxNamesLineAndColumn) {
    TempDir dir;
    WriteFile(dir / "bad.gpx", "<gpx>\n<wpt lat=\"1\" lon=\"1\">\n<name>x</nam></wpt></gpx>\n");
    ProcessResult r = testing::RunProcess(kExe, {"gpx-to-olex", "-y", dir / "bad.gpx", dir / "out.olx"}, {kEpoch});
    EXPECT_EQ(r.status, 11);
    // Column 10 of the third line is the first letter of the closing name: "<name>x" fills columns
    // 1 to 7 and "</" columns 8 and 9.
    EXPECT_NE(r.err.find("bad.gpx:3: column 10: mismatched tag"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out.olx"));
}

TEST(GpxClients, InfoTellsGpx) {
    TempDir dir;
    // Named .txt: the content tells the format.
    WriteFile(dir / "a.txt", "<?xml version=\"1.0\"?>\n<gpx><wpt lat=\"1\" lon=\"2\"/><wpt lat=\"x\" lon=\"2\"/>"
                             "<trk><trkseg><trkpt lat=\"3\" lon=\"4\"/></trkseg></trk></gpx>\n");
    ProcessResult r = testing::RunProcess(kExe, {"info", "--json", dir / "a.txt"}, {kEpoch});
    EXPECT_EQ(r.status, 0) << r.err;
    // The waypoint with lat "x" is dropped, which leaves one. The bounds span both kinds of point:
    // south 1.0 comes from the waypoint, north 3.0 from the track point. The dropped point is told
    // as a notice and the status stays 0.
    for (const char* part : {"\"format\":\"gpx\"", "\"waypoints\":1,", "\"trackPoints\":1,", "\"south\":1.0,",
                             "\"north\":3.0,", "Points without a readable position were left out."})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
}

}  // namespace
}  // namespace dedevuru
