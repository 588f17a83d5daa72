// The ROVA-to-Olex run: opens the source, settles the overwrite question,
// creates the target (gzip for ".gz"), feeds every source line to the ROVA
// reader and turns every way out into a return code and message.
#include "convert/rovatoolex.h"

#include <cstdint>
#include <memory>
#include <optional>

#include "convert/driver.h"
#include "core/io/gzipsink.h"
#include "formats/rova/linereader.h"
#include "formats/olex/olexwriter.h"
#include "core/text/fields.h"
#include "core/io/progress.h"
#include "formats/rova/rovalines.h"
#include "formats/rova/rovareader.h"
#include "core/io/sink.h"
#include "core/io/targetfile.h"

namespace dedevuru {

namespace {

// The target's file name cut before its first ".".
std::string RouteTitle(const std::string& target) {
    std::string name = FileNamePart(target);
    return name.substr(0, name.find('.'));
}

}  // namespace

namespace {

int32_t Run(Context& ctx, const std::string& source, const std::string& target, const InMemory* memory,
            RunResult& res) {
    FrontEnd& ui = ctx.ui;
    // Every file is read from the reader's fresh state, never with what an
    // earlier file of the batch left.

    ProgressMeter progress(ui, ctx.limits.ProgressSeconds);
    LineReader in(ctx.limits.MaxLineBytes);
    in.SetProgress(&progress);
    std::string why;
    if (memory) {
        in.OpenBytes(memory->Source);
    } else if (!in.Open(source, &why)) {
        res.reason = why;
        ui.Message("Could not open the file:\r\n" + source + "\r\n" + why);
        return rc::SourceOpen;
    }

    RunTarget file;
    int32_t opened = file.Open(ctx, source, target, memory, &res.reason);
    if (opened != rc::OK) return opened;

    std::unique_ptr<GzipSink> gzip;
    ByteSink* out = &file.Sink();
    std::optional<OlexWriter> writer;
    std::optional<RovaReader> reader;
    RovaLines at;  // the line being handled, for the error messages
    // Delivers what was converted: the target is replaced only when it holds
    // a point; a run without one leaves it alone.
    auto deliver = [&](bool closeTrack) {
        if (writer->PointsWritten == 0) return false;
        if (closeTrack) {
            writer->CloseTrack();
        } else {
            writer->LeaveTrackOpen();
        }
        writer->Flush();
        out->Close();
        file.Commit();
        return true;
    };
    // A failure of the source after the run began: what was converted
    // before it stays, without a closing "Navn" line; without a point the
    // target is left alone. Either way the source failed.
    auto fail = [&](std::string message) -> int32_t {
        try {
            deliver(false);
        } catch (const WriteError& e) {
            message += "\r\nCould not write target file:\r\n" + target + "\r\n" + e.what();
        }
        ui.Message(message);
        return rc::SourceOpen;
    };

    int32_t code = rc::OK;
    try {
        if (FoldCase(ExtensionOf(target)) == ".GZ") {
            gzip = std::make_unique<GzipSink>(file.Sink());
            out = gzip.get();
        }
        writer.emplace(*out, ctx, FolderPart(target));
        reader.emplace(ctx, *writer);
        if (ctx.settings.WptsOnly) writer->BeginSingleRoute(RouteTitle(target));
        code = ReadRovaLines(ctx, in, *reader, at, &res.reason);
        if (code != rc::OK) res.line = at.count;
        if (!deliver(true)) return code == rc::OK ? rc::NoData : code;
        if (code == rc::OK && reader->PointsLeftOut > 0) code = rc::PointsLeftOut;
        // Blanked names are told only when nothing graver is.
        if (code == rc::OK && writer->NamesChanged()) code = rc::NamesChanged;
    } catch (const RunCancelled&) {
        return rc::Cancelled;
    } catch (const WriteError& e) {
        res.reason = e.what();
        ui.Message("Could not write target file:\r\n" + target + "\r\n" + e.what());
        return rc::TargetOpen;
    } catch (const LineTooLongError& e) {
        res.reason = e.what();
        res.line = e.lineNo();
        return fail("Error at line " + e.head() + "...\r\n" + e.what() + "\r\n" + source);
    } catch (const RovaReadFailure& f) {
        res.reason = f.reason;
        res.line = at.count + 1;
        return fail("Error at line " + f.partLine + "\r\nLine " + std::to_string(at.count + 1) + " of " + source +
                    ": " + f.reason);
    } catch (const std::exception& e) {
        res.reason = e.what();
        res.line = at.count;
        return fail("Error at line " + std::string(at.line) + "\r\nLine " + std::to_string(at.count) + " of " + source +
                    ": " + e.what());
    }
    return code;
}

}  // namespace

RunResult RovaToOlexRun(Context& ctx, const std::string& source, const std::string& target,
                        const InMemory* memory) {
    RunResult res;
    res.code = Run(ctx, source, target, memory, res);
    return res;
}

int32_t RovaToOlex(Context& ctx, const std::string& source, const std::string& target) {
    return RovaToOlexRun(ctx, source, target).code;
}

}  // namespace dedevuru
