// The Olex-to-GPX direction of a run (conversion.h): the Olex source read
// into the GPX writer, which writes the whole document once the source ends.
#include "convert/olextogpx.h"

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
#include "formats/gpx/gpxwriter.h"
#include "formats/olex/olexreader.h"

namespace dedevuru {

namespace {

class OlexToGpxDirection : public RunDirection {
public:
    OlexToGpxDirection(Context& ctx, const std::string& source, const std::string& target, const InMemory* memory)
        : ctx_(ctx), source_(source), target_(target), memory_(memory) {}

    RunResult OpenSource() override {
        if (memory_) return RunResult();
        std::error_code ec;
        const std::filesystem::file_type type = std::filesystem::status(platform::FsPath(source_), ec).type();
        if (type == std::filesystem::file_type::directory) return RunResult(rc::SourceOpen, std::strerror(EISDIR));
        if (type != std::filesystem::file_type::regular) return RunResult(rc::SourceOpen, "it is not a regular file");
        return RunResult();
    }

    void Begin(ByteSink& target) override {
        GpxWriteOptions options;
        options.Creator = std::string("dedevuru ") + DEDEVURU_VERSION;
        options.Time = ctx_.clock.UtcNow();
        options.SpillFolder = FolderPart(target_);
        options.TextSpillBytes = ctx_.limits.WaypointSpillBytes;
        options.TrackSpillPoints = ctx_.limits.TrackSpillPoints;
        options.TrackListSpillBytes = ctx_.limits.TrackListSpillBytes;
        writer_.emplace(target, std::move(options));
    }

    SourceEnd Read() override {
        ctx_.ui.Progress("Reading File. Please Wait.");
        CheckCancel(ctx_);
        reader_.emplace(ctx_, *writer_);
        SourceEnd end;
        auto failed = [&](std::string message, const std::exception& e, uint64_t line = 0) {
            end.failed = true;
            end.message = std::move(message);
            end.result = RunResult(rc::SourceOpen, e.what(), line);
            return end;
        };
        try {
            ReadOlexSource(ctx_, *reader_, source_, FoldCase(ExtensionOf(source_)) == ".GZ",
                           memory_ ? std::optional<std::string_view>(memory_->Source) : std::nullopt);
        } catch (const GzipHeaderError& e) {
            return failed("Not a valid gzip file:\r\n" + source_ + "\r\n" + e.what(), e);
        } catch (const GzipDamagedError& e) {
            return failed("The gzip file is damaged or cut short:\r\n" + source_ + "\r\n" + e.what(), e);
        } catch (const SourceError& e) {
            if (!e.opening()) return failed("Could not read the file:\r\n" + source_ + "\r\n" + e.what(), e);
            return failed("Could not open the file:\r\n" + source_ + "\r\n" + e.what(), e);
        } catch (const LineTooLongError& e) {
            return failed(std::string(e.what()) + " Reading stopped there:\r\n" + source_, e, e.lineNo());
        } catch (const OlexLineError& e) {
            return failed("Error in the file:\r\n" + source_ + "\r\n" + e.what(), e, e.line());
        }
        end.result.code = reader_->ResultCode;
        if (end.result.code == rc::TooManyWaypoints)
            end.result = RunResult(rc::TooManyWaypoints, "more than " + std::to_string(ctx_.convert.MaxPoints) +
                                                             " waypoints", reader_->LimitLine);
        return end;
    }

    // A source that failed part way still gives a whole document of the
    // points read before the failure, as the ROVA target keeps its waypoints.
    bool Deliverable(bool, int32_t) const override { return writer_->PointsTaken() > 0; }

    int32_t WithoutData(int32_t) const override { return rc::NoData; }

    void Finish(bool) override { writer_->Finish(); }

    int32_t Notice() const override { return writer_->NamesChanged() ? rc::NamesChanged : rc::OK; }

private:
    Context& ctx_;
    const std::string& source_;
    const std::string& target_;
    const InMemory* memory_;
    std::optional<GpxWriter> writer_;
    std::optional<OlexReader> reader_;  // after writer_: goes first
};

}  // namespace

RunResult OlexToGpx(Context& ctx, const std::string& source, const std::string& target, const InMemory* memory) {
    OlexToGpxDirection direction(ctx, source, target, memory);
    return RunConversion(ctx, source, target, memory, direction);
}

}  // namespace dedevuru
