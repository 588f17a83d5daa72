// The Convert action; see driver.h.
#include "convert/driver.h"

#include "core/primfns.h"

namespace dedevuru {

std::string ReturnCodeText(int32_t code, int32_t maxPoints) {
    switch (code) {
        case rc::NamesChanged: return "Control characters in names or comments were replaced by spaces.";
        case rc::PointsLeftOut: return "Points without a readable position were left out.";
        case rc::SymbolsUnrecognised: return "Some symbols unrecognised and set to default.";
        case rc::Cancelled: return "Conversion Cancelled.";
        case rc::OK: return "File Converted OK.";
        case rc::NoData: return "No data found in file.";
        case rc::SourceTypeNotSupported: return "Source file type not supported.";
        case rc::SourceOpen: return "Could not open source file.";
        case rc::SourceFormat: return "Source file format error.";
        case rc::TargetTypeNotSupported: return "Target file type not supported";
        case rc::TargetOpen: return "Could not open target file.";
        case rc::NotRova: return "Not a ROVA format file";
        case rc::NotLatLon: return "Can only convert ROVA files with Lat/Long coordinate format.";
        case rc::NotWgs84: return "Can only convert ROVA files refered to WGS84 Datum.";
        case rc::TooManyWaypoints:
            return "Number of waypoints exceeds limit (" + std::to_string(maxPoints) + ") - file truncated.";
        case rc::TooManyRoutes: return "Number of routes exceeds limit - file truncated.";
        case rc::TooManyTrackpoints: return "Number of trackpoints exceeds limit - file truncated.";
        default: return "Unknown error.";
    }
}

ConvertOutcome Convert(ConvContext& ctx, const std::string& sourceText, const std::string& targetText,
                       const ConvertRuns& runs) {
    ConvertOutcome out;
    if (ctx.Converting) {
        out.refused = true;
        return out;
    }
    FrontEnd& ui = *ctx.ui;
    ui.Progress("");
    ctx.OverwriteAll = false;
    ctx.SkipErrorPrompts = false;
    ctx.WrittenTargets.clear();

    std::string S = sourceText, T = targetText;
    if (SameExtension(S, T)) {
        ui.Message(kSameExtensionMessage);
        out.refused = true;
        return out;
    }

    struct Guard {
        ConvContext& ctx;
        ~Guard() {
            ctx.Converting = false;
            ctx.ui->Busy(false);
            ctx.ui->Progress("");
        }
    };
    ctx.Converting = true;
    ui.Busy(true);
    Guard guard{ctx};

    std::vector<std::string> files = Getfilelist(S);
    std::size_t count = files.size();
    // Single mode converts the named file once, even if its name holds
    // wildcard characters that match several files.
    if (!ctx.BatchMode && count > 1) count = 1;
    ctx.OverwriteButtons = (ctx.BatchMode && count >= 2) ? (btnYes | btnNo | btnAll) : (btnYes | btnNo);
    ctx.ConvertedCount = 0;

    // Batch targets: the target box's folder and extension, taken once, so
    // that no target inherits a part of the name made before it.
    const std::string targetFolder = FolderPart(targetText);
    const std::string targetExt = ExtensionOf(targetText);
    int32_t code = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (ctx.CancelRequested()) {
            if (!out.ran) code = rc::Cancelled;
            out.cancelled = true;
            break;
        }
        if (ctx.BatchMode) {
            const std::string& name = files[i];
            S = FolderPart(S) + name;
            T = targetFolder + StripExt(name) + targetExt;
        } else {
            S = sourceText;
            T = targetText;
        }
        ctx.StopRead = false;
        ctx.RunReason.clear();
        const RunFn& run = ctx.ToOlex ? runs.rovaToOlex : runs.olexToRova;
        code = run(ctx, S, T);
        out.ran = true;
        if (code == rc::Cancelled && ctx.CancelRequested()) {
            out.cancelled = true;
            break;
        }
        // A notice is a converted file, but its text must not be lost among
        // the files of a batch, whose outcome is only a count. Cancelled is
        // a notice code too: a refused overwrite converted nothing.
        const bool notice = code < 0 && code != rc::Cancelled;
        if (code == 0 || notice) ++ctx.ConvertedCount;
        if (ctx.BatchMode && notice && !ctx.SkipErrorPrompts)
            ui.Warning(ReturnCodeText(code, ctx.MaxPoints) + "\r\n\r\nSource = " + S + "\r\nTarget = " + T);
        if (code > 0) {
            ++out.failedCount;
            out.lastFailedCode = code;
        }
        if (ctx.BatchMode && code > 0 && !ctx.SkipErrorPrompts) {
            // The reason says what the code's text cannot ("Could not open
            // source file." for a file that opened and then had a bad line).
            std::string reason = ctx.RunReason.empty() ? "" : "\r\n" + ctx.RunReason;
            Answer a = ui.Question(ReturnCodeText(code, ctx.MaxPoints) + reason + "\r\n\r\nSource = " + S +
                                       "\r\nTarget = " + T,
                                   btnOK | btnAbort | btnAll, kHelpTopicConvert);
            if (a == Answer::Abort) {
                out.aborted = true;
                break;
            }
            if (a == Answer::All) ctx.SkipErrorPrompts = true;
        }
    }
    out.lastCode = code;

    if (ctx.BatchMode) {
        out.text = std::to_string(ctx.ConvertedCount) + (ctx.ConvertedCount == 1 ? " File" : " Files") +
                   " Converted OK.";
        out.red = false;
    } else if (out.cancelled) {
        out.text = ReturnCodeText(rc::Cancelled, ctx.MaxPoints);
        out.red = false;
    } else if (!out.ran) {
        // No file at the source path: nothing ran, and code 11's text fits;
        // the message names the file, as the runs' own messages do.
        ui.Message("File does not exist:\r\n" + sourceText);
        out.lastCode = rc::SourceOpen;
        out.lastFailedCode = rc::SourceOpen;
        out.failedCount = 1;
        out.text = ReturnCodeText(rc::SourceOpen, ctx.MaxPoints);
        out.red = true;
    } else {
        out.text = ReturnCodeText(code, ctx.MaxPoints);
        out.red = code > 0;
    }
    return out;
}

}  // namespace dedevuru
