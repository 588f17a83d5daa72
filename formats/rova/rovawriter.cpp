// The ROVA writer; see rovawriter.h.
#include "formats/rova/rovawriter.h"

#include <algorithm>
#include <cstring>
#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "core/cancel.h"
#include "core/io/pipeline.h"
#include "formats/rova/tracknames.h"

namespace dedevuru {

namespace {

// The lines of all track points in order, as they follow a track's first
// point ("T " + text + " 0" CR LF), made in blocks. With more than one block,
// a helper thread makes blocks one after another while this thread writes
// them, and makes one itself whenever the next is not ready: formatting is
// most of the work of writing a large track section, writing the rest, and
// so both threads stay busy whatever their speeds. A run of lines then goes
// to the target in one piece.
class TrackLines {
public:
    explicit TrackLines(const TrackPointStore& points)
        : points_(points),
          blocks_((points.size() + kBlock - 1) / kBlock),
          helper_(blocks_ < 2 ? 1 : 3, [this](Block& b) {
              // Each block is made by whichever thread claims it first.
              std::size_t index = claimed_.fetch_add(1);
              b.ends.clear();
              if (index >= blocks_) return false;  // none left: an empty item nobody takes
              Make(points_, index, helperFormat_, b);
              return true;
          }) {}
    TrackLines(const TrackLines&) = delete;
    TrackLines& operator=(const TrackLines&) = delete;

    // The lines of the next points, at most max of them (and at least one
    // when max is): fewer where a block ends. taken says how many.
    std::string_view Take(std::size_t max, std::size_t& taken) {
        if (!block_ || pos_ == block_->ends.size()) Advance();
        taken = std::min(max, block_->ends.size() - pos_);
        std::size_t begin = pos_ == 0 ? 0 : block_->ends[pos_ - 1];
        pos_ += taken;
        std::size_t end = pos_ == 0 ? 0 : block_->ends[pos_ - 1];
        return std::string_view(block_->text.data() + begin, end - begin);
    }

private:
    // Small enough that a block's text and points stay in the cache of
    // the core that makes it until they are written.
    static constexpr std::size_t kBlock = 1 << 13;
    static constexpr std::size_t kNone = SIZE_MAX;
    struct Block {
        std::string text;
        std::vector<std::size_t> ends;
        std::vector<TrackPointStore::Point> scratch;  // points read back from a temporary file
    };

    static void Make(const TrackPointStore& points, std::size_t index, TrackPointFormatter& format, Block& b) {
        std::size_t first = index * kBlock;
        std::size_t count = std::min(kBlock, points.size() - first);
        b.ends.clear();
        b.ends.reserve(count);
        // Written in place: the text only grows (never cleared, so never
        // filled again), and the lines go straight into it rather than
        // through a copy, whose narrow stores read back wide would stall.
        if (b.text.size() < count * TrackPointFormatter::kExactLineBytes)
            b.text.resize(count * TrackPointFormatter::kExactLineBytes);
        std::size_t used = 0;
        std::string other;
        const TrackPointStore::Point* range = points.Range(first, count, b.scratch);
        for (std::size_t i = 0; i < count; ++i) {
            const TrackPointStore::Point& p = range[i];
            if (p.IsExact() && b.text.size() - used >= TrackPointFormatter::kExactLineBytes) {
                char* const at = b.text.data() + used;
                used += static_cast<std::size_t>(format.PutExactLine(at, p.LatUnits(), p.LonUnits(), p.UnixSeconds()) - at);
            } else {
                other.clear();
                format.AppendLine(other, p);
                if (b.text.size() - used < other.size()) b.text.resize(std::max(2 * b.text.size(), used + other.size()));
                std::memcpy(b.text.data() + used, other.data(), other.size());
                used += other.size();
            }
            b.ends.push_back(used);
        }
    }

    // Makes block index in own_.
    void MakeOwn(std::size_t index) {
        Make(points_, index, format_, own_);
        ownIndex_ = index;
    }

    void Advance() {
        // The helper's previous block has been written: its slot is free.
        if (block_ && block_ != &own_) helper_.Release();
        const std::size_t index = next_++;
        for (;;) {
            if (ownIndex_ == index) {
                block_ = &own_;
                break;
            }
            if (std::size_t unclaimed = index; claimed_.compare_exchange_strong(unclaimed, index + 1)) {
                MakeOwn(index);
                continue;
            }
            // The helper has it: the blocks it makes come in order, and all
            // before this one have been taken.
            if (Block* ready = helper_.TryNext()) {
                block_ = ready;
                break;
            }
            // Not ready yet: meanwhile this thread makes a later one, unless
            // own_ still holds one to come.
            if (ownIndex_ == kNone || ownIndex_ < index) {
                if (std::size_t later = claimed_.fetch_add(1); later < blocks_) {
                    MakeOwn(later);
                    continue;
                }
            }
            block_ = helper_.Next();
            // It made every block it claimed, or threw; this is a safeguard.
            if (!block_) throw std::logic_error("a block of track lines is missing");
            break;
        }
        pos_ = 0;
    }

