// What both directions of a run share, one table over both: a missing or
// unreadable source, a target that cannot be opened or written, and the
// overwrite question. The same case ends with the same code, message and
// reason in either direction.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "convert/runs.h"
#include "test_olex_helpers.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

namespace fs = std::filesystem;
using testing::FileExists;
using testing::ReadFile;
using testing::ScriptedFrontEnd;
using testing::TempDir;
using testing::WriteFile;

// One direction with the source and target kinds it is run on.
struct Direction {
    const char* name;
    bool toOlex;
    bool gzipSource;      // an Olex source in gzip
    const char* source;   // file names
    const char* target;
    // A source with points: `lines` waypoints.
    std::string (*content)(int lines);
    // The first bytes every written target starts with.
    const char* written;
};

std::string OlexSource(int lines) {
    std::string s = "Rute uten navn\nPlottsett 8\n";
    for (int i = 0; i < lines; ++i) s += std::to_string(3600 + i % 60) + ".5 600.25 1262304000 Anker\n";
    return s;
}

std::string RovaSource(int lines) {
    // Idents of 6 columns after "I  ROVA".
    std::string s = "I  ROVA\r\n";
    for (int i = 0; i < lines; ++i) {
        const std::string number = std::to_string(i % 10000);
        s += "W P" + std::string(4 - number.size(), '0') + number + "  N5830.500 E01005.250 m o A comment\r\n";
    }
    return s;
}

const Direction kDirections[] = {
    {"OlexToRova", false, false, "src.olx", "out.gps", OlexSource, "H  SOFTWARE"},
    {"OlexGzipToRova", false, true, "src.gz", "out.gps", OlexSource, "H  SOFTWARE"},
    {"RovaToOlex", true, false, "src.gps", "out.olx", RovaSource, "Rute uten navn"},
    {"RovaToOlexGzip", true, false, "src.gps", "out.gz", RovaSource, "\x1F\x8B"},
};

class BothRuns : public ::testing::TestWithParam<Direction> {
protected:
    ScriptedFrontEnd ui;
    FixedClock clock{0};
    Context ctx{ui, clock};
    TempDir dir;

    const Direction& d() const { return GetParam(); }
    std::string Source() const { return dir / d().source; }
    void WriteSource(int lines = 3) {
        const std::string text = d().content(lines);
        WriteFile(Source(), d().gzipSource ? testing::Gzip(text) : text);
    }
    RunResult Run(const std::string& source, const std::string& target) {
        return d().toOlex ? RovaToOlex(ctx, source, target) : OlexToRova(ctx, source, target);
    }
};

TEST_P(BothRuns, AMissingSourceSaysSoTheSameWay) {
    const std::string missing = dir / d().source;
    const RunResult r = Run(missing, dir / d().target);
    EXPECT_EQ(r.code, rc::SourceOpen);
    EXPECT_EQ(r.reason, "the file does not exist");
    EXPECT_EQ(r.line, 0u);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"File does not exist:\r\n" + missing});
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(ui.progress.empty());
    EXPECT_FALSE(FileExists(dir / d().target));
}

TEST_P(BothRuns, AFolderIsNoSource) {
    const std::string folder = dir / d().source;
    fs::create_directory(folder);
    const RunResult r = Run(folder, dir / d().target);
    EXPECT_EQ(r.code, rc::SourceOpen);
    EXPECT_EQ(r.reason, "Is a directory");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Could not open the file:\r\n" + folder + "\r\nIs a directory"});
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_FALSE(FileExists(dir / d().target));
}

