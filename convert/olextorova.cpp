// The Olex-to-ROVA direction of a run (conversion.h): the ROVA header first,
// then the Olex source read into the ROVA writer (waypoints are written as
// they complete), then the routes and tracks it kept.
#include "convert/olextorova.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "convert/conversion.h"
#include "core/io/gzipsource.h"
#include "core/io/pathrules.h"
#include "core/io/platform.h"
#include "core/text/fields.h"
#include "formats/olex/olexreader.h"
#include "formats/rova/rovawriter.h"

namespace dedevuru {

namespace {

class OlexToRovaDirection : public RunDirection {
public:
    OlexToRovaDirection(Context& ctx, const std::string& source, const std::string& target, const InMemory* memory)
        : ctx_(ctx), source_(source), target_(target), memory_(memory) {}

    RunResult OpenSource() override {
        // The reader opens it; a pipe would hold the run up, a folder fail late.
        if (memory_) return RunResult();
        const std::filesystem::file_type type = platform::FileType(source_);
        if (type == std::filesystem::file_type::directory) return RunResult(rc::SourceOpen, std::strerror(EISDIR));
        if (type != std::filesystem::file_type::regular) return RunResult(rc::SourceOpen, "it is not a regular file");
        return RunResult();
    }

    void Begin(ByteSink& target) override {
        writer_.emplace(ctx_, target, FolderPart(target_));
        writer_->WriteHeader();
    }

    SourceEnd Read() override {
        ctx_.ui.Progress("Reading File. Please Wait.");
        CheckCancel(ctx_);
        reader_.emplace(ctx_, *writer_);
        SourceEnd end;
        auto failed = [&](RunStatus status, std::string message, const std::exception& e, uint64_t line = 0) {
            end.failed = true;
            end.message = std::move(message);
            end.result = RunResult(status, rc::SourceOpen, e.what(), line);
            return end;
        };
        try {
            ReadOlexSource(ctx_, *reader_, source_, FoldCase(ExtensionOf(source_)) == ".GZ",
                           memory_ ? std::optional<std::string_view>(memory_->Source) : std::nullopt);
        } catch (const GzipHeaderError& e) {
            return failed(RunStatus::SourceDamaged, "Not a valid gzip file:\r\n" + source_ + "\r\n" + e.what(), e);
        } catch (const GzipDamagedError& e) {
            damaged_ = true;
            return failed(RunStatus::SourceDamaged, "The gzip file is damaged or cut short:\r\n" + source_ + "\r\n" + e.what(), e);
        } catch (const SourceError& e) {
            if (!e.opening()) return failed(RunStatus::SourceUnreadable, "Could not read the file:\r\n" + source_ + "\r\n" + e.what(), e);
            return failed(RunStatus::SourceUnreadable, "Could not open the file:\r\n" + source_ + "\r\n" + e.what(), e);
        } catch (const LineTooLongError& e) {
            return failed(RunStatus::SourceDamaged, std::string(e.what()) + " Reading stopped there:\r\n" + source_, e, e.lineNo());
        } catch (const OlexLineError& e) {
            // The line's number and what is wrong with it.
            return failed(RunStatus::SourceDamaged, "Error in the file:\r\n" + source_ + "\r\n" + e.what(), e, e.line());
        }
        end.result = RunResult(reader_->ResultCode);
        if (end.result.code == rc::TooManyWaypoints)
            end.result = RunResult(rc::TooManyWaypoints, "more than " + std::to_string(ctx_.convert.MaxPoints) +
                                                             " waypoints", reader_->LimitLine);
        return end;
    }

    bool Deliverable(bool complete, int32_t code) const override {
        // Points of damaged gzip data may be invented: the target is left
        // alone (the written lines are in its temporary file only).
        if (damaged_) return false;
        // A failed source keeps the waypoints written; the routes and tracks
        // it kept would be cut short.
        if (writer_->WaypointsWritten() > 0) return true;
        return complete && (writer_->Points.size() > 0 || code == rc::TooManyWaypoints);
    }

    int32_t WithoutData(int32_t) const override { return rc::NoData; }

    void Finish(bool complete) override {
        if (complete) {
            writer_->Finish();
        } else {
            writer_->FinishPartial();
        }
    }

    int32_t Notice() const override {
        if (writer_->NamesMayRepeat()) return rc::NamesMayRepeat;
        return writer_->NamesChanged() ? rc::NamesChanged : rc::OK;
    }

private:
    Context& ctx_;
    const std::string& source_;
    const std::string& target_;
    const InMemory* memory_;
    std::optional<RovaWriter> writer_;
    std::optional<OlexReader> reader_;  // after writer_: goes first
    bool damaged_ = false;  // the gzip source failed its check
};

}  // namespace

RunResult OlexToRova(Context& ctx, const std::string& source, const std::string& target, const InMemory* memory) {
    OlexToRovaDirection direction(ctx, source, target, memory);
    return RunConversion(ctx, source, target, memory, direction);
}

}  // namespace dedevuru
