// Benchmark input: writes a large plain-text Olex route and mark file shaped
// like a real plotter export: mark blocks (one point, a name, some mark text),
// a few routes of several points, and many long boat tracks, in code page 1252
// with LF line ends. The same options always give the same file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "genutil.h"

using namespace benchgen;

namespace {

// Spreads mark blocks and routes evenly between long tracks and counts what it writes. main first
// draws the length of every track, then goes through the slots around them, calling Mark, Route
// and Track, which append to the output's buffer and add to one Counts. All of them draw from the
// same Random, so the order of the calls and of the draws inside them decides the file for a given
// seed.
const char* const kUsage =
    "Usage: gen_olex [options] --out FILE\n"
    "Writes a plain-text Olex file for the benchmarks.\n"
    "  --track-points N  track points in all (default 5000000)\n"
    "  --marks N         mark blocks, one waypoint each (default 200000)\n"
    "  --routes N        routes of 5 to 60 points (default 20)\n"
    "  --seed N          random seed (default 1)\n"
    "Prints a summary line with key=value counts to standard output.\n";

// Symbol names as a plotter writes them: mostly the display spelling with the
// Norwegian letters, sometimes the plain ASCII one.
const char* const kSymbols[] = {
    "Anker", "Bl\xE5kryss", "Blakryss", "Bl\xE5ramme", "Brunsirkel", "Enfisk", "Fiskestim", "Flyvrak",
    "Garnstart", "Garnstopp", "Gr\xF8nnkryss", "Gronnkryss", "Gr\xF8nnpyramide", "Gr\xF8nnramme", "Gulfare",
    "Gulkryss", "Gulpyramide", "Gulramme", "Kryss", "Notmerke", "Pyramide", "R\xF8\x64pyramide", "R\xF8\x64ramme",
    "Rodramme", "Sp\xF8rsm\xE5l", "Sporsmal", "Vrak1", "Vrak2",
};

// Letters outside ASCII are single bytes here. The e in B\xE5\x65 is escaped too, since it would
// otherwise be read as a further digit of the escape before it.
const char* const kMarkNames[] = {
    "Grunne", "Sk\xE6r", "Ankerplass", "Fiskeplass", "Garn", "Teine", "Vrak", "B\xE5\x65", "Fl\xF8",
    "Hump", "Kant", "Rev", "Torsk", "Sei", "Hyse", "Bl\xE5kveite", "Reke", "Line",
};

const char* const kMarkTexts[] = {
    "Dybde 45 m", "Hard bunn", "Notert 12.03.2011", "God fangst torsk", "Fast bunn, pass p\xE5 garnet",
    "Str\xF8m mot nord ved flo", "Mistet teine her", "Bratt kant fra 80 til 200 m", "Sandbunn",
    "Kabel i omr\xE5\x64\x65t - ikke ankre",
};

// Repeated entries act as weights: "8" fills four of the eight places and "512" two.
const char* const kMarkSets[] = {"8", "8", "8", "8", "512", "512", "1024", "16"};

const char* const kRouteNames[] = {
    "Fjord", "Innseiling", "Anl\xF8p", "Leia", "Havet", "Feltet", "Heim",
};

const char* const kTrackColours[] = {"Bl\xE5", "Bl\xE5", "Bl\xE5", "Bl\xE5", "R\xF8\x64", "Gul", "Svart", "Gr\xF8nn"};

// These totals also steer main, whose loops run until marks and routes reach a goal. Mark and
// Route must each add one per call, or those loops would not end.
struct Counts {
    int64_t marks = 0, routes = 0, routePoints = 0, tracks = 0, trackPoints = 0;
};

// Latitude and longitude are in the units AppendOlexMinutes takes, and secs is written as a plain
// integer.
void PointLine(std::string& b, int64_t lat, int64_t lon, int64_t secs, const char* symbol) {
    AppendOlexMinutes(b, lat);
    b.push_back(' ');
    AppendOlexMinutes(b, lon);
    b.push_back(' ');
    AppendInt(b, secs);
    b.push_back(' ');
    b += symbol;
    b.push_back('\n');
}

// Brunsirkel can come up both ways, by the first chance and again from the list, so its real share
// is above that of the first draw.
const char* MarkSymbol(Random& rnd) { return rnd.Chance(40) ? "Brunsirkel" : rnd.Pick(kSymbols); }

void Mark(Output& out, Random& rnd, Counts& n) {
    std::string& b = out.Buf();
    // The block opens with the same unnamed route line that most tracks use; what sets it apart is
    // its single point and the missing Rutetype line.
    b += "Rute uten navn\nPlottsett ";
    b += rnd.Pick(kMarkSets);
    b.push_back('\n');
    int64_t lat, lon;
    RandomPosition(rnd, rnd.Chance(80) ? kRegions[0] : PickRegion(rnd), lat, lon);
    int64_t secs = rnd.Range(1262304000, 1700000000);  // own statements: argument order is unspecified
    PointLine(b, lat, lon, secs, MarkSymbol(rnd));
    b += "Navn ";
    b += rnd.Pick(kMarkNames);
    b.push_back(' ');
    AppendInt(b, rnd.Range(1, 999));
    b.push_back('\n');
    if (rnd.Chance(30)) {
        int64_t lines = rnd.Range(1, 3);
        for (int64_t i = 0; i < lines; ++i) {
            b += "MTekst ";
            // Text lines are numbered from 0 within their mark.
            AppendInt(b, i);
            // Both separators are written, so a reader of the file meets the number with and
            // without a space after its colon.
            b += rnd.Chance(50) ? ": " : ":";
            b += rnd.Pick(kMarkTexts);
            b.push_back('\n');
        }
    }
    b.push_back('\n');
    ++n.marks;
    out.Tick();
}

void Route(Output& out, Random& rnd, Counts& n) {
    std::string& b = out.Buf();
    b += "Rute ";
    b += rnd.Pick(kRouteNames);
    b.push_back(' ');
    AppendInt(b, n.routes + 1);
    b += "\nRutetype Linje\n";
    // A route has its own clock and walk, so the times of the tracks do not depend on where routes
    // fall between them. The latest start is 1262304000 + 400000000 = 1662304000.
    int64_t clock = 1262304000 + rnd.Range(0, 400000000);
    TrackWalk legs(rnd, clock);
    legs.Start();
    int64_t points = rnd.Range(5, 60);
    for (int64_t i = 0; i < points; ++i) {
        for (int k = 0; k < 60; ++k) legs.Step();  // legs of a few miles
        PointLine(b, legs.Lat(), legs.Lon(), clock, rnd.Chance(80) ? "Brunsirkel" : rnd.Pick(kSymbols));
        if (rnd.Chance(50)) {
            // The name line follows the point it belongs to, and about half the points go without
            // one.
            b += "Navn Pkt ";
            AppendInt(b, i + 1);
            b.push_back('\n');
        }
    }
    b.push_back('\n');
    ++n.routes;
    n.routePoints += points;
    out.Tick();
}

// The walk and the clock belong to main and are passed on from one track to the next, unlike those
// in Route.
void Track(Output& out, Random& rnd, TrackWalk& walk, int64_t& clock, int64_t points, Counts& n) {
    std::string& b = out.Buf();
    walk.Start();
    if (rnd.Chance(3)) {
        b += "Rute Slepestrek\n";  // a trawl track: a track without a colour line
    } else {
        b += "Rute uten navn\nRutetype Linje\nLinjefarge ";
        b += rnd.Pick(kTrackColours);
        b.push_back('\n');
    }
    b += rnd.Chance(90) ? "Plottsett 2048\n" : "Plottsett 1024\n";
    for (int64_t i = 0; i < points; ++i) {
        walk.Step();
        PointLine(b, walk.Lat(), walk.Lon(), clock, rnd.Chance(97) ? "Brunsirkel" : rnd.Pick(kSymbols));
        // Called for each point here, where Mark and Route call it once per block, since one track
        // can hold thousands of points.
        out.Tick();
    }
    b.push_back('\n');
    ++n.tracks;
    n.trackPoints += points;
}

}  // namespace

