// What the main window's logic needs from a window toolkit. A shell (the Qt
// window, the Win32 window, a fake in the tests) creates the controls, lays
// them out, draws, runs threads and forwards the user's actions to
// MainWindowLogic; everything the window decides is made in the logic and
// arrives here as plain instructions.
//
// Texts at this interface are UTF-8. Captions may hold one "&" before their
// access key ("Tar&get File"). Unless a method says otherwise, the logic
// calls the shell on the UI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/frontend.h"  // Answer, ButtonBits
#include "window/preferences.h"
#include "window/previewmodel.h"

namespace dedevuru::window {

// The two path boxes.
enum class Box { Source, Target };

// The answer of a question dismissed with Escape or the close box, and of
// one no user could answer: No where No is offered (the overwrite question
// keeps the target), else OK.
inline Answer EscapeAnswer(unsigned buttons) { return (buttons & btnNo) ? Answer::No : Answer::OK; }

// Controls the logic shows, hides, enables or disables.
enum class Control {
    Mode,           // the mode group (both items)
    BatchMode,      // "Enable &Batch Mode"
    KeepNames,      // "&Keep Names" (tracks to ROVA, waypoints to Olex)
    BrowseSource,   // "Bro&wse..." beside the source box
    BrowseTarget,   // "Brows&e..." beside the target box
    UseSourceName,  // "&Use Source Name" (hidden in batch mode)
    Preferences,    // "Olex &Preferences" (ROVA to Olex only)
    Convert,        // "&Convert"
    Cancel,         // "Ca&ncel"
    Progress,       // the progress bar
};

// Check boxes whose state the logic sets.
enum class Check { BatchMode, KeepNames };

// One entry of a file dialog's filter: "ROVA files (*.gps)" and "*.gps".
struct FileFilter {
    std::string description;
    std::string pattern;
    bool operator==(const FileFilter&) const = default;
};

// An open-file dialog to run. It accepts a name that does not exist yet (a
// new target) and asks no overwrite question.
struct FileChoice {
    std::string start;                // the path the dialog starts from (may be empty)
    std::vector<FileFilter> filters;  // in this order
    int entry = 1;                    // the filter preselected, from 1
    bool operator==(const FileChoice&) const = default;
};

// The result line under the Convert button.
struct ResultLine {
    std::string text;  // empty clears it
    bool red = false;  // a failure; black otherwise
    // How far below its designed place the label stands, in pixels at
    // 100 % (0, 8, 16, 24 or 32): it steps down after every Convert that
    // ran, so that successive results look distinct.
    int offset = 0;
    // Why files failed, one "file: Line 12: reason" a line, for a tip on
    // the result; empty when no run said why.
    std::string detail = {};
    bool operator==(const ResultLine&) const = default;
};

class MainWindowShell {
public:
    virtual ~MainWindowShell() = default;

    // --- Controls -------------------------------------------------------
    virtual std::string boxText(Box box) const = 0;
    // Sets a path box's text (the shell does not tell the logic about a
    // text the logic set).
    virtual void setBoxText(Box box, const std::string& utf8) = 0;
    // The boxes take no typing while a Convert runs.
    virtual void setBoxesReadOnly(bool readOnly) = 0;
    // The caption of the target box's label.
    virtual void setTargetCaption(const std::string& utf8) = 0;
    // Selects the mode item without reporting it back as the user's choice.
    virtual void showMode(bool toOlex) = 0;
    // The same for the GPX modes ("Olex to GPX", "GPX to Olex").
    virtual void showGpxMode(bool toOlex) { showMode(toOlex); }
    virtual void setChecked(Check check, bool on) = 0;
    virtual void showControl(Control control, bool visible) = 0;
    virtual void enableControl(Control control, bool enabled) = 0;

    // --- Convert --------------------------------------------------------
    // The progress label's text (empty clears it).
    virtual void showProgressText(const std::string& utf8) = 0;
    // The progress bar: 0 to 1, or negative when the share is not known
    // (a busy bar).
    virtual void showProgressShare(double share) = 0;
    // A Convert starts (true) or has ended (false): busy cursor, and the
    // keyboard focus on Cancel while it runs, back on Convert after.
    virtual void setBusy(bool busy) = 0;
    virtual void showResult(const ResultLine& line) = 0;
    // Starts job.run() on a thread of its own and, once run() has returned,
    // calls MainWindowLogic::convertEnded() on the UI thread. A shell
    // without threads may run it right here and then call convertEnded().
    virtual void runConvert(class ConvertJob& job) = 0;
    // From the conversion thread: runs f on the UI thread and returns when
    // it has run (questions and messages of the conversion go this way).
    // Called on the UI thread itself, it just runs f.
    virtual void callOnUiThread(const std::function<void()>& f) = 0;
    // From the conversion thread: runs f on the UI thread later, without
    // waiting (progress goes this way). On the UI thread it may run f at once.
    virtual void postToUiThread(std::function<void()> f) = 0;

    // --- Boxes and dialogs ----------------------------------------------
    // A message box with one OK button, titled "ROVA Olex Help".
    virtual void message(const std::string& utf8) = 0;
    // The same with a warning icon.
    virtual void warning(const std::string& utf8) = 0;
    // A warning box offering buttons (ButtonBits: Yes/No/All or OK/Abort/All,
    // in that order, the first the default; Escape answers EscapeAnswer())
    // and, when helpTopic > 0, help on that topic (F1).
    virtual Answer ask(const std::string& utf8, unsigned buttons, int helpTopic) = 0;
    // The open-file dialog; nothing when the user cancels.
    virtual std::optional<std::string> chooseFile(const FileChoice& choice) = 0;
    // The preferences dialog, filled from form; on OK the dialog writes the
    // user's entries back into form and returns true; Cancel, Escape or the
    // close box return false and leave form alone.
    virtual bool editPreferences(PreferencesForm& form) = 0;
    // Help on a topic (kHelpTopicMain, kHelpTopicPrefs).
    virtual void showHelp(int topic) = 0;
    // Closes the window; the shell asks MainWindowLogic::closing() first as
    // for any close. Used when a close had to wait for a Convert to stop.
    virtual void closeWindow() = 0;

    // --- Preview --------------------------------------------------------
    // Starts ReadPreview(request) off the UI thread and delivers its result
    // with MainWindowLogic::previewRead(side, result) on the UI thread. A
    // newer request for a side replaces an older one: the older read is
    // cancelled (request.cancel) and its result never delivered.
    virtual void readPreview(PreviewSide side, const PreviewRequest& request) = 0;
    // Nothing asked for that side so far is delivered any more.
    virtual void cancelPreview(PreviewSide side) = 0;
    virtual void showPreviewColumn(PreviewSide side, const PreviewColumn& column) = 0;
    // What the drawing shows; the shell projects it with ProjectPlot for its
    // map rectangle whenever it draws.
    virtual void showPlot(const PlotContent& content) = 0;

    // --- Paths ----------------------------------------------------------
    // The core's paths are file-system bytes: UTF-8 on Windows and wherever
    // the file names are UTF-8 (these defaults); a shell on a system with
    // another file-name encoding converts here.
    virtual std::string toFileSystem(const std::string& utf8) const { return utf8; }
    virtual std::string fromFileSystem(const std::string& bytes) const { return bytes; }
};

}  // namespace dedevuru::window
