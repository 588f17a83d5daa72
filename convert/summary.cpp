// The file summary; see summary.h. The source is read by the readers a
// conversion uses, into a summarising sink; nothing is written anywhere.
#include "convert/summary.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>
#include <unistd.h>

#include "convert/driver.h"
#include "convert/formatdetect.h"
#include "convert/formatdrivers.h"
#include "convert/geometrythinner.h"
#include "convert/summarysink.h"
#include "core/text/calendar.h"
#include "core/io/pipeline.h"
#include "core/io/sourcefile.h"
#include "core/io/platform.h"
#include "core/io/targetfile.h"
#include "formats/olex/olexidentify.h"
#include "formats/olex/olexsource.h"
#include "formats/gpx/gpxsource.h"
#include "formats/rova/rovasource.h"

namespace dedevuru {

namespace {

constexpr std::size_t kHeadBytes = 64 * 1024;

// Collects what a run would show as warnings; shows nothing and answers no
// question (a summary never asks one).
class CollectingFrontEnd : public FrontEnd {
public:
    explicit CollectingFrontEnd(std::vector<std::string>& into) : into_(into) {}
    void Message(const std::string& text) override { Add(text); }
    void Warning(const std::string& text) override { Add(text); }
    Answer Question(const std::string&, unsigned, int) override { return Answer::No; }
    void Progress(const std::string&) override {}

private:
    // Texts made for a message box break lines with CR LF; a list of
    // warnings keeps each on one line.
    void Add(const std::string& text) {
        std::string line;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                line += ' ';
                ++i;
            } else {
                line += text[i];
            }
        }
        into_.push_back(std::move(line));
    }
    std::vector<std::string>& into_;
};

