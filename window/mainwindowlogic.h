// The main window's logic without a toolkit: the mode and the two path
// boxes, batch naming of the target, Use Source Name, Browse, the settings
// loaded at start and saved at close, the Convert action with its prompts,
// progress, cancel and result line, the preferences and the preview. A shell
// (shell.h) forwards the user's actions to the methods below, on its UI
// thread, and carries out what the logic asks of it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "convert/driver.h"   // ConvertRuns, ConvertOutcome
#include "settings/inifile.h"      // SettingsSnapshot
#include "settings/workfolders.h"  // RegistryStore, SpecialFolders, WorkFolders
#include "window/previewmodel.h"
#include "window/shell.h"

namespace dedevuru::window {

// Help topics.
constexpr int kHelpTopicMain = 10;
constexpr int kHelpTopicPrefs = 20;

// The window's caption, title and the result label's designed top (pixels
// at 100 %).
inline const char* const kWindowCaption = "ROVA Olex File Converter - " DEDEVURU_CAPTION_VERSION;
inline const char* const kWindowTitle = "Olex <--> ROVA File Converter";
constexpr int kResultHomeTop = 320;

// Where the result label goes after a Convert that ran (not after a refused
// one): 8 pixels further down each time, back home once past home + 32.
int NextResultLabelTop(int top, int homeTop);

// The one box that tells a batch's notices when it ends: per notice (in
// the order of the codes, -2 first) how many files had it. Empty when no
// file had one.
std::string BatchNoticeText(const std::vector<FileResult>& files, int32_t maxPoints);

// The filters of the Browse dialogs, and the entry preselected by the
// extension of the path the dialog starts from (".GPS"/".GZ" 1, ".TXT" 2,
// else 3, without regard to letter case).
enum class FileKind { Rova, Olex, Gpx };
FileChoice BrowseChoice(FileKind kind, const std::string& start);

using SaveFn = std::function<bool(const Settings&, const std::string& iniPath, std::string* reason)>;
using SummarizeFn = std::function<FileSummary(const Context&, const std::string& path, FileGeometry* geometry)>;

// What the logic needs from outside; tests replace the parts they watch.
struct WindowDeps {
    RegistryStore* registry = nullptr;  // required
    SpecialFolders* special = nullptr;  // required
    Clock* clock = nullptr;             // required
    std::string exePath;                // file-system bytes
    Limits limits;                      // the bounds and switches of every run and preview
    ConvertRuns runs = DefaultRuns();
    SaveFn save;            // SaveSettings (only the keys this window changed) when empty
    SummarizeFn summarize;  // SummarizeFile when empty (the preview)
};

class MainWindowLogic;

// One Convert, prepared on the UI thread by MainWindowLogic::convert() and
// handed to MainWindowShell::runConvert. run() does the conversion; its
// messages, questions and progress reach the shell through
// callOnUiThread/postToUiThread. Cancel with MainWindowLogic::cancel().
class ConvertJob {
public:
    // On the conversion thread (or the UI thread of a shell without threads).
    void run();

private:
    friend class MainWindowLogic;
    explicit ConvertJob(MainWindowLogic& logic, std::string source, std::string target)
        : logic_(logic), source_(std::move(source)), target_(std::move(target)) {}
    MainWindowLogic& logic_;
    std::string source_, target_;  // file-system bytes
};

class MainWindowLogic {
public:
    MainWindowLogic(MainWindowShell& shell, WindowDeps deps);
    ~MainWindowLogic();
    MainWindowLogic(const MainWindowLogic&) = delete;
    MainWindowLogic& operator=(const MainWindowLogic&) = delete;

    // --- Start and end --------------------------------------------------
    // Once the controls exist: work folders, the settings file, the boxes,
    // the mode's controls, batch mode (which names the target after the
    // source), the result line cleared and the preview of the source.
    void start();
    // The window is shown for the first time: the mode item selected, the
    // progress text cleared.
    void shown();
    // Any close of the window. Returns true when it may close now: the typed
    // paths were taken and the settings saved (a failure to save is told
    // once; the window still closes). While a Convert runs it returns false,
    // stops the Convert and calls shell.closeWindow() once it has ended.
    bool closing();

    // --- The user's actions ---------------------------------------------
    // A mode item was chosen (toOlex: "ROVA to Olex", or with gpx "GPX to
    // Olex"); choosing the current mode again changes nothing.
    void modeChosen(bool toOlex, bool gpx = false);
    void batchModeToggled(bool on);
    void keepNamesToggled(bool on);
    void useSourceName();
    void browseSource();
    void browseTarget();
    // The source box's text changed: typed (the shell waits for a pause in
    // the typing first), dropped, or set by the shell. Reads the preview
    // when the box names another file than the one shown.
    void sourceBoxChanged();
    void preferences();
    void help();
    // The Convert button, or Enter in a path box. Does nothing while a
    // Convert runs.
    void convert();
    // Cancel, or Escape: stops a running Convert; otherwise nothing.
    void cancel();

    // --- Reports from the shell -------------------------------------------
    // The job given to runConvert has returned (on the UI thread).
    void convertEnded();
    // A preview read asked for with readPreview has finished.
    void previewRead(PreviewSide side, const PreviewResult& result);

    // --- State, for shells and tests ------------------------------------
    bool converting() const { return job_ != nullptr; }
    const Context& context() const;
    const WorkFolders& folders() const { return folders_; }
    const ConvertOutcome& lastOutcome() const { return outcome_; }
    int resultTop() const { return resultTop_; }

private:
    friend class ConvertJob;
    // The core's FrontEnd: code page 1252 texts to UTF-8, and from the
    // conversion thread through the shell's UI-thread calls.
    class ShellFrontEnd;

    void showPaths();
    void showBatchMode();
    void takeTypedPaths();
    void storePath(bool inFile, const std::string& utf8);
    std::string pathText(bool inFile) const;
    void browse(bool sourceSide);
    void setRunning(bool running);
    void previewSource();
    void previewTarget();
    PreviewRequest previewRequest(const std::string& path, bool pattern) const;

    MainWindowShell& shell_;
    WindowDeps deps_;
    std::unique_ptr<ShellFrontEnd> ui_;
    std::unique_ptr<Context> ctx_;
    WorkFolders folders_;
    SettingsSnapshot loaded_;  // as the settings file held them at start
    std::unique_ptr<ConvertJob> job_;
    std::atomic<bool> cancel_{false};
    ConvertOutcome outcome_;
    bool closePending_ = false;
    bool closed_ = false;
    int resultTop_ = kResultHomeTop;
    std::string previewedSource_;  // batch flag and path of the source shown
    std::string convertedTarget_;  // the target of the last Convert
};

}  // namespace dedevuru::window
