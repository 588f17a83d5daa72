// The Convert action with scripted answers and stand-in runs: refusal of equal
// extensions, file lists, batch naming, counting, the error prompt and the
// outcome text. Also the return-code texts and the path rules.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "convert/driver.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

using testing::ScriptedFrontEnd;
using testing::TempDir;
using testing::WriteFile;

// The waypoint limit is told with the limit in force; a code without a text
// of its own is told as unknown, not as success.
TEST(ReturnCodes, LimitAndUnknownCodes) {
    EXPECT_EQ(ReturnCodeText(100, 2), "Number of waypoints exceeds limit (2) - file truncated.");
    for (int32_t unknown : {-7, 2, 13, 99, 103, 105})
        EXPECT_EQ(ReturnCodeText(unknown), "Unknown error.") << unknown;
}

TEST(Paths, FolderExtensionAndStripExt) {
    struct Case {
        const char* path;
        const char* folder;
        const char* ext;
        const char* stripped;
    } cases[] = {
        {"track.gps", "", ".gps", "track"},
        {"a.verylongext", "", ".verylongext", "a.v"},
        {"dir.x/name", "dir.x/", "", "dir.x/name"},
        {"/data/trip1.gz", "/data/", ".gz", "/data/trip1"},
        {"/data/trip.tar.gz", "/data/", ".gz", "/data/trip.tar"},
        {"noext", "", "", "noext"},
        {".hidden", "", ".hidden", ""},
        {"out/*.gps", "out/", ".gps", "out/*"},
        {"name.", "", ".", "name"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
        EXPECT_EQ(ExtensionOf(c.path), c.ext) << c.path;
        EXPECT_EQ(StripExt(c.path), c.stripped) << c.path;
    }
    EXPECT_TRUE(SameExtension("a.GZ", "b.gz"));
    EXPECT_TRUE(SameExtension("a", "dir.d/b"));
    EXPECT_FALSE(SameExtension("a.gz", "a.gps"));
}

TEST(FileList, WildcardsFilesOnlyInNameOrder) {
    EXPECT_TRUE(WildcardMatch("*.gz", "TRIP.GZ"));
    EXPECT_TRUE(WildcardMatch("t?ip*", "trip1.gz"));
    EXPECT_FALSE(WildcardMatch("t?ip", "tip"));
    EXPECT_TRUE(WildcardMatch("*", ""));
    EXPECT_TRUE(WildcardMatch("a*b*c", "aXXbYYbc"));
    EXPECT_FALSE(WildcardMatch("a*b*c", "aXXbYYb"));
    EXPECT_FALSE(WildcardMatch("\xE5*", "\xC5x"));  // only a-z fold

    TempDir dir;
    for (const char* n : {"b.gz", "A.GZ", "c.gps", "a.gz.bak"}) WriteFile(dir / n, "x");
    std::filesystem::create_directory(dir / "folder.gz");
    EXPECT_EQ(MatchingFiles(dir / "*.gz"), (std::vector<std::string>{"A.GZ", "b.gz"}));
    EXPECT_EQ(MatchingFiles(dir / "*.*"), (std::vector<std::string>{"A.GZ", "a.gz.bak", "b.gz", "c.gps"}));
    EXPECT_EQ(MatchingFiles(dir / "c.gps"), (std::vector<std::string>{"c.gps"}));
    EXPECT_TRUE(MatchingFiles(dir / "nothing*").empty());
    EXPECT_TRUE(MatchingFiles(dir / "folder.gz").empty());
    EXPECT_TRUE(MatchingFiles(dir.str()).empty());
    EXPECT_TRUE(MatchingFiles(dir / "missing/*.gz").empty());
}

// Stand-in runs: record each call and return the code scripted for the
// source's file name (0 when none). An existing target asks the overwrite
// question the way the real runs do.
struct FakeRuns {
    struct Call {
        std::string source, target;
        bool toOlex;
    };
    std::vector<Call> calls;
    std::map<std::string, int32_t> codes;
    struct Reason {
        std::string text;
        uint64_t line = 0;
    };
    std::map<std::string, Reason> reasons;  // what a run says about its failure

    RunResult Run(Context& ctx, const std::string& s, const std::string& t, bool toOlex) {
        calls.push_back({s, t, toOlex});
        if (testing::FileExists(t) && !ctx.convert.OverwriteAll) {
            Answer a = ctx.ui.Question("Overwrite existing target file?\r\n" + t, ctx.convert.OverwriteButtons,
                                        kHelpTopicConvert);
            if (a == Answer::No) return rc::Cancelled;
            if (a == Answer::All) ctx.convert.OverwriteAll = true;
        }
        auto it = codes.find(FileNamePart(s));
        int32_t code = it == codes.end() ? 0 : it->second;
        if (code <= 0) WriteFile(t, "converted");
        if (auto r = reasons.find(FileNamePart(s)); r != reasons.end())
            return RunResult(code, r->second.text, r->second.line);
        return code;
    }
    ConvertRuns Runs() {
        return {[this](Context& c, const std::string& s, const std::string& t) { return Run(c, s, t, false); },
                [this](Context& c, const std::string& s, const std::string& t) { return Run(c, s, t, true); }};
    }
};

class ConvertAction : public ::testing::Test {
protected:
    ScriptedFrontEnd ui;
    FixedClock clock{45000};
    Context ctx{ui, clock};
    FakeRuns fake;
    TempDir dir;
};

TEST_F(ConvertAction, EqualExtensionsAreRefused) {
    for (auto [s, t] : std::vector<std::pair<std::string, std::string>>{{"a.GZ", "b.gz"}, {"a", "b"}}) {
        ConvertOutcome out = Convert(ctx, dir / s, dir / t, fake.Runs());
        EXPECT_TRUE(out.refused);
        EXPECT_TRUE(out.text.empty());
    }
    EXPECT_EQ(ui.messages, (std::vector<std::string>(2, kSameExtensionMessage)));
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(ConvertAction, SingleModeOutcomes) {
    WriteFile(dir / "good.gz", "x");
    WriteFile(dir / "bad.gz", "x");
    WriteFile(dir / "odd.gz", "x");
    fake.codes = {{"bad.gz", 12}, {"odd.gz", -2}};
    struct Case {
        const char* source;
        const char* text;
        bool red;
        int32_t code;
        std::size_t runs;
    } cases[] = {
        {"good.gz", "File Converted OK.", false, 0, 1},
        {"bad.gz", "Source file format error.", true, 12, 1},
        {"odd.gz", "Some symbols unrecognised and set to default.", false, -2, 1},
        // No file at the source path: nothing runs and code 11's text is shown.
        {"missing.gz", "Could not open source file.", true, 11, 0},
    };
    for (const Case& c : cases) {
        fake.calls.clear();
        ConvertOutcome out = Convert(ctx, dir / c.source, dir / "out.gps", fake.Runs());
        EXPECT_FALSE(out.refused);
        EXPECT_EQ(out.text, c.text) << c.source;
        EXPECT_EQ(out.red, c.red) << c.source;
        EXPECT_EQ(out.last.code, c.code) << c.source;
        ASSERT_EQ(fake.calls.size(), c.runs) << c.source;
        if (c.runs) {
            EXPECT_EQ(fake.calls[0].source, dir / c.source);
            EXPECT_EQ(fake.calls[0].target, dir / "out.gps");
            EXPECT_FALSE(fake.calls[0].toOlex);
        }
        std::filesystem::remove(dir / "out.gps");
    }
    // The direction follows ToOlex.
    ctx.settings.ToOlex = true;
    WriteFile(dir / "r.gps", "x");
    Convert(ctx, dir / "r.gps", dir / "r.gz", fake.Runs());
    EXPECT_TRUE(fake.calls.back().toOlex);
    EXPECT_TRUE(ui.progress.back().empty());
}

// No file at the source path, or something that is no file (a folder, a
// pipe): nothing runs, and the message says which.
TEST_F(ConvertAction, MissingSourceIsNamed) {
    std::filesystem::create_directory(dir / "folder.gz");
    struct Case {
        const char* source;
        std::string message;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"missing.gz", "File does not exist:\r\n" + dir / "missing.gz", "the file does not exist"},
        {"folder.gz", "Could not open the file:\r\n" + dir / "folder.gz" + "\r\nIs a directory", "Is a directory"},
    };
#ifndef _WIN32
    ASSERT_EQ(::mkfifo((dir / "pipe.gz").c_str(), 0600), 0);
    cases.push_back({"pipe.gz", "Could not open the file:\r\n" + dir / "pipe.gz" + "\r\nit is not a regular file",
                     "it is not a regular file"});
#endif
    for (const Case& c : cases) {
        ui.messages.clear();
        ConvertOutcome out = Convert(ctx, dir / c.source, dir / "out.gps", fake.Runs());
        EXPECT_EQ(out.text, "Could not open source file.") << c.source;
        EXPECT_EQ(ui.messages, std::vector<std::string>{c.message}) << c.source;
        ASSERT_EQ(out.files.size(), 1u) << c.source;
        EXPECT_EQ(out.files[0].result.reason, c.reason) << c.source;
    }
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(ConvertAction, EachConvertForgetsTheTargetsOfTheLastOne) {
    WriteFile(dir / "a.gz", "x");
    ctx.convert.WrittenTargets.insert({1, 2});
    bool emptyInRun = false;
    ConvertRuns runs = fake.Runs();
    runs.olexToRova = [&](Context& c, const std::string&, const std::string&) {
        emptyInRun = c.convert.WrittenTargets.empty();
        return rc::OK;
    };
    Convert(ctx, dir / "a.gz", dir / "a.gps", runs);
    EXPECT_TRUE(emptyInRun);
}

TEST_F(ConvertAction, SingleModeAnswerNoIsCancelledInBlack) {
    WriteFile(dir / "a.gz", "x");
    WriteFile(dir / "a.gps", "old");
    ui.answers = {Answer::No};
    ConvertOutcome out = Convert(ctx, dir / "a.gz", dir / "a.gps", fake.Runs());
    EXPECT_EQ(out.text, "Conversion Cancelled.");
    EXPECT_FALSE(out.red);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].buttons, btnYes | btnNo);
    EXPECT_EQ(testing::ReadFile(dir / "a.gps"), "old");
}

