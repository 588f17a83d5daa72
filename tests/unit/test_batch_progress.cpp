// Every file read on its own: batches of ROVA files of different layouts in
// either order give each file's golden bytes, and every kind of source
// reports its progress, in both directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/driver.h"
#include "convert/runs.h"
#include "test_olex_helpers.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

using testing::Gzip;
using testing::ReadFile;
using testing::ScriptedFrontEnd;
using testing::TempDir;
using testing::TestData;
using testing::WriteFile;

namespace fs = std::filesystem;


using testing::Job;

// Each file of a batch converts to the same bytes as alone, in any order:
// nothing of one file's layout, widths, symbol or date format reaches the next.
TEST(RovaBatch, FilesOfDifferentLayoutsInEitherOrder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(TestData("rova2olex"))) {
        std::string ext = e.path().extension().string();
        if (ext == ".gps" || ext == ".txt") names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 7u);
    for (bool reversed : {false, true}) {
        std::vector<std::string> order = names;
        if (reversed) std::reverse(order.begin(), order.end());
        TempDir in, out;
        std::vector<std::string> stems;
        for (std::size_t i = 0; i < order.size(); ++i) {
            // Numbered names: the batch takes them in this order.
            std::string stem = std::string(1, static_cast<char>('a' + i)) + "-" + fs::path(order[i]).stem().string();
            fs::copy_file(TestData("rova2olex/" + order[i]), in / (stem + ".src"));
            stems.push_back(stem);
        }
        Job run;
        run.ctx.settings.ToOlex = true;
        run.ctx.settings.BatchMode = true;
        ConvertOutcome o = Convert(run.ctx, in / "*.src", out / "*.olx", DefaultRuns());
        // default_layout.gps holds a waypoint off the globe: its run ends with
        // a notice, and its file is converted all the same.
        EXPECT_EQ(o.text, std::to_string(order.size()) + " Files Converted OK.");
        for (std::size_t i = 0; i < order.size(); ++i) {
            std::string golden = ReadFile(TestData("rova2olex/" + fs::path(order[i]).stem().string() + ".olx"));
            EXPECT_TRUE(ReadFile(out / (stems[i] + ".olx")) == golden) << order[i] << (reversed ? " reversed" : "");
        }
    }
}

// A second file without an "F" line after one with its own layout.
TEST(RovaBatch, TwoFilesBothOrdersSameBytesAsAlone) {
    const char* const pair[] = {"symbols.gps", "default_layout.gps"};
    for (int first = 0; first < 2; ++first) {
        TempDir in, out;
        fs::copy_file(TestData(std::string("rova2olex/") + pair[first]), in / "1.gps");
        fs::copy_file(TestData(std::string("rova2olex/") + pair[1 - first]), in / "2.gps");
        Job run;
        run.ctx.settings.ToOlex = true;
        run.ctx.settings.BatchMode = true;
        Convert(run.ctx, in / "*.gps", out / "*.olx", DefaultRuns());
        auto golden = [](const char* n) { return ReadFile(TestData("rova2olex/" + fs::path(n).stem().string() + ".olx")); };
        EXPECT_TRUE(ReadFile(out / "1.olx") == golden(pair[first])) << pair[first];
        EXPECT_TRUE(ReadFile(out / "2.olx") == golden(pair[1 - first])) << pair[1 - first];
    }
}

// Shares never go back, stay within 0 to 1, and end at 1.
void ExpectShares(const std::vector<double>& shares, std::size_t atLeast, const std::string& label) {
    ASSERT_GE(shares.size(), atLeast) << label;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        EXPECT_GE(shares[i], 0.0) << label << " #" << i;
        EXPECT_LE(shares[i], 1.0) << label << " #" << i;
        if (i > 0) {
            EXPECT_GE(shares[i], shares[i - 1]) << label << " #" << i;
        }
    }
    EXPECT_EQ(shares.back(), 1.0) << label;
}

// Texts "NN% processed." rising, then "Finalising data." last.
void ExpectPercentTexts(const std::vector<std::string>& texts, std::size_t from, const std::string& label) {
    ASSERT_GE(texts.size(), from + 3) << label;
    EXPECT_EQ(texts.back(), "Finalising data.") << label;
    int last = -1;
    for (std::size_t i = from; i + 1 < texts.size(); ++i) {
        const std::string& t = texts[i];
        ASSERT_GT(t.size(), 12u) << label;
        EXPECT_EQ(t.substr(t.size() - 12), "% processed.") << label;
        int p = std::stoi(t);
        EXPECT_GT(p, last) << label;
        EXPECT_LT(p, 100) << label;
        last = p;
    }
}

