// The line loop of a ROVA source; see rovalines.h.
#include "formats/rova/rovalines.h"

#include <optional>
#include <stdexcept>

#include "core/bounds.h"
#include "core/context.h"

namespace dedevuru {

int32_t ReadRovaLines(Context& ctx, LineReader& in, RovaReader& reader, RovaLines& at, std::string* reason) {
    int32_t code = rc::OK;
    for (;;) {
        // The low twelve bits are zero at 0, 4096 and 8192, so a cancel is noticed even before the
        // first read.
        if ((at.count & 0xFFF) == 0) CheckCancel(ctx);
        bool more;
        try {
            more = in.ReadLine(at.line, at.scratch);
        } catch (const LineTooLongError&) {
            // Caught first so that a too long line keeps its own type and is not turned into a
            // RovaReadFailure.
            throw;
        } catch (const std::runtime_error& e) {
            throw RovaReadFailure{at.scratch, e.what()};
        }
        if (!more) break;
        ++at.count;
        try {
            reader.ProcessRovaLine(at.line);
        } catch (const EInFileError& e) {
            std::optional<int32_t> refusal = RefusalCode(e);
            if (!refusal) throw;
            if (reason) *reason = e.reason();
            code = *refusal;
            break;
        }
    }
    // A refusal also comes through here, so a pending cancel throws and wins over its code.
    CheckCancel(ctx);
    return code;
}

}  // namespace dedevuru
