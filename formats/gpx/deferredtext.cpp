// Deferred text; see deferredtext.h.
#include "formats/gpx/deferredtext.h"

#include <algorithm>
#include <cstdint>

namespace dedevuru {

// Replays the stored text in the order it was appended: the file, read in pieces of at most 1 MiB,
// holds the older part, so it goes before what text_ still holds.
void DeferredText::CopyTo(ByteSink& sink) {
    if (file_.IsOpen()) {
        file_.Flush();
        std::string piece;
        const uint64_t size = file_.Size();
        for (uint64_t at = 0; at < size;) {
            piece.resize(static_cast<std::size_t>(std::min<uint64_t>(size - at, std::size_t{1} << 20)));
            file_.ReadAt(at, piece.data(), piece.size());
            sink.Write(piece);
            at += piece.size();
        }
        file_.Close();
    }
    FlushBuffer(sink, text_);
}

}  // namespace dedevuru
