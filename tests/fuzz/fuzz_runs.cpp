// libFuzzer target: any bytes as an Olex source (plain and gzip) and as a ROVA
// source, through both conversion runs, with the usual bounds and with bounds
// so low that small inputs reach them (long lines, track points through the
// temporary files); each input takes one run of each source, its summary and
// round trip, and one other setting by turn (OlexChecks, RovaChecks), so
// that every property is checked on a share of the inputs at several times
// the speed of all of them on each. The runs read the bytes in memory and write
// their targets into memory (InMemory, convert/runtarget.h): the run code is
// the users', only the source and the target are not files. Besides crashes
// and sanitizer reports it checks these properties and traps when one fails:
// - track points, routes and tracks read back from the temporary files give
//   the same target and code as those kept in memory, whether everything
//   leaves memory at once or only once a small budget is passed (then a
//   route can leave memory in parts while others follow it);
// - a ROVA file converts to the same bytes alone and after another file
//   (three inputs in four);
// - the file summary of a source ends with the code of its conversion
//   (notices aside) and counts what the conversion wrote, wherever both
//   read the source alike (the summary tells the format by content);
// - the round trip: what one direction writes, the other reads back to the
//   same counts of waypoints and track points, without an error (the Olex
//   run writes the point pending at the waypoint limit, one past it: the
//   reading back allows it);
// - every full "W" line and every "T" line the Olex-to-ROVA run writes (also
//   into a partial target) reads back through the ROVA reader to the name,
//   position and time its columns show;
// - a gzip source that zlib finds damaged (a member's data or trailer, or
//   bytes after the last member that are not zeros) never ends a run with
//   success or a notice, and its target holds nothing but what the members
//   before the damage give on their own.
// - GPX both ways: the bytes as a GPX source end the GPX-to-Olex run with the
//   code its summary gives, and the GPX that the Olex-to-GPX run writes
//   converts to Olex without an error, with a mark for each waypoint of the
//   Olex source (route points among them) and every track point; a ROVA
//   source ends the ROVA-to-GPX run as it ends the ROVA-to-Olex run, and the
//   GPX written holds the waypoints and track points its summary counts.
// Built by CMake with -DDEDEVURU_FUZZ=ON and clang; see tests/fuzz/README.md.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "convert/formatdrivers.h"
#include "core/frontend.h"
#include "core/context.h"
#include "core/returncodes.h"
#include "convert/runs.h"
#include "convert/summary.h"
#include "core/pointsink.h"
#include "core/text/calendar.h"
#include "core/text/coordtext.h"
#include "formats/rova/rovareader.h"
#include "formats/rova/rovatext.h"

