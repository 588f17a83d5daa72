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
#include "formats/olex/olexsource.h"
#include "formats/rova/rovawriter.h"

namespace dedevuru {

namespace {

class OlexToRovaDirection : public RunDirection {
public:
    OlexToRovaDirection(Context& ctx, const std::string& source, const std::string& target, const InMemory* memory)
        : ctx_(ctx), source_(source), target_(target), memory_(memory), in_(ctx) {}

    RunResult OpenSource() override {
        return in_.Open(source_, memory_ ? std::optional<std::string_view>(memory_->Source) : std::nullopt);
    }

    void Begin(ByteSink& target) override {
        writer_.emplace(ctx_, target, FolderPart(target_));
        writer_->WriteHeader();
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

    bool Deliverable(bool complete, int32_t code) const override {
        // Points of damaged gzip data may be invented: the target is left
        // alone (the written lines are in its temporary file only).
        if (!in_.Keepable()) return false;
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
    OlexSource in_;
    std::optional<RovaWriter> writer_;
};

}  // namespace

RunResult OlexToRova(Context& ctx, const std::string& source, const std::string& target, const InMemory* memory) {
    OlexToRovaDirection direction(ctx, source, target, memory);
    return RunConversion(ctx, source, target, memory, direction);
}

}  // namespace dedevuru
