// Binds the Convert action to the two real conversion runs.
#include "convert/driver.h"
#include "convert/olextorova.h"
#include "convert/rovatoolex.h"

namespace dedevuru {

namespace {
// The line at fault and the reason, on one line.
std::string ReasonLine(const RunResult& r) {
    std::string text = r.reason;
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    if (text.empty() || r.line == 0) return text;
    return "Line " + std::to_string(r.line) + ": " + text;
}

template <RunResult (*run)(ConvContext&, const std::string&, const std::string&)>
int32_t Reported(ConvContext& ctx, const std::string& source, const std::string& target) {
    RunResult r = run(ctx, source, target);
    ctx.RunReason = ReasonLine(r);
    return r.code;
}
}  // namespace

ConvertRuns DefaultRuns() { return ConvertRuns{&Reported<&OlexToRovaRun>, &Reported<&RovaToOlexRun>}; }

}  // namespace dedevuru