namespace {

using dedevuru::InMemory;

class QuietFrontEnd : public dedevuru::FrontEnd {
public:
    void Message(const std::string&) override {}
    void Warning(const std::string&) override {}
    dedevuru::Answer Question(const std::string&, unsigned, int) override { return dedevuru::Answer::Yes; }
    void Progress(const std::string&) override {}
};

// A scratch folder of this process, removed when it ends: the targets are
// named in it, and the runs put their temporary files there.
struct Scratch {
    std::string path;
    Scratch() {
        char tmpl[] = "/tmp/dedevuru-fuzz-XXXXXX";
        const char* made = mkdtemp(tmpl);
        path = std::string(made ? made : "/tmp") + "/";
    }
    ~Scratch() {
        std::error_code ec;
        if (path != "/tmp/") std::filesystem::remove_all(path, ec);
    }
};

const std::string& Folder() {
    static Scratch scratch;
    return scratch.path;
}

// A ROVA file with its own layout, converted before the fuzzed one.
const char kOtherRova[] =
    "I  ROVA 5.12\r\nS DateFormat=mm/dd/yy\r\n"
    "F ID--------------- Latitude      Longitude      Symbol---------- Date       Time     Comment\r\n"
    "W LONGIDENT-0123456 N6000.000 E00500.000 Anker            12/31/09 23:59:00 Other\r\n";

// The waypoint limit of the runs: low, so that inputs reach it.
constexpr int32_t kMaxPoints = 50;

struct Run {
    QuietFrontEnd ui;
    dedevuru::FixedClock clock{45000};
    dedevuru::Context ctx{ui, clock};
    explicit Run(bool lowBounds) {
        ctx.limits.MaxPoints = kMaxPoints;
        ctx.convert.OverwriteAll = true;
        // Helpers work on the calling thread: the results are the same, and a
        // thread made and ended for every run would cost more than the run.
        ctx.limits.Threads = 1;
        if (lowBounds) {
            ctx.limits.MaxLineBytes = 200;
            ctx.limits.TrackSpillPoints = 1;
            ctx.limits.RouteSpillBytes = 300;
            ctx.limits.TrackListSpillBytes = 300;
        }
    }
};

// One run on bytes; the target is empty when the run delivers none.
int32_t OlexToRova(Run& r, std::string_view source, const std::string& name, std::string& target) {
    target.clear();
    const InMemory io{source, &target};
    return dedevuru::OlexToRova(r.ctx, Folder() + name, Folder() + "t.gps", &io).code;
}
int32_t RovaToOlex(Run& r, std::string_view source, const std::string& targetName, std::string& target) {
    target.clear();
    const InMemory io{source, &target};
    return dedevuru::RovaToOlex(r.ctx, Folder() + "in.gps", Folder() + targetName, &io).code;
}

dedevuru::FileSummary Summary(std::string_view bytes, const std::string& name, int32_t maxPoints = kMaxPoints) {
    Run settings(false);
    settings.ctx.limits.MaxPoints = maxPoints;
    return dedevuru::SummarizeBytes(settings.ctx, Folder() + name, bytes);
}

// Lines of text (LF or CR LF ends) for which keep is true.
template <typename Keep>
uint64_t CountLines(std::string_view text, Keep keep) {
    uint64_t n = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (keep(line)) ++n;
        start = end + 1;
    }
    return n;
}