    const TrackPointStore& points_;
    std::size_t blocks_ = 0;
    std::atomic<std::size_t> claimed_{0};  // blocks below it are claimed by one thread or the other
    std::size_t next_ = 0;                 // the next block to take
    const Block* block_ = nullptr;
    std::size_t pos_ = 0;
    Block own_;
    std::size_t ownIndex_ = kNone;  // the block own_ holds
    TrackPointFormatter format_;
    // Used by the helper only.
    TrackPointFormatter helperFormat_;
    Pipeline<Block> helper_;  // last: stops before the members it uses go
};

}  // namespace

RovaWriter::RovaWriter(ByteSink& sink, const RovaWriteOptions& options)
    : options_(options), out_(sink), keepNames_(options.KeepNames) {
    Points.SpillBeyond(options.TrackSpillPoints, options.SpillFolder);
    RouteOverflow.Configure(options.RouteSpillBytes, options.SpillFolder);
    TrackOverflow.Configure(options.TrackListSpillBytes, options.SpillFolder);
}

void RovaWriter::BeginRoute(std::string_view title) {
    RouteOverflow.BeforeNewRoute(Routes, Names);
    Routes.push_back(OlexRoute{std::string(title), Names.size(), 0});
}

void RovaWriter::RetitleRoute(std::string_view title) {
    if (!Routes.empty()) Routes.back().Title.assign(title);
}

void RovaWriter::Waypoint(const PointRecord& rec) {
    out_.WriteWaypoint(rec, RovaText::WaypointForm::Full);
    ++waypoints_;
    // A waypoint before any route is written but belongs to none.
    if (Routes.empty()) return;
    Names.Add(rec.Ident);
    ++Routes.back().Count;
    RouteOverflow.AfterName(Routes, Names);
}

void RovaWriter::BeginTrack(std::string_view name) {
    TrackOverflow.BeforeNewTrack(Tracks);
    Tracks.push_back(OlexTrack{std::string(name), Points.size(), 0});
    lastTrackDescribed_ = false;
}

void RovaWriter::RenameTrack(std::string_view name) {
    if (!Tracks.empty() && !lastTrackDescribed_) Tracks.back().Name.assign(name);
}

void RovaWriter::DescribeTrack(std::string_view text) {
    if (!keepNames_ || Tracks.empty() || text.empty()) return;
    Tracks.back().Name.assign(text);
    lastTrackDescribed_ = true;
}

void RovaWriter::TrackPoint(const PointRecord& rec) {
    if (rec.Exact) {
        Points.AddExact(rec.LatUnits, rec.LonUnits, rec.UnixSeconds);
    } else {
        Points.Add(rec.Lat, rec.Lon, rec.Time);
    }
    if (!Tracks.empty()) ++Tracks.back().Count;
}

void RovaWriter::Finish() {
    // What went to temporary files is complete.
    Points.EndAdding();
    RouteOverflow.EndOfSource(Routes, Names);
    RouteOverflow.WriteRoutes(Routes, Names, routeRec_, out_);
    WriteTracks();
    CheckCancel(options_.CancelFlag);
    out_.Flush();
}

void RovaWriter::WriteTracks() {
    if (!TrackOverflow.AnyTrack(Tracks)) return;
    out_.WriteTrackHeader();
    TrackLines lines(Points);
    std::size_t sinceCheck = 0x10000;  // a look at the start, then every 65536 points
    // Kept names can repeat; ROVA readers tell tracks apart by name.
    std::optional<DistinctNames> distinct;
    if (options_.KeepNames) distinct.emplace(options_.KeptTrackNames);
    std::string comment;
    TrackOverflow.ForEach(Tracks, [&](std::string_view name, std::size_t count) {
        if (count == 0) return;  // a track without points is not written
        if (distinct) {
            comment = DistinctTrackComment(*distinct, name, &trackNamesBlanked_);
            name = comment;
        }
        std::size_t taken = 0;
        for (std::size_t left = count; left > 0; left -= taken) {
            if (sinceCheck >= 0x10000) {
                sinceCheck = 0;
                CheckCancel(options_.CancelFlag);
            }
            if (!out_.TrkStarted()) {
                // The first point names the track.
                out_.WriteTrackPoint(TrackPointFormatter::TextOfLine(lines.Take(1, taken)), name);
            } else {
                out_.WriteTrackLines(lines.Take(left, taken));
            }
            sinceCheck += taken;
        }
        out_.EndTrack();
    });
    if (distinct) namesMayRepeat_ = distinct->MayRepeat();
}


}  // namespace dedevuru
