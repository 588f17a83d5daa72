// The Olex-to-ROVA run: checks the source, asks before overwriting, writes the
// ROVA header, reads the Olex source (waypoints are written as they complete)
// and then writes the routes and tracks collected. Every failure ends here as
// a message and a return code; nothing escapes to the caller.
#include "convert/olextorova.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "convert/driver.h"
#include "core/io/gzipsource.h"
#include "core/io/pipeline.h"
#include "core/io/platform.h"
#include "formats/olex/olexreader.h"
#include "formats/rova/rovacollector.h"
#include "formats/rova/tracknames.h"
#include "formats/rova/rovawriter.h"
#include "core/text/fields.h"
#include "core/io/sink.h"
#include "core/io/targetfile.h"

namespace dedevuru {

namespace {


bool SourceExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(platform::FsPath(path), ec);
}

bool IsGzipName(const std::string& path) { return FoldCase(ExtensionOf(path)) == ".GZ"; }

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
              b.text.clear();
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
        return std::string_view(block_->text).substr(begin, end - begin);
    }

private:
    static constexpr std::size_t kBlock = 1 << 15;
    static constexpr std::size_t kNone = SIZE_MAX;
    struct Block {
        std::string text;
        std::vector<std::size_t> ends;
        std::vector<TrackPointStore::Point> scratch;  // points read back from a temporary file
    };

    static void Make(const TrackPointStore& points, std::size_t index, TrackPointFormatter& format, Block& b) {
        std::size_t first = index * kBlock;
        std::size_t count = std::min(kBlock, points.size() - first);
        b.text.clear();
        b.ends.clear();
        b.text.reserve(count * 54);
        b.ends.reserve(count);
        const TrackPointStore::Point* range = points.Range(first, count, b.scratch);
        for (std::size_t i = 0; i < count; ++i) {
            const TrackPointStore::Point& p = range[i];
            format.AppendLine(b.text, p.Lat, p.Lon, p.Time);
            b.ends.push_back(b.text.size());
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

void WriteTracks(const Context& ctx, RovaCollector& col, RovaWriter& out) {
    if (!col.TrackOverflow.AnyTrack(col.Tracks)) return;
    out.WriteTrackHeader();
    TrackLines lines(col.Points);
    std::size_t sinceCheck = 0x10000;  // a look at the start, then every 65536 points
    // Kept names can repeat; ROVA readers tell tracks apart by name.
    std::optional<DistinctNames> distinct;
    if (ctx.settings.KeepNames) distinct.emplace();
    std::string comment;
    col.TrackOverflow.ForEach(col.Tracks, [&](std::string_view name, std::size_t count) {
        if (count == 0) return;  // a track without points is not written
        if (distinct) {
            comment = DistinctTrackComment(*distinct, name);
            name = comment;
        }
        std::size_t taken = 0;
        for (std::size_t left = count; left > 0; left -= taken) {
            if (sinceCheck >= 0x10000) {
                sinceCheck = 0;
                CheckCancel(ctx);
            }
            if (!out.TrkStarted()) {
                // The first point names the track.
                out.WriteTrackPoint(TrackPointFormatter::TextOfLine(lines.Take(1, taken)), name);
            } else {
                out.WriteTrackLines(lines.Take(left, taken));
            }
            sinceCheck += taken;
        }
        out.EndTrack();
    });
}

}  // namespace

namespace {

int32_t Run(Context& ctx, const std::string& source, const std::string& target, const InMemory* memory,
            RunResult& res) {
    FrontEnd& ui = ctx.ui;
    if (!memory && !SourceExists(source)) {
        res.reason = "the file does not exist";
        ui.Message("File does not exist:\r\n" + source);
        return rc::SourceOpen;
    }

    RunTarget file;
    int32_t opened = file.Open(ctx, source, target, memory, &res.reason);
    if (opened != rc::OK) return opened;

    auto show = [&](const std::string& message) {
        try {
            ui.Message(message);
        } catch (...) {
            // A front end that cannot show the message still gets the code.
        }
    };
    std::unique_ptr<RovaWriter> out;
    std::unique_ptr<RovaCollector> col;
    std::unique_ptr<OlexReader> reader;
    // A failure of the source: what was converted before it (the header and
    // the waypoints written so far) is delivered when it holds a point;
    // without one, the target is left alone. Either way the source failed,
    // and the code says so: "no data" is for a source read to its end.
    auto fail = [&](std::string message) -> int32_t {
        if (!reader || reader->WaypointsRead() == 0) {
            show(message);
            return rc::SourceOpen;
        }
        try {
            out->Flush();
            file.Commit();
        } catch (const WriteError& e) {
            message += "\r\nCould not write target file:\r\n" + target + "\r\n" + e.what();
        }
        show(message);
        return rc::SourceOpen;
    };

    try {
        out = std::make_unique<RovaWriter>(file.Sink());
        out->WriteHeader();

        ui.Progress("Reading File. Please Wait.");
        CheckCancel(ctx);
        bool gzip = IsGzipName(source);
        col = std::make_unique<RovaCollector>(ctx, *out, FolderPart(target));
        reader = std::make_unique<OlexReader>(ctx, *col);
        try {
            try {
                ReadOlexSource(ctx, *reader, source, gzip,
                               memory ? std::optional<std::string_view>(memory->Source) : std::nullopt);
            } catch (const std::exception& e) {
                // The reason the messages below leave out.
                res.reason = e.what();
                if (const auto* bad = dynamic_cast<const OlexLineError*>(&e)) res.line = bad->line();
                if (const auto* longLine = dynamic_cast<const LineTooLongError*>(&e)) res.line = longLine->lineNo();
                throw;
            }
        } catch (const GzipHeaderError& e) {
            return fail("Not a valid gzip file:\r\n" + source + "\r\n" + e.what());
        } catch (const GzipDamagedError& e) {
            return fail("The gzip file is damaged or cut short:\r\n" + source + "\r\n" + e.what());
        } catch (const SourceError& e) {
            if (!e.opening()) return fail("Could not read the file:\r\n" + source + "\r\n" + e.what());
            return fail("Could not open the file:\r\n" + source + "\r\n" + e.what());
        } catch (const LineTooLongError& e) {
            return fail(std::string(e.what()) + " Reading stopped there:\r\n" + source);
        } catch (const OlexLineError& e) {
            // The line's number and what is wrong with it.
            return fail("Error in the file:\r\n" + source + "\r\n" + e.what());
        }
        if (reader->ResultCode == rc::TooManyWaypoints) {
            res.reason = "more than " + std::to_string(ctx.convert.MaxPoints) + " waypoints";
            res.line = reader->LimitLine;
        }
        col->EndOfSource();
        if (reader->WaypointsRead() == 0 && col->Points.size() == 0 && reader->ResultCode != rc::TooManyWaypoints)
            return rc::NoData;

        col->WriteRoutes();
        WriteTracks(ctx, *col, *out);
        CheckCancel(ctx);
        out->Flush();
        file.Commit();
        // Blanked names are told only when nothing graver is.
        return reader->ResultCode == rc::OK && out->NamesChanged() ? rc::NamesChanged : reader->ResultCode;
    } catch (const RunCancelled&) {
        return rc::Cancelled;
    } catch (const WriteError& e) {
        res.reason = e.what();
        show("Could not write target file:\r\n" + target + "\r\n" + e.what());
        return rc::TargetOpen;
    } catch (const std::bad_alloc&) {
        res.reason = "out of memory";
        show("Not enough memory to convert:\r\n" + source);
        return rc::SourceOpen;
    } catch (const std::exception& e) {
        // Anything else unforeseen: the target stays as it was, and the
        // user learns what failed.
        res.reason = e.what();
        show("The conversion failed:\r\n" + source + "\r\n" + e.what());
        return rc::SourceOpen;
    } catch (...) {
        res.reason = "an unknown failure";
        show("The conversion failed:\r\n" + source);
        return rc::SourceOpen;
    }
}

}  // namespace

RunResult OlexToRovaRun(Context& ctx, const std::string& source, const std::string& target,
                        const InMemory* memory) {
    RunResult res;
    res.code = Run(ctx, source, target, memory, res);
    return res;
}

int32_t OlexToRova(Context& ctx, const std::string& source, const std::string& target) {
    return OlexToRovaRun(ctx, source, target).code;
}

}  // namespace dedevuru