bool Starts(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

// The summary's code for a conversion's: a notice is no failure.
int32_t SummaryCode(int32_t conversionCode) { return conversionCode < 0 ? 0 : conversionCode; }

// A point line of an Olex track as the Olex writer makes it: two fields.
bool TrackLine(std::string_view l) {
    const std::size_t space = l.find(' ');
    return !l.empty() && ((l[0] >= '0' && l[0] <= '9') || l[0] == '-') && space != std::string_view::npos &&
           space == l.rfind(' ');
}

// An Olex source against its ROVA target; the summary, when the source
// reads as Olex.
bool CheckOlexSummary(std::string_view source, bool gzip, int32_t code, const std::string& rova,
                      dedevuru::FileSummary& s) {
    s = Summary(source, gzip ? "in.gz" : "in.olx");
    const dedevuru::FileFormat read = gzip ? dedevuru::FileFormat::OlexGzip : dedevuru::FileFormat::Olex;
    if (s.Format != read) return false;
    if (s.Code != SummaryCode(code)) __builtin_trap();
    if (code > 0 && code != dedevuru::rc::SourceFormat && code != dedevuru::rc::TooManyWaypoints) return false;
    const uint64_t w = CountLines(rova, [](std::string_view l) { return Starts(l, "W "); });
    const uint64_t r = CountLines(rova, [](std::string_view l) { return Starts(l, "R "); });
    const uint64_t t = CountLines(rova, [](std::string_view l) { return Starts(l, "T "); });
    if (w != s.Waypoints + s.RoutePoints || r != s.Routes || t != s.TrackPoints) __builtin_trap();
    return true;
}

// A ROVA source against its Olex target (waypoint blocks carry the
// waypoint layer mask, track point lines two fields); the summary, when the
// source reads as ROVA.
bool CheckRovaSummary(std::string_view source, int32_t code, const std::string& olex, dedevuru::FileSummary& s,
                      int32_t maxPoints = kMaxPoints) {
    s = Summary(source, "in.gps", maxPoints);
    if (s.Format != dedevuru::FileFormat::Rova) return false;
    if (s.Code != SummaryCode(code)) __builtin_trap();
    if (code > 0) return false;
    const uint64_t w = CountLines(olex, [](std::string_view l) { return l == "Plottsett 512"; });
    const uint64_t t = CountLines(olex, TrackLine);
    if (w != s.Waypoints || t != s.TrackPoints) __builtin_trap();
    return true;
}

// The waypoints and track points a ROVA reader finds.
struct PointsRead : dedevuru::PointSink {
    std::vector<dedevuru::PointRecord> waypoints, trackPoints;
    void BeginRoute(std::string_view) override {}
    void RetitleRoute(std::string_view) override {}
    void Waypoint(const dedevuru::PointRecord& rec) override { waypoints.push_back(rec); }
    void BeginTrack(std::string_view) override {}
    void RenameTrack(std::string_view) override {}
    void TrackPoint(const dedevuru::PointRecord& rec) override { trackPoints.push_back(rec); }
};

std::string DegMin(double radians, std::size_t width) {
    std::string s;
    dedevuru::AppendDegMinColumn(s, radians, width);
    return s;
}

// Each full "W" line (the waypoints come before every route section) and
// each "T" line of a ROVA text the Olex-to-ROVA run wrote, read by the ROVA
// reader: the name of the line's name column (without the blanks that pad
// it), and the position and time that, written again, are the line's own
// columns. A reader that splits a line otherwise, or leaves a point out,
// fails this.
void LinesReadBackAsWritten(std::string_view rova) {
    if (rova.empty()) return;
    QuietFrontEnd ui;
    dedevuru::FixedClock clock{45000};
    dedevuru::Context ctx{ui, clock};
    ctx.limits.MaxPoints = 1 << 30;
    PointsRead read;
    dedevuru::RovaReader reader(dedevuru::RovaReadOptionsOf(ctx), ctx.clock, read);
    std::vector<std::string_view> w, t;
    bool routes = false;
    std::size_t start = 0;
    while (start < rova.size()) {
        std::size_t end = rova.find("\r\n", start);
        if (end == std::string_view::npos) __builtin_trap();  // every line ends with CR LF
        const std::string_view line = rova.substr(start, end - start);
        start = end + 2;
        try {
            reader.ProcessRovaLine(line);
        } catch (...) {
            __builtin_trap();
        }
        if (Starts(line, "R ")) routes = true;
        if (Starts(line, "W ") && !routes) w.push_back(line);
        if (Starts(line, "T ")) t.push_back(line);
    }
    if (read.waypoints.size() != w.size() || read.trackPoints.size() != t.size()) __builtin_trap();
    for (std::size_t i = 0; i < w.size(); ++i) {
        const dedevuru::PointRecord& p = read.waypoints[i];
        std::string_view name = w[i].substr(2, 10);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (p.Ident != name) __builtin_trap();
        if (w[i].substr(13, 28) != DegMin(p.Lat, 13) + " " + DegMin(p.Lon, 14)) __builtin_trap();
        std::string time;
        dedevuru::AppendDateTimeText(time, p.Time);
        if (w[i].substr(59, time.size()) != time) __builtin_trap();
    }
    for (std::size_t i = 0; i < t.size(); ++i) {
        const std::string text = dedevuru::TrackPointText(read.trackPoints[i]);
        if (t[i].substr(2, text.size()) != text) __builtin_trap();
    }
}

// What the Olex-to-ROVA run wrote, read back by the ROVA-to-Olex run: its
// waypoints outside route sections and its track points, and nothing fails.
void RoundTripFromOlex(const std::string& rova, const dedevuru::FileSummary& olex) {
    if (rova.empty()) return;
    // The Olex run stops at its limit and still writes the point pending then.
    Run back(false);
    back.ctx.limits.MaxPoints = kMaxPoints + 1;
    std::string written;
    const int32_t code = RovaToOlex(back, rova, "r.olx", written);
    dedevuru::FileSummary s;
    if (!CheckRovaSummary(rova, code, written, s, kMaxPoints + 1) || s.Code != 0) __builtin_trap();
    if (s.Waypoints != olex.Waypoints || s.TrackPoints != olex.TrackPoints) __builtin_trap();
}

// A point line at 0 0 (as written, whatever it was), which the Olex reader
// drops as a point without a position.
bool AtZero(std::string_view l) {
    auto zero = [](std::string_view f) { return f == "0.00000" || f == "-0.00000"; };
    const std::size_t a = l.find(' ');
    if (a == std::string_view::npos || !zero(l.substr(0, a))) return false;
    const std::size_t b = l.find(' ', a + 1);
    return zero(l.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1));
}

