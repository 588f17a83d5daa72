// Benchmark input: writes a large ROVA text file in the layout this system's
// Olex-to-ROVA writer produces (fixed header, full waypoint lines, route
// sections, one track section of "T" lines), code page 1252 with CR LF line
// ends. Times are UTC under "S Timezone=+00:00". The same options always give
// the same file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "genutil.h"
#include "formats/rova/rovawriter.h"
#include "core/text/fields.h"
#include "core/io/sink.h"

using namespace benchgen;

namespace {

// Builds the file section by section in the buffer that Output owns: header, waypoints, routes,
// then tracks. Calling Tick() after each record lets Output write the text away in chunks, so
// memory does not grow with the file. One Random feeds all choices, so an added, removed or moved
// draw changes everything that follows it. Waypoint names are kept in memory because the route
// sections pick their entries from them, and DateTimeWriter and Namer carry state from one record
// to the next.
const char* const kUsage =
    "Usage: gen_rova [options] --out FILE\n"
    "Writes a ROVA text file for the benchmarks.\n"
    "  --waypoints N     waypoint lines (default 200000)\n"
    "  --track-points N  track point lines in all (default 5000000)\n"
    "  --routes N        route sections of 5 to 30 entries (default 10)\n"
    "  --seed N          random seed (default 1)\n"
    "Prints a summary line with key=value counts to standard output.\n";

const char* const kTrackLayout = "F Latitude        Longitude    Date       Time     S Comment\r\n";

// Non-ASCII letters are single code page 1252 bytes written as hex escapes. A digit or a letter
// from a to f straight after such an escape would be read as part of it.
const char* const kNames[] = {"Grunne", "Sk\xE6r", "Fiskeplass", "Garn", "Teine", "Vrak", "Ankerplass", "Hump"};
const char* const kTexts[] = {
    "Dybde 45 m", "Hard bunn", "Notert 12.03.2011", "Fast bunn, pass p\xE5 garnet", "Str\xF8m mot nord ved flo",
};
// Namer::setCount_ holds one counter for each entry, so the two sizes must agree.
const char* const kSets[] = {"8", "512", "1024"};

// "DD/MM/YYYY HH:nn:ss" of Unix seconds; the calendar day is worked out only
// when it changes.
class DateTimeWriter {
public:
    void Append(std::string& out, int64_t secs) {
        // Rounds down for times before 1970 as well, so the remainder is never negative: -1 gives
        // day -1 and second 86399, which is 23:59:59.
        int64_t day = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
        if (day != day_) {
            day_ = day;
            int64_t year;
            unsigned month, mday;
            dedevuru::CivilFromDays(day + 25569, year, month, mday);  // 25569: 1 January 1970
            date_.clear();
            AppendZeroPadded(date_, mday, 2);
            date_.push_back('/');
            AppendZeroPadded(date_, month, 2);
            date_.push_back('/');
            AppendZeroPadded(date_, static_cast<uint64_t>(year), 4);
            date_.push_back(' ');
        }
        out += date_;
        int64_t s = secs - day * 86400;
        AppendZeroPadded(out, static_cast<uint64_t>(s / 3600), 2);
        out.push_back(':');
        AppendZeroPadded(out, static_cast<uint64_t>(s / 60 % 60), 2);
        out.push_back(':');
        AppendZeroPadded(out, static_cast<uint64_t>(s % 60), 2);
    }

private:
    // No time in seconds can give this day, so the first Append always fills date_.
    int64_t day_ = INT64_MIN;
    std::string date_;
};

// Left-justified in `width` columns, cut to its first `width` characters.
void AppendPadRight(std::string& out, const std::string& text, std::size_t width) {
    out.append(text, 0, width);
    // The test keeps the unsigned subtraction from wrapping when the text is longer than the
    // column.
    if (text.size() < width) out.append(width - text.size(), ' ');
}

// Names as the Olex reader gives them: set name and the set's running number,
// "W" and a running number, or a long name cut like the writer cuts it.
class Namer {
public:
    // About four names in ten come from the first set, one in ten from each of the other two,
    // three are "W" names and one is a long name. The result is not cut here; main does that.
    std::string Next(Random& rnd) {
        std::string name;
        int kind = static_cast<int>(rnd.Range(0, 9));
        if (kind < 6) {
            std::size_t set = kind < 4 ? 0 : static_cast<std::size_t>(kind - 3);
            name = kSets[set];
            name.push_back('-');
            AppendInt(name, ++setCount_[set]);
        } else if (kind < 9) {
            name = "W";
            AppendInt(name, ++wCount_);
        } else {
            name = rnd.Pick(kNames);
            AppendInt(name, ++longCount_);
        }
        return name;
    }

private:
    int64_t setCount_[3] = {0, 0, 0};
    int64_t wCount_ = 0, longCount_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int64_t waypoints = 200000, trackPoints = 5000000, routes = 10, seed = 1;
    std::string path;
    Args args(argc, argv, kUsage);
    while (args.Next()) {
        if (args.name() == "--waypoints") waypoints = args.Count();
        else if (args.name() == "--track-points" || args.name() == "--tracks-points") trackPoints = args.Count();
        else if (args.name() == "--routes") routes = args.Count();
        else if (args.name() == "--seed") seed = args.Count();
        else if (args.name() == "--out") path = args.value();
        else args.Usage("unknown option " + std::string(args.name()));
    }
    if (path.empty()) args.Usage("--out is required");

