// Reading a ROVA source; see rovasource.h.
#include "formats/rova/rovasource.h"

#include <new>
#include <stdexcept>
#include <utility>

#include "core/bounds.h"
#include "core/cancel.h"
#include "core/io/sink.h"

namespace dedevuru {

RovaSource::RovaSource(const RovaReadOptions& options, const Clock& clock)
    : options_(options), clock_(clock), in_(options.MaxLineBytes) {}

RunResult RovaSource::Open(const std::string& name, std::optional<std::string_view> bytes,
                           ProgressMeter* progress) {
    name_ = name;
    in_.SetProgress(progress);
    if (bytes) {
        in_.OpenBytes(*bytes);
        return RunResult();
    }
    std::string why;
    if (!in_.Open(name, &why)) return RunResult(rc::SourceOpen, why);
    return RunResult();
}

RunResult RovaSource::Read(PointSink& sink) {
    // Every file is read from the reader's fresh state, never with what an
    // earlier file of the batch left.
    RovaReader reader(options_, clock_, sink);
    std::string_view line;
    std::string scratch;
    uint64_t count = 0;
    RunResult result;
    bool readFailed = false;
    auto failed = [&](RunStatus status, const std::string& text, uint64_t at, const std::string& reason) {
        message_ = "Error at line " + text + "\r\nLine " + std::to_string(at) + " of " + name_ + ": " + reason;
        return RunResult(status, rc::SourceOpen, reason, at);
    };
    try {
        for (;;) {
            if ((count & 0xFFF) == 0) CheckCancel(options_.CancelFlag);
            bool more;
            try {
                more = in_.ReadLine(line, scratch);
            } catch (const LineTooLongError&) {
                throw;
            } catch (const std::runtime_error& e) {
                // What had been read of the line.
                atLine_ = false;
                readFailed = true;
                result = failed(RunStatus::SourceUnreadable, scratch, count + 1, e.what());
                break;
            }
            if (!more) break;
            ++count;
            try {
                reader.ProcessRovaLine(line);
            } catch (const RunFailure& refused) {
                result = RunResult(refused.code(), refused.what(), count);
                break;
            }
        }
        // A cancel wins over a refusal, not over a source that failed.
        if (!readFailed) CheckCancel(options_.CancelFlag);
    } catch (const RunCancelled&) {
        throw;
    } catch (const WriteError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const LineTooLongError& e) {
        atLine_ = false;
        message_ = "Error at line " + e.head() + "...\r\n" + e.what() + "\r\n" + name_;
        result = RunResult(RunStatus::SourceDamaged, rc::SourceOpen, e.what(), e.lineNo());
    } catch (const std::exception& e) {
        // A line the reader or its sink cannot take.
        atLine_ = true;
        result = failed(RunStatus::SourceDamaged, std::string(line), count, e.what());
    }
    pointsLeftOut_ = reader.PointsLeftOut;
    notices_ = std::move(reader.Notices);
    return result;
}

}  // namespace dedevuru
