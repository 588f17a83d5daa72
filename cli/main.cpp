// The dedevuru command: converts Olex route and mark files to ROVA text files
// and back, one file or a folder at a time, with the same Convert action the
// desktop window uses.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "cmdline.h"
#include "convert/driver.h"
#include "core/globals.h"
#include "core/primfns.h"
#include "core/sourcedate.h"
#include "terminal.h"

using namespace dedevuru;

namespace {

// The version comes from the project() line of the top CMakeLists.txt.
constexpr const char* kVersion = DEDEVURU_VERSION;

const char* const kUsage =
    "Usage:\n"
    "  dedevuru olex-to-rova [options] SOURCE TARGET\n"
    "  dedevuru rova-to-olex [options] SOURCE TARGET\n"
    "\n"
    "Converts Olex route and mark files (.gz or plain text) to ROVA text files and back.\n"
    "\n"
    "Options:\n"
    "  -b, --batch         SOURCE is a pattern (folder + mask with * ?); TARGET gives the\n"
    "                      target folder and extension (e.g. out/*.gps)\n"
    "  -y, --overwrite     overwrite existing targets without asking\n"
    "  -n, --no-overwrite  never overwrite existing targets\n"
    "  -h, --help          show this help\n"
    "      --version       show the version\n"
    "\n"
    "rova-to-olex only:\n"
    "      --single-route          write all waypoints as one single route\n"
    "      --unix-line-ends        end the Olex lines with LF instead of CR LF\n"
    "      --waypoint-layers CODES layer codes of waypoints, e.g. J or A,B1 (default J)\n"
    "      --track-layers CODES    layer codes of track points (default B1)\n"
    "      --track-colour NAME     Black, Blue, Brown, Green, Purple, Red or Yellow (default Blue)\n"
    "\n"
    "SOURCE_DATE_EPOCH, when set to an integer, is used as the current time.\n";

int UsageError(const std::string& why) {
    std::fprintf(stderr, "dedevuru: %s\n\n%s", why.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args = CommandLineArgs(argc, argv);
    if (args.empty()) return UsageError("no mode given");
    if (args[0] == "-h" || args[0] == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args[0] == "--version") {
        std::printf("dedevuru %s\n", kVersion);
        return 0;
    }
    std::string mode = args[0];
    if (mode != "olex-to-rova" && mode != "rova-to-olex") return UsageError("unknown mode '" + mode + "'");
    bool toOlex = mode == "rova-to-olex";

    bool batch = false;
    OverwritePolicy policy = OverwritePolicy::Ask;
    bool singleRoute = false, unixEnds = false;
    std::string wptLayers = "J", trkLayers = "B1", trkColour = "Blue";
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) return nullptr;
            (void)name;
            return &args[++i];
        };
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            positional.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "-b" || a == "--batch") {
            batch = true;
        } else if (a == "-y" || a == "--overwrite") {
            if (policy == OverwritePolicy::Never) return UsageError("-y and -n exclude each other");
            policy = OverwritePolicy::Always;
        } else if (a == "-n" || a == "--no-overwrite") {
            if (policy == OverwritePolicy::Always) return UsageError("-y and -n exclude each other");
            policy = OverwritePolicy::Never;
        } else if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("dedevuru %s\n", kVersion);
            return 0;
        } else if (toOlex && a == "--single-route") {
            singleRoute = true;
        } else if (toOlex && a == "--unix-line-ends") {
            unixEnds = true;
        } else if (toOlex && (a == "--waypoint-layers" || a == "--track-layers" || a == "--track-colour")) {
            const std::string* v = value(a.c_str());
            if (!v) return UsageError(a + " needs a value");
            if (a == "--waypoint-layers") wptLayers = *v;
            else if (a == "--track-layers") trkLayers = *v;
            else {
                if (!IsColourName(*v)) return UsageError("unknown track colour '" + *v + "'");
                trkColour = *v;
            }
        } else {
            return UsageError("unknown option '" + a + "'");
        }
    }
    if (positional.size() != 2) return UsageError("SOURCE and TARGET are required");

    SystemClock systemClock;
    FixedClock epochClock(0);
    Clock* clock = &systemClock;
    if (double day = 0; SourceDateEpoch(&day)) {
        epochClock.Set(day);
        clock = &epochClock;
    }

    TerminalFrontEnd ui(policy, stdin, stderr, isatty(STDIN_FILENO) != 0, isatty(STDERR_FILENO) != 0);
    ConvContext ctx(ui, *clock);
    ctx.ToOlex = toOlex;
    ctx.BatchMode = batch;
    ctx.WptsOnly = singleRoute;
    ctx.LineEnd = unixEnds ? "\n" : "\r\n";
    ctx.WptLayers = wptLayers;
    ctx.TrkLayers = trkLayers;
    ctx.TrkColour = trkColour;

    ConvertOutcome outcome = Convert(ctx, positional[0], positional[1], DefaultRuns());
    if (outcome.refused) return 2;
    std::printf("%s\n", outcome.text.c_str());
    std::fflush(stdout);
    if (batch) return outcome.failedCount > 0 ? (outcome.lastFailedCode & 0xFF) : 0;
    return outcome.lastCode > 0 ? (outcome.lastCode & 0xFF) : 0;
}
