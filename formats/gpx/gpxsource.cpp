// Reading a GPX source; see gpxsource.h.
#include "formats/gpx/gpxsource.h"

#include <cerrno>
#include <cstring>

#include "core/cancel.h"
#include "formats/gpx/gpxreader.h"
#include "formats/gpx/xmlparser.h"

namespace dedevuru {

// Opens a GPX source, from a file or from bytes in memory, and drives it through the XML parser
// into a GpxReader. Open must succeed before Read, which pulls the input in pieces and checks for
// a cancel before each. Parse and read errors become a result and a fuller message.
RunResult GpxSource::Open(const std::string& name, std::optional<std::string_view> bytes) {
    name_ = name;
    try {
        if (bytes) {
            in_.OpenMemory(*bytes);
        } else {
            in_.OpenFile(name, true);
        }
    } catch (const SourceError& e) {
        return RunResult(rc::SourceOpen, e.what());
    }
    return RunResult();
}

RunResult GpxSource::Read(PointSink& sink) {
    ui_.Progress("Reading File. Please Wait.");
    GpxReader reader(sink);
    auto input = [&](char* buffer, std::size_t size) -> std::size_t {
        CheckCancel(cancelFlag_);
        const long long n = in_.Read(buffer, size);
        if (n < 0) throw SourceError(std::strerror(errno), false);
        return static_cast<std::size_t>(n);
    };
    RunResult result;
    try {
        ParseXml(input, reader);
        if (!reader.SawGpx()) {
            result = RunResult(rc::SourceOpen, "the document is no GPX (its root element is not gpx)");
            message_ = "Not a GPX file:\r\n" + name_;
        }
    } catch (const XmlError& e) {
        // Cuts the error's text after its first ": ", because column and line are given separately
        // here.
        result = RunResult(rc::SourceOpen, "column " + std::to_string(e.column()) + ": " +
                                               std::string(e.what()).substr(std::string(e.what()).find(": ") + 2),
                           e.line());
        message_ = "Error in the file:\r\n" + name_ + "\r\n" + e.what();
    } catch (const SourceError& e) {
        result = RunResult(rc::SourceOpen, e.what());
        message_ = "Could not read the file:\r\n" + name_ + "\r\n" + e.what();
    }
    in_.Close();
    // Copied after a failure as well, so the counts then cover the part read before the error.
    leftOut_ = reader.PointsLeftOut();
    replaced_ = reader.TextReplaced();
    return result;
}

}  // namespace dedevuru
