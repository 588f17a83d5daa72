// Olex in a run: the Olex source (gzip or plain by the source's name) and
// the Olex writer (gzip for a target ending in ".gz").
#include <memory>
#include <optional>

#include "convert/formatdrivers.h"
#include "core/io/gzipsink.h"
#include "core/io/pathrules.h"
#include "formats/olex/olexsource.h"
#include "formats/olex/olexwriter.h"

namespace dedevuru {

namespace {

// Adapts the Olex reader and writer to the source and target interfaces of a run, and pairs them
// in one driver. Points go from Read into the writer that Begin returned, and from there straight
// to the target's bytes or through gzip first. Begin must come before the target's other calls,
// because it creates the writer they dereference. The two option functions copy settings and
// limits out of the context, so that the file summary can read under the same bounds as a run.
class OlexSourceDriver : public SourceDriver {
public:
    explicit OlexSourceDriver(Context& ctx) : in_(OlexReadOptionsOf(ctx), ctx.ui) {}
    RunResult Open(const std::string& name, std::optional<std::string_view> bytes) override {
        return in_.Open(name, bytes);
    }
    RunResult Read(PointSink& sink) override { return in_.Read(sink); }
    const std::string& FailureMessage() const override { return in_.FailureMessage(); }
    // Points of damaged gzip data may be invented.
    bool Keepable() const override { return in_.Keepable(); }
    bool DeliversEmpty(int32_t code) const override { return code == rc::TooManyWaypoints; }
    // The code passed in is dropped: even rc::TooManyWaypoints becomes rc::NoData, whereas the
    // ROVA and GPX sources keep every code but OK.
    int32_t WithoutData(int32_t) const override { return rc::NoData; }

private:
    OlexSource in_;
};

// The target's file name cut before its first ".".
std::string RouteTitle(const std::string& target) {
    std::string name = FileNamePart(target);
    // "trip.olex.gz" gives "trip". Without a dot, find returns npos and the whole name is kept; a
    // name that starts with a dot gives an empty title.
    return name.substr(0, name.find('.'));
}

class OlexTargetWriter : public TargetWriter {
public:
    OlexTargetWriter(Context& ctx, const std::string& target) : ctx_(ctx), target_(target) {}

    PointSink& Begin(ByteSink& bytes) override {
        out_ = &bytes;
        if (OlexGzipByName(target_)) {
            gzip_ = std::make_unique<GzipSink>(bytes);
            out_ = gzip_.get();
        }
        // The writer is bound to out_ here, so the choice between gzip and plain bytes has to be
        // made before this line.
        writer_.emplace(*out_, OlexWriteOptionsOf(ctx_, FolderPart(target_)), ctx_.clock);
        if (ctx_.settings.WptsOnly) writer_->BeginSingleRoute(RouteTitle(target_));
        return *writer_;
    }
    bool HasPoints(bool) const override { return writer_->PointsWritten > 0; }
    void Finish(bool complete) override {
        // A source that failed leaves its last track without the closing
        // "Navn" line.
        if (complete) {
            writer_->Finish();
        } else {
            writer_->FinishPartial();
        }
        // Closed only after the writer has put out its last lines; out_ may be the gzip sink,
        // which must have them before it ends.
        out_->Close();
    }
    bool NamesChanged() const override { return writer_->NamesChanged(); }

private:
    Context& ctx_;
    std::string target_;
    // Not owned: points at the sink given to Begin or at the one in gzip_.
    ByteSink* out_ = nullptr;
    std::unique_ptr<GzipSink> gzip_;
    std::optional<OlexWriter> writer_;  // after gzip_: goes first
};

}  // namespace

OlexReadOptions OlexReadOptionsOf(const Context& ctx) {
    OlexReadOptions o;
    o.AltDecimalSep = ctx.settings.AltDecimalSep;
    o.SetCounterBytes = ctx.limits.SetCounterBytes;
    o.MaxPoints = ctx.limits.MaxPoints;
    o.MaxLineBytes = ctx.limits.MaxLineBytes;
    o.ProgressSeconds = ctx.limits.ProgressSeconds;
    o.ZlibOnly = ctx.limits.Inflate == Inflater::Zlib;
    o.CancelFlag = ctx.convert.CancelFlag;
    return o;
}

OlexWriteOptions OlexWriteOptionsOf(const Context& ctx, const std::string& spillFolder) {
    const Settings& s = ctx.settings;
    OlexWriteOptions o;
    o.LineEnd = s.LineEnd;
    // The same setting makes Begin call BeginSingleRoute, so the option and that call go together.
    o.SingleRoute = s.WptsOnly;
    o.TrackTimes = s.TrkTimes;
    o.KeepNames = s.KeepNames;
    o.WptLayers = s.WptLayers;
    o.TrkLayers = s.TrkLayers;
    o.TrkColour = s.TrkColour;
    o.HeldBackBytes = ctx.limits.WaypointSpillBytes;
    o.SpillFolder = spillFolder;
    return o;
}

const FormatDriver& OlexDriver() {
    // Built on the first call and kept until the program ends, so references to it, as in the
    // table of runs, stay valid.
    static const FormatDriver driver = MakeFormatDriver<OlexSourceDriver, OlexTargetWriter>(DataFormat::Olex, "Olex");
    return driver;
}

}  // namespace dedevuru