// What the ROVA-to-Olex run wrote, read back as Olex: the same waypoints
// and track points, but for the points at 0 0.
void RoundTripFromRova(const std::string& olex, const dedevuru::FileSummary& rova) {
    if (olex.empty() || !Starts(olex, "Rute ")) return;
    const dedevuru::FileSummary s = Summary(olex, "r.olx");
    const uint64_t zeroTrack = CountLines(olex, [](std::string_view l) { return TrackLine(l) && AtZero(l); });
    const uint64_t zeroMarks = CountLines(olex, [](std::string_view l) { return !TrackLine(l) && AtZero(l); });
    // Only points at 0 0: read back, the file holds no data.
    const bool allAtZero = zeroTrack + zeroMarks == rova.Waypoints + rova.TrackPoints;
    if (s.Format != dedevuru::FileFormat::Olex || (s.Code != 0 && !(allAtZero && s.Code == dedevuru::rc::NoData)))
        __builtin_trap();
    if (s.Waypoints + zeroMarks != rova.Waypoints || s.TrackPoints + zeroTrack != rova.TrackPoints) __builtin_trap();
}

// Which of the rotating checks an input gets, from its length and its last
// byte: the seed files spread over all of them, and a change of one byte
// moves an input to another.
unsigned Rotation(const uint8_t* data, size_t size) {
    return static_cast<unsigned>(size + (size > 0 ? data[size - 1] : 0u));
}

// Bounds that send every track point and route through the temporary files.
void AllThroughFiles(Run& r) {
    r.ctx.limits.TrackSpillPoints = 0;
    r.ctx.limits.RouteSpillBytes = 0;
    r.ctx.limits.TrackListSpillBytes = 0;
}

// How zlib finds a gzip file: every member sound and nothing but zeros
// after the last; or damaged, with the data of the members before the
// damage; or unknown (a header CRC, which the gzip source does not check).
struct GzipVerdict {
    enum { Sound, Damaged, Unknown } kind = Sound;
    std::string soundData;
};

GzipVerdict JudgeGzip(std::string_view gz) {
    GzipVerdict v;
    z_stream zs{};
    if (inflateInit2(&zs, 16 + 15) != Z_OK) __builtin_trap();
    std::string member;
    std::size_t pos = 0;
    for (;;) {
        inflateReset(&zs);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data() + pos));
        zs.avail_in = static_cast<uInt>(gz.size() - pos);
        member.clear();
        int ret;
        do {
            unsigned char out[16384];
            zs.next_out = out;
            zs.avail_out = sizeof out;
            ret = inflate(&zs, Z_NO_FLUSH);
            member.append(reinterpret_cast<const char*>(out), sizeof out - zs.avail_out);
        } while (ret == Z_OK);
        if (ret != Z_STREAM_END) {
            const bool headerCrc = zs.msg && std::strcmp(zs.msg, "header crc mismatch") == 0;
            v.kind = headerCrc ? GzipVerdict::Unknown : GzipVerdict::Damaged;
            break;
        }
        v.soundData += member;
        pos = gz.size() - zs.avail_in;
        if (pos < gz.size() && gz[pos] == '\x1F') continue;  // another member
        for (; pos < gz.size(); ++pos) {
            if (gz[pos] != '\0') {
                v.kind = GzipVerdict::Damaged;
                break;
            }
        }
        break;
    }
    inflateEnd(&zs);
    return v;
}

