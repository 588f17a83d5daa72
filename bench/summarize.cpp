// Benchmark helper: summarises files with the core's SummarizeFile, as the
// command's "info" and the window's preview do, so that bench/summary.sh can
// measure its time and peak memory on large and hostile inputs.
//
//   summarize [--geometry N] FILE...
//
// Prints one line per file:
//   FILE format=F waypoints=N routes=N routePoints=N tracks=N trackPoints=N
//        code=C drawn=N
// drawn is the number of points in the drawing (with --geometry N, at most
// N; without it 0). Exit status: the last nonzero code, else 0; 2 for a
// usage error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "convert/summary.h"

namespace {

const char* const kUsage = "Usage: summarize [--geometry N] FILE...\n";

class SilentFrontEnd : public dedevuru::FrontEnd {
public:
    void Message(const std::string&) override {}
    void Warning(const std::string&) override {}
    dedevuru::Answer Question(const std::string&, unsigned, int) override { return dedevuru::Answer::No; }
    void Progress(const std::string&) override {}
};

std::size_t Drawn(const dedevuru::FileGeometry& g) {
    std::size_t n = g.Waypoints.size();
    for (const auto& l : g.Routes) n += l.size();
    for (const auto& l : g.Tracks) n += l.size();
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    bool drawing = false;
    std::size_t budget = 0;
    if (argc > 2 && std::strcmp(argv[1], "--geometry") == 0) {
        char* end = nullptr;
        unsigned long long n = std::strtoull(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0') {
            std::fputs(kUsage, stderr);
            return 2;
        }
        drawing = true;
        budget = static_cast<std::size_t>(n);
        first = 3;
    }
    if (first >= argc) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    SilentFrontEnd ui;
    dedevuru::SystemClock clock;
    dedevuru::Context ctx(ui, clock);
    int status = 0;
    for (int i = first; i < argc; ++i) {
        dedevuru::FileGeometry g;
        dedevuru::FileSummary s = dedevuru::SummarizeFile(ctx, argv[i], drawing ? &g : nullptr, budget);
        std::printf("%s format=%s waypoints=%llu routes=%llu routePoints=%llu tracks=%llu trackPoints=%llu code=%d "
                    "drawn=%zu\n",
                    argv[i], dedevuru::FileFormatName(s.Format), static_cast<unsigned long long>(s.Waypoints),
                    static_cast<unsigned long long>(s.Routes), static_cast<unsigned long long>(s.RoutePoints),
                    static_cast<unsigned long long>(s.Tracks), static_cast<unsigned long long>(s.TrackPoints),
                    static_cast<int>(s.Code), Drawn(g));
        if (s.Code != 0) status = s.Code > 0 ? s.Code : 1;
    }
    return status;
}
