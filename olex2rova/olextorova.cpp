// The Olex-to-ROVA run: checks the source, asks before overwriting, writes the
// ROVA header, reads the Olex source (waypoints are written as they complete)
// and then writes the routes and tracks collected. Every failure ends here as
// a message and a return code; nothing escapes to the caller.
#include "olextorova.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "driver.h"
#include "olexreader.h"
#include "outfns.h"
#include "platform.h"
#include "primfns.h"
#include "sink.h"
#include "targetfile.h"

namespace dedevuru {

namespace {

const char* const kInternalError = "Internal Error! - sent file to author";

bool SourceExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(platform::FsPath(path), ec);
}

bool IsGzipName(const std::string& path) { return FoldCase(ExtensionOf(path)) == ".GZ"; }

// Routes of two or more points, numbered without gaps; a title beginning
// with "A" marks a closed route, which ends with its first point again.
void WriteRoutes(OlexRunState& st, RovaWriter& out) { st.RouteOverflow.WriteRoutes(st.Routes, st.Names, st.Rec, out); }

// The texts of all track points in order, made in blocks. With more than
// one block, a helper thread makes every other block while this thread
// makes the rest and writes: formatting is most of the work of writing a
// large track section. Without a thread every block is made here.
class TrackTexts {
public:
    explicit TrackTexts(const TrackPointStore& points) : points_(points) {
        blocks_ = (points.size() + kBlock - 1) / kBlock;
        if (blocks_ < 2) return;
        try {
            helper_ = std::thread(&TrackTexts::Help, this);
        } catch (const std::system_error&) {
            // No thread to be had: all blocks are made here.
        }
    }
    ~TrackTexts() {
        if (!helper_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mu_);
            stop_ = true;
        }
        cv_.notify_all();
        helper_.join();
    }
    TrackTexts(const TrackTexts&) = delete;
    TrackTexts& operator=(const TrackTexts&) = delete;

    // The text of the next point.
    std::string_view Next() {
        if (!block_ || pos_ == block_->ends.size()) Advance();
        std::size_t begin = pos_ == 0 ? 0 : block_->ends[pos_ - 1];
        std::size_t end = block_->ends[pos_++];
        return std::string_view(block_->text).substr(begin, end - begin);
    }

private:
    static constexpr std::size_t kBlock = 1 << 15;
    struct Block {
        std::string text;
        std::vector<std::size_t> ends;
        std::vector<TrackPointStore::Point> scratch;  // points read back from a temporary file
    };
    struct Slot {
        Block block;
        bool ready = false;
        std::exception_ptr failure;
    };

    static void Make(const TrackPointStore& points, std::size_t index, TrackPointFormatter& format, Block& b) {
        std::size_t first = index * kBlock;
        std::size_t count = std::min(kBlock, points.size() - first);
        b.text.clear();
        b.ends.clear();
        b.text.reserve(count * 48);
        b.ends.reserve(count);
        const TrackPointStore::Point* range = points.Range(first, count, b.scratch);
        for (std::size_t i = 0; i < count; ++i) {
            const TrackPointStore::Point& p = range[i];
            format.Append(b.text, p.Lat, p.Lon, p.Time);
            b.ends.push_back(b.text.size());
        }
    }

    // The helper makes the even blocks, into two slots taken in turn.
    void Help() {
        TrackPointFormatter format;
        for (std::size_t index = 0; index < blocks_; index += 2) {
            Slot& slot = slots_[index / 2 % 2];
            {
                std::unique_lock<std::mutex> lock(mu_);
                cv_.wait(lock, [&] { return stop_ || !slot.ready; });
                if (stop_) return;
            }
            try {
                Make(points_, index, format, slot.block);
            } catch (...) {
                slot.failure = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mu_);
                slot.ready = true;
            }
            cv_.notify_all();
            if (slot.failure) return;
        }
    }

    void Advance() {
        std::size_t index = next_++;
        bool helped = helper_.joinable() && index % 2 == 0;
        if (index >= 1 && helper_.joinable() && (index - 1) % 2 == 0) {
            // The helper's previous block has been written: its slot is free.
            {
                std::lock_guard<std::mutex> lock(mu_);
                slots_[(index - 1) / 2 % 2].ready = false;
            }
            cv_.notify_all();
        }
        if (helped) {
            Slot& slot = slots_[index / 2 % 2];
            std::unique_lock<std::mutex> lock(mu_);
            cv_.wait(lock, [&] { return slot.ready; });
            if (slot.failure) std::rethrow_exception(slot.failure);
            block_ = &slot.block;
        } else {
            Make(points_, index, format_, own_);
            block_ = &own_;
        }
        pos_ = 0;
    }

    const TrackPointStore& points_;
    std::size_t blocks_ = 0;
    std::size_t next_ = 0;  // the next block to take
    const Block* block_ = nullptr;
    std::size_t pos_ = 0;
    Block own_;
    TrackPointFormatter format_;

    std::mutex mu_;
    std::condition_variable cv_;
    Slot slots_[2];
    bool stop_ = false;
    std::thread helper_;
};

