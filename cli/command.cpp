// The command: arguments to a Convert or an info run, the result line and
// the exit status.
#include "command.h"

#include <unistd.h>

#include "arguments.h"
#include "convert/driver.h"
#include "convert/runs.h"
#include "core/context.h"
#include "core/io/sourcedate.h"
#include "info.h"
#include "terminal.h"

namespace dedevuru {

namespace {

int RunConvert(const Invocation& inv, const CommandStreams& io, Clock& clock, const Limits& limits) {
    TerminalFrontEnd ui(inv.policy, io.in, io.err, io.inIsTerminal, io.errIsTerminal);
    Context ctx(ui, clock);
    ctx.limits = limits;
    ctx.settings.ToOlex = inv.to == DataFormat::Olex;
    ctx.settings.Gpx = inv.from == DataFormat::Gpx || inv.to == DataFormat::Gpx;
    ctx.settings.BatchMode = inv.batch;
    ctx.settings.WptsOnly = inv.singleRoute;
    ctx.settings.LineEnd = inv.unixLineEnds ? "\n" : "\r\n";
    ctx.settings.TrkTimes = inv.trackTimes;
    ctx.settings.KeepNames = inv.keepNames;
    ctx.settings.WptLayers = inv.waypointLayers;
    ctx.settings.TrkLayers = inv.trackLayers;
    ctx.settings.TrkColour = inv.trackColour;

    ConvertRuns runs = DefaultRuns();
    runs.only = RunOf(inv.from, inv.to);
    // The reason of a failed file once, on a line of its own.
    runs.failed = [&ui](const FileResult& file) { ui.ReportFailure(file); };
    ConvertOutcome outcome = Convert(ctx, inv.source, inv.target, runs);
    if (outcome.refused) return kUsageStatus;
    std::fprintf(io.out, "%s\n", outcome.text.c_str());
    std::fflush(io.out);
    return ExitStatus(inv.batch ? outcome.lastFailed : outcome.last);
}

}  // namespace

CommandStreams StandardStreams() {
    CommandStreams io;
    io.inIsTerminal = isatty(STDIN_FILENO) != 0;
    io.errIsTerminal = isatty(STDERR_FILENO) != 0;
    return io;
}

int RunCommand(const std::vector<std::string>& args, const CommandStreams& io) {
    // The version comes from the project() line of the top CMakeLists.txt.
    ParsedArguments parsed = ParseArguments(args, DEDEVURU_VERSION, io.out, io.err);
    if (!parsed.run) return parsed.status;

    ProgramClock programClock;
    Clock* clock = &programClock;
    Limits limits;
    ReadEnvironmentSwitches(limits);
    if (parsed.run->action == Invocation::Action::Info)
        return RunInfo(parsed.run->files, parsed.run->json, *clock, limits, io.out, io.err);
    return RunConvert(*parsed.run, io, *clock, limits);
}

}  // namespace dedevuru
