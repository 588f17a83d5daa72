// A shell for the window logic without any toolkit: it records what the
// logic shows, answers questions and dialogs from queues, runs a Convert
// and the preview's reads on the calling thread (or holds them until the
// test lets them go), and keeps the work folders in a temporary folder with
// an in-memory registry, so nothing of the real user's is touched.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/text/cp1252.h"
#include "testsupport.h"
#include "window/mainwindowlogic.h"

namespace dedevuru::windowtest {

using namespace dedevuru::window;
using namespace dedevuru::testing;

class MemoryRegistry : public RegistryStore {
public:
    using Where = std::tuple<RegBranch, std::string, std::string>;
    std::map<Where, std::string> values;
    bool machineWritable = true;

    std::string ReadString(RegBranch branch, const std::string& keyPath, const std::string& name) override {
        auto it = values.find({branch, keyPath, name});
        return it == values.end() ? std::string() : it->second;
    }
    bool WriteString(RegBranch branch, const std::string& keyPath, const std::string& name,
                     const std::string& value) override {
        if (branch == RegBranch::MachineWide && !machineWritable) return false;
        values[{branch, keyPath, name}] = value;
        return true;
    }
    bool DeleteKey(RegBranch branch, const std::string& keyPath) override {
        for (auto it = values.begin(); it != values.end();)
            it = std::get<0>(it->first) == branch && std::get<1>(it->first) == keyPath ? values.erase(it)
                                                                                        : std::next(it);
        return true;
    }
};

class FolderMap : public SpecialFolders {
public:
    std::map<SpecialFolder, std::string> paths;
    std::string Path(SpecialFolder which) override {
        auto it = paths.find(which);
        return it == paths.end() ? std::string() : it->second;
    }
};

}  // namespace dedevuru::windowtest

namespace dedevuru::window {
inline void PrintTo(const ResultLine& r, std::ostream* os) {
    *os << "{\"" << r.text << "\", " << (r.red ? "red" : "black") << ", " << r.offset << ", \"" << r.detail << "\"}";
}
}  // namespace dedevuru::window

namespace dedevuru::windowtest {

// One box, question or message the logic asked the shell to show.
struct Shown {
    enum Kind { Message, Warning, Question } kind;
    std::string text;
    unsigned buttons = 0;
    int helpTopic = 0;
};

class FakeShell : public MainWindowShell {
public:
    MainWindowLogic* logic = nullptr;

    // What is on the screen.
    std::map<Box, std::string> boxes;
    bool readOnly = false;
    std::string targetCaption;
    std::optional<bool> modeShown;
    std::map<Check, bool> checks;
    std::map<Control, bool> visible, enabled;
    std::string progressText = "Progress";  // the designed text, until the logic clears it
    std::vector<std::string> progressTexts;  // every text shown, in order
    double progressShare = 0;
    bool busy = false;
    ResultLine result{"Return Code = ", false, 0};
    std::map<PreviewSide, PreviewColumn> columns;
    PlotContent plot;
    std::vector<Shown> shown;
    std::vector<int> helpTopics;
    int closeRequests = 0;

    // Answers.
    std::deque<Answer> answers;  // none left: Escape's answer
    std::deque<std::optional<std::string>> chosenFiles;
    std::vector<FileChoice> fileChoices;
    std::function<bool(PreferencesForm&)> preferencesDialog;  // Cancel when empty
    std::vector<PreferencesForm> preferencesShown;

    // Threads: a Convert runs at once unless holdConvert; preview reads wait
    // in pendingReads until finishReads().
    bool holdConvert = false;
    ConvertJob* heldJob = nullptr;
    std::map<PreviewSide, std::optional<PreviewRequest>> pendingReads;
    std::vector<std::string> readsAsked;  // paths, in order

    void runHeldConvert() {
        ConvertJob* job = heldJob;
        heldJob = nullptr;
        job->run();
        logic->convertEnded();
    }
    void finishReads() {
        for (PreviewSide side : {PreviewSide::Source, PreviewSide::Target}) {
            std::optional<PreviewRequest> r = std::move(pendingReads[side]);
            pendingReads[side].reset();
            if (!r) continue;
            std::atomic<bool> cancel{false};
            logic->previewRead(side, r->read(cancel));
        }
    }

