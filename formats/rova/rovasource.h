// Reading a ROVA source to its end, shared by the conversion and the
// summary, so that both end a reading the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/pointsink.h"
#include "core/io/progress.h"
#include "core/runresult.h"
#include "formats/rova/linereader.h"
#include "formats/rova/rovareader.h"

namespace dedevuru {

class RovaSource {
public:
    RovaSource(const RovaReadOptions& options, const Clock& clock);

    // Opens the file name, or the bytes given (which name then stands for).
    // A failure: rc::SourceOpen with the system's reason.
    RunResult Open(const std::string& name, std::optional<std::string_view> bytes, ProgressMeter* progress = nullptr);

    // Hands every line to a fresh ROVA reader over sink, looking for a cancel
    // before every 4096th line and at the end (RunCancelled). The result:
    // - rc::OK for a source read to its end;
    // - the code of a line the reader refuses (rc::NotRova, NotLatLon,
    //   NotWgs84, TooManyWaypoints), which ends the reading, with the reason
    //   and the line;
    // - rc::SourceOpen when the source failed (it could not be read on, a
    //   line was too long, or the reader or sink could not take a line),
    //   with the reason and the line; FailureMessage() tells it in full.
    // RunCancelled and WriteError are thrown on.
    RunResult Read(PointSink& sink);

    // For rc::SourceOpen from Read: the line as far as it was read, its
    // number and the reason, in a message's lines.
    const std::string& FailureMessage() const { return message_; }
    // The reason of that failure names its line ("line N: ...") unless the
    // reason itself does (a line too long) or the source could not be read.
    bool FailureAtLine() const { return atLine_; }
    // "W" and "T" points the reader left out for want of a position.
    int64_t PointsLeftOut() const { return pointsLeftOut_; }
    // The reader's warnings (rovareader.h), also of a source that failed.
    const std::vector<std::string>& Notices() const { return notices_; }

private:
    RovaReadOptions options_;
    const Clock& clock_;
    LineReader in_;
    std::string name_;
    std::string message_;
    bool atLine_ = false;
    int64_t pointsLeftOut_ = 0;
    std::vector<std::string> notices_;
};

}  // namespace dedevuru
