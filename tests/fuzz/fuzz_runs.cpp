// libFuzzer target: any bytes as an Olex source (plain and gzip) and as a ROVA
// source, through both conversion runs, once with the usual bounds and once
// with bounds so low that small inputs reach them (long lines, track points
// through the temporary file). Besides crashes and sanitizer reports it
// checks two properties and traps when one fails:
// - track points, routes and tracks read back from the temporary files give
//   the same target and code as those kept in memory, whether everything
//   leaves memory at once or only once a small budget is passed (then a
//   route can leave memory in parts while others follow it);
// - a ROVA file converts to the same bytes alone and after another file;
// - the file summary of a source ends with the code of its conversion
//   (notices aside) and counts what the conversion wrote, wherever both
//   read the source alike (the summary tells the format by content).
// Built by CMake with -DDEDEVURU_FUZZ=ON and clang; see tests/fuzz/README.md.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "core/frontend.h"
#include "core/globals.h"
#include "convert/olextorova.h"
#include "convert/rovatoolex.h"
#include "convert/summary.h"

namespace {

class QuietFrontEnd : public dedevuru::FrontEnd {
public:
    void Message(const std::string&) override {}
    void Warning(const std::string&) override {}
    dedevuru::Answer Question(const std::string&, unsigned, int) override { return dedevuru::Answer::Yes; }
    void Progress(const std::string&) override {}
};

// A scratch folder of this process, removed when it ends.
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

void Write(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A ROVA file with its own layout, converted before the fuzzed one.
const char kOtherRova[] =
    "I  ROVA 5.12\r\nS DateFormat=mm/dd/yy\r\n"
    "F ID--------------- Latitude      Longitude      Symbol---------- Date       Time     Comment\r\n"
    "W LONGIDENT-0123456 N6000.000 E00500.000 Anker            12/31/09 23:59:00 Other\r\n";

struct Run {
    QuietFrontEnd ui;
    dedevuru::FixedClock clock{45000};
    dedevuru::ConvContext ctx{ui, clock};
    explicit Run(bool lowBounds) {
        ctx.MaxPoints = 50;
        ctx.OverwriteAll = true;
        if (lowBounds) {
            ctx.MaxLineBytes = 200;
            ctx.TrackSpillPoints = 1;
            ctx.RouteSpillBytes = 300;
            ctx.TrackListSpillBytes = 300;
        }
    }
};

// Lines of text (LF or CR LF ends) for which keep is true.
template <typename Keep>
uint64_t CountLines(const std::string& text, Keep keep) {
    uint64_t n = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (keep(line)) ++n;
        start = end + 1;
    }
    return n;
}

bool Starts(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// The summary's code for a conversion's: a notice is no failure.
int32_t SummaryCode(int32_t conversionCode) { return conversionCode < 0 ? 0 : conversionCode; }

// An Olex source against its ROVA target.
void CheckOlexSummary(const std::string& source, bool gzip, int32_t code, const std::string& rova) {
    Run settings(false);
    dedevuru::FileSummary s = dedevuru::SummarizeFile(settings.ctx, source);
    const dedevuru::FileFormat read = gzip ? dedevuru::FileFormat::OlexGzip : dedevuru::FileFormat::Olex;
    if (s.Format != read) return;
    if (s.Code != SummaryCode(code)) __builtin_trap();
    if (code > 0 && code != dedevuru::rc::SourceFormat && code != dedevuru::rc::TooManyWaypoints) return;
    const uint64_t w = CountLines(rova, [](const std::string& l) { return Starts(l, "W "); });
    const uint64_t r = CountLines(rova, [](const std::string& l) { return Starts(l, "R "); });
    const uint64_t t = CountLines(rova, [](const std::string& l) { return Starts(l, "T "); });
    if (w != s.Waypoints + s.RoutePoints || r != s.Routes || t != s.TrackPoints) __builtin_trap();
}

// A ROVA source against its Olex target (waypoint blocks carry the
// waypoint layer mask, track point lines two fields).
void CheckRovaSummary(const std::string& source, int32_t code, const std::string& olex) {
    Run settings(false);
    dedevuru::FileSummary s = dedevuru::SummarizeFile(settings.ctx, source);
    if (s.Format != dedevuru::FileFormat::Rova) return;
    if (s.Code != SummaryCode(code)) __builtin_trap();
    if (code > 0) return;
    const uint64_t w = CountLines(olex, [](const std::string& l) { return l == "Plottsett 512"; });
    const uint64_t t = CountLines(olex, [](const std::string& l) {
        const std::size_t space = l.find(' ');
        return !l.empty() && ((l[0] >= '0' && l[0] <= '9') || l[0] == '-') && space != std::string::npos &&
               space == l.rfind(' ');
    });
    if (w != s.Waypoints || t != s.TrackPoints) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = Folder();
    Write(dir + "in.olx", data, size);
    Write(dir + "in.gz", data, size);
    Write(dir + "in.gps", data, size);
    Write(dir + "other.gps", reinterpret_cast<const uint8_t*>(kOtherRova), sizeof kOtherRova - 1);

    for (const char* source : {"in.olx", "in.gz"}) {
        Run usual(false), low(false), some(false), tiny(true);
        // Every track point and route through the temporary files.
        low.ctx.TrackSpillPoints = 0;
        low.ctx.RouteSpillBytes = 0;
        low.ctx.TrackListSpillBytes = 0;
        // Budgets that the input passes somewhere in the middle, varied with it.
        some.ctx.TrackSpillPoints = 1 + size % 5;
        some.ctx.RouteSpillBytes = 40 + size % 400;
        some.ctx.TrackListSpillBytes = 40 + size % 300;
        int32_t a = dedevuru::OlexToRova(usual.ctx, dir + source, dir + "a.gps");
        int32_t b = dedevuru::OlexToRova(low.ctx, dir + source, dir + "b.gps");
        if (a != b || Read(dir + "a.gps") != Read(dir + "b.gps")) __builtin_trap();
        b = dedevuru::OlexToRova(some.ctx, dir + source, dir + "b.gps");
        if (a != b || Read(dir + "a.gps") != Read(dir + "b.gps")) __builtin_trap();
        CheckOlexSummary(dir + source, std::string(source) == "in.gz", a, Read(dir + "a.gps"));
        dedevuru::OlexToRova(tiny.ctx, dir + source, dir + "c.gps");
    }

    Run alone(false), after(false), tiny(true);
    int32_t a = dedevuru::RovaToOlex(alone.ctx, dir + "in.gps", dir + "a.olx");
    dedevuru::RovaToOlex(after.ctx, dir + "other.gps", dir + "o.olx");
    int32_t b = dedevuru::RovaToOlex(after.ctx, dir + "in.gps", dir + "b.olx");
    if (a != b || Read(dir + "a.olx") != Read(dir + "b.olx")) __builtin_trap();
    CheckRovaSummary(dir + "in.gps", a, Read(dir + "a.olx"));
    dedevuru::RovaToOlex(tiny.ctx, dir + "in.gps", dir + "c.gz");
    return 0;
}
