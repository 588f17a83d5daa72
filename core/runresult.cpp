// Run results; see runresult.h.
#include "core/runresult.h"

namespace dedevuru {

// Sorts return codes into statuses and turns a finished result into reason text and a process exit
// status. The status decides whether a run failed, while the code picks the fallback text and the
// exit number. ReasonLine builds on ReasonText, which strips a line prefix so that it can be added
// back once.
RunStatus StatusOfCode(int32_t code) {
    switch (code) {
        case rc::OK: return RunStatus::Success;
        case rc::Cancelled: return RunStatus::Cancelled;
        case rc::NamesChanged:
        case rc::PointsLeftOut:
        case rc::SymbolsUnrecognised: return RunStatus::Notice;
        case rc::NoData: return RunStatus::NoData;
        case rc::SourceTypeNotSupported:
        case rc::SourceOpen: return RunStatus::SourceUnreadable;
        case rc::SourceFormat: return RunStatus::SourceDamaged;
        case rc::TargetTypeNotSupported:
        case rc::TargetOpen: return RunStatus::TargetFailed;
        case rc::NotRova:
        case rc::NotLatLon:
        case rc::NotWgs84:
        case rc::TooManyWaypoints:
        case rc::TooManyRoutes:
        case rc::TooManyTrackpoints: return RunStatus::Refused;
        // TextReplaced (-6) and NamesMayRepeat (-5) become notices here, and an unlisted positive
        // code such as 2 an internal fault.
        default: return code < 0 ? RunStatus::Notice : RunStatus::InternalFault;
    }
}

bool IsFailure(RunStatus status) {
    switch (status) {
        case RunStatus::Success:
        case RunStatus::Notice:
        case RunStatus::Cancelled: return false;
        // NoData counts as a failure too, as does a status added later unless it is listed above.
        default: return true;
    }
}

std::string AtLine(uint64_t line, const std::string& reason) {
    return "line " + std::to_string(line) + ": " + reason;
}

std::string ReasonText(const RunResult& r, int32_t maxPoints) {
    std::string text = r.reason.empty() ? ReturnCodeText(r.code, maxPoints) : r.reason;
    // Some readers' reasons name the line already.
    const std::string named = AtLine(r.line, "");
    if (r.line > 0 && text.compare(0, named.size(), named) == 0) text.erase(0, named.size());
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

std::string ReasonLine(const RunResult& r) {
    // Tested first because ReasonText would otherwise supply the code's text.
    if (r.reason.empty()) return {};
    std::string text = ReasonText(r);
    if (r.line == 0) return text;
    std::string line = AtLine(r.line, text);
    line[0] = 'L';
    return line;
}

int ExitStatus(const RunResult& r) { return r.failed() ? (r.code & 0xFF) : 0; }

}  // namespace dedevuru