std::string GzipOf(const std::string& data) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) __builtin_trap();
    std::string out(deflateBound(&zs, data.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) __builtin_trap();
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// A damaged gzip source never ends a run with success or a notice, and a
// target it delivers (a line error or the limit in a sound member) is the
// one the sound members give alone: nothing of the damaged member is in it.
void DamagedGzipDeliversNothingOfTheDamage(std::string_view input, int32_t code, const std::string& target,
                                           bool allThroughFiles) {
    const GzipVerdict v = JudgeGzip(input);
    if (v.kind != GzipVerdict::Damaged) return;
    if (code <= 0) __builtin_trap();
    if (target.empty()) return;
    Run alone(false);
    if (allThroughFiles) AllThroughFiles(alone);
    std::string sound;
    OlexToRova(alone, GzipOf(v.soundData), "in.gz", sound);
    if (sound != target) __builtin_trap();
}

// An Olex source through the Olex-to-ROVA run, and what turn picks (a
// quarter of the inputs each):
// 0. the usual bounds against every track point and route through the
//    temporary files;
// 1. the usual bounds against budgets that the input passes somewhere in
//    the middle (varied with it), so that a route can leave memory in parts;
// 2. everything through the files, then the tiny bounds (200-byte lines)
//    with everything through the files as well;
// 3. everything through the files alone.
// The first run's target is checked against the summary and read back.
// Keeping track points in memory costs a block of two megabytes, mapped and
// unmapped under the sanitizers for every run that has any; so only half of
// the inputs take the usual bounds (whose target the others must equal).
void OlexChecks(std::string_view input, bool gzip, unsigned turn, std::string& a, std::string& b) {
    const std::string name = gzip ? "in.gz" : "in.olx";
    Run first(false);
    if (turn % 4 >= 2) AllThroughFiles(first);
    const int32_t ca = OlexToRova(first, input, name, a);
    LinesReadBackAsWritten(a);
    if (gzip) DamagedGzipDeliversNothingOfTheDamage(input, ca, a, turn % 4 >= 2);
    dedevuru::FileSummary s;
    if (CheckOlexSummary(input, gzip, ca, a, s) && ca <= 0) RoundTripFromOlex(a, s);
    switch (turn % 4) {
        case 0:
        case 1: {
            Run other(false);
            if (turn % 4 == 0) {
                AllThroughFiles(other);
            } else {
                other.ctx.limits.TrackSpillPoints = 1 + input.size() % 5;
                other.ctx.limits.RouteSpillBytes = 40 + input.size() % 400;
                other.ctx.limits.TrackListSpillBytes = 40 + input.size() % 300;
            }
            const int32_t cb = OlexToRova(other, input, name, b);
            if (ca != cb || a != b) __builtin_trap();
            break;
        }
        case 2: {
            Run tiny(true);
            AllThroughFiles(tiny);
            OlexToRova(tiny, input, name, b);
            break;
        }
        default:
            break;
    }
}

// The same ROVA source to GPX ends as it does to Olex (the source decides),
// and a GPX target holds the waypoints and track points the ROVA summary counts.
void RovaToGpxAgrees(std::string_view input, int32_t toOlex, const dedevuru::FileSummary& rova, std::string& gpx) {
    Run run(false);
    gpx.clear();
    const InMemory io{input, &gpx};
    const int32_t code = dedevuru::RovaToGpx(run.ctx, Folder() + "in.gps", Folder() + "t.gpx", &io).code;
    if ((code > 0) != (toOlex > 0)) __builtin_trap();
    if (code > 0) return;
    const dedevuru::FileSummary s = Summary(gpx, "t.gpx");
    if (s.Format != dedevuru::FileFormat::Gpx || s.Code != 0) __builtin_trap();
    if (s.Waypoints != rova.Waypoints || s.TrackPoints != rova.TrackPoints) __builtin_trap();
}

// A ROVA source through the ROVA-to-Olex run alone, its summary and round
// trip, and then what turn picks: the same run after another file (three
// inputs in four), or the tiny bounds with a gzip target (the gzip writer
// sets up half a megabyte of buffers and tables for every run).
void RovaChecks(std::string_view input, unsigned turn, std::string& a, std::string& b) {
    Run alone(false);
    const int32_t ca = RovaToOlex(alone, input, "a.olx", a);
    dedevuru::FileSummary s;
    if (CheckRovaSummary(input, ca, a, s) && ca <= 0) RoundTripFromRova(a, s);
    if (s.Format == dedevuru::FileFormat::Rova) RovaToGpxAgrees(input, ca, s, b);
    if (turn % 4 != 3) {
        Run after(false);
        RovaToOlex(after, kOtherRova, "o.olx", b);
        const int32_t cb = RovaToOlex(after, input, "a.olx", b);
        if (ca != cb || a != b) __builtin_trap();
    } else {
        Run tiny(true);
        RovaToOlex(tiny, input, "c.gz", b);
    }
}

// The bytes as GPX, and an Olex source through GPX and back to Olex.
void GpxChecks(std::string_view input, std::string& a, std::string& b) {
    {
        Run run(false);
        a.clear();
        const InMemory io{input, &a};
        const int32_t code = dedevuru::GpxToOlex(run.ctx, Folder() + "in.gpx", Folder() + "g.olx", &io).code;
        const dedevuru::FileSummary s = Summary(input, "in.gpx");
        if (s.Format == dedevuru::FileFormat::Gpx && s.Code != SummaryCode(code)) __builtin_trap();
    }
    Run toGpx(false);
    a.clear();
    const InMemory io{input, &a};
    const int32_t code = dedevuru::OlexToGpx(toGpx.ctx, Folder() + "in.olx", Folder() + "t.gpx", &io).code;
    if (code > 0 || a.empty()) return;
    const dedevuru::FileSummary olex = Summary(input, "in.olx");
    if (olex.Format != dedevuru::FileFormat::Olex || olex.Code != 0) return;
    Run back(false);
    b.clear();
    const InMemory again{a, &b};
    if (dedevuru::GpxToOlex(back.ctx, Folder() + "t.gpx", Folder() + "b.olx", &again).code > 0) __builtin_trap();
    // A mark's block carries the set of its source block where that had
    // one, so the marks are counted by their point lines (more fields than
    // a track point's).
    const uint64_t w = CountLines(b, [](std::string_view l) {
        return !l.empty() && ((l[0] >= '0' && l[0] <= '9') || l[0] == '-') && !TrackLine(l);
    });
    const uint64_t t = CountLines(b, TrackLine);
    // The summary counts a route's points among the waypoints already; each
    // comes back as a mark of its own.
    if (w != olex.Waypoints || t != olex.TrackPoints) __builtin_trap();
}

}  // namespace

// Freed memory is held back from reuse (poisoned, so that a use after free
// is caught) up to 32 MB instead of 256: far more than one input frees, and
// the allocator reuses pages it has already touched instead of faulting in
// fresh ones, which took a fifth of the time. ASAN_OPTIONS still overrides.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const unsigned turn = Rotation(data, size);
    // Kept from input to input, so that their storage is too.
    static std::string a, b;
    OlexChecks(input, false, turn, a, b);
    if (size >= 2 && data[0] == 0x1F && data[1] == 0x8B) {
        // The gzip runs take the next turn, so that a gzip file of the seeds
        // gets another check as plain text and as gzip.
        OlexChecks(input, true, turn + 1, a, b);
    } else {
        // Bytes without the gzip signature end every gzip run alike, at
        // once: the run and the summary agree on that.
        Run usual(false);
        dedevuru::FileSummary s;
        CheckOlexSummary(input, true, OlexToRova(usual, input, "in.gz", a), a, s);
    }
    RovaChecks(input, turn, a, b);
    GpxChecks(input, a, b);
    return 0;
}
