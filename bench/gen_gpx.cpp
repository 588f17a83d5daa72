// Benchmark input: writes a large GPX 1.1 file shaped like one a GPS program
// exports: named waypoints (time, name, some a description, a symbol) and
// long boat tracks of one segment each whose points all have a time, laid
// out as GPSBabel writes track points (about 97 MB at the defaults), UTF-8
// with Norwegian letters. The same options always give the same file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "genutil.h"

using namespace benchgen;

namespace {

// Writes the GPX text straight into the output's buffer: a header, the waypoints, then tracks
// until the requested number of points is used up. main drives it all and the helpers append
// positions and times in place. Every random choice comes from the one Random seeded from the
// options, so adding, dropping or moving a draw changes everything that follows for the same seed.
const char* const kUsage =
    "Usage: gen_gpx [options] --out FILE\n"
    "Writes a GPX 1.1 file for the benchmarks.\n"
    "  --track-points N  track points in all, each with a time (default 1000000)\n"
    "  --waypoints N     named waypoints (default 2000)\n"
    "  --seed N          random seed (default 1)\n"
    "Prints a summary line with key=value counts to standard output.\n";

// In a word such as B\xC3\xA5\x65 the last letter is escaped as well, because a hex escape takes
// in every hex digit after it and a plain e would become part of it.
const char* const kNames[] = {
    "Grunne", "Sk\xC3\xA6r", "Ankerplass", "Fiskeplass", "Garn", "Teine", "Vrak", "B\xC3\xA5\x65", "Fl\xC3\xB8",
    "Hump", "Kant", "Rev", "Torsk", "Sei", "Hyse", "Bl\xC3\xA5kveite", "Reke", "Line",
};

// These texts go into the XML unchanged, so a special character must already be written as an
// entity, like the &amp; here.
const char* const kTexts[] = {
    "Dybde 45 m", "Hard bunn", "God fangst torsk", "Fast bunn, pass p\xC3\xA5 garnet",
    "Str\xC3\xB8m mot nord ved flo", "Bratt kant fra 80 til 200 m &amp; stein", "Kabel i omr\xC3\xA5\x64\x65t",
};

const char* const kSymbols[] = {"Anchor", "Fishing Area", "Flag, Blue", "Wreck", "Waypoint", "Brunsirkel"};

// Degrees with nine decimals from units of 10^-5 minutes of arc, rounded.
void AppendDegrees(std::string& out, int64_t units) {
    if (units < 0) out.push_back('-');
    // Adding 3, half the divisor, rounds to nearest: 1 unit gives 1003 / 6 = 167, written
    // 0.000000167, where the exact value is 166.67 billionths.
    const uint64_t nano = (Magnitude(units) * 1000 + 3) / 6;  // units * 10^9 / (60 * 10^5)
    AppendUInt(out, nano / 1000000000);
    out.push_back('.');
    AppendZeroPadded(out, nano % 1000000000, 9);
}

// "YYYY-MM-DDThh:mm:ssZ" of Unix seconds (from 1970 on).
void AppendTime(std::string& out, int64_t secs) {
    // Days are counted from 1 March of year 0, so that a leap day falls at the end of its year.
    // 1700000000 seconds is day 19675, which gives z = 739143, era 5 and doe 8658.
    int64_t z = secs / 86400 + 719468;
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    // The divisions take out the leap days before dividing by 365, and the last one keeps the
    // final day of an era in year 399. For doe 8658 this is (8658 - 5) / 365 = 23, leaving doy
    // 258.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Five months from March on always have 153 days, which lets one division find the month, with
    // March as 0. Day 258 gives 1292 / 153 = 8, so November, and day 258 - 245 + 1 = 14.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the year that began the March before, so they need one more.
    // The example gets 23 + 2000 = 2023.
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    const int64_t s = secs % 86400;
    AppendZeroPadded(out, static_cast<uint64_t>(year), 4);
    out.push_back('-');
    AppendZeroPadded(out, static_cast<uint64_t>(month), 2);
    out.push_back('-');
    AppendZeroPadded(out, static_cast<uint64_t>(day), 2);
    out.push_back('T');
    AppendZeroPadded(out, static_cast<uint64_t>(s / 3600), 2);
    out.push_back(':');
    AppendZeroPadded(out, static_cast<uint64_t>(s / 60 % 60), 2);
    out.push_back(':');
    AppendZeroPadded(out, static_cast<uint64_t>(s % 60), 2);
    out.push_back('Z');
}

// Leaves the element open after its start tag; the caller adds the children and the end tag.
void Position(std::string& b, const char* element, int64_t lat, int64_t lon) {
    b += element;
    b += " lat=\"";
    AppendDegrees(b, lat);
    b += "\" lon=\"";
    AppendDegrees(b, lon);
    b += "\">\n";
}

}  // namespace

