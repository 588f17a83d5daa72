// The main window on the Win32 API: the controls of the form and the
// preview, their layout for the window's size and DPI, the keyboard (tab
// order, access keys, Enter, Escape, F1), drops of files, and the threads
// of a Convert and of the preview's reads. Everything it decides is
// decided by window::MainWindowLogic; this class only shows and forwards.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <array>
#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "helpviewer.h"
#include "previewviews.h"
#include "uifont.h"
#include "window/latestread.h"
#include "window/mainwindowlogic.h"
#include "window/shell.h"

namespace dedevuru::win {

class MainWindow : public window::MainWindowShell {
public:
    // deps: the logic's registry, folders, clock and executable path.
    MainWindow(window::WindowDeps deps, HelpViewer& help);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates and shows the window (nCmdShow as given to the program).
    bool Create(int nCmdShow);
    HWND hwnd() const { return hwnd_; }
    // For the message loop: keyboard navigation, access keys and F1.
    bool PreTranslate(MSG& msg);

    // --- MainWindowShell ------------------------------------------------
    std::string boxText(window::Box box) const override;
    void setBoxText(window::Box box, const std::string& utf8) override;
    void setBoxesReadOnly(bool readOnly) override;
    void setTargetCaption(const std::string& utf8) override;
    void showMode(bool toOlex) override;
    void showGpxMode(bool toOlex) override;
    void setChecked(window::Check check, bool on) override;
    void showControl(window::Control control, bool visible) override;
    void enableControl(window::Control control, bool enabled) override;
    void showProgressText(const std::string& utf8) override;
    void showProgressShare(double share) override;
    void setBusy(bool busy) override;
    void showResult(const window::ResultLine& line) override;
    void runConvert(window::ConvertJob& job) override;
    void callOnUiThread(const std::function<void()>& f) override;
    void postToUiThread(std::function<void()> f) override;
    void message(const std::string& utf8) override;
    void warning(const std::string& utf8) override;
    Answer ask(const std::string& utf8, unsigned buttons, int helpTopic) override;
    std::optional<std::string> chooseFile(const window::FileChoice& choice) override;
    bool editPreferences(window::PreferencesForm& form) override;
    void showHelp(int topic) override;
    void closeWindow() override;
    void readPreview(window::PreviewSide side, const window::PreviewRequest& request) override;
    void cancelPreview(window::PreviewSide side) override;
    void showPreviewColumn(window::PreviewSide side, const window::PreviewColumn& column) override;
    void showPlot(const window::PlotContent& content) override;

private:
    // Control numbers; also the order in which they are made, which is the
    // tab order (labels right before the box their access key moves to).
    enum Id : int {
        kBrowseSource = 100,
        kBrowseTarget,
        kConvert,
        kCancel,
        kSourceLabel,
        kSourceBox,
        kTargetLabel,
        kTargetBox,
        kUseSource,
        kHelp,
        kModeGroup,
        kOlexToRova,
        kRovaToOlex,
        kOlexToGpx,
        kGpxToOlex,
        kPreferences,
        kBatchMode,
        kKeepNames,
        kTitle,
        kProgressText,
        kProgressBar,
        kResult,
        kCount
    };
    struct PreviewRead;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    void CreateControls();
    void ApplyFonts();
    void Layout();
    SIZE MinimumClientSize() const;
    void OnCommand(int id, int code);
    void OnDrop(HDROP drop);
    void OnPreviewDone(PreviewRead* read);
    void FinishThreads();
    HWND Item(Id id) const { return controls_[static_cast<std::size_t>(id - kBrowseSource)]; }
    // The controls that make up one of the logic's controls.
    static std::vector<Id> ControlIds(window::Control control);
    int S(int n) const { return Scale(n, fonts_.dpi()); }
    // The focus back where the user left it (as a dialog does after a
    // message box, a question, Browse, the preferences or the help).
    void RememberFocus();
    void RestoreFocus();

    window::WindowDeps deps_;
    HelpViewer& help_;
    std::unique_ptr<window::MainWindowLogic> logic_;
    HWND hwnd_ = nullptr;
    DWORD uiThread_ = 0;
    UiFonts fonts_;
    std::array<HWND, kCount - kBrowseSource> controls_{};
    PreviewTable table_;
    PlotView plot_;

    HWND lastFocus_ = nullptr;  // the control that had the focus when the window was left
    bool settingText_ = false;  // a box's text set by the logic, not typed
    bool busy_ = false;
    bool resultRed_ = false;
    HWND resultTip_ = nullptr;  // the result's tip: why files failed
    int resultOffset_ = 0;      // pixels at 100 %
    bool marquee_ = false;
    HBRUSH faceBrush_ = nullptr;

    std::thread convertThread_;
    std::list<std::unique_ptr<PreviewRead>> reads_;
    std::array<window::LatestRead, 2> latest_{};
};

}  // namespace dedevuru::win
