// GPX in a run: the GPX source (the document parsed as it is read) and the
// GPX writer, which writes the whole document once the source ends.
#include <memory>
#include <optional>

#include "convert/formatdrivers.h"
#include "core/io/pathrules.h"
#include "formats/gpx/gpxsource.h"
#include "formats/gpx/gpxwriter.h"

namespace dedevuru {

namespace {

class GpxSourceDriver : public SourceDriver {
public:
    explicit GpxSourceDriver(Context& ctx) : in_(ctx.ui, ctx.convert.CancelFlag) {}
    RunResult Open(const std::string& name, std::optional<std::string_view> bytes) override {
        return in_.Open(name, bytes);
    }
    RunResult Read(PointSink& sink) override { return in_.Read(sink); }
    const std::string& FailureMessage() const override { return in_.FailureMessage(); }
    int32_t WithoutData(int32_t code) const override { return code == rc::OK ? rc::NoData : code; }
    int32_t Notice() const override {
        if (in_.PointsLeftOut() > 0) return rc::PointsLeftOut;
        return in_.TextReplaced() ? rc::TextReplaced : rc::OK;
    }

private:
    GpxSource in_;
};

class GpxTargetWriter : public TargetWriter {
public:
    GpxTargetWriter(Context& ctx, const std::string& target) : ctx_(ctx), target_(target) {}

    PointSink& Begin(ByteSink& bytes) override {
        GpxWriteOptions options;
        options.Creator = std::string("dedevuru ") + DEDEVURU_VERSION;
        options.Time = ctx_.clock.UtcNow();
        options.SpillFolder = FolderPart(target_);
        options.TextSpillBytes = ctx_.limits.WaypointSpillBytes;
        options.TrackSpillPoints = ctx_.limits.TrackSpillPoints;
        options.TrackListSpillBytes = ctx_.limits.TrackListSpillBytes;
        writer_.emplace(bytes, std::move(options));
        return *writer_;
    }
    // A source that failed part way still gives a whole document of the
    // points read before the failure.
    bool HasPoints(bool) const override { return writer_->PointsTaken() > 0; }
    void Finish(bool) override { writer_->Finish(); }
    bool NamesChanged() const override { return writer_->NamesChanged(); }

private:
    Context& ctx_;
    std::string target_;
    std::optional<GpxWriter> writer_;
};

}  // namespace

const FormatDriver& GpxDriver() {
    static const FormatDriver driver = MakeFormatDriver<GpxSourceDriver, GpxTargetWriter>(DataFormat::Gpx, "GPX");
    return driver;
}

}  // namespace dedevuru
