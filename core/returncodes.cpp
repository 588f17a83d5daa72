// The texts of the return codes; see returncodes.h.
#include "core/returncodes.h"

namespace dedevuru {

// Turns a numeric result of a run into the fixed sentence the user reads, through one switch with
// no state. ReasonText in core/runresult.cpp falls back on it when a result carries no reason of
// its own. The negative codes word notices or a cancel, zero success and the positive ones
// failures.
std::string ReturnCodeText(int32_t code, int32_t maxPoints) {
    switch (code) {
        case rc::NamesMayRepeat: return "Too many tracks to keep every name distinct; some track names may repeat.";
        case rc::TextReplaced: return "Characters that Olex files cannot hold were replaced by \"?\".";
        case rc::NamesChanged: return "Control characters in names or comments were replaced by spaces.";
        case rc::PointsLeftOut: return "Points without a readable position were left out.";
        case rc::SymbolsUnrecognised: return "Some symbols unrecognised and set to default.";
        case rc::Cancelled: return "Conversion Cancelled.";
        case rc::OK: return "File Converted OK.";
        case rc::NoData: return "No data found in file.";
        case rc::SourceTypeNotSupported: return "Source file type not supported.";
        case rc::SourceOpen: return "Could not open source file.";
        case rc::SourceFormat: return "Source file format error.";
        case rc::TargetTypeNotSupported: return "Target file type not supported";
        case rc::TargetOpen: return "Could not open target file.";
        case rc::NotRova: return "Not a ROVA format file";
        case rc::NotLatLon: return "Can only convert ROVA files with Lat/Long coordinate format.";
        case rc::NotWgs84: return "Can only convert ROVA files refered to WGS84 Datum.";
        // Only this text is built at run time, and no other case reads maxPoints: with 500 it says
        // "exceeds limit (500)".
        case rc::TooManyWaypoints:
            return "Number of waypoints exceeds limit (" + std::to_string(maxPoints) + ") - file truncated.";
        case rc::TooManyRoutes: return "Number of routes exceeds limit - file truncated.";
        case rc::TooManyTrackpoints: return "Number of trackpoints exceeds limit - file truncated.";
        // A code without a case ends here, for example 2 or -7, so a new rc constant needs its own
        // case above.
        default: return "Unknown error.";
    }
}

}  // namespace dedevuru
