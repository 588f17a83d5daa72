// The run every pair of formats shares; see conversion.h.
#include "convert/conversion.h"

#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/cancel.h"
#include "core/io/pipeline.h"
#include "core/io/platform.h"

namespace dedevuru {

namespace {

bool SourceExists(const std::string& path) { return platform::Exists(path); }

}  // namespace

RunResult RunConversion(Context& ctx, const std::string& source, const std::string& target,
                        const InMemory* memory, SourceDriver& in, TargetWriter& out) {
    const ThreadLimit threads(ctx.limits.Threads);
    FrontEnd& ui = ctx.ui;
    auto show = [&](const std::string& message) {
        try {
            ui.Message(message);
        } catch (...) {
            // A front end that cannot show the message still gets the result.
        }
    };
    if (!memory && !SourceExists(source)) {
        show("File does not exist:\r\n" + source);
        return RunResult(rc::SourceOpen, kNoSuchSource);
    }
    if (RunResult opened = in.Open(source, memory ? std::optional<std::string_view>(memory->Source) : std::nullopt);
        !opened.ok()) {
        show("Could not open the file:\r\n" + source + "\r\n" + opened.reason);
        return opened;
    }

    RunTarget file;
    if (RunResult opened = file.Open(ctx, source, target, memory); !opened.ok()) return opened;

    try {
        RunResult result = in.Read(out.Begin(file.Sink()));
        for (const std::string& warning : in.Warnings()) ui.Warning(warning);
        if (result.code == rc::SourceOpen) {
            // What was converted before the source failed is delivered when
            // it holds a point; without one, or after a failure of memory or
            // of the program, the target is left alone. Either way the code
            // says the source failed.
            std::string message = in.FailureMessage();
            const bool sourceAtFault =
                result.status == RunStatus::SourceDamaged || result.status == RunStatus::SourceUnreadable;
            if (sourceAtFault && in.Keepable() && out.HasPoints(false)) {
                try {
                    out.Finish(false);
                    file.Commit();
                } catch (const WriteError& e) {
                    message += "\r\nCould not write target file:\r\n" + target + "\r\n" + e.what();
                }
            }
            show(message);
            return result;
        }
        if (!in.Keepable() || !(out.HasPoints(true) || in.DeliversEmpty(result.code))) {
            const int32_t code = in.WithoutData(result.code);
            if (code != result.code) result = RunResult(code, std::move(result.reason), result.line);
            return result;
        }
        out.Finish(true);
        file.Commit();
        // Notices are told only when nothing graver is; track names that
        // may repeat are graver than any other notice.
        const int32_t notice = out.NamesMayRepeat()    ? rc::NamesMayRepeat
                               : in.Notice() != rc::OK ? in.Notice()
                               : out.NamesChanged()    ? rc::NamesChanged
                                                       : rc::OK;
        if (result.ok() || (result.code < rc::Cancelled && notice == rc::NamesMayRepeat))
            result = RunResult(notice, std::move(result.reason), result.line);
        return result;
    } catch (const RunCancelled&) {
        return RunResult(rc::Cancelled);
    } catch (const WriteError& e) {
        show("Could not write target file:\r\n" + target + "\r\n" + e.what());
        return RunResult(rc::TargetOpen, e.what());
    } catch (const std::bad_alloc&) {
        show("Not enough memory to convert:\r\n" + source);
        return RunResult(RunStatus::OutOfMemory, rc::SourceOpen, "out of memory");
    } catch (const std::exception& e) {
        // Anything else unforeseen: the target stays as it was, and the
        // user learns what failed.
        show("The conversion failed:\r\n" + source + "\r\n" + e.what());
        return RunResult(RunStatus::InternalFault, rc::SourceOpen, e.what());
    } catch (...) {
        show("The conversion failed:\r\n" + source);
        return RunResult(RunStatus::InternalFault, rc::SourceOpen, "an unknown failure");
    }
}

}  // namespace dedevuru
