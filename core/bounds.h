// Bounds that keep a run's memory flat whatever its source holds: a line is
// never collected beyond kMaxLineBytes, a comment built from many lines stops
// growing at kMaxCommentBytes, and track points and routes beyond a threshold
// go to a temporary file instead of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dedevuru {

// No route or mark file has lines anywhere near this long; a longer one is
// damaged or hostile data, and collecting it would cost memory without end.
constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

// A comment made of "MTekst" pieces keeps at most this many bytes. Real marks
// carry a few lines of text; 64 KiB keeps any of them whole, while a flood of
// "MTekst" lines can no longer grow one comment (and the waypoint line and
// route title made from it) without bound.
constexpr std::size_t kMaxCommentBytes = std::size_t{64} << 10;

// Track points kept in memory (24 bytes each, so 96 MiB) before further ones
// go to a temporary file beside the target. Ordinary files stay far below.
constexpr std::size_t kTrackSpillPoints = std::size_t{4} << 20;

// Memory for the routes of a source (titles and waypoint names) before the
// finished ones go to a temporary file beside the target. Files with a few
// hundred thousand marks stay below.
constexpr std::size_t kRouteSpillBytes = std::size_t{32} << 20;

// Memory for the list of tracks (a name and a count each) before the
// finished ones go to a temporary file; only a flood of tracks (tens of
// thousands) gets there. Kept small: the list is one growing array, and the
// copies it leaves behind as it grows stay with the process.
constexpr std::size_t kTrackListSpillBytes = std::size_t{4} << 20;

// Olex waypoint blocks held back while a track is open (they are written
// after it) before further ones go to a temporary file beside the target.
constexpr std::size_t kWaypointSpillBytes = std::size_t{8} << 20;

// Memory for the point counters of the sets named in an Olex source (each
// name with a fixed cost for its entry). Real files name a few sets; only a
// flood of distinct names (a hundred thousand of them or more) fills it, and
// the names new after that share one counter (formats/olex/setcounters.h).
constexpr std::size_t kSetCounterBytes = std::size_t{8} << 20;

// Kept track names remembered to keep each one distinct (8 bytes of hash
// each, a table of 32 MiB at most with its spare room, 48 MiB while it
// grows); no real file comes near. Beyond, later names may repeat earlier
// ones, and the run says so.
constexpr std::size_t kKeptTrackNames = std::size_t{1} << 21;

// A source line longer than the limit; reading ends there. Carries the line's
// number (from 1) and its first bytes, for the message.
class LineTooLongError : public std::runtime_error {
public:
    LineTooLongError(uint64_t lineNo, std::string_view head, std::size_t limit)
        : std::runtime_error("Line " + std::to_string(lineNo) + " is longer than " + std::to_string(limit) +
                             " bytes."),
          lineNo_(lineNo),
          head_(head.substr(0, 60)) {
        // Shown in a message: no control characters (a NUL would cut it short).
        for (char& c : head_)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    uint64_t lineNo() const { return lineNo_; }
    // The first bytes of the line (at most 60), control characters as "?".
    const std::string& head() const { return head_; }

private:
    uint64_t lineNo_;
    std::string head_;
};

}  // namespace dedevuru
