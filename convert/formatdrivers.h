// What a run needs of each format: a source driver that reads it and a
// target writer that writes it. The run (conversion.h) puts one of each
// together; runs.h lists the pairs a Convert offers. A format's driver is
// one file here over its folder in formats/.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "core/pointsink.h"
#include "core/runresult.h"
#include "core/io/sink.h"
#include "formats/olex/olexreader.h"
#include "formats/olex/olexwriter.h"
#include "formats/rova/rovareader.h"
#include "formats/rova/rovawriter.h"

namespace dedevuru {

enum class DataFormat { Olex, Rova, Gpx };

// A source of one run.
class SourceDriver {
public:
    virtual ~SourceDriver() = default;
    // The file name (already known to exist), or the bytes given, which
    // name then stands for; shows nothing. A failure: rc::SourceOpen with the
    // reason.
    virtual RunResult Open(const std::string& name, std::optional<std::string_view> bytes) = 0;
    // Reads the source into sink. The result: rc::OK, a notice or a code of
    // the source's own (12, 30 to 32, 100) for a source read to its end; a
    // failure of the source (SourceDamaged, SourceUnreadable) or of the run
    // (OutOfMemory, InternalFault) with FailureMessage(). RunCancelled and
    // WriteError are thrown on.
    virtual RunResult Read(PointSink& sink) = 0;
    virtual const std::string& FailureMessage() const = 0;
    // Whether what the sink got may be kept after a failure.
    virtual bool Keepable() const { return true; }
    // Whether a source read to its end with code delivers a target also
    // without a point.
    virtual bool DeliversEmpty(int32_t) const { return false; }
    // The code of a source read to its end with code that gave no point.
    virtual int32_t WithoutData(int32_t code) const = 0;
    // The notice of a source read to its end (points left out, text
    // replaced), or rc::OK.
    virtual int32_t Notice() const { return rc::OK; }
    // Warnings the reading gave, in order, for the run to show once the
    // reading ends (also when the source failed).
    virtual const std::vector<std::string>& Warnings() const {
        static const std::vector<std::string> none;
        return none;
    }
};

// The writer of one run, over the target's bytes.
class TargetWriter {
public:
    virtual ~TargetWriter() = default;
    // Sets up the writer over the target's bytes; the sink the source feeds.
    virtual PointSink& Begin(ByteSink& bytes) = 0;
    // Whether the target holds what is worth delivering after a complete
    // source, or (complete false) after one that failed part way.
    virtual bool HasPoints(bool complete) const = 0;
    // Completes the target, or ends it where a failed source stopped; hands
    // everything to the bytes. Throws WriteError.
    virtual void Finish(bool complete) = 0;
    // Notices of the writer: rc::NamesMayRepeat is graver than any, and
    // rc::NamesChanged milder than the source's.
    virtual bool NamesMayRepeat() const { return false; }
    virtual bool NamesChanged() const = 0;
};

// A format's part in the runs: its name in messages and its two halves.
struct FormatDriver {
    DataFormat format;
    const char* name;
    std::unique_ptr<SourceDriver> (*source)(Context& ctx);
    // target: the target's path (its folder takes temporary files, its name
    // may title what is written).
    std::unique_ptr<TargetWriter> (*writer)(Context& ctx, const std::string& target);
};

// The driver of a format whose halves are Source (made from the context)
// and Writer (from the context and the target's path).
template <class Source, class Writer>
FormatDriver MakeFormatDriver(DataFormat format, const char* name) {
    return FormatDriver{
        format, name, [](Context& ctx) -> std::unique_ptr<SourceDriver> { return std::make_unique<Source>(ctx); },
        [](Context& ctx, const std::string& target) -> std::unique_ptr<TargetWriter> {
            return std::make_unique<Writer>(ctx, target);
        }};
}

// The options a run gives each reader and writer, taken from the context as
// it is at the start of the run; spillFolder takes temporary files.
OlexReadOptions OlexReadOptionsOf(const Context& ctx);
RovaReadOptions RovaReadOptionsOf(const Context& ctx);
OlexWriteOptions OlexWriteOptionsOf(const Context& ctx, const std::string& spillFolder = std::string());
RovaWriteOptions RovaWriteOptionsOf(const Context& ctx, const std::string& spillFolder);

const FormatDriver& OlexDriver();
const FormatDriver& RovaDriver();
const FormatDriver& GpxDriver();

}  // namespace dedevuru