int main(int argc, char** argv) {
    int64_t trackPoints = 5000000, marks = 200000, routes = 20, seed = 1;
    std::string path;
    Args args(argc, argv, kUsage);
    while (args.Next()) {
        if (args.name() == "--track-points" || args.name() == "--tracks-points") trackPoints = args.Count();
        else if (args.name() == "--marks") marks = args.Count();
        else if (args.name() == "--routes") routes = args.Count();
        else if (args.name() == "--seed") seed = args.Count();
        else if (args.name() == "--out") path = args.value();
        else args.Usage("unknown option " + std::string(args.name()));
    }
    if (path.empty()) args.Usage("--out is required");

    Random rnd(static_cast<uint64_t>(seed));
    Output out(path);
    Counts n;
    out.Buf() += "Ferdig forenklet\n\n";

    // Track lengths are drawn first so that marks and routes can be spread
    // evenly between the tracks, as they are in a real export.
    std::vector<int64_t> lengths;
    // Each length is cut to what is left, so the lengths add up to exactly trackPoints; with 0
    // points the list stays empty.
    for (int64_t left = trackPoints; left > 0;) {
        int64_t len = std::min(left, rnd.Range(200, 20000));
        lengths.push_back(len);
        left -= len;
    }
    // There is one slot before each track and one after the last, so even a file without tracks
    // has a slot for its marks and routes.
    const int64_t slots = static_cast<int64_t>(lengths.size()) + 1;
    int64_t clock = 1262304000;
    TrackWalk walk(rnd, clock);
    // The goals are running totals, not shares, so rounding never loses an item. With 10 marks and
    // 3 tracks the four slots reach 2, 5, 7 and 10 marks.
    for (int64_t slot = 0; slot < slots; ++slot) {
        while (n.marks < marks * (slot + 1) / slots) Mark(out, rnd, n);
        while (n.routes < routes * (slot + 1) / slots) Route(out, rnd, n);
        // The last slot has no track after it, and the test keeps the index inside lengths.
        if (slot + 1 < slots) Track(out, rnd, walk, clock, lengths[static_cast<std::size_t>(slot)], n);
    }
    out.Close();

    // The figures come from the counters, not the options. Each mark and each route point counts
    // as a waypoint, so 10 marks and a route of 30 points give 40.
    std::printf("waypoints=%lld trackpoints=%lld tracks=%lld marks=%lld routes=%lld routepoints=%lld bytes=%llu\n",
                static_cast<long long>(n.marks + n.routePoints), static_cast<long long>(n.trackPoints),
                static_cast<long long>(n.tracks), static_cast<long long>(n.marks), static_cast<long long>(n.routes),
                static_cast<long long>(n.routePoints), static_cast<unsigned long long>(out.Bytes()));
    return 0;
}
