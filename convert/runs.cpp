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
    // Some readers' reasons name the line already.
    const std::string named = "line " + std::to_string(r.line) + ": ";
    if (text.compare(0, named.size(), named) == 0) text.erase(0, named.size());
    return "Line " + std::to_string(r.line) + ": " + text;
}

// The run's code, its reason left for the batch prompt.
int32_t Reported(Context& ctx, const RunResult& r) {
    ctx.convert.RunReason = ReasonLine(r);
    return r.code;
}
}  // namespace

ConvertRuns DefaultRuns() {
    return ConvertRuns{
        [](Context& ctx, const std::string& source, const std::string& target) {
            return Reported(ctx, OlexToRovaRun(ctx, source, target));
        },
        [](Context& ctx, const std::string& source, const std::string& target) {
            return Reported(ctx, RovaToOlexRun(ctx, source, target));
        }};
}

}  // namespace dedevuru
