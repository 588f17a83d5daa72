// The Convert action shared by every front end: refuses equal extensions,
// lists the source files, names batch targets, runs one conversion per file,
// counts, prompts on failures in batch mode and decides the outcome text and
// colour.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "core/runresult.h"
#include "core/returncodes.h"
#include "core/io/pathrules.h"

namespace dedevuru {

using RunFn = std::function<RunResult(Context&, const std::string& source, const std::string& target)>;

// How one file of a Convert ended.
struct FileResult {
    std::string source;
    std::string target;
    RunResult result;
};

struct ConvertRuns {
    RunFn olexToRova;
    RunFn rovaToOlex;
    // Told of each file that failed as soon as its run
    // ends, before any batch prompt; a front end that shows the reason so
    // sets it, and the batch prompt then leaves the reason out.
    std::function<void(const FileResult&)> failed = nullptr;
    // The GPX side (Settings::Gpx).
    RunFn olexToGpx = nullptr;
    RunFn gpxToOlex = nullptr;
    // A front end that tells a batch's notices once, after the batch (from
    // ConvertOutcome::files), sets this: no warning per file then.
    bool batchNoticesAtEnd = false;
    // A front end that names the pair of formats itself (the command) sets
    // this: every file runs it, whatever the mode of the settings.
    RunFn only = nullptr;
};
// The real conversion runs.
ConvertRuns DefaultRuns();

struct ConvertOutcome {
    bool refused = false;      // nothing ran: equal extensions, or a Convert already under way
    bool ran = false;          // at least one run took place
    std::string text;          // the result line
    bool red = false;          // shown as a failure
    RunResult last;            // the last run's result
    RunResult lastFailed;      // the result of the last run that failed
    int failedCount = 0;
    bool aborted = false;      // the user chose Abort in the batch error prompt
    bool cancelled = false;    // stopped through Context::CancelFlag
    std::vector<FileResult> files;  // one for each run, in order; a missing source counts as one
};

const char* const kSameExtensionMessage = "The file extensions of both source and target file cannot be the same!";

// One Convert action with the source and target box texts. Questions and
// messages go through ctx.ui.
ConvertOutcome Convert(Context& ctx, const std::string& sourceText, const std::string& targetText,
                       const ConvertRuns& runs);

}  // namespace dedevuru
