// Reading a GPX source to its end, shared by the conversion and the summary,
// so that both end a reading the same way.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/frontend.h"
#include "core/io/sourcefile.h"
#include "core/pointsink.h"
#include "core/runresult.h"

namespace dedevuru {

class GpxSource {
public:
    // Progress goes to ui; cancelFlag is looked at between pieces.
    GpxSource(FrontEnd& ui, const std::atomic<bool>* cancelFlag) : ui_(ui), cancelFlag_(cancelFlag) {}

    // Opens the file name, or the bytes given (which name then stands for).
    // A failure: rc::SourceOpen with the system's reason.
    RunResult Open(const std::string& name, std::optional<std::string_view> bytes);

    // Parses the document into sink, looking for a cancel between pieces of
    // the source (RunCancelled). The result: rc::OK for a document read to
    // its end; rc::SourceOpen when it is not well-formed XML (the reason
    // names the column, the result the line), is no GPX, or could not be
    // read; FailureMessage() then tells it in full. RunCancelled and
    // WriteError are thrown on.
    RunResult Read(PointSink& sink);

    const std::string& FailureMessage() const { return message_; }
    // Points left out for want of a valid position.
    int64_t PointsLeftOut() const { return leftOut_; }
    // Some text held characters that code page 1252 has not.
    bool TextReplaced() const { return replaced_; }

private:
    FrontEnd& ui_;
    const std::atomic<bool>* cancelFlag_;
    SourceBytes in_;
    std::string name_;
    std::string message_;
    int64_t leftOut_ = 0;
    bool replaced_ = false;
};

}  // namespace dedevuru
