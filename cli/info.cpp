// dedevuru info; see info.h.
#include "info.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "convert/driver.h"
#include "convert/summary.h"
#include "core/text/cp1252.h"
#include "core/context.h"
#include "core/returncodes.h"

namespace dedevuru {
namespace {

// Texts of the core are code page 1252, paths UTF-8: a text that is not
// UTF-8 already is taken as code page 1252.
std::string Utf8(const std::string& text) { return IsValidUtf8(text) ? text : Cp1252ToUtf8(text); }

// One line: the reason of a failure may run over several.
std::string OneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '\r' && c != '\n') {
            out.push_back(c);
        } else if (!out.empty() && out.back() != ' ') {
            out.push_back(' ');
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The code's text, and the reason when it says more.
std::string FailureText(const FileSummary& s) {
    std::string text = ReturnCodeText(s.Code);
    const std::string reason = OneLine(Utf8(s.Reason));
    if (!reason.empty() && reason != text) text += " (" + reason + ")";
    return text;
}

std::string TwoDigits(long long v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// "N 58°30.500'": hemisphere, whole degrees, minutes to a thousandth.
std::string DegreesMinutes(double degrees, char positive, char negative) {
    const ShownDegrees d = ShowDegrees(degrees);
    const long long m = d.MinuteThousandths();
    return std::string(1, d.negative ? negative : positive) + " " + std::to_string(d.Degrees()) + "\xC2\xB0" +
           TwoDigits(m / 1000) + "." + std::to_string(1000 + m % 1000).substr(1) + "'";
}

bool ReadSomething(const FileSummary& s) {
    return s.Waypoints + s.Routes + s.RoutePoints + s.Tracks + s.TrackPoints > 0;
}

std::string HumanText(const FileSummary& s) {
    std::string out = s.File + "\n";
    auto line = [&out](const char* label, const std::string& value) {
        out += "  " + std::string(label) + std::string(15 - std::string(label).size(), ' ') + value + "\n";
    };
    line("format:", FileFormatName(s.Format));
    line("waypoints:", std::to_string(s.Waypoints));
    line("routes:", std::to_string(s.Routes) + " (" + std::to_string(s.RoutePoints) + " points)");
    line("tracks:", std::to_string(s.Tracks) + " (" + std::to_string(s.TrackPoints) + " points)");
    line("time span:", s.FirstTime && s.LastTime ? IsoTime(*s.FirstTime) + " to " + IsoTime(*s.LastTime) : "none");
    if (s.South && s.North && s.West && s.East) {
        line("bounding box:", DegreesMinutes(*s.South, 'N', 'S') + " to " + DegreesMinutes(*s.North, 'N', 'S') + ", " +
                                  DegreesMinutes(*s.West, 'E', 'W') + " to " + DegreesMinutes(*s.East, 'E', 'W'));
    } else {
        line("bounding box:", "none");
    }
    for (const std::string& w : s.Warnings) line("warning:", OneLine(Utf8(w)));
    if (IsFailure(s.Status)) line("error:", FailureText(s));
    return out;
}

nlohmann::ordered_json Json(const FileSummary& s) {
    using nlohmann::ordered_json;
    auto optional = [](const auto& v) { return v ? ordered_json(*v) : ordered_json(nullptr); };
    ordered_json j;
    j["file"] = s.File;
    j["format"] = FileFormatName(s.Format);
    j["waypoints"] = s.Waypoints;
    j["routes"] = s.Routes;
    j["routePoints"] = s.RoutePoints;
    j["tracks"] = s.Tracks;
    j["trackPoints"] = s.TrackPoints;
    j["firstTime"] = s.FirstTime ? ordered_json(IsoTime(*s.FirstTime)) : ordered_json(nullptr);
    j["lastTime"] = s.LastTime ? ordered_json(IsoTime(*s.LastTime)) : ordered_json(nullptr);
    j["south"] = optional(s.South);
    j["north"] = optional(s.North);
    j["west"] = optional(s.West);
    j["east"] = optional(s.East);
    j["warnings"] = ordered_json::array();
    for (const std::string& w : s.Warnings) j["warnings"].push_back(Utf8(w));
    if (IsFailure(s.Status)) {
        j["error"] = {{"code", s.Code}, {"message", ReturnCodeText(s.Code)}, {"reason", OneLine(Utf8(s.Reason))}};
    } else {
        j["error"] = nullptr;
    }
    return j;
}

// Puts text on out at once; false with *err when the output cannot take
// it (a full disk, a closed pipe), so the command does not end as if it had.
bool Put(std::FILE* out, const std::string& text, int* err) {
    errno = 0;
    if (std::fputs(text.c_str(), out) >= 0 && std::fflush(out) == 0) return true;
    *err = errno != 0 ? errno : EIO;
    return false;
}

}  // namespace

int RunInfo(const std::vector<std::string>& files, bool json, Clock& clock, const Limits& limits, std::FILE* out,
            std::FILE* errors) {
    SilentFrontEnd silent;
    int status = 0;
    bool first = true;
    for (const std::string& file : files) {
        Context ctx(silent, clock);
        ctx.limits = limits;
        const FileSummary s = SummarizeFile(ctx, file);
        std::string text;
        if (json) {
            // A path that is not UTF-8 keeps its place with replacement characters.
            text = Json(s).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
        } else if (!IsFailure(s.Status) || ReadSomething(s) || !s.Warnings.empty()) {
            // A failed file shows its block too when it has warnings: one
            // may tell why it failed (a name that says gzip for plain text).
            text = (first ? "" : "\n") + HumanText(s);
            first = false;
        }
        if (int err = 0; !Put(out, text, &err)) {
            // As a conversion whose target cannot be written.
            std::fprintf(errors, "dedevuru: cannot write the output: %s\n", std::strerror(err));
            return rc::TargetOpen & 0xFF;
        }
        if (IsFailure(s.Status)) {
            std::fprintf(errors, "dedevuru: %s: %s\n", file.c_str(), FailureText(s).c_str());
            std::fflush(errors);
            status = s.Code & 0xFF;
        }
    }
    return status;
}

}  // namespace dedevuru
