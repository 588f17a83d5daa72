// Reading an Olex source to its end, shared by the conversion runs, the
// summary and the preview, so that all of them read a file alike: gzip or
// plain chosen by the same rule, every failure told the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/frontend.h"
#include "core/pointsink.h"
#include "core/runresult.h"
#include "formats/olex/olexreader.h"

namespace dedevuru {

// The rule every run follows: a name ending in ".gz" (any letter case) is
// read as gzip, any other as plain text, whatever the bytes hold.
bool OlexGzipByName(std::string_view name);

class OlexSource {
public:
    // Progress goes to ui.
    OlexSource(const OlexReadOptions& options, FrontEnd& ui) : options_(options), ui_(ui) {}

    // Takes the file name (gzip by OlexGzipByName), or the bytes given,
    // which name then stands for. Only checks that the name is a regular
    // file: a pipe would hold the reading up, a folder fail late. A failure:
    // rc::SourceOpen with the reason.
    RunResult Open(const std::string& name, std::optional<std::string_view> bytes = std::nullopt);

    // Reads the whole source into sink. The result:
    // - rc::OK, or the notice the file deserves: rc::SymbolsUnrecognised,
    //   rc::SourceFormat (a "Rutetype Strek" line before any track) or
    //   rc::TooManyWaypoints (reading stopped there; the line left unread),
    //   each with its reason;
    // - a failure (status SourceDamaged, SourceUnreadable, OutOfMemory or
    //   InternalFault) with rc::SourceOpen, the reason and the line at
    //   fault; FailureMessage() then tells it in full.
    // RunCancelled and WriteError are thrown on.
    RunResult Read(PointSink& sink);

    bool Gzip() const { return gzip_; }
    // For a failure from Read: the message that tells it, in a message's
    // lines, and the same on one line without the file's name.
    const std::string& FailureMessage() const { return message_; }
    const std::string& FailureReason() const { return oneLine_; }
    // False when gzip data failed its check after some of its points were
    // handed on: they may be invented, and nothing the sink got may be kept.
    bool Keepable() const { return !damaged_; }
    // Waypoints and track points handed on.
    int64_t WaypointsRead() const { return waypoints_; }
    uint64_t TrackPointsRead() const { return trackPoints_; }

private:
    RunResult Fail(RunStatus status, const std::string& headline, const std::exception& e, uint64_t line = 0);

    OlexReadOptions options_;
    FrontEnd& ui_;
    std::string name_;
    std::optional<std::string_view> bytes_;
    bool gzip_ = false;
    bool damaged_ = false;
    std::string message_;
    std::string oneLine_;
    int64_t waypoints_ = 0;
    uint64_t trackPoints_ = 0;
};

}  // namespace dedevuru
