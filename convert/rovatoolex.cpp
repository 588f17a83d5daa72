// The ROVA-to-Olex direction of a run (conversion.h): every source line to
// the ROVA reader, which hands its points to the Olex writer (gzip for a
// target ending in ".gz").
#include "convert/rovatoolex.h"

#include <memory>
#include <optional>

#include "convert/conversion.h"
#include "core/io/gzipsink.h"
#include "core/io/pathrules.h"
#include "core/io/progress.h"
#include "core/text/fields.h"
#include "formats/olex/olexwriter.h"
#include "formats/rova/rovasource.h"

namespace dedevuru {

namespace {

// The target's file name cut before its first ".".
std::string RouteTitle(const std::string& target) {
    std::string name = FileNamePart(target);
    return name.substr(0, name.find('.'));
}

class RovaToOlexDirection : public RunDirection {
public:
    RovaToOlexDirection(Context& ctx, const std::string& source, const std::string& target, const InMemory* memory)
        : ctx_(ctx), source_(source), target_(target), memory_(memory), progress_(ctx.ui, ctx.limits.ProgressSeconds),
          in_(ctx) {}

    RunResult OpenSource() override {
        return in_.Open(source_, memory_ ? std::optional<std::string_view>(memory_->Source) : std::nullopt,
                        &progress_);
    }

    void Begin(ByteSink& target) override {
        out_ = &target;
        if (FoldCase(ExtensionOf(target_)) == ".GZ") {
            gzip_ = std::make_unique<GzipSink>(target);
            out_ = gzip_.get();
        }
        writer_.emplace(*out_, ctx_, FolderPart(target_));
        if (ctx_.settings.WptsOnly) writer_->BeginSingleRoute(RouteTitle(target_));
    }

    SourceEnd Read() override {
        SourceEnd end;
        end.result = in_.Read(*writer_);
        if (end.result.status == RunStatus::SourceDamaged || end.result.status == RunStatus::SourceUnreadable) {
            end.failed = true;
            end.message = in_.FailureMessage();
        }
        return end;
    }

    bool Deliverable(bool, int32_t) const override { return writer_->PointsWritten > 0; }

    int32_t WithoutData(int32_t code) const override { return code == rc::OK ? rc::NoData : code; }

    void Finish(bool complete) override {
        // A source that failed leaves its last track without the closing
        // "Navn" line.
        if (complete) {
            writer_->Finish();
        } else {
            writer_->FinishPartial();
        }
        out_->Close();
    }

    int32_t Notice() const override {
        if (in_.PointsLeftOut() > 0) return rc::PointsLeftOut;
        return writer_->NamesChanged() ? rc::NamesChanged : rc::OK;
    }

private:
    Context& ctx_;
    const std::string& source_;
    const std::string& target_;
    const InMemory* memory_;
    ProgressMeter progress_;
    RovaSource in_;
    ByteSink* out_ = nullptr;
    std::unique_ptr<GzipSink> gzip_;
    std::optional<OlexWriter> writer_;  // after gzip_: goes first
};

}  // namespace

RunResult RovaToOlex(Context& ctx, const std::string& source, const std::string& target, const InMemory* memory) {
    RovaToOlexDirection direction(ctx, source, target, memory);
    return RunConversion(ctx, source, target, memory, direction);
}

}  // namespace dedevuru
