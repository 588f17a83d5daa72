// The dedevuru command: converts Olex route and mark files to ROVA text files
// and back, one file or a folder at a time, with the same Convert action the
// desktop window uses, and tells what such files hold.
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "arguments.h"
#include "cmdline.h"
#include "convert/driver.h"
#include "core/context.h"
#include "core/io/sourcedate.h"
#include "info.h"
#include "terminal.h"

using namespace dedevuru;

namespace {

int RunConvert(const Invocation& inv, Clock& clock, const Limits& limits) {
    TerminalFrontEnd ui(inv.policy, stdin, stderr, isatty(STDIN_FILENO) != 0, isatty(STDERR_FILENO) != 0);
    Context ctx(ui, clock);
    ctx.limits = limits;
    ctx.settings.ToOlex = inv.toOlex;
    ctx.settings.Gpx = inv.gpx;
    ctx.settings.BatchMode = inv.batch;
    ctx.settings.WptsOnly = inv.singleRoute;
    ctx.settings.LineEnd = inv.unixLineEnds ? "\n" : "\r\n";
    ctx.settings.TrkTimes = inv.trackTimes;
    ctx.settings.KeepNames = inv.keepNames;
    ctx.settings.WptLayers = inv.waypointLayers;
    ctx.settings.TrkLayers = inv.trackLayers;
    ctx.settings.TrkColour = inv.trackColour;

    ConvertRuns runs = DefaultRuns();
    // The reason of a failed file once, on a line of its own.
    runs.failed = [&ui](const FileResult& file) { ui.Report(FailureLine(file)); };
    ConvertOutcome outcome = Convert(ctx, inv.source, inv.target, runs);
    if (outcome.refused) return kUsageStatus;
    std::printf("%s\n", outcome.text.c_str());
    std::fflush(stdout);
    if (inv.batch) return outcome.failedCount > 0 ? (outcome.lastFailedCode & 0xFF) : 0;
    return outcome.lastCode > 0 ? (outcome.lastCode & 0xFF) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The version comes from the project() line of the top CMakeLists.txt.
    ParsedArguments parsed = ParseArguments(CommandLineArgs(argc, argv), DEDEVURU_VERSION);
    if (!parsed.run) return parsed.status;

    SystemClock systemClock;
    FixedClock epochClock(0);
    Clock* clock = &systemClock;
    if (double day = 0; SourceDateEpoch(&day)) {
        epochClock.Set(day);
        clock = &epochClock;
    }
    Limits limits;
    ReadEnvironmentSwitches(limits);
    if (parsed.run->action == Invocation::Action::Info)
        return RunInfo(parsed.run->files, parsed.run->json, *clock, limits);
    return RunConvert(*parsed.run, *clock, limits);
}