    std::string boxText(Box box) const override {
        auto it = boxes.find(box);
        return it == boxes.end() ? std::string() : it->second;
    }
    void setBoxText(Box box, const std::string& utf8) override { boxes[box] = utf8; }
    void setBoxesReadOnly(bool on) override { readOnly = on; }
    void setTargetCaption(const std::string& utf8) override { targetCaption = utf8; }
    void showMode(bool toOlex) override { modeShown = toOlex; }
    void setChecked(Check check, bool on) override { checks[check] = on; }
    void showControl(Control control, bool on) override { visible[control] = on; }
    void enableControl(Control control, bool on) override { enabled[control] = on; }
    void showProgressText(const std::string& utf8) override {
        progressText = utf8;
        progressTexts.push_back(utf8);
    }
    void showProgressShare(double share) override { progressShare = share; }
    void setBusy(bool on) override { busy = on; }
    void showResult(const ResultLine& line) override { result = line; }
    void runConvert(ConvertJob& job) override {
        if (holdConvert) {
            heldJob = &job;
            return;
        }
        job.run();
        logic->convertEnded();
    }
    void callOnUiThread(const std::function<void()>& f) override { f(); }
    void postToUiThread(std::function<void()> f) override { f(); }
    void message(const std::string& utf8) override { shown.push_back({Shown::Message, utf8, btnOK, 0}); }
    void warning(const std::string& utf8) override { shown.push_back({Shown::Warning, utf8, btnOK, 0}); }
    Answer ask(const std::string& utf8, unsigned buttons, int helpTopic) override {
        shown.push_back({Shown::Question, utf8, buttons, helpTopic});
        if (answers.empty()) return EscapeAnswer(buttons);
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> chooseFile(const FileChoice& choice) override {
        fileChoices.push_back(choice);
        if (chosenFiles.empty()) return std::nullopt;
        std::optional<std::string> c = chosenFiles.front();
        chosenFiles.pop_front();
        return c;
    }
    bool editPreferences(PreferencesForm& form) override {
        preferencesShown.push_back(form);
        return preferencesDialog ? preferencesDialog(form) : false;
    }
    void showHelp(int topic) override { helpTopics.push_back(topic); }
    void closeWindow() override {
        ++closeRequests;
        if (logic) logic->closing();
    }
    void readPreview(PreviewSide side, const PreviewRequest& request) override {
        pendingReads[side] = request;
        readsAsked.push_back(request.path);
    }
    void cancelPreview(PreviewSide side) override { pendingReads[side].reset(); }
    void showPreviewColumn(PreviewSide side, const PreviewColumn& column) override { columns[side] = column; }
    void showPlot(const PlotContent& content) override { plot = content; }
};

// A window's logic on a fake shell, with its work folders in a temporary
// folder: documents and application data below it, the executable in bin/.
struct Window {
    TempDir dir;
    MemoryRegistry registry;
    FolderMap special;
    FixedClock clock{kTestNow};
    FakeShell shell;
    WindowDeps deps;
    std::unique_ptr<MainWindowLogic> logic;

    Window() {
        special.paths[SpecialFolder::Documents] = dir / "Documents";
        special.paths[SpecialFolder::AppData] = dir / "AppData";
        deps.registry = &registry;
        deps.special = &special;
        deps.clock = &clock;
        deps.exePath = dir / "bin/dedevuru-gui";
    }
    ~Window() {
        if (logic) shell.logic = nullptr;
    }
    std::string workFolder() const { return dir / "AppData/Marvane/ROVA"; }
    std::string iniPath() const { return workFolder() + kFolderSeparator + "dedevuru.ini"; }
    void writeIni(const std::string& text) {
        std::filesystem::create_directories(workFolder());
        WriteFile(iniPath(), text);
    }
    std::string ini() const { return ReadFile(iniPath()); }

    // Creates the logic, starts and shows it.
    MainWindowLogic& open() {
        logic = std::make_unique<MainWindowLogic>(shell, deps);
        shell.logic = logic.get();
        logic->start();
        logic->shown();
        return *logic;
    }
    // Closes it as the window's close box would; true when it closed.
    bool close() { return logic->closing(); }
    // Types into a box (the logic hears of the source box's text).
    void type(Box box, const std::string& text) {
        shell.boxes[box] = text;
        if (box == Box::Source) logic->sourceBoxChanged();
    }
    const Settings& settings() const { return logic->context().settings; }
};

// The settings file of a first start, closed at once.
inline const char* const kDefaultsIni =
    "[GENERAL]\r\nInFile=\r\nOutFile=\r\nConvMode=O\r\n"
    "[SETTINGS]\r\nWptsOnly=0\r\nBatchMode=0\r\nUnixfile=N\r\nWptLayers=J\r\nTrkLayers=B1\r\nTrkColour=Blue\r\n";

}  // namespace dedevuru::windowtest