TEST_P(BothRuns, ATargetThatCannotBeOpenedSaysWhy) {
    WriteSource();
    fs::create_directory(dir / "folder");
    struct Case {
        std::string target;
        std::string reason;
    } cases[] = {
        {dir / ("no-such-folder/" + std::string(d().target)), "No such file or directory"},
        {dir / "folder", "Is a directory"},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        const RunResult r = Run(Source(), c.target);
        EXPECT_EQ(r.code, rc::TargetOpen) << c.target;
        EXPECT_EQ(r.reason, c.reason) << c.target;
        EXPECT_EQ(ui.messages, std::vector<std::string>{"Could not open target file\r\n" + c.target + "\r\n" + c.reason});
        EXPECT_TRUE(ui.questions.empty()) << c.target;  // a folder is no file to overwrite
        EXPECT_TRUE(ui.progress.empty()) << c.target;
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
}

TEST_P(BothRuns, TheSourceUnderAnotherNameIsNoTarget) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need extra rights on Windows; the Windows identity tests use hard links";
#endif
    WriteSource();
    const std::string before = ReadFile(Source());
    fs::create_symlink(Source(), dir / "link");
    fs::create_hard_link(Source(), dir / "hard");
    ctx.convert.OverwriteAll = true;
    for (const std::string& target : {Source(), dir / "link", dir / "hard"}) {
        ui.messages.clear();
        const RunResult r = Run(Source(), target);
        EXPECT_EQ(r.code, rc::TargetOpen) << target;
        EXPECT_EQ(r.reason, "It is the source file " + Source() + " itself.") << target;
        EXPECT_EQ(ui.messages, std::vector<std::string>{"Could not open target file\r\n" + target + "\r\n" + r.reason});
        EXPECT_TRUE(ui.questions.empty());  // refused before the overwrite question
        EXPECT_EQ(ReadFile(Source()), before);
    }
}

TEST_P(BothRuns, AWriteFailureIsTheTargetsWithTheReason) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    ctx.convert.OverwriteAll = true;
    // Small: the failure shows when the target is closed; large: while reading.
    for (int lines : {3, 20000}) {
        ui.messages.clear();
        WriteSource(lines);
        const RunResult r = Run(Source(), "/dev/full");
        EXPECT_EQ(r.code, rc::TargetOpen) << lines;  // the target failed, not the source
        EXPECT_EQ(r.reason, "No space left on device") << lines;
        EXPECT_EQ(ui.messages,
                  std::vector<std::string>{"Could not write target file:\r\n/dev/full\r\nNo space left on device"})
            << lines;
    }
}

TEST_P(BothRuns, TheOverwriteQuestionRoutesTheRun) {
    WriteSource();
    const std::string target = dir / d().target;
    ctx.convert.OverwriteButtons = btnYes | btnNo | btnAll;

    // No: the target stays as it was and reading never starts.
    WriteFile(target, "keep me");
    EXPECT_EQ(Run(Source(), target).code, rc::Cancelled);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text, "Overwrite existing target file?\r\n" + target);
    EXPECT_EQ(ui.questions[0].buttons, static_cast<unsigned>(btnYes | btnNo | btnAll));
    EXPECT_EQ(ui.questions[0].helpTopic, kHelpTopicConvert);
    EXPECT_EQ(ReadFile(target), "keep me");
    EXPECT_TRUE(ui.progress.empty());
    EXPECT_FALSE(ctx.convert.OverwriteAll);

    // Yes: replaced, and the next run asks again.
    ui.answers = {Answer::Yes, Answer::Yes};
    EXPECT_EQ(Run(Source(), target).code, rc::OK);
    EXPECT_EQ(ReadFile(target).rfind(d().written, 0), 0u);
    EXPECT_FALSE(ctx.convert.OverwriteAll);
    WriteFile(target, "old");
    EXPECT_EQ(Run(Source(), target).code, rc::OK);
    EXPECT_EQ(ui.questions.size(), 3u);
    EXPECT_EQ(ReadFile(target).rfind(d().written, 0), 0u);

    // All: later existing targets of the same Convert are replaced unasked.
    ui.answers = {Answer::All};
    WriteFile(target, "old");
    const std::string second = dir / ("second" + std::string(d().target));
    WriteFile(second, "old");
    EXPECT_EQ(Run(Source(), target).code, rc::OK);
    EXPECT_TRUE(ctx.convert.OverwriteAll);
    EXPECT_EQ(Run(Source(), second).code, rc::OK);
    EXPECT_EQ(ui.questions.size(), 4u);
    EXPECT_EQ(ReadFile(second).rfind(d().written, 0), 0u);

    // No target yet: no question.
    ctx.convert.OverwriteAll = false;
    EXPECT_EQ(Run(Source(), dir / ("new" + std::string(d().target))).code, rc::OK);
    EXPECT_EQ(ui.questions.size(), 4u);
    EXPECT_TRUE(ui.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Runs, BothRuns, ::testing::ValuesIn(kDirections),
                         [](const ::testing::TestParamInfo<Direction>& run) { return std::string(run.param.name); });

}  // namespace
}  // namespace dedevuru
