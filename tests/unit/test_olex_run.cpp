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
#include "convert/runs.h"
#include "formats/rova/rovatext.h"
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
using testing::LinesStartingWith;
using testing::SampleOlex;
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
        return OlexToRova(ctx, source, target).code;
    }
};

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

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
        EXPECT_EQ(run(dir / name, target), rc::OK) << name;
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
        EXPECT_EQ(run(src.string(), dir / "plain.gps"), rc::OK) << src;
        std::string plain = ReadFile(dir / "plain.gps");
        std::vector<std::string> tLines = LinesStartingWith(plain, "T ");
        ASSERT_EQ(tLines.size(), expected.size()) << src;
        for (std::size_t i = 0; i < tLines.size(); ++i) EXPECT_EQ(tLines[i].substr(0, 50), expected[i]) << src;

        WriteFile(dir / "export.gz", testing::Gzip(bytes));
        EXPECT_EQ(run(dir / "export.gz", dir / "gz.gps"), rc::OK) << src;
        EXPECT_TRUE(ReadFile(dir / "gz.gps") == plain) << src;
        EXPECT_TRUE(run.ui.messages.empty()) << src;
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
    EXPECT_EQ(plain(dir / "src.olx", dir / "plain.gps"), rc::SourceOpen);
    const std::string why = "\r\nline 6: 'bad' is not a valid floating point value";
    EXPECT_EQ(plain.ui.messages, std::vector<std::string>{kLineError + dir / "src.olx" + why});
    Runner gz;
    EXPECT_EQ(gz(dir / "src.gz", dir / "gz.gps"), rc::SourceOpen);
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
        EXPECT_EQ(run(src, dir / "old.gps"), rc::SourceOpen) << c.what;
        ASSERT_EQ(run.ui.messages.size(), 1u) << c.what;
        EXPECT_TRUE(StartsWith(run.ui.messages[0], kNotGzip + src + "\r\n")) << c.what;
        EXPECT_GT(run.ui.messages[0].size(), (kNotGzip + src + "\r\n").size()) << c.what;  // what is wrong
        EXPECT_EQ(ReadFile(dir / "old.gps"), "old") << c.what;
        Runner fresh;
        EXPECT_EQ(fresh(src, dir / "new.gps"), rc::SourceOpen) << c.what;
        EXPECT_FALSE(FileExists(dir / "new.gps")) << c.what;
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

TEST(OlexToRovaRun, WaypointLimitPlainAndGzip) {
    TempDir dir;
    const std::string content = SampleOlex(3);
    WriteFile(dir / "src.olx", content);
    WriteFile(dir / "src.gz", testing::Gzip(content));
    std::string outs[2];
    int i = 0;
    for (const char* name : {"src.olx", "src.gz"}) {
        Runner run(true);
        run.ctx.limits.MaxPoints = 7;
        EXPECT_EQ(run(dir / name, dir / "out.gps"), rc::TooManyWaypoints) << name;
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
    // A golden pair: the ROVA file is the one a plain source gives.
    const std::string content = ReadFile(testing::TestData("olex2rova/routes.olx"));
    const std::string expected = ReadFile(testing::TestData("olex2rova/routes.gps"));
    struct Case {
        const char* name;
        bool gzipped;
    } cases[] = {{"a.gz", true}, {"b.GZ", true}, {"c.gZ", true}, {"d.gzip", false}, {"e", false},
                 {"f.txt", false}, {"g.gz.olx", false}};
    for (const Case& c : cases) {
        WriteFile(dir / c.name, c.gzipped ? testing::Gzip(content) : content);
        Runner run(true);
        EXPECT_EQ(run(dir / c.name, dir / "out.gps"), rc::OK) << c.name;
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
        ASSERT_EQ(run(dir / name, dir / "out.gps"), rc::OK) << name;
        outs[k++] = ReadFile(dir / "out.gps");
        std::vector<std::string> t = LinesStartingWith(outs[k - 1], "T ");
        ASSERT_EQ(t.size(), expected.size()) << name;
        for (std::size_t i = 0; i < t.size(); ++i) ASSERT_EQ(t[i], expected[i]) << name << " " << i;
    }
    EXPECT_TRUE(outs[0] == outs[1]);

    WriteFile(dir / "cut.gz", gz.substr(0, gz.size() / 2));
    Runner cut(true);
    EXPECT_EQ(cut(dir / "cut.gz", dir / "out.gps"), rc::SourceOpen);
    ASSERT_EQ(cut.ui.messages.size(), 1u);
    EXPECT_TRUE(StartsWith(cut.ui.messages[0], kDamaged + dir / "cut.gz" + "\r\n")) << cut.ui.messages[0];

    Runner limited(true);
    limited.ctx.limits.MaxPoints = 1;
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
            ASSERT_EQ(run(dir / "in.olx", dir / "out.gps"), rc::OK) << c.what;
            EXPECT_EQ(TrackNames(ReadFile(dir / "out.gps")), keep ? c.kept : c.off) << c.what;
        }
    }
}

