// ROVA in a run: the ROVA source (its lines to the ROVA reader) and the
// ROVA writer (the header first, waypoints as they come, then the routes
// and tracks it kept).
#include <memory>
#include <optional>

#include "convert/formatdrivers.h"
#include "core/io/pathrules.h"
#include "core/io/progress.h"
#include "formats/rova/rovasource.h"
#include "formats/rova/rovawriter.h"

namespace dedevuru {

namespace {

// Adapts the ROVA reader and writer to the source and target interfaces of a run, and pairs them
// in one driver. Read pushes points into the writer that Begin returned; Finish then completes the
// document or ends it early, depending on whether the source was read to its end. The writer
// exists only from Begin on, so the target's other calls must follow it. Option functions at the
// end turn the context's settings and limits into what the reader and writer take.
class RovaSourceDriver : public SourceDriver {
public:
    explicit RovaSourceDriver(Context& ctx)
        : progress_(ctx.ui, ctx.limits.ProgressSeconds), in_(RovaReadOptionsOf(ctx), ctx.clock) {}
    RunResult Open(const std::string& name, std::optional<std::string_view> bytes) override {
        return in_.Open(name, bytes, &progress_);
    }
    RunResult Read(PointSink& sink) override { return in_.Read(sink); }
    const std::string& FailureMessage() const override { return in_.FailureMessage(); }
    // A refusal (30 to 32, 100) keeps its code.
    int32_t WithoutData(int32_t code) const override { return code == rc::OK ? rc::NoData : code; }
    int32_t Notice() const override { return in_.PointsLeftOut() > 0 ? rc::PointsLeftOut : rc::OK; }
    const std::vector<std::string>& Warnings() const override { return in_.Notices(); }

private:
    // Declared before in_, which is handed its address in Open, so the meter is built first and
    // destroyed last.
    ProgressMeter progress_;
    RovaSource in_;
};

class RovaTargetWriter : public TargetWriter {
public:
    RovaTargetWriter(Context& ctx, const std::string& target) : ctx_(ctx), target_(target) {}

    PointSink& Begin(ByteSink& bytes) override {
        writer_.emplace(bytes, RovaWriteOptionsOf(ctx_, FolderPart(target_)));
        // Has to precede the first point, since waypoints are written as they arrive.
        writer_->WriteHeader();
        return *writer_;
    }
    // A failed source keeps the waypoints written; the routes and tracks
    // kept would be cut short.
    bool HasPoints(bool complete) const override {
        // One written waypoint is enough either way. With no waypoints and 500 track points, a
        // source read to its end gives true and a failed one false.
        return writer_->WaypointsWritten() > 0 || (complete && writer_->Points.size() > 0);
    }
    void Finish(bool complete) override {
        if (complete) {
            writer_->Finish();
        } else {
            writer_->FinishPartial();
        }
    }
    bool NamesMayRepeat() const override { return writer_->NamesMayRepeat(); }
    bool NamesChanged() const override { return writer_->NamesChanged(); }

private:
    Context& ctx_;
    std::string target_;
    std::optional<RovaWriter> writer_;
};

}  // namespace

RovaReadOptions RovaReadOptionsOf(const Context& ctx) {
    // The progress interval is not among these options: the driver gives it to its own meter,
    // which the source receives in Open.
    RovaReadOptions o;
    o.AltDecimalSep = ctx.settings.AltDecimalSep;
    o.MaxPoints = ctx.limits.MaxPoints;
    o.MaxLineBytes = ctx.limits.MaxLineBytes;
    o.CancelFlag = ctx.convert.CancelFlag;
    return o;
}

RovaWriteOptions RovaWriteOptionsOf(const Context& ctx, const std::string& spillFolder) {
    RovaWriteOptions o;
    o.KeepNames = ctx.settings.KeepNames;
    o.TrackSpillPoints = ctx.limits.TrackSpillPoints;
    o.RouteSpillBytes = ctx.limits.RouteSpillBytes;
    o.TrackListSpillBytes = ctx.limits.TrackListSpillBytes;
    o.KeptTrackNames = ctx.limits.KeptTrackNames;
    // Begin passes the target's own folder here, so temporary files land beside the target.
    o.SpillFolder = spillFolder;
    o.CancelFlag = ctx.convert.CancelFlag;
    return o;
}

const FormatDriver& RovaDriver() {
    static const FormatDriver driver = MakeFormatDriver<RovaSourceDriver, RovaTargetWriter>(DataFormat::Rova, "ROVA");
    return driver;
}

}  // namespace dedevuru
