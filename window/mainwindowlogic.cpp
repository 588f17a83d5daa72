// The main window's logic; see mainwindowlogic.h.
#include "window/mainwindowlogic.h"

#include <exception>
#include <functional>
#include <map>
#include <new>

#include "convert/drawnnote.h"
#include "core/text/cp1252.h"
#include "core/io/pathrules.h"
#include "core/returncodes.h"
#include "core/text/fields.h"
#include "window/preferences.h"

namespace dedevuru::window {

namespace {
// Messages of the core embed file-system paths in its code page 1252
// texts; one that is valid UTF-8 is taken as UTF-8 (its own texts are plain
// ASCII), anything else as code page 1252.
std::string FromCore(const std::string& s) { return IsValidUtf8(s) ? s : Cp1252ToUtf8(s); }

const char* const kRovaFilter[] = {"ROVA files (*.gps)", "*.gps", "Text files (*.txt)", "*.txt", "All files (*.*)", "*.*"};
const char* const kOlexFilter[] = {"Olex files (*.gz)", "*.gz", "Text files (*.txt)", "*.txt", "All files (*.*)", "*.*"};
const char* const kGpxFilter[] = {"GPX files (*.gpx)", "*.gpx", "XML files (*.xml)", "*.xml", "All files (*.*)", "*.*"};

std::optional<GeoBox> SummaryBox(const FileSummary& s) {
    if (!s.South || !s.North || !s.West || !s.East) return std::nullopt;
    return GeoBox{*s.South, *s.North, *s.West, *s.East};
}
}  // namespace

std::string BatchNoticeText(const std::vector<FileResult>& files, int32_t maxPoints) {
    std::map<int32_t, int, std::greater<>> counts;  // -2 before -3: as the codes are listed
    for (const FileResult& f : files)
        if (f.result.status == RunStatus::Notice) ++counts[f.result.code];
    if (counts.empty()) return {};
    std::string text = "Converted with notices:";
    for (const auto& [code, count] : counts)
        text += "\r\n" + std::to_string(count) + (count == 1 ? " file: " : " files: ") + ReturnCodeText(code, maxPoints);
    return text + "\r\n\r\nThe tip of the result line names the files.";
}

int NextResultLabelTop(int top, int homeTop) {
    top += 8;
    return top > homeTop + 32 ? homeTop : top;
}

FileChoice BrowseChoice(FileKind kind, const std::string& start) {
    std::string ext = FoldCase(ExtensionOf(start));
    FileChoice c;
    c.start = start;
    c.entry = 3;
    const char* first = kind == FileKind::Rova ? ".GPS" : kind == FileKind::Gpx ? ".GPX" : ".GZ";
    if (ext == first)
        c.entry = 1;
    else if (ext == (kind == FileKind::Gpx ? ".XML" : ".TXT"))
        c.entry = 2;
    const char* const* f = kind == FileKind::Rova ? kRovaFilter : kind == FileKind::Gpx ? kGpxFilter : kOlexFilter;
    for (int i = 0; i < 6; i += 2) c.filters.push_back({f[i], f[i + 1]});
    return c;
}

// Everything the core says goes through the shell on the UI thread: from
// the conversion thread by the shell's calls across, on the UI thread (the
// start-up's folder messages) directly, as the shell's calls allow.
class MainWindowLogic::ShellFrontEnd : public FrontEnd {
public:
    explicit ShellFrontEnd(MainWindowShell& shell) : shell_(shell) {}
    void Message(const std::string& text) override {
        std::string t = FromCore(text);
        shell_.callOnUiThread([&] { shell_.message(t); });
    }
    void Warning(const std::string& text) override {
        std::string t = FromCore(text);
        shell_.callOnUiThread([&] { shell_.warning(t); });
    }
    Answer Question(const std::string& text, unsigned buttons, int helpTopic) override {
        std::string t = FromCore(text);
        Answer a = Answer::No;
        shell_.callOnUiThread([&] { a = shell_.ask(t, buttons, helpTopic); });
        return a;
    }
    // Progress goes over without waiting, so a slow window never slows the
    // conversion.
    void Progress(const std::string& text) override {
        shell_.postToUiThread([shell = &shell_, t = FromCore(text)] { shell->showProgressText(t); });
    }
    void ProgressShare(double share) override {
        shell_.postToUiThread([shell = &shell_, share] { shell->showProgressShare(share); });
    }

private:
    MainWindowShell& shell_;
};

void ConvertJob::run() {
    MainWindowLogic& l = logic_;
    l.outcome_ = Convert(*l.ctx_, source_, target_, l.deps_.runs);
}

MainWindowLogic::MainWindowLogic(MainWindowShell& shell, WindowDeps deps)
    : shell_(shell), deps_(std::move(deps)), ui_(std::make_unique<ShellFrontEnd>(shell)),
      ctx_(std::make_unique<Context>(*ui_, *deps_.clock)) {
    ctx_->limits = deps_.limits;
    // A batch's notices come in one box at its end, not one box per file.
    deps_.runs.batchNoticesAtEnd = true;
    // Only what this window changed is written, so a second window open at
    // the same time keeps its changes too.
    if (!deps_.save) deps_.save = [this](const Settings& c, const std::string& p, std::string* r) {
        return SaveSettings(c, p, r, &loaded_);
    };
    if (!deps_.summarize) deps_.summarize = [](const Context& c, const std::string& p, FileGeometry* g) {
        return SummarizeFile(c, p, g);
    };
}

MainWindowLogic::~MainWindowLogic() = default;

const Context& MainWindowLogic::context() const { return *ctx_; }

void MainWindowLogic::start() {
    Settings& settings = ctx_->settings;
    ctx_->limits.MaxPoints = 999999999;
    folders_.ExeFolder = FolderPart(deps_.exePath);
    EnsureUserFolder(folders_, *deps_.special, *ui_);
    folders_.WorkFolder = FindWorkFolder(folders_, deps_.exePath, *deps_.registry, *deps_.special, *ui_);
    folders_.IniPath = IniPathFor(folders_.WorkFolder);
    LoadSettings(settings, folders_.IniPath, &loaded_);
    shell_.showPreviewColumn(PreviewSide::Source, EmptyColumn());
    shell_.showPreviewColumn(PreviewSide::Target, EmptyColumn());
    shell_.showPlot(NotePlot({}));
    showPaths();
    resultTop_ = kResultHomeTop;
    shell_.showResult({});
    shell_.setChecked(Check::KeepNames, settings.KeepNames);
    shell_.setChecked(Check::BatchMode, settings.BatchMode);
    // The core reads numbers with "." (the C locale), so the other decimal
    // mark is ",".
    settings.AltDecimalSep = ',';
    showBatchMode();
}

void MainWindowLogic::shown() {
    if (ctx_->settings.Gpx) {
        shell_.showGpxMode(ctx_->settings.ToOlex);
    } else {
        shell_.showMode(ctx_->settings.ToOlex);
    }
    shell_.showProgressText({});
}

bool MainWindowLogic::closing() {
    if (job_) {
        // Stop the conversion first; the window closes when it has ended,
        // so the settings are saved from a context no thread still uses.
        closePending_ = true;
        cancel_ = true;
        return false;
    }
    if (closed_) return true;
    closed_ = true;
    takeTypedPaths();
    std::string reason;
    // A settings file that cannot be written must not keep the window open:
    // say so once and close.
    if (!deps_.save(ctx_->settings, folders_.IniPath, &reason)) {
        std::string text = "The settings could not be saved to " + shell_.fromFileSystem(folders_.IniPath);
        if (!reason.empty()) text += ": " + FromCore(reason);
        shell_.message(text);
    }
    return true;
}

// Typed text is what the user means: every action that refreshes the boxes
// or starts from a stored path first takes the boxes' texts into the stored
// paths (by the mode), as closing does.
void MainWindowLogic::takeTypedPaths() {
    storePath(ctx_->settings.ToOlex, shell_.boxText(Box::Target));
    storePath(!ctx_->settings.ToOlex, shell_.boxText(Box::Source));
}

// The stored paths are code page 1252, as the settings file holds them. A
// path with characters outside it would come back with "?" in their place;
// so its exact form is kept beside it (and saved in a key of its own), and
// the boxes show that.
void MainWindowLogic::storePath(bool inFile, const std::string& utf8) {
    (inFile ? ctx_->settings.OlexPath : ctx_->settings.OtherPath) = Utf8ToCp1252(utf8);
    (inFile ? ctx_->settings.OlexPathUtf8 : ctx_->settings.OtherPathUtf8) = Utf8FormBeyondCp1252(utf8);
}

std::string MainWindowLogic::pathText(bool inFile) const {
    const std::string& stored = inFile ? ctx_->settings.OlexPath : ctx_->settings.OtherPath;
    const std::string& exact = inFile ? ctx_->settings.OlexPathUtf8 : ctx_->settings.OtherPathUtf8;
    // The exact form only while it belongs to the stored path.
    if (!exact.empty() && Utf8ToCp1252(exact) == stored) return exact;
    return Cp1252ToUtf8(stored);
}

// The source box shows OlexPath in a mode from Olex and OtherPath (the
// ROVA or GPX side) in a mode to Olex; the target box the other.
void MainWindowLogic::showPaths() {
    const bool toOlex = ctx_->settings.ToOlex;
    shell_.setBoxText(Box::Source, pathText(!toOlex));
    std::string target = pathText(toOlex);
    // A batch's target box is the source's folder and the target's extension.
    if (ctx_->settings.BatchMode) target = FolderPart(shell_.boxText(Box::Source)) + "*" + ExtensionOf(target);
    shell_.setBoxText(Box::Target, target);
    shell_.showControl(Control::Preferences, toOlex);
    // Names are kept both ways between Olex and ROVA: tracks' to ROVA,
    // waypoints' back to Olex; GPX carries its names itself.
    shell_.showControl(Control::KeepNames, !ctx_->settings.Gpx);
    previewSource();
}

void MainWindowLogic::showBatchMode() {
    shell_.showControl(Control::UseSourceName, !ctx_->settings.BatchMode);
    shell_.setTargetCaption(ctx_->settings.BatchMode ? "Tar&get Folder and Extension" : "Tar&get File");
    useSourceName();
}

void MainWindowLogic::useSourceName() {
    takeTypedPaths();
    std::string src = shell_.boxText(Box::Source);
    std::string e = ExtensionOf(src);
    std::string x = ExtensionOf(shell_.boxText(Box::Target));
    // A box without an extension (empty on a first start; a lone "." is
    // none either) would give a target without one. No source, no name.
    if (x.size() <= 1 && !src.empty()) x = ctx_->settings.ToOlex ? ".gz" : ".gps";
    storePath(ctx_->settings.ToOlex, src.substr(0, src.size() - e.size()) + x);
    showPaths();
}

void MainWindowLogic::modeChosen(bool toOlex, bool gpx) {
    // Choosing the chosen mode again keeps what was typed.
    if ((toOlex == ctx_->settings.ToOlex && gpx == ctx_->settings.Gpx) || job_) return;
    takeTypedPaths();
    // The other side's path serves ROVA and GPX modes alike; its extension
    // follows the format.
    if (gpx != ctx_->settings.Gpx) {
        const std::string path = pathText(false);
        const std::string ext = FoldCase(ExtensionOf(path));
        if (gpx ? (ext == ".GPS" || ext == ".TXT") : ext == ".GPX")
            storePath(false, path.substr(0, path.size() - ext.size()) + (gpx ? ".gpx" : ".gps"));
    }
    ctx_->settings.ToOlex = toOlex;
    ctx_->settings.Gpx = gpx;
    showPaths();
}

void MainWindowLogic::batchModeToggled(bool on) {
    if (job_) return;
    takeTypedPaths();
    ctx_->settings.BatchMode = on;
    showBatchMode();
}

void MainWindowLogic::keepNamesToggled(bool on) {
    if (!job_) ctx_->settings.KeepNames = on;
}

void MainWindowLogic::browse(bool sourceSide) {
    if (job_) return;
    // The source side is the ROVA file in "ROVA to Olex" mode.
    bool rovaSide = sourceSide == ctx_->settings.ToOlex;
    takeTypedPaths();
    bool inFile = !rovaSide;
    std::optional<std::string> chosen =
        shell_.chooseFile(BrowseChoice(rovaSide ? (ctx_->settings.Gpx ? FileKind::Gpx : FileKind::Rova) : FileKind::Olex,
                                       pathText(inFile)));
    if (!chosen) return;
    storePath(inFile, *chosen);
    shell_.setBoxText(sourceSide ? Box::Source : Box::Target, *chosen);
    // A file chosen again may have changed since it was read.
    if (sourceSide) {
        previewedSource_.clear();
        previewSource();
    }
}

void MainWindowLogic::browseSource() { browse(true); }
void MainWindowLogic::browseTarget() { browse(false); }

void MainWindowLogic::sourceBoxChanged() { previewSource(); }

void MainWindowLogic::preferences() {
    if (job_) return;
    PreferencesForm form = PreferencesFromSettings(ctx_->settings);
    if (shell_.editPreferences(form)) StorePreferences(form, ctx_->settings);
}

void MainWindowLogic::help() { shell_.showHelp(kHelpTopicMain); }

void MainWindowLogic::convert() {
    if (job_ || ctx_->convert.Converting) return;  // never two at once
    std::string source = shell_.toFileSystem(shell_.boxText(Box::Source));
    std::string target = shell_.toFileSystem(shell_.boxText(Box::Target));
    shell_.showProgressText({});
    shell_.showResult({{}, false, resultTop_ - kResultHomeTop});
    if (SameExtension(source, target)) {
        // Refused before any work: no busy cursor, the label stays put.
        ui_->Message(kSameExtensionMessage);
        return;
    }
    // Until this run ends, the target column shows nothing.
    outcome_ = ConvertOutcome{};
    convertedTarget_ = target;
    previewTarget();
    cancel_ = false;
    ctx_->convert.CancelFlag = &cancel_;
    setRunning(true);
    job_.reset(new ConvertJob(*this, source, target));
    shell_.runConvert(*job_);
}

void MainWindowLogic::cancel() {
    if (job_) cancel_ = true;
}

void MainWindowLogic::convertEnded() {
    if (!job_) return;
    job_.reset();
    ctx_->convert.CancelFlag = nullptr;
    setRunning(false);
    if (!outcome_.refused) {
        std::string text = FromCore(outcome_.text);
        // A batch's result line is its count; say that it was stopped.
        if (outcome_.cancelled && ctx_->settings.BatchMode) text += "  " + ReturnCodeText(rc::Cancelled, ctx_->limits.MaxPoints);
        resultTop_ = NextResultLabelTop(resultTop_, kResultHomeTop);
        std::string detail;
        auto addDetail = [&detail](const std::string& line) {
            if (!detail.empty()) detail += "\n";
            detail += FromCore(line);
        };
        const bool batch = ctx_->settings.BatchMode;
        for (const FileResult& f : outcome_.files) {
            if (batch && f.result.status == RunStatus::Notice)
                addDetail(FileNamePart(f.source) + ": " + ReturnCodeText(f.result.code, ctx_->limits.MaxPoints));
            if (!f.result.failed() || f.result.reason.empty()) continue;
            addDetail(FileNamePart(f.source) + ": " + ReasonLine(f.result));
        }
        shell_.showResult({text, outcome_.red, resultTop_ - kResultHomeTop, std::move(detail)});
        if (batch && !closePending_) {
            const std::string notices = BatchNoticeText(outcome_.files, ctx_->limits.MaxPoints);
            if (!notices.empty()) shell_.warning(FromCore(notices));
        }
    }
    shell_.showProgressText({});
    previewTarget();
    if (closePending_) shell_.closeWindow();
}

void MainWindowLogic::setRunning(bool running) {
    shell_.enableControl(Control::Convert, !running);
    shell_.enableControl(Control::Cancel, running);
    // These change the settings the running Convert reads.
    for (Control c : {Control::Mode, Control::BatchMode, Control::BrowseSource, Control::BrowseTarget,
                      Control::UseSourceName, Control::Preferences, Control::KeepNames})
        shell_.enableControl(c, !running);
    shell_.setBoxesReadOnly(running);
    shell_.enableControl(Control::Progress, running);
    shell_.showProgressShare(running ? -1 : 0);
    shell_.setBusy(running);
}

// The source box's file (or the pattern's first file) is read for the
// preview unless it is shown already.
void MainWindowLogic::previewSource() {
    std::string text = shell_.boxText(Box::Source);
    std::string path = shell_.toFileSystem(text);
    std::string key = (ctx_->settings.BatchMode ? "batch:" : "file:") + path;
    if (key == previewedSource_) return;
    previewedSource_ = key;
    // The target shown belonged to the source before.
    shell_.cancelPreview(PreviewSide::Target);
    shell_.showPreviewColumn(PreviewSide::Target, EmptyColumn());
    if (text.empty()) {
        shell_.cancelPreview(PreviewSide::Source);
        shell_.showPreviewColumn(PreviewSide::Source, EmptyColumn());
        shell_.showPlot(NotePlot("No source file"));
        return;
    }
    shell_.showPreviewColumn(PreviewSide::Source, ReadingColumn(text));
    shell_.showPlot(NotePlot("Reading..."));
    shell_.readPreview(PreviewSide::Source, previewRequest(path, ctx_->settings.BatchMode));
}

PreviewRequest MainWindowLogic::previewRequest(const std::string& path, bool pattern) const {
    PreviewRequest req;
    req.path = path;
    req.pattern = pattern;
    req.read = [path, pattern, summarize = deps_.summarize, clock = deps_.clock,
                limits = deps_.limits](const std::atomic<bool>& cancel) {
        PreviewResult r;
        r.Requested = path;
        r.Pattern = pattern;
        SilentFrontEnd ui;
        Context ctx(ui, *clock);
        ctx.limits = limits;
        ctx.convert.CancelFlag = &cancel;
        try {
            r.File = path;
            if (pattern) {
                std::vector<std::string> names = MatchingFiles(path);
                r.PatternFiles = names.size();
                r.File = names.empty() ? std::string() : FolderPart(path) + names.front();
            }
            if (!r.File.empty()) r.Summary = summarize(ctx, r.File, &r.Geometry);
        } catch (const std::exception& e) {
            // Out of memory or the like: a summary that says so, never a
            // thread that takes the window down.
            r.Geometry = {};
            r.Summary.Code = rc::SourceOpen;
            r.Summary.Reason = e.what();
            r.Summary.Status =
                dynamic_cast<const std::bad_alloc*>(&e) ? RunStatus::OutOfMemory : RunStatus::InternalFault;
        }
        return r;
    };
    return req;
}

void MainWindowLogic::previewRead(PreviewSide side, const PreviewResult& r) {
    if (side == PreviewSide::Target) {
        shell_.showPreviewColumn(side, SummaryColumn(shell_.fromFileSystem(r.File), r.Summary));
        return;
    }
    if (r.Pattern && r.File.empty()) {
        const char* none = "No file matches the pattern.";
        shell_.showPreviewColumn(side, FailureColumn(shell_.fromFileSystem(r.Requested), none));
        shell_.showPlot(NotePlot(none));
        return;
    }
    std::string remark;
    if (r.Pattern)
        remark = r.PatternFiles == 1 ? "The one file matching the pattern."
                                     : "The first of " + std::to_string(r.PatternFiles) + " files matching the pattern.";
    shell_.showPreviewColumn(side, SummaryColumn(shell_.fromFileSystem(r.File), r.Summary, remark,
                                                 DrawnNote(r.Summary, r.Geometry)));
    shell_.showPlot(GeometryPlot(r.Geometry, SummaryBox(r.Summary), "No positions"));
}

// Only a single file's run that ended well or with a notice has written
// the target; after a failure or a refusal an older file may stand there.
void MainWindowLogic::previewTarget() {
    bool wrote = !ctx_->settings.BatchMode && outcome_.ran && !outcome_.cancelled && !outcome_.aborted &&
                 (outcome_.last.ok() || outcome_.last.status == RunStatus::Notice);
    if (!wrote) {
        shell_.cancelPreview(PreviewSide::Target);
        shell_.showPreviewColumn(PreviewSide::Target, EmptyColumn());
        return;
    }
    shell_.showPreviewColumn(PreviewSide::Target, ReadingColumn(shell_.fromFileSystem(convertedTarget_)));
    shell_.readPreview(PreviewSide::Target, previewRequest(convertedTarget_, false));
}

}  // namespace dedevuru::window