TEST_F(ConvertAction, BatchNamesTargetsFromTheListedNames) {
    TempDir out;
    for (const char* n : {"trip1.gz", "trip2.GZ", "x.verylongext", "skip.txt"}) WriteFile(dir / n, "x");
    ctx.settings.BatchMode = true;
    ConvertOutcome o = Convert(ctx, dir / "*.gz", out / "*.gps", fake.Runs());
    ASSERT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(fake.calls[0].source, dir / "trip1.gz");
    EXPECT_EQ(fake.calls[0].target, out / "trip1.gps");
    EXPECT_EQ(fake.calls[1].source, dir / "trip2.GZ");
    EXPECT_EQ(fake.calls[1].target, out / "trip2.gps");
    EXPECT_EQ(o.text, "2 Files Converted OK.");

    fake.calls.clear();
    o = Convert(ctx, dir / "*.verylongext", out / "*.gps", fake.Runs());
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].target, out / "x.v.gps");  // only the last 10 characters of the extension go
    EXPECT_EQ(o.text, "1 File Converted OK.");

    o = Convert(ctx, dir / "*.none", out / "*.gps", fake.Runs());
    EXPECT_EQ(o.text, "0 Files Converted OK.");
    EXPECT_FALSE(o.red);
    EXPECT_FALSE(o.ran);
}

