// The Convert action through the window's logic: refused pairs, the result
// line's text, colour and steps, the overwrite question and the batch error
// prompt with injected answers, the controls while a Convert runs, cancel,
// a close during a Convert, and the texts of the core's messages.
#include "fakeshell.h"

namespace dedevuru::windowtest {
namespace {

// Runs that return the given codes in turn and record their sources.
struct Runs {
    explicit Runs(std::vector<int32_t> c = {}) : codes(std::move(c)) {}
    std::vector<int32_t> codes;
    std::vector<std::string> sources;
    // The function keeps a pointer to this object, so the Runs must stay alive and in place as
    // long as a Convert may call it.
    RunFn fn() {
        return [this](Context&, const std::string& s, const std::string&) {
            sources.push_back(s);
            // The source was added just before, so the size less one is this call's index: the
            // first call gives codes[0]. More runs than codes makes at() throw, so an unexpected
            // extra run does not pass unnoticed.
            return codes.at(sources.size() - 1);
        };
    }
};

void EnterPaths(Window& w, const std::string& source, const std::string& target) {
    // The source goes in first because the logic is told of it and may react; the target is stored
    // afterwards, so the test's text is the one that stands.
    w.type(Box::Source, source);
    w.type(Box::Target, target);
}

// A source that exists (the Convert lists it) and a target beside it.
void EnterPaths(Window& w) {
    // One byte is enough, as the tests that use this pair replace the conversion itself. The
    // extensions suit the default direction, which calls olexToRova.
    WriteFile(w.dir / "x.gz", "x");
    EnterPaths(w, w.dir / "x.gz", w.dir / "y.gps");
}

TEST(Convert, EqualExtensionsAreRefusedBeforeAnyWork) {
    Window w;
    Runs runs;
    // Must be set before open(), which creates the logic from deps.
    w.deps.runs.olexToRova = runs.fn();
    w.open();
    // The extensions differ in case alone and still count as equal. Neither file exists, yet the
    // complaint is about the extensions, so that check comes first.
    EnterPaths(w, "/a/x.GZ", "/b/y.gz");
    w.logic->convert();
    EXPECT_TRUE(runs.sources.empty());
    ASSERT_EQ(w.shell.shown.size(), 1u);
    EXPECT_EQ(w.shell.shown[0].kind, Shown::Message);
    EXPECT_EQ(w.shell.shown[0].text, "The file extensions of both source and target file cannot be the same!");
    EXPECT_EQ(w.shell.result, ResultLine{});
    EXPECT_EQ(w.logic->resultTop(), kResultHomeTop);
    EXPECT_FALSE(w.shell.busy);
    EXPECT_FALSE(w.logic->converting());
}

TEST(Convert, ResultLineTextColourAndSteps) {
    Window w;
    Runs runs{{0, 12, -2, 100, 102, 0}};
    w.deps.runs.olexToRova = runs.fn();
    w.open();
    EnterPaths(w);
    // Expected results for the codes 0, 12, -2, 100, 102 and 0 in turn. The offset grows by 8 per
    // result up to 32, goes back to 0 at the fifth and starts again with 8 at the sixth. The
    // notice -2 stays black while 12, 100 and 102 are red, and 102 gets the text for an unknown
    // code.
    const ResultLine expected[] = {
        {"File Converted OK.", false, 8},
        {"Source file format error.", true, 16},
        {"Some symbols unrecognised and set to default.", false, 24},
        {"Number of waypoints exceeds limit (999999999) - file truncated.", true, 32},
        {"Unknown error.", true, 0},
        {"File Converted OK.", false, 8},
    };
    for (const ResultLine& e : expected) {
        w.logic->convert();
        EXPECT_EQ(w.shell.result, e);
        EXPECT_EQ(w.logic->resultTop(), kResultHomeTop + e.offset);
    }
    EXPECT_TRUE(w.shell.shown.empty());
}

TEST(Convert, NextResultLabelTopStepsAndReturnsHome) {
    // Pairs of current and next top. With home at 320 the line goes down by 8 until 352, which is
    // home plus 32, and then returns to 320; with home at 100 the turning point is 132. The check
    // picks the home from the size of the first number.
    const std::pair<int, int> steps[] = {{320, 328}, {328, 336}, {344, 352}, {352, 320}, {100, 108}, {132, 100}};
    for (auto [from, to] : steps) EXPECT_EQ(NextResultLabelTop(from, from > 200 ? 320 : 100), to) << from;
}

TEST(Convert, OverwriteQuestionAnsweredNoKeepsTheTarget) {
    Window w;
    w.open();
    // Switches the direction so that .gps to .olx is the pair to convert; no run is replaced here,
    // so the conversion is not a scripted one.
    w.logic->modeChosen(true);
    const std::string target = w.dir / "old.olx";
    WriteFile(target, "old contents");
    EnterPaths(w, TestData("rova2olex/writer_example.gps"), target);
    w.shell.answers = {Answer::No};
    w.logic->convert();
    // The old text is intact after No, so the question is asked before the target is touched.
    EXPECT_EQ(ReadFile(target), "old contents");
    ASSERT_EQ(w.shell.shown.size(), 1u);
    const Shown& q = w.shell.shown[0];
    EXPECT_EQ(q.kind, Shown::Question);
    EXPECT_EQ(q.text, "Overwrite existing target file?\r\n" + target);
    EXPECT_EQ(q.buttons, unsigned(btnYes | btnNo));
    EXPECT_EQ(q.helpTopic, kHelpTopicMain);
    // A refused overwrite counts as a cancel and not as an error, so the line is not red.
    EXPECT_EQ(w.shell.result, (ResultLine{"Conversion Cancelled.", false, 8}));
}

TEST(Convert, GoldenFileThroughTheWindow) {
    Window w;
    w.open();
    w.logic->modeChosen(true);
    const std::string target = w.dir / "writer_example.olx";
    EnterPaths(w, TestData("rova2olex/writer_example.gps"), target);
    w.logic->convert();
    // The target did not exist before, so no overwrite question comes up, and its contents must
    // equal the stored expected file.
    EXPECT_EQ(ReadFile(target), ReadFile(TestData("rova2olex/writer_example.olx")));
    EXPECT_EQ(w.shell.result.text, "File Converted OK.");
    EXPECT_TRUE(w.shell.shown.empty());
}

// Why a file failed reaches the result as its tip: the file, the line and
// the reason; a run that converts leaves none.
TEST(Convert, ResultCarriesTheReasonOfAFailure) {
    Window w;
    w.open();
    w.logic->modeChosen(true);
    WriteFile(w.dir / "bad.gps", "F Lat Lon Signal\r\nT N58 E10 1\r\nT N58 E10 x\r\n");
    EnterPaths(w, w.dir / "bad.gps", w.dir / "bad.olx");
    w.logic->convert();
    // The visible text is the general one for the failure; the detail holds the cause, with the
    // file's name but not its folder.
    EXPECT_EQ(w.shell.result, (ResultLine{"Could not open source file.", true, 8,
                                          "bad.gps: Line 3: 'x' is not a valid integer value"}));

    EnterPaths(w, TestData("rova2olex/writer_example.gps"), w.dir / "good.olx");
    w.logic->convert();
    // The offset is 16 because this is the second result in the same window. The empty detail
    // shows that the earlier failure's reason does not linger.
    EXPECT_EQ(w.shell.result, (ResultLine{"File Converted OK.", false, 16, ""}));
}

// The batch error prompt: OK goes on, Abort stops, All stops asking.
struct PromptCase {
    const char* name;
    std::vector<Answer> answers;
    std::size_t runs;     // files converted or tried
    std::size_t prompts;  // prompts shown
    // The count in this text covers converted files, not those that were tried.
    const char* result;
};

class BatchPrompt : public ::testing::TestWithParam<PromptCase> {};

TEST_P(BatchPrompt, AnswersDecideTheRest) {
    const PromptCase& c = GetParam();
    Window w;
    // One code per file from a.gz to d.gz: the first, third and fourth fail and the second
    // converts. With OK then Abort, a.gz asks, b.gz converts and c.gz asks and stops: three runs,
    // two prompts, one file converted. With All, the prompt for a.gz is the last one and all four
    // files run.
    Runs runs{{21, 0, 21, 21}};
    w.deps.runs.olexToRova = runs.fn();
    for (const char* n : {"a.gz", "b.gz", "c.gz", "d.gz"}) {
        std::filesystem::create_directories(w.dir / "in");
        WriteFile(w.dir / (std::string("in/") + n), "x");
    }
    // Written before open(), since the settings are loaded when the logic starts.
    w.writeIni("[SETTINGS]\r\nBatchMode=1\r\n");
    w.open();
    EnterPaths(w, w.dir / "in/*.gz", w.dir / "out/*.gps");
    w.shell.answers.assign(c.answers.begin(), c.answers.end());
    w.logic->convert();
    EXPECT_EQ(runs.sources.size(), c.runs);
    ASSERT_EQ(w.shell.shown.size(), c.prompts);
    const Shown& p = w.shell.shown[0];
    EXPECT_EQ(p.kind, Shown::Question);
    EXPECT_EQ(p.buttons, unsigned(btnOK | btnAbort | btnAll));
    EXPECT_EQ(p.helpTopic, kHelpTopicMain);
    // The first prompt concerns a.gz in all three cases, so one text fits them all. The target
    // shows the "*" replaced by the source's name without its extension.
    EXPECT_EQ(p.text, "Could not open target file.\r\n\r\nSource = " + (w.dir / "in/a.gz") +
                          "\r\nTarget = " + (w.dir / "out/a.gps"));
    EXPECT_EQ(w.shell.result.text, c.result);
    // Failed files don't turn the line red: a batch ends with a count, whatever happened to the
    // single files.
    EXPECT_FALSE(w.shell.result.red);
}

// The case's name becomes part of the test's name, so it may hold letters, digits and underscores
// but no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchPrompt,
    ::testing::Values(PromptCase{"OkThenAbort", {Answer::OK, Answer::Abort}, 3, 2, "1 File Converted OK."},
                    PromptCase{"AbortAtOnce", {Answer::Abort}, 1, 1, "0 Files Converted OK."},
                    PromptCase{"AllAsksNoMore", {Answer::All}, 4, 1, "1 File Converted OK."}),
    [](const ::testing::TestParamInfo<PromptCase>& i) { return std::string(i.param.name); });

// A batch with notices shows no box per file: one box when it ends counts
// each notice, and the result's tip names the files. A refused overwrite
// (-1) is no notice; a failure still has its prompt.
TEST(Convert, ABatchsNoticesAreToldOnceAtItsEnd) {
    Window w;
    // Codes for a.gz to f.gz. Both -2 and -4 are notices and still count as converted, so with the
    // plain 0 of b.gz that makes four files; e.gz fails with 21 and f.gz is a refused overwrite,
    // and neither is counted.
    Runs runs{{-2, 0, -4, -2, 21, -1}};
    w.deps.runs.olexToRova = runs.fn();
    std::filesystem::create_directories(w.dir / "in");
    for (const char* n : {"a.gz", "b.gz", "c.gz", "d.gz", "e.gz", "f.gz"})
        WriteFile(w.dir / (std::string("in/") + n), "x");
    w.writeIni("[SETTINGS]\r\nBatchMode=1\r\n");
    w.open();
    EnterPaths(w, w.dir / "in/*.gz", w.dir / "out/*.gps");
    // One answer is enough, as the failure of e.gz is the sole question in this batch.
    w.shell.answers = {Answer::OK};
    w.logic->convert();
    ASSERT_EQ(runs.sources.size(), 6u);
    ASSERT_EQ(w.shell.shown.size(), 2u);
    EXPECT_EQ(w.shell.shown[0].kind, Shown::Question);  // e.gz failed
    EXPECT_EQ(w.shell.shown[1].kind, Shown::Warning);
    EXPECT_EQ(w.shell.shown[1].text,
              "Converted with notices:\r\n"
              "2 files: Some symbols unrecognised and set to default.\r\n"
              "1 file: Control characters in names or comments were replaced by spaces.\r\n\r\n"
              "The tip of the result line names the files.");
    EXPECT_EQ(w.shell.result.text, "4 Files Converted OK.");
    EXPECT_EQ(w.shell.result.detail,
              "a.gz: Some symbols unrecognised and set to default.\n"
              "c.gz: Control characters in names or comments were replaced by spaces.\n"
              "d.gz: Some symbols unrecognised and set to default.");

    // Without notices no box; a single file's notice is its result line.
    w.shell.shown.clear();
    // The fake picks its code by the number of recorded sources, so these must be cleared for the
    // new list to be read from its start.
    runs.sources.clear();
    runs.codes = {0, 0, 0, 0, 0, 0};
    w.logic->convert();
    EXPECT_TRUE(w.shell.shown.empty());
    EXPECT_EQ(w.shell.result.detail, "");
    w.logic->batchModeToggled(false);
    runs.sources.clear();
    runs.codes = {-2};
    EnterPaths(w, w.dir / "in/a.gz", w.dir / "out/a.gps");
    w.logic->convert();
    EXPECT_TRUE(w.shell.shown.empty());
    EXPECT_EQ(w.shell.result.text, "Some symbols unrecognised and set to default.");
}

TEST(Convert, ControlsWhileAConvertRunsAndCancel) {
    Window w;
    w.deps.runs.olexToRova = [](Context& ctx, const std::string&, const std::string&) {
        ctx.ui.Progress("Working 1");
        ctx.ui.ProgressShare(0.5);
        // The run reports whether a cancel was asked for, so the same fake serves the cancelled
        // Convert and the later one that completes.
        return ctx.convert.CancelRequested() ? rc::Cancelled : rc::OK;
    };
    w.open();
    EnterPaths(w);
    // The shell now keeps the job instead of running it, which lets the test look at the window in
    // the middle of a Convert.
    w.shell.holdConvert = true;
    w.logic->convert();
    ASSERT_TRUE(w.logic->converting());
    EXPECT_TRUE(w.shell.busy);
    EXPECT_TRUE(w.shell.readOnly);
    EXPECT_EQ(w.shell.progressShare, -1);  // not known yet: a busy bar
    // at() throws for a control the logic has not set, so these must have been disabled
    // explicitly, not just left out.
    for (Control c : {Control::Convert, Control::Mode, Control::BatchMode, Control::KeepNames, Control::BrowseSource,
                      Control::BrowseTarget, Control::UseSourceName, Control::Preferences})
        EXPECT_FALSE(w.shell.enabled.at(c)) << static_cast<int>(c);
    EXPECT_TRUE(w.shell.enabled.at(Control::Cancel));
    EXPECT_TRUE(w.shell.enabled.at(Control::Progress));
    // No second Convert, no change of the settings the run reads.
    ConvertJob* job = w.shell.heldJob;
    w.logic->convert();
    // The same job is still held, so the second call was ignored and did not replace the running
    // one.
    EXPECT_EQ(w.shell.heldJob, job);
    w.logic->modeChosen(true);
    w.logic->batchModeToggled(true);
    w.logic->keepNamesToggled(true);
    EXPECT_FALSE(w.settings().ToOlex);
    EXPECT_FALSE(w.settings().BatchMode);
    EXPECT_FALSE(w.settings().KeepNames);

    // The request is made while the job is held, so it must be remembered until the job runs.
    w.logic->cancel();
    w.shell.runHeldConvert();
    EXPECT_FALSE(w.logic->converting());
    // Two ways of stopping are accepted: the Convert ends before calling the run, or the run
    // itself sees the request and returns Cancelled.
    EXPECT_TRUE(w.logic->lastOutcome().cancelled || w.logic->lastOutcome().last.code == rc::Cancelled);
    EXPECT_EQ(w.shell.result, (ResultLine{"Conversion Cancelled.", false, 8}));
    EXPECT_EQ(w.shell.progressText, "");
    EXPECT_EQ(w.shell.progressShare, 0);
    EXPECT_FALSE(w.shell.busy);
    EXPECT_FALSE(w.shell.readOnly);
    for (Control c : {Control::Convert, Control::Mode, Control::BatchMode, Control::BrowseSource})
        EXPECT_TRUE(w.shell.enabled.at(c));
    EXPECT_FALSE(w.shell.enabled.at(Control::Cancel));
    // Cancel with nothing running does nothing; the run's progress reaches
    // the shell, which is cleared at the end.
    w.logic->cancel();
    w.shell.holdConvert = false;
    w.shell.progressTexts.clear();
    w.logic->convert();
    // An OK here also shows that the cancel pressed while idle was not carried into this Convert.
    // The offset is 16 as it is the window's second result.
    EXPECT_EQ(w.shell.result, (ResultLine{"File Converted OK.", false, 16}));
    // Of these texts the run sent "Working 1"; the empty ones around it are the logic clearing the
    // label before and after.
    EXPECT_EQ(w.shell.progressTexts, (std::vector<std::string>{"", "", "Working 1", "", ""}));
    EXPECT_EQ(w.shell.progressShare, 0);
}

TEST(Convert, ACancelledBatchSaysSo) {
    Window w;
    int started = 0;
    w.deps.runs.rovaToOlex = [&](Context& ctx, const std::string&, const std::string&) {
        ++started;
        return ctx.convert.CancelRequested() ? rc::Cancelled : rc::OK;
    };
    std::filesystem::create_directories(w.dir / "in");
    for (const char* n : {"a.gps", "b.gps"}) WriteFile(w.dir / (std::string("in/") + n), "x");
    // ConvMode=G selects the direction to Olex, so the counting run above is the one a batch would
    // call.
    w.writeIni("[GENERAL]\r\nConvMode=G\r\n[SETTINGS]\r\nBatchMode=1\r\n");
    w.open();
    EnterPaths(w, w.dir / "in/*.gps", w.dir / "out/*.gz");
    w.shell.holdConvert = true;
    w.logic->convert();
    // The cancel must come between convert() and the held job's run, so that the batch meets the
    // request before it starts a file.
    w.logic->cancel();
    w.shell.runHeldConvert();
    EXPECT_EQ(started, 0);  // cancelled before the first file
    // The count and the cancel share one line, and no prompt or summary box appears.
    EXPECT_EQ(w.shell.result.text, "0 Files Converted OK.  Conversion Cancelled.");
    EXPECT_TRUE(w.shell.shown.empty());
}

TEST(Convert, ClosingDuringAConvertStopsItThenSaves) {
    Window w;
    w.deps.runs.olexToRova = [](Context& ctx, const std::string&, const std::string&) {
        return ctx.convert.CancelRequested() ? rc::Cancelled : rc::OK;
    };
    int saves = 0;
    // Counts the attempts and reports failure if a save comes while a Convert is still running, so
    // the order of stopping and saving is tested as well.
    w.deps.save = [&](const Settings& settings, const std::string& path, std::string* reason) {
        ++saves;
        return !w.logic->converting() && SaveSettings(settings, path, reason);
    };
    w.open();
    EnterPaths(w);
    w.shell.holdConvert = true;
    w.logic->convert();
    EXPECT_FALSE(w.close());  // not yet: the Convert is told to stop first
    EXPECT_EQ(saves, 0);
    // Ending the job makes the logic ask the shell to close; the fake shell answers by calling
    // closing() again, and this time the settings are saved. Hence one close request and one save
    // without a second close from the test.
    w.shell.runHeldConvert();
    EXPECT_EQ(w.shell.closeRequests, 1);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(w.shell.shown.empty());
    // The path typed before the Convert is in the file, so a cancelled run does not lose what the
    // user entered.
    EXPECT_NE(w.ini().find("InFile=" + (w.dir / "x.gz") + "\r\n"), std::string::npos);
    EXPECT_TRUE(w.close());  // once saved, a close saves no more
    EXPECT_EQ(saves, 1);
}

TEST(Convert, TheCoresMessagesReachTheShellAsUtf8) {
    Window w;
    w.deps.runs.olexToRova = [](Context& ctx, const std::string&, const std::string&) {
        ctx.ui.Message("Could not open source file: /data/r\xC3\xA5te.gz");  // a UTF-8 file name
        ctx.ui.Warning("Gr\xF8nn");                                          // code page 1252
        // The byte E6 alone is not valid UTF-8, so it is read as code page 1252 and arrives as C3
        // A6, as F8 in the warning becomes C3 B8. The first message is valid UTF-8 already and
        // must pass unchanged, not be converted twice.
        Answer a = ctx.ui.Question("Overwrite existing target file?\r\n/x\xE6", btnYes | btnNo, 10);
        return a == Answer::Yes ? 0 : 21;
    };
    w.open();
    EnterPaths(w);
    w.shell.answers = {Answer::Yes};
    w.logic->convert();
    ASSERT_EQ(w.shell.shown.size(), 3u);
    EXPECT_EQ(w.shell.shown[0].kind, Shown::Message);
    EXPECT_EQ(w.shell.shown[0].text, "Could not open source file: /data/r\xC3\xA5te.gz");
    EXPECT_EQ(w.shell.shown[1].kind, Shown::Warning);
    EXPECT_EQ(w.shell.shown[1].text, "Gr\xC3\xB8nn");
    EXPECT_EQ(w.shell.shown[2].kind, Shown::Question);
    EXPECT_EQ(w.shell.shown[2].text, "Overwrite existing target file?\r\n/x\xC3\xA6");
    // The run returns 0 for Yes and 21 otherwise, so this text proves that the answer found its
    // way back from the shell to the run.
    EXPECT_EQ(w.shell.result.text, "File Converted OK.");
}

}  // namespace
}  // namespace dedevuru::windowtest