void WriteTracks(const ConvContext& ctx, OlexRunState& st, RovaWriter& out) {
    if (!st.TrackOverflow.AnyTrack(st.Tracks)) return;
    out.WriteTrackHeader();
    TrackTexts texts(st.Points);
    std::size_t written = 0;
    st.TrackOverflow.ForEach(st.Tracks, [&](std::string_view name, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if ((written++ & 0xFFFF) == 0) CheckCancel(ctx);
            out.WriteTrackPoint(texts.Next(), name);
        }
        out.EndTrack();
    });
}

}  // namespace

int32_t OlexToRova(ConvContext& ctx, const std::string& source, const std::string& target) {
    FrontEnd& ui = *ctx.ui;
    if (!SourceExists(source)) {
        ui.Message("File does not exist:\r\n" + source);
        return rc::SourceOpen;
    }

    std::unique_ptr<TargetFile> file;
    int32_t opened = TargetFile::Open(ctx, source, target, &file);
    if (opened != rc::OK) return opened;

    auto show = [&](const std::string& message) {
        try {
            ui.Message(message);
        } catch (...) {
            // A front end that cannot show the message still gets the code.
        }
    };
    std::unique_ptr<RovaWriter> out;
    OlexRunState st;
    // A failure of the source: what was converted before it (the header and
    // the waypoints written so far) is delivered when it holds a point;
    // without one, the target is left alone and the source had no data.
    auto fail = [&](std::string message, bool lineError) -> int32_t {
        if (st.WptWritten == 0) {
            show(message);
            return lineError ? rc::NoData : rc::SourceOpen;
        }
        try {
            out->Flush();
            file->Commit();
        } catch (const WriteError& e) {
            message += "\r\nCould not write target file:\r\n" + target + "\r\n" + e.what();
        }
        show(message);
        return rc::SourceOpen;
    };

    try {
        out = std::make_unique<RovaWriter>(file->Sink());
        out->WriteHeader();

        ui.Progress("Reading File. Please Wait.");
        CheckCancel(ctx);
        bool gzip = IsGzipName(source);
        st.SpillFolder = FolderPart(target);
        try {
            ReadOlexSource(ctx, st, *out, source, gzip);
        } catch (const GzipHeaderError& e) {
            return fail("Not a valid gzip file:\r\n" + source + "\r\n" + e.what(), false);
        } catch (const GzipDamagedError& e) {
            return fail("The gzip file is damaged or cut short:\r\n" + source + "\r\n" + e.what(), false);
        } catch (const OlexSourceError& e) {
            if (gzip && !e.opening()) return fail(kInternalError + ("\r\n" + source) + "\r\n" + e.what(), false);
            return fail("Could not open the file:\r\n" + source + "\r\n" + e.what(), false);
        } catch (const LineTooLongError& e) {
            return fail(std::string(e.what()) + " Reading stopped there:\r\n" + source, false);
        } catch (const OlexLineError& e) {
            if (gzip) return fail(kInternalError + ("\r\n" + source) + "\r\n" + e.what(), true);
            return fail("Could not open the file:\r\n" + source + "\r\n" + e.what(), true);
        }
        if (st.WptWritten == 0 && st.Points.size() == 0 && st.ResultCode != rc::TooManyWaypoints)
            return rc::NoData;

        WriteRoutes(st, *out);
        WriteTracks(ctx, st, *out);
        CheckCancel(ctx);
        out->Flush();
        file->Commit();
        return st.ResultCode;
    } catch (const RunCancelled&) {
        return rc::Cancelled;
    } catch (const WriteError& e) {
        show("Could not write target file:\r\n" + target + "\r\n" + e.what());
        return rc::TargetOpen;
    } catch (...) {
        // Out of memory or anything else unforeseen: the target stays as it was.
        show(kInternalError + ("\r\n" + source));
        return rc::SourceOpen;
    }
}

}  // namespace dedevuru