TEST_F(ConvertAction, BatchOverwriteButtonsAndAll) {
    TempDir out;
    for (const char* n : {"a.gz", "b.gz", "c.gz"}) {
        WriteFile(dir / n, "x");
        WriteFile(out / (std::string(n, 1) + ".gps"), "old");
    }
    ctx.settings.BatchMode = true;
    ui.answers = {Answer::All};
    ConvertOutcome o = Convert(ctx, dir / "*.gz", out / "*.gps", fake.Runs());
    ASSERT_EQ(ui.questions.size(), 1u);  // All holds for the rest of this Convert
    EXPECT_EQ(ui.questions[0].buttons, btnYes | btnNo | btnAll);
    EXPECT_EQ(ui.questions[0].helpTopic, kHelpTopicConvert);
    EXPECT_EQ(o.text, "3 Files Converted OK.");
    // The next Convert asks again.
    ui.answers = {Answer::No, Answer::Yes, Answer::No};
    o = Convert(ctx, dir / "*.gz", out / "*.gps", fake.Runs());
    EXPECT_EQ(ui.questions.size(), 4u);
    EXPECT_EQ(o.text, "1 File Converted OK.");
    // A batch of one file offers Yes and No only.
    ui.answers = {Answer::Yes};
    Convert(ctx, dir / "a.gz", out / "*.gps", fake.Runs());
    EXPECT_EQ(ui.questions.back().buttons, btnYes | btnNo);
}

