// The Convert action; see driver.h.
#include "convert/driver.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/io/platform.h"
#include "core/text/fields.h"

namespace dedevuru {

namespace {

// Why a source path that names no regular file cannot be converted: the
// same words as the file summary gives. kNoSuchSource when nothing is there.
std::string NotAFileReason(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::status(platform::FsPath(path), ec).type();
    if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none)
        return kNoSuchSource;
    if (type == std::filesystem::file_type::directory) return std::strerror(EISDIR);
    return "it is not a regular file";
}

// The source and target of the index-th file of a Convert: in a batch, the
// file named in the source box's folder, and a target of its name in the
// target box's folder with the target box's extension (taken from the box
// each time, so that no target inherits a part of the name made before
// it); otherwise the two boxes as they are.
struct FilePair {
    std::string source;
    std::string target;
};
FilePair NameFile(const Settings& settings, const std::string& sourceText, const std::string& targetText,
                  const std::string& name) {
    if (!settings.BatchMode) return FilePair{sourceText, targetText};
    return FilePair{FolderPart(sourceText) + name, FolderPart(targetText) + StripExt(name) + ExtensionOf(targetText)};
}

const RunFn& RunFor(const Settings& settings, const ConvertRuns& runs) {
    if (runs.only) return runs.only;
    if (settings.Gpx) return settings.ToOlex ? runs.gpxToOlex : runs.olexToGpx;
    return settings.ToOlex ? runs.rovaToOlex : runs.olexToRova;
}

// No regular file at the source path: nothing ran, and code 11's text fits;
// the message names the file, as the runs' own messages do, and says what
// is there instead (a folder, a pipe).
void NothingRan(Context& ctx, const std::string& sourceText, const std::string& targetText, const ConvertRuns& runs,
                ConvertOutcome& out) {
    const std::string why = NotAFileReason(sourceText);
    if (why == kNoSuchSource)
        ctx.ui.Message("File does not exist:\r\n" + sourceText);
    else
        ctx.ui.Message("Could not open the file:\r\n" + sourceText + "\r\n" + why);
    out.files.push_back(FileResult{sourceText, targetText, RunResult(rc::SourceOpen, why)});
    if (runs.failed) runs.failed(out.files.back());
    out.last = out.lastFailed = out.files.back().result;
    out.failedCount = 1;
}

// The result line: a batch counts the files converted, a single file says
// how its run ended.
void SetOutcomeText(const Context& ctx, ConvertOutcome& out) {
    const int32_t maxPoints = ctx.limits.MaxPoints;
    if (ctx.settings.BatchMode) {
        const int32_t n = ctx.convert.ConvertedCount;
        out.text = std::to_string(n) + (n == 1 ? " File" : " Files") + " Converted OK.";
        out.red = false;
    } else if (out.cancelled) {
        out.text = ReturnCodeText(rc::Cancelled, maxPoints);
        out.red = false;
    } else {
        out.text = ReturnCodeText(out.last.code, maxPoints);
        out.red = out.last.failed();
    }
}

// A notice or failure of a file in a batch, told at once unless the user
// chose "All" before or the front end tells notices after the batch. False
// when the user chose Abort.
bool TellInBatch(Context& ctx, const ConvertRuns& runs, const FileResult& file) {
    const RunResult& result = file.result;
    const std::string names = "\r\n\r\nSource = " + file.source + "\r\nTarget = " + file.target;
    if (ctx.convert.SkipErrorPrompts) return true;
    // A notice is a converted file, but its text must not be lost among
    // the files of a batch, whose outcome is only a count. Cancelled is
    // a notice code too: a refused overwrite converted nothing.
    if (result.status == RunStatus::Notice && !runs.batchNoticesAtEnd)
        ctx.ui.Warning(ReturnCodeText(result.code, ctx.limits.MaxPoints) + names);
    if (!result.failed()) return true;
    // The reason says what the code's text cannot ("Could not open source
    // file." for a file that opened and then had a bad line).
    const std::string why = runs.failed ? std::string() : ReasonLine(result);
    const Answer a = ctx.ui.Question(ReturnCodeText(result.code, ctx.limits.MaxPoints) +
                                         (why.empty() ? "" : "\r\n" + why) + names,
                                     btnOK | btnAbort | btnAll, kHelpTopicConvert);
    if (a == Answer::All) ctx.convert.SkipErrorPrompts = true;
    return a != Answer::Abort;
}

}  // namespace

ConvertOutcome Convert(Context& ctx, const std::string& sourceText, const std::string& targetText,
                       const ConvertRuns& runs) {
    ConvertOutcome out;
    if (ctx.convert.Converting) {
        out.refused = true;
        return out;
    }
    FrontEnd& ui = ctx.ui;
    ui.Progress("");
    ctx.convert.OverwriteAll = false;
    ctx.convert.SkipErrorPrompts = false;
    ctx.convert.WrittenTargets.clear();

    if (SameExtension(sourceText, targetText)) {
        ui.Message(kSameExtensionMessage);
        out.refused = true;
        return out;
    }

    struct Guard {
        Context& ctx;
        ~Guard() {
            ctx.convert.Converting = false;
            ctx.ui.Busy(false);
            ctx.ui.Progress("");
        }
    };
    ctx.convert.Converting = true;
    ui.Busy(true);
    Guard guard{ctx};

    std::vector<std::string> files = MatchingFiles(sourceText);
    std::size_t count = files.size();
    // Single mode converts the named file once, even if its name holds
    // wildcard characters that match several files.
    if (!ctx.settings.BatchMode && count > 1) count = 1;
    ctx.convert.OverwriteButtons = (ctx.settings.BatchMode && count >= 2) ? (btnYes | btnNo | btnAll) : (btnYes | btnNo);
    ctx.convert.ConvertedCount = 0;

    const RunFn& run = RunFor(ctx.settings, runs);
    for (std::size_t i = 0; i < count; ++i) {
        if (ctx.convert.CancelRequested()) {
            if (!out.ran) out.last = RunResult(rc::Cancelled);
            out.cancelled = true;
            break;
        }
        const auto [S, T] = NameFile(ctx.settings, sourceText, targetText, files[i]);
        const RunResult result = run(ctx, S, T);
        out.last = result;
        out.ran = true;
        out.files.push_back(FileResult{S, T, result});
        if (result.failed() && runs.failed) runs.failed(out.files.back());
        if (result.status == RunStatus::Cancelled && ctx.convert.CancelRequested()) {
            out.cancelled = true;
            break;
        }
        const bool notice = result.status == RunStatus::Notice;
        if (result.ok() || notice) ++ctx.convert.ConvertedCount;
        if (result.failed()) {
            ++out.failedCount;
            out.lastFailed = result;
        }
        if (ctx.settings.BatchMode && !TellInBatch(ctx, runs, out.files.back())) {
            out.aborted = true;
            break;
        }
    }

    if (!out.ran && !out.cancelled && !ctx.settings.BatchMode) NothingRan(ctx, sourceText, targetText, runs, out);
    SetOutcomeText(ctx, out);
    return out;
}

}  // namespace dedevuru
