// The line loop of a ROVA source, shared by the conversion and the summary,
// so that both end a reading the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/context.h"
#include "core/returncodes.h"
#include "formats/rova/linereader.h"
#include "formats/rova/rovareader.h"

namespace dedevuru {

// The source could not be read on: what had been read of the line, and why.
struct RovaReadFailure {
    std::string partLine;
    std::string reason;
};

// Where a reading is: the line being handled (valid until the next read)
// and how many lines were read.
struct RovaLines {
    std::string_view line;
    std::string scratch;
    uint64_t count = 0;
};

// Hands every line of in to reader until the end of the source, looking for a cancel before every 4096th line and at the
// end (RunCancelled). A line the reader refuses with a code of its own
// ("30", "31", "32", "100") ends the reading: that code is returned and
// *reason says why; otherwise rc::OK. Throws LineTooLongError,
// RovaReadFailure when the source cannot be read, and whatever else the
// reader or its sink throws.
int32_t ReadRovaLines(Context& ctx, LineReader& in, RovaReader& reader, RovaLines& at, std::string* reason);

}  // namespace dedevuru
