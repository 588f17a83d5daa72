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
#include "formats/olex/olexsource.h"

namespace dedevuru {

namespace {

class OlexToGpxDirection : public RunDirection {
public:
    OlexToGpxDirection(Context& ctx, const std::string& source, const std::string& target, const InMemory* memory)
        : ctx_(ctx), source_(source), target_(target), memory_(memory), in_(ctx) {}

    RunResult OpenSource() override {
        return in_.Open(source_, memory_ ? std::optional<std::string_view>(memory_->Source) : std::nullopt);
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
        SourceEnd end;
        end.result = in_.Read(*writer_);
        if (end.result.failed() && end.result.code == rc::SourceOpen) {
            end.failed = true;
            end.message = in_.FailureMessage();
        }
        return end;
    }

    // A source that failed part way still gives a whole document of the
    // points read before the failure, as the ROVA target keeps its waypoints;
    // points of damaged gzip data may be invented, and none is delivered.
    bool Deliverable(bool, int32_t) const override { return in_.Keepable() && writer_->PointsTaken() > 0; }

    int32_t WithoutData(int32_t) const override { return rc::NoData; }

    void Finish(bool) override { writer_->Finish(); }

    int32_t Notice() const override { return writer_->NamesChanged() ? rc::NamesChanged : rc::OK; }

private:
    Context& ctx_;
    const std::string& source_;
    const std::string& target_;
    const InMemory* memory_;
    OlexSource in_;
    std::optional<GpxWriter> writer_;
};

}  // namespace

RunResult OlexToGpx(Context& ctx, const std::string& source, const std::string& target, const InMemory* memory) {
    OlexToGpxDirection direction(ctx, source, target, memory);
    return RunConversion(ctx, source, target, memory, direction);
}

}  // namespace dedevuru
