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

    std::string S = sourceText, T = targetText;
    if (SameExtension(S, T)) {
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

    std::vector<std::string> files = MatchingFiles(S);
    std::size_t count = files.size();
    // Single mode converts the named file once, even if its name holds
    // wildcard characters that match several files.
    if (!ctx.settings.BatchMode && count > 1) count = 1;
    ctx.convert.OverwriteButtons = (ctx.settings.BatchMode && count >= 2) ? (btnYes | btnNo | btnAll) : (btnYes | btnNo);
    ctx.convert.ConvertedCount = 0;

    // Batch targets: the target box's folder and extension, taken once, so
    // that no target inherits a part of the name made before it.
    const std::string targetFolder = FolderPart(targetText);
    const std::string targetExt = ExtensionOf(targetText);
    for (std::size_t i = 0; i < count; ++i) {
        if (ctx.convert.CancelRequested()) {
            if (!out.ran) out.last = RunResult(rc::Cancelled);
            out.cancelled = true;
            break;
        }
        if (ctx.settings.BatchMode) {
            const std::string& name = files[i];
            S = FolderPart(S) + name;
            T = targetFolder + StripExt(name) + targetExt;
        } else {
            S = sourceText;
            T = targetText;
        }
        const RunFn& run = ctx.settings.Gpx ? (ctx.settings.ToOlex ? runs.gpxToOlex : runs.olexToGpx)
                                            : (ctx.settings.ToOlex ? runs.rovaToOlex : runs.olexToRova);
        RunResult result = run(ctx, S, T);
        const int32_t code = result.code;
        out.last = result;
        out.ran = true;
        out.files.push_back(FileResult{S, T, result});
        if (result.failed() && runs.failed) runs.failed(out.files.back());
        if (result.status == RunStatus::Cancelled && ctx.convert.CancelRequested()) {
            out.cancelled = true;
            break;
        }
        // A notice is a converted file, but its text must not be lost among
        // the files of a batch, whose outcome is only a count. Cancelled is
        // a notice code too: a refused overwrite converted nothing.
        const bool notice = result.status == RunStatus::Notice;
        if (result.ok() || notice) ++ctx.convert.ConvertedCount;
        if (ctx.settings.BatchMode && notice && !ctx.convert.SkipErrorPrompts && !runs.batchNoticesAtEnd)
            ui.Warning(ReturnCodeText(code, ctx.convert.MaxPoints) + "\r\n\r\nSource = " + S + "\r\nTarget = " + T);
        if (result.failed()) {
            ++out.failedCount;
            out.lastFailed = result;
        }
        if (ctx.settings.BatchMode && result.failed() && !ctx.convert.SkipErrorPrompts) {
            // The reason says what the code's text cannot ("Could not open
            // source file." for a file that opened and then had a bad line).
            const std::string why = runs.failed ? std::string() : ReasonLine(result);
            std::string reason = why.empty() ? "" : "\r\n" + why;
            Answer a = ui.Question(ReturnCodeText(code, ctx.convert.MaxPoints) + reason + "\r\n\r\nSource = " + S +
                                       "\r\nTarget = " + T,
                                   btnOK | btnAbort | btnAll, kHelpTopicConvert);
            if (a == Answer::Abort) {
                out.aborted = true;
                break;
            }
            if (a == Answer::All) ctx.convert.SkipErrorPrompts = true;
        }
    }

    if (ctx.settings.BatchMode) {
        out.text = std::to_string(ctx.convert.ConvertedCount) + (ctx.convert.ConvertedCount == 1 ? " File" : " Files") +
                   " Converted OK.";
        out.red = false;
    } else if (out.cancelled) {
        out.text = ReturnCodeText(rc::Cancelled, ctx.convert.MaxPoints);
        out.red = false;
    } else if (!out.ran) {
        // No regular file at the source path: nothing ran, and code 11's
        // text fits; the message names the file, as the runs' own messages
        // do, and says what is there instead (a folder, a pipe).
        const std::string why = NotAFileReason(sourceText);
        if (why == kNoSuchSource)
            ui.Message("File does not exist:\r\n" + sourceText);
        else
            ui.Message("Could not open the file:\r\n" + sourceText + "\r\n" + why);
        out.files.push_back(FileResult{sourceText, targetText, RunResult(rc::SourceOpen, why)});
        if (runs.failed) runs.failed(out.files.back());
        out.last = out.lastFailed = out.files.back().result;
        out.failedCount = 1;
        out.text = ReturnCodeText(rc::SourceOpen, ctx.convert.MaxPoints);
        out.red = true;
    } else {
        out.text = ReturnCodeText(out.last.code, ctx.convert.MaxPoints);
        out.red = out.last.failed();
    }
    return out;
}

}  // namespace dedevuru
