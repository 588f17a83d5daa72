// The context of a conversion: what the user set, the state of one Convert
// action, the bounds of a run, and the front end and clock it reports to. It
// is passed explicitly to everything that needs it, so runs stay independent
// and testable.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/bounds.h"
#include "core/cancel.h"
#include "core/frontend.h"

namespace dedevuru {

// What the user chose; the desktop program keeps these in its settings file.
struct Settings {
    // The last path of the Olex side, and of the other side (ROVA or GPX,
    // whichever the mode converts to or from); the settings file keeps them
    // as "InFile" and "OutFile".
    std::string OlexPath;
    std::string OtherPath;
    // The exact UTF-8 form of OlexPath and OtherPath when code page 1252
    // cannot hold it ("?" stands in the code page form); empty when the code
    // page form is exact. Only the desktop program keeps these.
    std::string OlexPathUtf8;
    std::string OtherPathUtf8;
    bool ToOlex = false;
    // The other side of the conversion is GPX instead of ROVA.
    bool Gpx = false;
    bool WptsOnly = false;
    bool BatchMode = false;
    std::string LineEnd = "\r\n";
    std::string WptLayers = "J";
    std::string TrkLayers = "B1";
    std::string TrkColour = "Blue";
    // Olex track point lines carry the point's time and a symbol.
    bool TrkTimes = false;
    // ROVA tracks are named by the Olex "Navn" of their block.
    bool KeepNames = false;
    // The system decimal mark is "." here, so the other one is ",".
    char AltDecimalSep = ',';
};

// The state of one Convert action, reset when it starts.
struct ConvertState {
    int32_t ConvertedCount = 0;
    bool OverwriteAll = false;
    unsigned OverwriteButtons = btnYes | btnNo;
    bool SkipErrorPrompts = false;
    // A Convert is under way: a second one must not start inside it.
    bool Converting = false;
    // Set by a front end, possibly from another thread, to stop the Convert:
    // no further file starts, and the run under way stops at its next progress
    // point, leaves any old target as it was and returns rc::Cancelled.
    const std::atomic<bool>* CancelFlag = nullptr;
    // Files (device and inode numbers) that runs of this batch have written;
    // a later file of the batch never replaces one of them. Cleared by the
    // Convert action.
    std::set<std::pair<uint64_t, uint64_t>> WrittenTargets;
    bool CancelRequested() const { return dedevuru::CancelRequested(CancelFlag); }
};

// Which inflater reads gzip sources: the fastest at hand (ISA-L where the
// build has it, zlib taking over on damage), or zlib alone.
enum class Inflater { Fastest, Zlib };

// The bounds of a run (bounds.h); tests and the fuzz target lower them to
// reach them with small inputs.
struct Limits {
    // Waypoints a source may give; reading stops at the next one.
    int32_t MaxPoints = 999999999;
    std::size_t MaxLineBytes = kMaxLineBytes;
    std::size_t TrackSpillPoints = kTrackSpillPoints;
    std::size_t RouteSpillBytes = kRouteSpillBytes;
    std::size_t TrackListSpillBytes = kTrackListSpillBytes;
    std::size_t WaypointSpillBytes = kWaypointSpillBytes;
    std::size_t SetCounterBytes = kSetCounterBytes;
    std::size_t KeptTrackNames = kKeptTrackNames;
    // Least time in seconds between two progress reports of a run.
    double ProgressSeconds = 0.25;
    // Threads a run may use; 1 does every helper's work on the calling
    // thread (the results are the same), 0 sets no limit.
    unsigned Threads = 0;
    Inflater Inflate = Inflater::Fastest;
};

// The switches the programs read from their environment once, at their
// start: DEDEVURU_THREADS=1 sets Threads to 1, DEDEVURU_INFLATE=zlib
// inflates with zlib alone.
inline void ReadEnvironmentSwitches(Limits& limits) {
    const char* threads = std::getenv("DEDEVURU_THREADS");
    if (threads && std::string_view(threads) == "1") limits.Threads = 1;
    const char* inflate = std::getenv("DEDEVURU_INFLATE");
    if (inflate && std::string_view(inflate) == "zlib") limits.Inflate = Inflater::Zlib;
}

struct Context {
    Context(FrontEnd& frontEnd, Clock& systemClock) : ui(frontEnd), clock(systemClock) {}

    Settings settings;
    ConvertState convert;
    Limits limits;
    FrontEnd& ui;
    Clock& clock;
};

// Throws RunCancelled when the front end has asked to stop the Convert.
inline void CheckCancel(const Context& ctx) { CheckCancel(ctx.convert.CancelFlag); }

}  // namespace dedevuru