// The first bytes of the file; false with *reason when it cannot be read.
bool ReadHead(const std::string& path, std::string& head, std::string* reason) {
    // The file is opened twice, for its head and by the reader: a pipe would
    // hold the second open up for ever, and a device give other bytes to each.
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::status(platform::FsPath(path), ec).type();
    if (!ec && type != std::filesystem::file_type::regular && type != std::filesystem::file_type::directory) {
        *reason = "it is not a regular file";
        return false;
    }
    int fd = platform::OpenRead(path);
    if (fd < 0) {
        // A name the system refuses (a wildcard on Windows) names no file
        // either: Convert's words, not the system's.
        const int err = errno;
        *reason = err == ENOENT || !platform::Exists(path) ? std::string(kNoSuchSource) : std::string(std::strerror(err));
        return false;
    }
    head.resize(kHeadBytes);
    std::size_t got = 0;
    while (got < head.size()) {
        long long n = platform::Read(fd, head.data() + got, head.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *reason = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    head.resize(got);
    return true;
}

// A context of its own: the caller's bounds, limit and cancel flag, this
// summary's front end, and a clock that tells no time, so a point without a
// time of its own gets none.
struct SummaryContext {
    SummaryContext(const Context& caller, std::vector<std::string>& warnings)
        : ui(warnings), clock(0), ctx(ui, clock) {
        ctx.convert.CancelFlag = caller.convert.CancelFlag;
        ctx.settings.AltDecimalSep = caller.settings.AltDecimalSep;
        ctx.limits = caller.limits;
    }
    CollectingFrontEnd ui;
    FixedClock clock;
    Context ctx;
};

void Fail(FileSummary& s, const RunResult& r) {
    s.Status = r.status;
    s.Code = r.code;
    s.Reason = r.reason;
}

void Fail(FileSummary& s, int32_t code, std::string reason) { Fail(s, RunResult(code, std::move(reason))); }

// What was read from damaged gzip data may be invented: none of it is
// shown, nor an extent made of it.
void ForgetData(FileSummary& s) {
    s.Waypoints = s.Routes = s.RoutePoints = s.Tracks = s.TrackPoints = 0;
    s.FirstTime.reset();
    s.LastTime.reset();
    s.South.reset();
    s.North.reset();
    s.West.reset();
    s.East.reset();
}

// As the Olex runs read: the same source (olexsource.h), so the same
// errors end with the same codes. False when the gzip data is damaged (what
// was read counts for nothing).
bool ReadOlex(Context& ctx, const std::string& path, std::optional<std::string_view> bytes, SummarySink& sink,
              FileSummary& s) {
    OlexSource in(OlexReadOptionsOf(ctx), ctx.ui);
    if (RunResult opened = in.Open(path, bytes); !opened.ok()) {
        Fail(s, opened);
        return true;
    }
    RunResult read;
    try {
        read = in.Read(sink);
    } catch (const RunCancelled&) {
        Fail(s, rc::Cancelled, ReturnCodeText(rc::Cancelled));
        return true;
    }
    if (read.failed() && read.code == rc::SourceOpen) {
        // A bad line fails the source wherever it lies.
        Fail(s, RunResult(read.status, read.code, in.FailureReason()));
        return in.Keepable();
    }
    if (s.Waypoints == 0 && s.TrackPoints == 0 && read.code != rc::TooManyWaypoints) {
        Fail(s, rc::NoData, ReturnCodeText(rc::NoData));
        return true;
    }
    if (read.ok()) return true;
    s.Warnings.push_back(ReturnCodeText(read.code, ctx.limits.MaxPoints));
    if (read.failed()) Fail(s, RunResult(read.status, read.code, read.reason));
    return true;
}

// A gzip source is told by its name, as a run tells it; a name that says
// otherwise than the content gets a hint, as the run will fail.
void OlexByName(FileSummary& s, const std::string& path, bool gzipContent) {
    const bool gzipName = OlexGzipByName(path);
    s.Format = gzipName ? FileFormat::OlexGzip : FileFormat::Olex;
    if (gzipContent && !gzipName)
        s.Warnings.push_back("The file holds gzip data, but its name does not end in \".gz\": it is read as plain text.");
    if (!gzipContent && gzipName)
        s.Warnings.push_back("The name ends in \".gz\", but the file holds no gzip data: it is read as gzip.");
}

// As the ROVA-to-Olex run reads: the same reading (rovasource.h).
void ReadRova(Context& ctx, const std::string& path, std::optional<std::string_view> bytes, SummarySink& sink,
              FileSummary& s) {
    RovaSource in(RovaReadOptionsOf(ctx), ctx.clock);
    if (RunResult opened = in.Open(path, bytes); !opened.ok()) {
        Fail(s, opened);
        return;
    }
    RunResult read;
    try {
        read = in.Read(sink);
    } catch (const RunCancelled&) {
        Fail(s, rc::Cancelled, ReturnCodeText(rc::Cancelled));
        return;
    }
    s.Warnings.insert(s.Warnings.end(), in.Notices().begin(), in.Notices().end());
    if (read.status == RunStatus::SourceDamaged || read.status == RunStatus::SourceUnreadable) {
        // A line the reader cannot take fails the source wherever it lies.
        Fail(s, RunResult(read.status, read.code, in.FailureAtLine() ? AtLine(read.line, read.reason) : read.reason));
        return;
    }
    s.Reason = read.reason;
    if (s.Waypoints + s.TrackPoints == 0) {
        if (read.ok()) {
            Fail(s, rc::NoData, ReturnCodeText(rc::NoData));
        } else {
            s.Code = read.code;
            s.Status = read.status;
        }
        return;
    }
    if (!read.ok()) {
        s.Code = read.code;
        s.Status = read.status;
        return;
    }
    if (in.PointsLeftOut() > 0) s.Warnings.push_back(ReturnCodeText(rc::PointsLeftOut));
}

// As the GPX-to-Olex run reads: the same reading (gpxsource.h).
void ReadGpx(Context& ctx, const std::string& path, std::optional<std::string_view> bytes, SummarySink& sink,
             FileSummary& s) {
    GpxSource in(ctx.ui, ctx.convert.CancelFlag);
    if (RunResult opened = in.Open(path, bytes); !opened.ok()) {
        Fail(s, opened);
        return;
    }
    RunResult read;
    try {
        read = in.Read(sink);
    } catch (const RunCancelled&) {
        Fail(s, rc::Cancelled, ReturnCodeText(rc::Cancelled));
        return;
    }
    if (read.code == rc::SourceOpen) {
        Fail(s, RunResult(read.status, rc::SourceOpen, read.line ? AtLine(read.line, read.reason) : read.reason));
        return;
    }
    if (s.Waypoints + s.TrackPoints == 0) {
        Fail(s, rc::NoData, ReturnCodeText(rc::NoData));
        return;
    }
    if (in.PointsLeftOut() > 0) s.Warnings.push_back(ReturnCodeText(rc::PointsLeftOut));
    if (in.TextReplaced()) s.Warnings.push_back(ReturnCodeText(rc::TextReplaced));
}

}  // namespace

const char* FileFormatName(FileFormat format) {
    switch (format) {
        case FileFormat::Olex: return "olex";
        case FileFormat::OlexGzip: return "olex-gzip";
        case FileFormat::Rova: return "rova";
        case FileFormat::Gpx: return "gpx";
    }
    return "rova";
}

namespace {

// A file at path, or the bytes given, which path names.
FileSummary Summarize(const Context& settings, const std::string& path, std::optional<std::string_view> bytes,
                      FileGeometry* geometry, std::size_t maxGeometryPoints) {
    const ThreadLimit threads(settings.limits.Threads);
    FileSummary s;
    s.File = path;
    if (geometry) *geometry = FileGeometry{};
    std::string head;
    std::string why;
    if (bytes) {
        head = bytes->substr(0, kHeadBytes);
    } else if (!ReadHead(path, head, &why)) {
        s.Format = FormatFromExtension(path);
        Fail(s, rc::SourceOpen, why);
        return s;
    }
    s.Format = DetectFileFormat(head, path);
    const bool gzipContent = olex::IsGzip(head);
    const bool emptyHead = head.empty();
    head = std::string();
    if ((s.Format == FileFormat::Olex || s.Format == FileFormat::OlexGzip) && !emptyHead)
        OlexByName(s, path, gzipContent);

    SummaryContext sc(settings, s.Warnings);
    std::optional<GeometryThinner> thinner;
    if (geometry) thinner.emplace(maxGeometryPoints);
    SummarySink sink(s, thinner ? &*thinner : nullptr, s.Format == FileFormat::Rova);
    try {
        bool sound = true;
        if (s.Format == FileFormat::Rova) {
            ReadRova(sc.ctx, path, bytes, sink, s);
        } else if (s.Format == FileFormat::Gpx) {
            ReadGpx(sc.ctx, path, bytes, sink, s);
        } else {
            sound = ReadOlex(sc.ctx, path, bytes, sink, s);
        }
        sink.Finish();
        if (!sound) {
            ForgetData(s);
        } else if (thinner) {
            *geometry = thinner->Take();
        }
    } catch (const std::bad_alloc&) {
        Fail(s, RunResult(RunStatus::OutOfMemory, rc::SourceOpen, "out of memory"));
    }
    return s;
}

}  // namespace

FileSummary SummarizeFile(const Context& settings, const std::string& path, FileGeometry* geometry,
                          std::size_t maxGeometryPoints) {
    return Summarize(settings, path, std::nullopt, geometry, maxGeometryPoints);
}

FileSummary SummarizeBytes(const Context& settings, const std::string& name, std::string_view bytes) {
    return Summarize(settings, name, bytes, nullptr, 0);
}

ShownDegrees ShowDegrees(double degrees) {
    ShownDegrees d;
    d.thousandths = std::llround(std::fabs(degrees) * 60000.0);
    d.negative = degrees < 0 && d.thousandths > 0;
    return d;
}

std::string IsoTime(int64_t secondsSince1970) {
    int64_t days = secondsSince1970 / 86400;
    int64_t rest = secondsSince1970 % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days + 25569, year, month, day);
    auto two = [](int64_t v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
    std::string y = std::to_string(year < 0 ? -year : year);
    if (y.size() < 4) y.insert(0, 4 - y.size(), '0');
    if (year < 0) y.insert(0, 1, '-');
    return y + "-" + two(month) + "-" + two(day) + "T" + two(rest / 3600) + ":" + two(rest / 60 % 60) + ":" +
           two(rest % 60) + "Z";
}

}  // namespace dedevuru