// Kept names that differ only by control characters are one name as
// written ("A B" twice would be one track to a ROVA reader): the second is
// numbered, and the run notes the changed names. More tracks than the names
// remembered end with a notice, never silently.
TEST(OlexToRovaRun, KeptTrackNamesStayDistinctOrSaySo) {
    const std::string pt = "3623.45678 312.34567 1262304000 Brunsirkel\n";
    const std::string olex = "Rute Slepestrek\n" + pt + "Navn A\tB\nLinjefarge Gul\n" + pt + "Navn A B\n" +
                             "Linjefarge Gul\n" + pt + "Navn C\nLinjefarge Gul\n" + pt + "Navn D\n";
    // A mark of an unknown symbol: a notice that names that may repeat outrank.
    const std::string unknownSymbol = "Rute uten navn\nPlottsett 8\n3600 300 1262304000 Ukjent\nNavn B\n\n";
    TempDir dir;
    struct Case {
        std::size_t remembered;
        bool unknownSymbol;
        int32_t code;
    } cases[] = {{100, false, rc::NamesChanged},
                 {2, false, rc::NamesMayRepeat},
                 {100, true, rc::SymbolsUnrecognised},
                 {2, true, rc::NamesMayRepeat}};
    for (const Case& c : cases) {
        WriteFile(dir / "in.olx", olex + (c.unknownSymbol ? unknownSymbol : ""));
        Runner run(true);
        run.ctx.settings.KeepNames = true;
        run.ctx.limits.KeptTrackNames = c.remembered;
        EXPECT_EQ(run(dir / "in.olx", dir / "out.gps"), c.code) << c.remembered;
        EXPECT_EQ(TrackNames(ReadFile(dir / "out.gps")), (std::vector<std::string>{"A B", "A B (2)", "C", "D"}))
            << c.remembered;
    }
}

// The real export: each danger area keeps its name and text, and converted
// back to Olex the area has its name line again.
TEST(OlexToRovaRun, KeptNamesOfARealExportAndBack) {
    TempDir dir;
    Runner run(true);
    run.ctx.settings.KeepNames = true;
    ASSERT_EQ(run(std::string(DEDEVURU_REAL_OLEX) + "/ANDOYA_2026-04-08.olx", dir / "out.gps"), rc::OK);
    std::vector<std::string> names = TrackNames(ReadFile(dir / "out.gps"));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].rfind("Andoya Danger Area| Navn: Danger area sea DR Beskrivelse: Fareomr\xE5" "det er aktivt", 0), 0u)
        << names[0];
    EXPECT_EQ(names[1].rfind("Andoya Danger Area (2)| Navn: Danger area sea UR", 0), 0u) << names[1];

    testing::Job back;
    ASSERT_EQ(RovaToOlex(back.ctx, dir / "out.gps", dir / "back.olx").code, rc::OK);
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
        EXPECT_NO_THROW(res = OlexToRova(ctx, src, dir / "out.gps"));
        EXPECT_EQ(res.code, rc::SourceOpen);
        EXPECT_EQ(res.reason, c.reason);
        EXPECT_EQ(ui.messages, std::vector<std::string>{c.message});
        EXPECT_FALSE(FileExists(dir / "out.gps"));  // an unforeseen failure never leaves a partial target
    }
}

}  // namespace
}  // namespace dedevuru
