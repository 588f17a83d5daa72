// The table of runs; see runs.h. Binds the Convert action to them.
#include "convert/runs.h"

#include "convert/conversion.h"
#include "convert/driver.h"

namespace dedevuru {

namespace {

// Maps each supported pair of formats to its source and target drivers, and sends every named run
// through one lookup. RunFormats finds the row, makes a fresh source and writer from it, and hands
// both to the shared run skeleton. The rows hold references, which the driver functions' static
// objects keep valid. A new pair needs a row here before any wrapper or RunOf can use it.
const RunRow kRuns[] = {
    {OlexDriver(), RovaDriver()},
    {RovaDriver(), OlexDriver()},
    {OlexDriver(), GpxDriver()},
    {GpxDriver(), OlexDriver()},
    {RovaDriver(), GpxDriver()},
};

}  // namespace

RunResult RunFormats(Context& ctx, DataFormat from, DataFormat to, const std::string& source,
                     const std::string& target, const InMemory* memory) {
    for (const RunRow& row : kRuns) {
        if (row.from.format != from || row.to.format != to) continue;
        // The writer is destroyed before the source it was fed from.
        std::unique_ptr<SourceDriver> in = row.from.source(ctx);
        // Both objects are locals of this block, so they live until RunConversion has returned and
        // its result is made.
        std::unique_ptr<TargetWriter> out = row.to.writer(ctx, target);
        return RunConversion(ctx, source, target, memory, *in, *out);
    }
    // Reached for a pair without a row, such as GPX to ROVA or a format to itself; no source or
    // writer has been made by then.
    return RunResult(RunStatus::InternalFault, rc::SourceOpen, "no run converts these formats");
}

RunResult OlexToRova(Context& ctx, const std::string& source, const std::string& target, const InMemory* memory) {
    return RunFormats(ctx, DataFormat::Olex, DataFormat::Rova, source, target, memory);
}

RunResult RovaToOlex(Context& ctx, const std::string& source, const std::string& target, const InMemory* memory) {
    return RunFormats(ctx, DataFormat::Rova, DataFormat::Olex, source, target, memory);
}

RunResult OlexToGpx(Context& ctx, const std::string& source, const std::string& target, const InMemory* memory) {
    return RunFormats(ctx, DataFormat::Olex, DataFormat::Gpx, source, target, memory);
}

RunResult GpxToOlex(Context& ctx, const std::string& source, const std::string& target, const InMemory* memory) {
    return RunFormats(ctx, DataFormat::Gpx, DataFormat::Olex, source, target, memory);
}

RunResult RovaToGpx(Context& ctx, const std::string& source, const std::string& target, const InMemory* memory) {
    return RunFormats(ctx, DataFormat::Rova, DataFormat::Gpx, source, target, memory);
}

RunFn RunOf(DataFormat from, DataFormat to) {
    // The formats are captured by value because the returned function outlives this call. No
    // memory argument is passed, so these runs work on files.
    return [from, to](Context& ctx, const std::string& source, const std::string& target) {
        return RunFormats(ctx, from, to, source, target);
    };
}

ConvertRuns DefaultRuns() {
    const auto run = RunOf;
    // The first two runs are set by their position in ConvertRuns, so their order here must match
    // its members.
    ConvertRuns runs{run(DataFormat::Olex, DataFormat::Rova), run(DataFormat::Rova, DataFormat::Olex)};
    runs.olexToGpx = run(DataFormat::Olex, DataFormat::Gpx);
    runs.gpxToOlex = run(DataFormat::Gpx, DataFormat::Olex);
    return runs;
}

}  // namespace dedevuru