// The prompt says what the code's text cannot: the reason of this file's
// failure, never one left from the file before.
TEST_F(ConvertAction, BatchErrorPromptNamesTheReason) {
    TempDir out;
    for (const char* n : {"a.gz", "b.gz"}) WriteFile(dir / n, "x");
    fake.codes = {{"a.gz", 11}, {"b.gz", 11}};
    fake.reasons = {{"a.gz", {"not a number", 7}}};
    ctx.settings.BatchMode = true;
    ui.answers = {Answer::OK, Answer::OK};
    Convert(ctx, dir / "*.gz", out / "*.gps", fake.Runs());
    ASSERT_EQ(ui.questions.size(), 2u);
    EXPECT_EQ(ui.questions[0].text, "Could not open source file.\r\nLine 7: not a number\r\n\r\nSource = " + dir / "a.gz" +
                                        "\r\nTarget = " + out / "a.gps");
    EXPECT_EQ(ui.questions[1].text,
              "Could not open source file.\r\n\r\nSource = " + dir / "b.gz" + "\r\nTarget = " + out / "b.gps");
}

// Each file's end travels in the outcome: its names, code, reason and line.
// A front end that tells the reasons itself hears of each failed file once,
// before its prompt, which then leaves the reason out.
TEST_F(ConvertAction, EachFileEndsWithItsOwnResult) {
    TempDir out;
    for (const char* n : {"a.gz", "b.gz", "c.gz"}) WriteFile(dir / n, "x");
    fake.codes = {{"a.gz", rc::SourceOpen}, {"b.gz", rc::OK}, {"c.gz", rc::TargetOpen}};
    fake.reasons = {{"a.gz", {"not a number", 7}}, {"c.gz", {"Permission denied", 0}}};
    ctx.settings.BatchMode = true;
    ui.answers = {Answer::OK, Answer::OK};
    ConvertRuns runs = fake.Runs();
    std::vector<std::string> told;
    runs.failed = [&](const FileResult& f) {
        told.push_back(FileNamePart(f.source) + " " + std::to_string(f.result.code) + " " + f.result.reason);
        EXPECT_EQ(ui.questions.size(), told.size() - 1);  // before the file's prompt
    };
    ConvertOutcome o = Convert(ctx, dir / "*.gz", out / "*.gps", runs);
    ASSERT_EQ(o.files.size(), 3u);
    EXPECT_EQ(o.files[0].source, dir / "a.gz");
    EXPECT_EQ(o.files[0].target, out / "a.gps");
    EXPECT_EQ(o.files[0].result.code, rc::SourceOpen);
    EXPECT_EQ(o.files[0].result.reason, "not a number");
    EXPECT_EQ(o.files[0].result.line, 7u);
    EXPECT_EQ(o.files[1].result.code, rc::OK);
    EXPECT_EQ(o.files[1].result.reason, "");
    EXPECT_EQ(o.files[2].target, out / "c.gps");
    EXPECT_EQ(o.files[2].result.code, rc::TargetOpen);
    EXPECT_EQ(o.files[2].result.reason, "Permission denied");
    EXPECT_EQ(o.files[2].result.line, 0u);
    EXPECT_EQ(told, (std::vector<std::string>{"a.gz 11 not a number", "c.gz 21 Permission denied"}));
    ASSERT_EQ(ui.questions.size(), 2u);
    EXPECT_EQ(ui.questions[0].text,
              "Could not open source file.\r\n\r\nSource = " + dir / "a.gz" + "\r\nTarget = " + out / "a.gps");
}

// A source that matches no file is a result too, with the reason the runs
// give for a missing source.
TEST_F(ConvertAction, AMissingSourceIsAResult) {
    ConvertOutcome o = Convert(ctx, dir / "missing.gz", dir / "out.gps", fake.Runs());
    ASSERT_EQ(o.files.size(), 1u);
    EXPECT_EQ(o.files[0].source, dir / "missing.gz");
    EXPECT_EQ(o.files[0].result.code, rc::SourceOpen);
    EXPECT_EQ(o.files[0].result.reason, "the file does not exist");
}

