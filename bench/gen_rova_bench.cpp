// Writes a large ROVA text file for timing the ROVA-to-Olex direction: the
// ROVA header, waypoints with symbols, times and some comments, then tracks
// of track points, all in the fixed-column form of this system's ROVA writer.
// Usage: gen_rova_bench OUT [WAYPOINTS [TRACKPOINTS [POINTS_PER_TRACK]]]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "primfns.h"

using namespace dedevuru;

// Writes the header, the waypoints and the track points from a single random walk that starts at
// 60.4 N 5.2 E and goes on from the last waypoint into the tracks. Positions are kept in radians
// and times in days, and both are turned into text for each line. The seed is fixed, so the
// arguments alone decide how long the walk is and how it is divided into tracks. Text gathers in
// one string that is written out whenever it passes 1 MiB, and once more at the end.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT [WAYPOINTS [TRACKPOINTS [POINTS_PER_TRACK]]]\n", argv[0]);
        return 2;
    }
    long waypoints = argc > 2 ? std::atol(argv[2]) : 200000;
    long trackPoints = argc > 3 ? std::atol(argv[3]) : 5000000;
    long perTrack = argc > 4 ? std::atol(argv[4]) : 1000;
    // perTrack is a divisor in the track loop, and atol gives 0 for text that is not a number.
    if (perTrack < 1) perTrack = 1;
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const char* header[] = {
        "H  SOFTWARE NAME & VERSION", "I  ROVA 5.12 01 FREEWARE VERSION", "S DateFormat=dd/mm/yy",
        "S Timezone=+00:00", "S Precision=H", "S SymbolSet=20", "", "H R DATUM",
        "M E               WGS 84 100  0.0000000E+00  0.0000000E+00 0 0 0", "", "H  COORDINATE SYSTEM",
        "U  LAT LON DM", "",
        "F ID-------- Latitude      Longitude      Symbol---------- Date       Time     Comment"};
    std::string out;
    for (const char* h : header) out.append(h).append("\r\n");

    std::mt19937_64 rng(42);
    // In radians: at most about 13 m of latitude for each track point, and 50 times that for each
    // waypoint.
    std::uniform_real_distribution<double> step(-2e-6, 2e-6);
    const double deg = static_cast<double>(DegToRad);
    double lat = 60.4 * deg, lon = 5.2 * deg, t = 40179.0;  // 1 January 2010
    for (long i = 0; i < waypoints; ++i) {
        lat += step(rng) * 50;
        lon += step(rng) * 50;
        // One minute, as t counts days; track points are five seconds apart.
        t += 1.0 / 1440;
        out += "W ";
        out += PadRight("WP" + std::to_string(i), 10);
        out += ' ';
        out += PadLeft(DegMinText(lat), 13);
        out += ' ';
        out += PadLeft(DegMinText(lon), 14);
        out += ' ';
        // Runs through the symbols 1 to 24 in turn, so i = 24 is back at 1.
        out += PadRight(SymbolName(static_cast<int32_t>(i % 24) + 1), 16);
        out += ' ';
        AppendDateTimeText(out, t);
        out += ' ';
        if (i % 4 == 0) out += "Mark " + std::to_string(i) + "|Depth " + std::to_string(i % 300) + " m";
        out += "\r\n";
        if (out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), f);
            out.clear();
        }
    }
    out += "\r\nF Latitude        Longitude    Date       Time     S Comment\r\n";
    for (long i = 0; i < trackPoints; ++i) {
        lat += step(rng);
        lon += step(rng);
        t += 5.0 / 86400;
        out += "T ";
        out += PadLeft(DegMinText(lat), 13);
        out += ' ';
        out += PadLeft(DegMinText(lon), 14);
        out += ' ';
        AppendDateTimeText(out, t);
        // With 1000 points per track, point 2000 starts "Track-2"; the numbers begin at 0.
        if (i % perTrack == 0) {
            out += " 1 Track-" + std::to_string(i / perTrack);
        } else {
            out += " 0";
        }
        out += "\r\n";
        if (out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), f);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), f);
    return std::fclose(f) == 0 ? 0 : 1;
}
