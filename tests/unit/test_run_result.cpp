// The result of a run keeps what its fixed message leaves out: the reason
// and the line at fault. A run on bytes ends as the run on the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "convert/formatdrivers.h"
#include "convert/conversion.h"
#include "convert/runs.h"
#include "convert/summary.h"
#include "core/pointsink.h"
#include "formats/rova/rovasource.h"
#include "test_olex_helpers.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

using testing::Job;
using testing::TempDir;
using testing::WriteFile;

// Where a run stops at a line, its result names the line and says why, for
// either source format and for a gzip source as for a plain one.
TEST(RunResult, ALineAtFaultKeepsItsLineAndReason) {
    const std::string head = "H  SOFTWARE NAME & VERSION\r\n";
    const std::string marks = "Rute uten navn\nPlottsett 8\n3600.0 600.0 1262304000 Anker\n"
                              "3601.0 600.0 1262304000 Anker\n3602.0 600.0 1262304000 Anker\n"
                              "3603.0 600.0 1262304000 Anker\n";
    struct Case {
        const char* source;
        std::string bytes;
        int32_t code;
        uint64_t line;
        const char* reason;  // the whole reason, or (partOf) a piece of it
        // Set where only the offending text, such as 36x0.0, has to turn up in the reason. The
        // other cases pin the full wording, so a change to one of those messages has to be made
        // here too.
        bool partOf = false;
    } cases[] = {
        {"bad.olx", "Rute uten navn\r\nPlottsett 8\r\n36x0.0 600.0 1262304000 Anker\r\n", rc::SourceOpen, 3, "36x0.0",
         true},
        {"bad.gps",
         head + "I  ROVA 5.12 01 FREEWARE VERSION\r\nS DateFormat=dd/mm/yy\r\nF ID Lat Lon Sign Comment\r\n"
                "W A      N58 E10 x C\r\n",
         rc::SourceOpen, 5, "'x'", true},
        {"in.gps", head + "I  GARMIN 5.12\r\n", rc::NotRova, 2, "the \"I\" line names \"GARMIN\", not ROVA"},
        {"in.gps", head + "I  ROVA 5.12\r\nU  UTM X Y\r\n", rc::NotLatLon, 3,
         "the units are \"UTM X Y\", not latitude and longitude in DEG, DM or DMS"},
        {"in.gps", head + "I  ROVA 5.12\r\nM E               ED 50 100\r\n", rc::NotWgs84, 3,
         "the datum is \"ED 50\", not WGS 84"},
        {"in.gps", head + "W A      N58 E10\r\nW B      N58 E10\r\nW C      N58 E10\r\n", rc::TooManyWaypoints, 4,
         "more than 2 waypoints"},
        // A mark is read with the line after it.
        {"in.olx", marks, rc::TooManyWaypoints, 6, "more than 2 waypoints"},
        {"in.gz", testing::Gzip(marks), rc::TooManyWaypoints, 6, "more than 2 waypoints"},
    };
    for (const Case& c : cases) {
        // Several cases share the name in.gps, so a failure is traced by the source's content
        // instead.
        SCOPED_TRACE(c.bytes);
        TempDir dir;
        WriteFile(dir / c.source, c.bytes);
        Job job;
        // The limit holds for all cases but matters only to those with more than two points. The
        // others stop at a bad line or a refused header before they get that far.
        job.ctx.limits.MaxPoints = 2;
        // The source's ending picks the direction: .gps runs RovaToOlex, while .olx and .gz both
        // run OlexToRova.
        const bool rova = std::string(c.source).ends_with(".gps");
        const RunResult r = rova ? RovaToOlex(job.ctx, dir / c.source, dir / "out.olx")
                                 : OlexToRova(job.ctx, dir / c.source, dir / "out.gps");
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.line, c.line);
        if (c.partOf) {
            EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
        } else {
            EXPECT_EQ(r.reason, c.reason);
        }
    }
}

}  // namespace
}  // namespace dedevuru