TEST_F(ConvertAction, TheRealRunsGiveTheLineAndReasonToThePrompt) {
    TempDir out;
    WriteFile(dir / "bad.olx", "Rute uten navn\r\nPlottsett 8\r\n36x0.0 600.0 1262304000 Anker\r\n");
    ctx.settings.BatchMode = true;
    ui.answers = {Answer::OK};
    Convert(ctx, dir / "*.olx", out / "*.gps", DefaultRuns());
    ASSERT_EQ(ui.questions.size(), 1u);
    const std::string& text = ui.questions[0].text;
    // A bad line before any point is a failure of the source, with its reason.
    EXPECT_EQ(text.rfind("Could not open source file.\r\nLine 3: '36x0.0' is not a valid floating point value", 0), 0u)
        << text;
    std::string reasonLine = text.substr(0, text.find("\r\n\r\nSource = "));
    EXPECT_NE(reasonLine.find("36x0.0"), std::string::npos) << text;
}

TEST_F(ConvertAction, BatchErrorPrompt) {
    TempDir out;
    for (const char* n : {"a.gz", "b.gz", "c.gz", "d.gz"}) WriteFile(dir / n, "x");
    fake.codes = {{"a.gz", 12}, {"b.gz", -2}, {"c.gz", 11}};
    ctx.settings.BatchMode = true;

    // OK goes on; the -2 run is counted, and shown as a warning, not prompted.
    ui.answers = {Answer::OK, Answer::OK};
    ConvertOutcome o = Convert(ctx, dir / "*.gz", out / "*.gps", fake.Runs());
    ASSERT_EQ(ui.questions.size(), 2u);
    ASSERT_EQ(ui.warnings.size(), 1u);
    EXPECT_EQ(ui.questions[0].text,
              "Source file format error.\r\n\r\nSource = " + dir / "a.gz" + "\r\nTarget = " + out / "a.gps");
    EXPECT_EQ(ui.questions[0].buttons, btnOK | btnAbort | btnAll);
    EXPECT_EQ(ui.questions[0].helpTopic, kHelpTopicConvert);
    EXPECT_EQ(fake.calls.size(), 4u);
    EXPECT_EQ(o.text, "2 Files Converted OK.");
    EXPECT_EQ(ctx.convert.ConvertedCount, 2);
    EXPECT_EQ(o.failedCount, 2);
    EXPECT_EQ(o.lastFailed.code, rc::SourceOpen);

    // Abort converts no further file.
    ui.questions.clear();
    fake.calls.clear();
    std::filesystem::remove_all(out.str());
    std::filesystem::create_directory(out.str());
    ui.answers = {Answer::Abort};
    o = Convert(ctx, dir / "*.gz", out / "*.gps", fake.Runs());
    EXPECT_EQ(fake.calls.size(), 1u);
    EXPECT_TRUE(o.aborted);
    EXPECT_EQ(o.text, "0 Files Converted OK.");

    // All converts the rest without further prompts or warnings.
    ui.questions.clear();
    ui.warnings.clear();
    fake.calls.clear();
    ui.answers = {Answer::All};
    o = Convert(ctx, dir / "*.gz", out / "*.gps", fake.Runs());
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_TRUE(ui.warnings.empty());
    EXPECT_EQ(fake.calls.size(), 4u);
    EXPECT_EQ(o.text, "2 Files Converted OK.");
}