TEST(Progress, EverySourceReportsItsShareInBothDirections) {
    std::string olexLf = "Rute Slepestrek\n", rova = "I  ROVA 5.12\r\nF Latitude Longitude Date Time S Comment\r\n";
    for (int i = 0; i < 40000; ++i) {
        olexLf += std::to_string(3600 + i % 997) + "." + std::to_string(i % 89) + " " + std::to_string(300 + i % 991) +
                  ".25 " + std::to_string(1262304000 + 7 * i) + " Brunsirkel\n";
        rova += "T N60" + std::to_string(10 + i % 50) + ".5 E005" + std::to_string(10 + i % 40) + ".25 01/01/10 00:" +
                std::to_string(10 + i % 50) + ":00 0\r\n";
    }
    std::string olexCrLf;
    for (char ch : olexLf) {
        if (ch == '\n') olexCrLf += '\r';
        olexCrLf += ch;
    }
    TempDir dir;
    WriteFile(dir / "lf.olx", olexLf);
    WriteFile(dir / "crlf.olx", olexCrLf);
    WriteFile(dir / "in.gz", Gzip(olexLf));
    WriteFile(dir / "in.gps", rova);
    ASSERT_GT(ReadFile(dir / "in.gz").size(), 300000u);  // many blocks of compressed input

    {
        Job run;
        run.ctx.limits.ProgressSeconds = 0;
        ASSERT_EQ(OlexToRova(run.ctx, dir / "lf.olx", dir / "out.gps").code, rc::OK);
        // The texts of a plain source are as they always were; a share goes with each percentage.
        ASSERT_GE(run.ui.progress.size(), 50u);
        EXPECT_EQ(run.ui.progress.front(), "Reading File. Please Wait.");
        EXPECT_EQ(run.ui.progress.back(), "Finalising data.");
        ExpectShares(run.ui.shares, run.ui.progress.size() - 1, "plain LF");
        for (std::size_t i = 1; i < run.ui.progressCalls.size(); i += 2)
            EXPECT_EQ(run.ui.progressCalls[i].substr(0, 6), "share ") << i;
    }
    {
        Job run;
        run.ctx.limits.ProgressSeconds = 0;
        ASSERT_EQ(OlexToRova(run.ctx, dir / "crlf.olx", dir / "out.gps").code, rc::OK);
        EXPECT_EQ(run.ui.progress, std::vector<std::string>{"Reading File. Please Wait."});  // no percentage, as always
        ExpectShares(run.ui.shares, 10, "plain CR LF");
    }
    {
        Job run;
        run.ctx.limits.ProgressSeconds = 0;
        ASSERT_EQ(OlexToRova(run.ctx, dir / "in.gz", dir / "out.gps").code, rc::OK);
        EXPECT_EQ(run.ui.progress.front(), "Reading File. Please Wait.");
        ExpectPercentTexts(run.ui.progress, 1, "gzip");
        ExpectShares(run.ui.shares, 3, "gzip");
        EXPECT_EQ(run.ui.shares.size(), run.ui.progress.size() - 1);
    }
    {
        Job run;
        run.ctx.limits.ProgressSeconds = 0;
        ASSERT_EQ(RovaToOlex(run.ctx, dir / "in.gps", dir / "out.olx").code, rc::OK);
        ExpectPercentTexts(run.ui.progress, 0, "rova");
        ExpectShares(run.ui.shares, 3, "rova");
        EXPECT_EQ(run.ui.shares.size(), run.ui.progress.size());
    }
    {
        // With a least time between reports longer than any run, only the
        // first and the last are made, and the last is still 1. (A real time
        // such as the usual quarter second would make this depend on the
        // machine's speed.)
        Job run;
        run.ctx.limits.ProgressSeconds = 1e6;
        ASSERT_EQ(RovaToOlex(run.ctx, dir / "in.gps", dir / "out.olx").code, rc::OK);
        ASSERT_FALSE(run.ui.shares.empty());
        EXPECT_LE(run.ui.shares.size(), 3u);
        EXPECT_EQ(run.ui.shares.back(), 1.0);
    }
}

}  // namespace
}  // namespace dedevuru