namespace dedevuru {
namespace {

// What happened, told apart from the code the user is shown: the run and
// the summary of the same source say the same.
TEST(RunResult, EachWayARunEndsHasItsStatus) {
    const std::string marks = "Rute a\n3600 300 1262304000 Anker\n";
    std::string damaged = testing::Gzip(marks);
    // A gzip member ends in eight bytes, the CRC-32 and then the length, so this flips one bit in
    // the first byte of the checksum. The deflate data stays intact and still inflates to the
    // mark; only the check at the end fails.
    damaged[damaged.size() - 8] = static_cast<char>(damaged[damaged.size() - 8] ^ 1);
    // Four heading lines whose layout has no Sign column. The bad ROVA line case brings its own F
    // line instead, because its fault is the x in that column.
    const std::string rova = "H  SOFTWARE NAME & VERSION\r\nI  ROVA 5.12 01 FREEWARE VERSION\r\n"
                             "S DateFormat=dd/mm/yy\r\nF ID Lat Lon Comment\r\n";
    // What stands at the source path before the run: a file with the case's bytes, nothing at all,
    // or a folder of that name.
    enum class Source { File, Missing, Folder };
    struct Case {
        const char* what;
        Source kind;
        const char* source;
        std::string bytes;
        const char* target;  // under the folder "blocker", a regular file
        RunStatus status;
        int32_t code;
        // Differs from the status of the run in two cases. A point left out is a notice for the
        // run but a success here, and a target that cannot be opened does not concern a summary,
        // which has no target.
        RunStatus summary;  // a summary tells no notice
        // Only the waypoint limit case lowers this, to 1, so that its second mark is one too many.
        int32_t maxPoints = 1000;
    } cases[] = {
        {"a converted source", Source::File, "in.olx", marks, "out.gps", RunStatus::Success, rc::OK,
         RunStatus::Success},
        {"a point left out", Source::File, "in.gps", rova + "W A      N58 E10 x\r\nW B      N5x E10 y\r\n", "out.olx",
         RunStatus::Notice, rc::PointsLeftOut, RunStatus::Success},
        {"a damaged gzip source", Source::File, "in.gz", damaged, "out.gps", RunStatus::SourceDamaged, rc::SourceOpen,
         RunStatus::SourceDamaged},
        {"a bad Olex line", Source::File, "in.olx", "Rute a\n36x0 300 1262304000 Anker\n", "out.gps",
         RunStatus::SourceDamaged, rc::SourceOpen, RunStatus::SourceDamaged},
        {"a bad ROVA line", Source::File, "in.gps", "F ID Lat Lon Sign Comment\r\nW A      N58 E10 x C\r\n",
         "out.olx", RunStatus::SourceDamaged, rc::SourceOpen, RunStatus::SourceDamaged},
        {"a missing Olex source", Source::Missing, "in.olx", "", "out.gps", RunStatus::SourceUnreadable,
         rc::SourceOpen, RunStatus::SourceUnreadable},
        {"a missing ROVA source", Source::Missing, "in.gps", "", "out.olx", RunStatus::SourceUnreadable,
         rc::SourceOpen, RunStatus::SourceUnreadable},
        {"a folder as source", Source::Folder, "in.olx", "", "out.gps", RunStatus::SourceUnreadable, rc::SourceOpen,
         RunStatus::SourceUnreadable},
        {"a target in a folder that is a file", Source::File, "in.olx", marks, "blocker/out.gps",
         RunStatus::TargetFailed, rc::TargetOpen, RunStatus::Success},
        {"a ROVA source of another datum", Source::File, "in.gps",
         "H  SOFTWARE NAME & VERSION\r\nI  ROVA 5.12\r\nM E               ED 50 100\r\n", "out.olx",
         RunStatus::Refused, rc::NotWgs84, RunStatus::Refused},
        {"the waypoint limit", Source::File, "in.olx", marks + "3601 300 1262304000 Anker\n", "out.gps",
         RunStatus::Refused, rc::TooManyWaypoints, RunStatus::Refused, 1},
        {"a source without points", Source::File, "in.olx", "Rute a\n", "out.gps", RunStatus::NoData, rc::NoData,
         RunStatus::NoData},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string source = dir / c.source;
        if (c.kind == Source::File) WriteFile(source, c.bytes);
        if (c.kind == Source::Folder) std::filesystem::create_directory(source);
        // Written for each case, though only the target "blocker/out.gps" runs into it: no file
        // can be created below a regular file, so opening that target has to fail.
        WriteFile(dir / "blocker", "a file");
        Job job;
        Context& ctx = job.ctx;
        ctx.limits.MaxPoints = c.maxPoints;
        // Here the direction comes from the target's name: .olx runs RovaToOlex, anything else
        // OlexToRova.
        const bool toOlex = std::string(c.target).ends_with(".olx");
        const RunResult r = toOlex ? RovaToOlex(ctx, source, dir / c.target) : OlexToRova(ctx, source, dir / c.target);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.reason;
        EXPECT_EQ(r.code, c.code) << c.what;
        // Only codes above zero count as failures. PointsLeftOut is negative, so a run that ends
        // with a notice must not report itself as failed.
        EXPECT_EQ(r.failed(), c.code > 0) << c.what;

        // Uses the same context as the run, so the lowered waypoint limit applies to the summary
        // as well and it is refused in the same way.
        const FileSummary s = SummarizeFile(ctx, source);
        EXPECT_EQ(s.Status, c.summary) << c.what << ": " << s.Reason;
    }
}

// A sink out of memory, or a fault nobody foresaw, ends the run with its
// own status (the code shown is that of the source) and leaves the old
// target as it was.
TEST(RunResult, OutOfMemoryAndFaultsAreToldApart) {
    // Whichever method the source calls first throws, so the test does not depend on the order in
    // which a reader announces routes, tracks and points.
    struct ThrowingSink : PointSink {
        static void Fail() { throw std::bad_alloc(); }
        void BeginRoute(std::string_view) override { Fail(); }
        void RetitleRoute(std::string_view) override { Fail(); }
        void Waypoint(const PointRecord&) override { Fail(); }
        void BeginTrack(std::string_view) override { Fail(); }
        void RenameTrack(std::string_view) override { Fail(); }
        void TrackPoint(const PointRecord&) override { Fail(); }
    };
    // Reads a ROVA source into the sink; a fault is thrown by the source
    // driver itself.
    struct Source : SourceDriver {
        Context& ctx;
        bool outOfMemory;
        std::string message;
        Source(Context& c, bool oom) : ctx(c), outOfMemory(oom) {}
        // Opens nothing. The file is opened in Read, next to the reader that uses it.
        RunResult Open(const std::string&, std::optional<std::string_view>) override { return RunResult(); }
        // Ignores the sink it is handed and reads into a throwing sink of its own, so the memory
        // failure arises inside a real RovaSource in the middle of reading. The logic_error is
        // thrown before any reader exists and leaves this method as an exception, which
        // RunConversion has to turn into a result.
        RunResult Read(PointSink&) override {
            if (!outOfMemory) throw std::logic_error("a fault");
            RovaSource in(RovaReadOptionsOf(ctx), ctx.clock);
            ThrowingSink sink;
            RunResult r = in.Open(source, std::nullopt);
            if (r.ok()) r = in.Read(sink);
            return r;
        }
        const std::string& FailureMessage() const override { return message; }
        int32_t WithoutData(int32_t code) const override { return code; }
        // The path Read opens. The constructor does not set it, so the test must do so before the
        // run starts.
        std::string source;
    };
    // Claims to have points whatever happened, so the old target cannot survive merely because the
    // writer reported that it had nothing to deliver.
    struct Target : TargetWriter {
        ThrowingSink sink;
        PointSink& Begin(ByteSink&) override { return sink; }
        bool HasPoints(bool) const override { return true; }
        void Finish(bool) override {}
        bool NamesChanged() const override { return false; }
    };
    for (const bool outOfMemory : {true, false}) {
        TempDir dir;
        // One readable waypoint is enough to make the source call the sink, and with that to set
        // off the exception.
        WriteFile(dir / "in.gps", "F ID Lat Lon Comment\r\nW A      N58 E10 x\r\n");
        WriteFile(dir / "out.olx", "old");
        Job job;
        Context& ctx = job.ctx;
        Source in(ctx, outOfMemory);
        in.source = dir / "in.gps";
        Target out;
        const RunResult r = RunConversion(ctx, dir / "in.gps", dir / "out.olx", nullptr, in, out);
        EXPECT_EQ(r.status, outOfMemory ? RunStatus::OutOfMemory : RunStatus::InternalFault) << r.reason;
        // Both cases show the same code, so only the status tells them apart.
        EXPECT_EQ(r.code, rc::SourceOpen);
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(testing::ReadFile(dir / "out.olx"), "old");
    }
}

// The reason on one line, its line number said once.
TEST(RunResult, ReasonLineNamesTheLineOnce) {
    struct Case {
        RunResult result;
        const char* line;
    } cases[] = {
        {RunResult(rc::SourceOpen, "line 7: not a number", 7), "Line 7: not a number"},
        {RunResult(rc::SourceOpen, "not a number", 7), "Line 7: not a number"},
        {RunResult(rc::TargetOpen, "Permission\r\ndenied"), "Permission  denied"},
        {RunResult(rc::SourceOpen, "", 7), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ReasonLine(c.result), c.line) << c.result.reason;
}

// A run given its source as bytes and its target as a string (as fuzzing
// runs) ends as the same run on files: the same code and the same bytes,
// and the summary of the bytes as that of the file; it writes no file.
TEST(RunResult, RunsOnBytesEndAsRunsOnFiles) {
    const char* const sources[] = {"olex2rova/routes.olx", "olex2rova/tracks.gz", "olex2rova/writer_example.gz",
                                   "rova2olex/default_layout.gps", "rova2olex/comma.txt", "rova2olex/writer_example.gps"};
    for (const std::string name : sources) {
        // The folder name decides the direction, since the extensions do not: a ROVA source here
        // may end in .txt.
        const bool toOlex = name.rfind("rova2olex/", 0) == 0;
        // A ROVA source is run twice, to plain and to gzip Olex, and an Olex source once. For .gz
        // the compressed bytes themselves are compared, so the gzip output must not vary between
        // two runs on the same input.
        for (const std::string& ext : toOlex ? std::vector<std::string>{".olx", ".gz"} : std::vector<std::string>{".gps"}) {
            TempDir dir;
            const std::string source = testing::TestData(name);
            const std::string target = dir / ("out" + ext);
            Job job;
            Context& ctx = job.ctx;
            const int32_t onFiles = toOlex ? RovaToOlex(ctx, source, target).code : OlexToRova(ctx, source, target).code;
            const std::string bytes = testing::ReadFile(source);
            std::string inMemory;
            // Carries the source bytes in and names the string that receives the target, so
            // inMemory must outlive the run.
            const InMemory io{bytes, &inMemory};
            // The run on bytes is still given a target path with the same extension as the real
            // one. That no file appears there shows the output went to the string alone.
            const std::string unwritten = dir / ("mem" + ext);
            const int32_t onBytes = toOlex ? RovaToOlex(ctx, source, unwritten, &io).code
                                           : OlexToRova(ctx, source, unwritten, &io).code;
            EXPECT_EQ(onBytes, onFiles) << name << ext;
            // Compared inside EXPECT_TRUE so that a mismatch does not print two whole files, which
            // may be binary.
            EXPECT_TRUE(inMemory == testing::ReadFile(target)) << name << ext;
            EXPECT_FALSE(testing::FileExists(unwritten)) << name << ext;
        }
        // The summaries have no target, so they are compared once per source, outside the loop
        // over extensions.
        FixedClock clock(0);
        SilentFrontEnd silent;
        Context settings(silent, clock);
        const FileSummary file = SummarizeFile(settings, testing::TestData(name));
        const FileSummary mem = SummarizeBytes(settings, testing::TestData(name), testing::ReadFile(testing::TestData(name)));
        EXPECT_EQ(mem.Format, file.Format) << name;
        EXPECT_EQ(mem.Code, file.Code) << name;
        EXPECT_EQ(mem.Waypoints + mem.RoutePoints + mem.TrackPoints, file.Waypoints + file.RoutePoints + file.TrackPoints)
            << name;
        // Guards the comparisons above: two summaries that both read nothing would agree as well.
        // Route points are not counted here, so each source in the list needs at least one
        // waypoint or track point.
        EXPECT_GT(mem.Waypoints + mem.TrackPoints, 0u) << name;
        EXPECT_EQ(mem.Warnings, file.Warnings) << name;
    }
}

}  // namespace
}  // namespace dedevuru