// A file that ends with a notice was written: a batch counts it and names
// it with its notice. A refused overwrite and a cancel convert nothing.
TEST_F(ConvertAction, BatchCountsNoticesButNotCancels) {
    TempDir out;
    for (const char* n : {"a.gz", "b.gz", "c.gz", "d.gz", "e.gz"}) WriteFile(dir / n, "x");
    WriteFile(out / "e.gps", "old");  // its overwrite question is answered No
    fake.codes = {{"a.gz", -2}, {"b.gz", -3}, {"c.gz", -1}};
    ctx.settings.BatchMode = true;
    ui.answers = {Answer::No};
    ConvertOutcome o = Convert(ctx, dir / "*.gz", out / "*.gps", fake.Runs());
    EXPECT_EQ(fake.calls.size(), 5u);
    EXPECT_EQ(o.text, "3 Files Converted OK.");  // a, b and d
    EXPECT_EQ(o.failedCount, 0);
    EXPECT_EQ(ui.questions.size(), 1u);  // the overwrite question alone
    EXPECT_EQ(ui.warnings,
              (std::vector<std::string>{"Some symbols unrecognised and set to default.\r\n\r\nSource = " + dir / "a.gz" +
                                            "\r\nTarget = " + out / "a.gps",
                                        "Points without a readable position were left out.\r\n\r\nSource = " +
                                            dir / "b.gz" + "\r\nTarget = " + out / "b.gps"}));
    EXPECT_EQ(testing::ReadFile(out / "e.gps"), "old");

    // A front end that tells the notices at the end gets none per file; the
    // outcome still holds every file's code.
    TempDir out2;
    WriteFile(out2 / "e.gps", "old");
    ui.warnings.clear();
    ui.answers = {Answer::No};
    ConvertRuns atEnd = fake.Runs();
    atEnd.batchNoticesAtEnd = true;
    o = Convert(ctx, dir / "*.gz", out2 / "*.gps", atEnd);
    EXPECT_EQ(o.text, "3 Files Converted OK.");
    EXPECT_TRUE(ui.warnings.empty());
    ASSERT_EQ(o.files.size(), 5u);
    EXPECT_EQ(o.files[0].result.code, -2);
    EXPECT_EQ(o.files[1].result.code, -3);
}

TEST_F(ConvertAction, ListIsTakenOnce) {
    for (const char* n : {"a.gz", "b.gz"}) WriteFile(dir / n, "x");
    ctx.settings.BatchMode = true;
    // A run that writes a new file matching the pattern into the source
    // folder does not extend the batch.
    fake.codes.clear();
    auto runs = fake.Runs();
    runs.olexToRova = [&](Context& c, const std::string& s, const std::string& t) {
        WriteFile(s + ".new.gz", "late");
        return fake.Run(c, s, t, false);
    };
    ConvertOutcome o = Convert(ctx, dir / "*.gz", dir / "*.gps", runs);
    EXPECT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(o.text, "2 Files Converted OK.");
}

TEST_F(ConvertAction, NoSecondConvertInsideARun) {
    WriteFile(dir / "a.gz", "x");
    ConvertOutcome inner;
    auto runs = fake.Runs();
    runs.olexToRova = [&](Context& c, const std::string& s, const std::string& t) {
        inner = Convert(c, s, t, fake.Runs());
        return 0;
    };
    ConvertOutcome outer = Convert(ctx, dir / "a.gz", dir / "a.gps", runs);
    EXPECT_TRUE(inner.refused);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(outer.text, "File Converted OK.");
    EXPECT_FALSE(ctx.convert.Converting);
}

TEST_F(ConvertAction, CancelStopsBeforeTheNextFile) {
    for (const char* n : {"a.gz", "b.gz", "c.gz"}) WriteFile(dir / n, "x");
    std::atomic<bool> cancel{false};
    ctx.convert.CancelFlag = &cancel;
    auto runs = fake.Runs();
    // The second run is stopped from outside while it works.
    runs.olexToRova = [&](Context& c, const std::string& s, const std::string& t) -> RunResult {
        if (fake.calls.size() == 1) {
            cancel = true;
            fake.calls.push_back({s, t, false});
            return rc::Cancelled;
        }
        return fake.Run(c, s, t, false);
    };
    ctx.settings.BatchMode = true;
    ConvertOutcome o = Convert(ctx, dir / "*.gz", dir / "*.gps", runs);
    EXPECT_EQ(fake.calls.size(), 2u);
    EXPECT_TRUE(o.cancelled);
    EXPECT_EQ(o.text, "1 File Converted OK.");
    EXPECT_FALSE(testing::FileExists(dir / "c.gps"));

    // Single mode: a flag already set runs nothing and says so in black.
    fake.calls.clear();
    ctx.settings.BatchMode = false;
    o = Convert(ctx, dir / "a.gz", dir / "z.gps", fake.Runs());
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(o.cancelled);
    EXPECT_EQ(o.text, "Conversion Cancelled.");
    EXPECT_FALSE(o.red);
    EXPECT_EQ(o.last.code, rc::Cancelled);
}

}  // namespace
}  // namespace dedevuru