    Random rnd(static_cast<uint64_t>(seed));
    Output out(path);
    DateTimeWriter dates;
    // The reference stays good across Tick(), which empties the same string in place.
    std::string& b = out.Buf();
    {
        // The header exactly as the converter writes it.
        dedevuru::StringSink header;
        dedevuru::RovaWriter writer(header);
        writer.WriteHeader();
        writer.Flush();
        b += header.data();
    }

    Namer namer;
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(waypoints));
    for (int64_t i = 0; i < waypoints; ++i) {
        std::string name = namer.Next(rnd);
        int64_t lat, lon;
        // PickRegion itself chooses the first region 70 times in 100, so about 94 percent of the
        // waypoints fall there: 80 + 20 * 0.7.
        RandomPosition(rnd, rnd.Chance(80) ? kRegions[0] : PickRegion(rnd), lat, lon);
        int32_t symbol = rnd.Chance(40) ? dedevuru::kDefaultSymbol : static_cast<int32_t>(rnd.Range(1, 24));
        b += "W ";
        AppendPadRight(b, name, 10);
        b.push_back(' ');
        // 13 columns just hold a latitude with two degree digits, such as "+60\xB023.45678'"; a
        // longitude may have three, hence 14. AppendDegMin pads but never cuts.
        AppendDegMin(b, lat, 13);
        b.push_back(' ');
        AppendDegMin(b, lon, 14);
        b.push_back(' ');
        AppendPadRight(b, dedevuru::SymbolName(symbol), 16);
        b.push_back(' ');
        // From 01/01/2010 00:00:00 to 14/11/2023 22:13:20.
        dates.Append(b, rnd.Range(1262304000, 1700000000));
        b.push_back(' ');
        int c = static_cast<int>(rnd.Range(0, 9));
        if (c >= 5) {  // half have a comment: a name, often with mark text after "|"
            b += rnd.Pick(kNames);
            b.push_back(' ');
            AppendInt(b, rnd.Range(1, 999));
            if (c >= 7) {
                b.push_back('|');
                b += rnd.Pick(kTexts);
            }
        }
        b += "\r\n";
        // Kept as cut in the ID column, so that a route entry matches its waypoint line. Cut names
        // can repeat: "Ankerplass7" and "Ankerplass12" both become "Ankerplass".
        names.push_back(name.substr(0, 10));
        out.Tick();
    }

    int64_t routePoints = 0;
    // Without waypoints there is nothing to pick from, and Range(0, -1) would divide by zero.
    for (int64_t r = 0; r < routes && !names.empty(); ++r) {
        b += "\r\nR ";
        if (r + 1 < 10) b.push_back('0');
        AppendInt(b, r + 1);
        b += " Route Fjord ";
        AppendInt(b, r + 1);
        b += "\r\nF ID--------\r\n";
        int64_t entries = rnd.Range(5, 30);
        for (int64_t k = 0; k < entries; ++k) {
            b += "W ";
            AppendPadRight(b, names[static_cast<std::size_t>(rnd.Range(0, static_cast<int64_t>(names.size()) - 1))], 10);
            b += "\r\n";
        }
        routePoints += entries;
        out.Tick();
    }

    int64_t tracks = 0;
    if (trackPoints > 0) {
        b += "\r\n";
        b += kTrackLayout;
        int64_t clock = 1262304000;
        // The walk holds a reference to clock and moves it on in Start() and Step(), so clock
        // below is the time of the current point and runs on from track to track.
        TrackWalk walk(rnd, clock);
        for (int64_t left = trackPoints; left > 0;) {
            // The last track takes what is left and may be shorter than 200 points, so the total
            // is exact: 100 points make one track of 100.
            int64_t len = std::min(left, rnd.Range(200, 20000));
            left -= len;
            walk.Start();
            for (int64_t i = 0; i < len; ++i) {
                walk.Step();
                b += "T ";
                AppendDegMin(b, walk.Lat(), 13);
                b.push_back(' ');
                AppendDegMin(b, walk.Lon(), 14);
                b.push_back(' ');
                dates.Append(b, clock);
                // Only the first point of a track has 1 in the S column and a comment with the
                // track's name.
                if (i == 0) {
                    b += " 1 Track-2048-";
                    AppendInt(b, tracks + 1);
                    b += "\r\n";
                } else {
                    b += " 0\r\n";
                }
                out.Tick();
            }
            ++tracks;
        }
    }
    // Closed before the summary is printed, so a failed write ends the program without one.
    out.Close();

    std::printf("waypoints=%lld trackpoints=%lld tracks=%lld routes=%lld routepoints=%lld bytes=%llu\n",
                static_cast<long long>(waypoints), static_cast<long long>(trackPoints),
                static_cast<long long>(tracks), static_cast<long long>(routes > 0 && waypoints > 0 ? routes : 0),
                static_cast<long long>(routePoints), static_cast<unsigned long long>(out.Bytes()));
    return 0;
}
