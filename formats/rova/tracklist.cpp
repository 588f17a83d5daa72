// Tracks in memory and beyond it; see tracklist.h.
#include "formats/rova/tracklist.h"

#include <algorithm>

#include "core/io/sink.h"

namespace dedevuru {

// Bounds the memory of the track list by moving it whole to a file whenever a new track finds it
// over budget, then replays file and memory as one sequence. The caller's vector holds only tracks
// started since the last move, so the current track can still be renamed and counted there.
// Without this call the limit stays at SIZE_MAX and nothing moves.
void TrackListSpill::Configure(std::size_t maxBytes, std::string folder) {
    maxBytes_ = maxBytes;
    folder_ = std::move(folder);
}

void TrackListSpill::BeforeNewTrack(std::vector<OlexTrack>& tracks) {
    if (tracks.empty()) return;
    // Only the last track is new to the sum, since earlier calls counted the others; its name can
    // no longer change.
    nameBytes_ += tracks.back().Name.capacity();
    if (tracks.size() * sizeof(OlexTrack) + nameBytes_ <= maxBytes_) return;
    if (!file_.IsOpen()) file_.Open(folder_);
    used_ = true;
    for (const OlexTrack& t : tracks) {
        // Dropping it shifts no points: the track section finds each track's points by order and
        // count alone.
        if (t.Count == 0) continue;  // writes nothing
        uint32_t len = static_cast<uint32_t>(t.Name.size());
        uint64_t count = t.Count;
        file_.Append(&len, sizeof len);
        file_.Append(t.Name.data(), t.Name.size());
        file_.Append(&count, sizeof count);
    }
    // The list keeps its memory for the tracks to come: given back and taken
    // again, it would leave the heap in pieces the process cannot return.
    tracks.clear();
    nameBytes_ = 0;
}

void TrackListSpill::ForEach(const std::vector<OlexTrack>& tracks,
                             const std::function<void(std::string_view name, std::size_t count)>& fn) {
    if (used_) {
        file_.Flush();
        const uint64_t size = file_.Size();
        std::string buf, name;
        uint64_t bufStart = 0;
        // Reads n bytes at pos through a buffer of 1 MiB.
        auto read = [&](uint64_t& pos, void* out, std::size_t n) {
            char* p = static_cast<char*>(out);
            while (n > 0) {
                // Also true at the first read, when buf is empty.
                if (pos < bufStart || pos >= bufStart + buf.size()) {
                    std::size_t k = static_cast<std::size_t>(std::min<uint64_t>(size - pos, 1 << 20));
                    if (k == 0) throw WriteError("a temporary file ends too early");
                    buf.resize(k);
                    file_.ReadAt(pos, buf.data(), k);
                    bufStart = pos;
                }
                std::size_t at = static_cast<std::size_t>(pos - bufStart);
                // A field may straddle two buffers: with 2 bytes left, a 4-byte length takes 2,
                // then the loop refills for the rest.
                std::size_t k = std::min(n, buf.size() - at);
                std::copy_n(buf.data() + at, k, p);
                p += k;
                n -= k;
                pos += k;
            }
        };
        uint64_t pos = 0;
        while (pos < size) {
            uint32_t len;
            uint64_t count;
            read(pos, &len, sizeof len);
            name.resize(len);
            read(pos, name.data(), len);
            read(pos, &count, sizeof count);
            // The view is good only during the call, as the next record overwrites name.
            fn(name, static_cast<std::size_t>(count));
        }
    }
    // These started after everything in the file, so order holds.
    for (const OlexTrack& t : tracks) fn(t.Name, t.Count);
}

}  // namespace dedevuru