int main(int argc, char** argv) {
    int64_t trackPoints = 1000000, waypoints = 2000, seed = 1;
    std::string path;
    Args args(argc, argv, kUsage);
    while (args.Next()) {
        if (args.name() == "--track-points") trackPoints = args.Count();
        else if (args.name() == "--waypoints") waypoints = args.Count();
        else if (args.name() == "--seed") seed = args.Count();
        else if (args.name() == "--out") path = args.value();
        else args.Usage("unknown option " + std::string(args.name()));
    }
    if (path.empty()) args.Usage("--out is required");

    Random rnd(static_cast<uint64_t>(seed));
    Output out(path);
    std::string& b = out.Buf();
    b += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<gpx version=\"1.1\" creator=\"gen_gpx\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
         "  <metadata>\n    <time>2023-11-14T22:13:20Z</time>\n  </metadata>\n";
    for (int64_t i = 0; i < waypoints; ++i) {
        int64_t lat, lon;
        RandomPosition(rnd, rnd.Chance(80) ? kRegions[0] : PickRegion(rnd), lat, lon);
        Position(b, "  <wpt", lat, lon);
        b += "    <time>";
        // The bounds are Unix seconds, from the start of 2010 to the same moment as the metadata
        // time above.
        AppendTime(b, rnd.Range(1262304000, 1700000000));
        b += "</time>\n    <name>";
        b += rnd.Pick(kNames);
        b.push_back(' ');
        AppendInt(b, i + 1);
        b += "</name>\n";
        if (rnd.Chance(30)) {
            b += "    <desc>";
            b += rnd.Pick(kTexts);
            b += "</desc>\n";
        }
        b += "    <sym>";
        b += rnd.Pick(kSymbols);
        b += "</sym>\n  </wpt>\n";
        out.Tick();
    }
    int64_t clock = 1262304000, tracks = 0;
    TrackWalk walk(rnd, clock);
    for (int64_t left = trackPoints; left > 0;) {
        // The last track takes whatever is left and may be shorter than 200 points. For 25000
        // points, draws of 18000 and 12000 give tracks of 18000 and 7000.
        const int64_t len = std::min(left, rnd.Range(200, 20000));
        left -= len;
        walk.Start();
        b += "  <trk>\n    <name>Tur ";
        AppendInt(b, ++tracks);
        b += "</name>\n  <trkseg>\n";
        for (int64_t i = 0; i < len; ++i) {
            walk.Step();
            Position(b, "  <trkpt", walk.Lat(), walk.Lon());
            b += "    <time>";
            AppendTime(b, clock);
            b += "</time>\n  </trkpt>\n";
            out.Tick();
        }
        b += "  </trkseg>\n  </trk>\n";
    }
    b += "</gpx>\n";
    out.Close();
    // The requested track points can be printed as they are, since the loop above writes exactly
    // that many.
    std::printf("waypoints=%lld trackpoints=%lld tracks=%lld bytes=%llu\n", static_cast<long long>(waypoints),
                static_cast<long long>(trackPoints), static_cast<long long>(tracks),
                static_cast<unsigned long long>(out.Bytes()));
    return 0;
}
