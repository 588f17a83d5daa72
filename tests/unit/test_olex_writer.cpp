// The Olex writer (waypoint blocks, tracks, mark texts, symbols) and the gzip
// sink it writes through.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "convert/formatdrivers.h"
#include "core/io/gzipsink.h"
#include "formats/olex/olexwriter.h"
#include "formats/rova/rovareader.h"
#include "core/text/fields.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

using testing::ScriptedFrontEnd;

constexpr double kNow = 1700000000 / 86400.0 + 25569;

struct WriterFixture : ::testing::Test {
    ScriptedFrontEnd ui;
    FixedClock clock{kNow};
    Context ctx{ui, clock};
    StringSink sink;

    std::string Written(OlexWriter& w) {
        w.Flush();
        return sink.data();
    }
};

PointRecord Point(double latDeg, double lonDeg, const std::string& ident = "", const std::string& comment = "") {
    PointRecord rec;
    rec.Lat = static_cast<double>(latDeg * DegToRad);
    rec.Lon = static_cast<double>(lonDeg * DegToRad);
    rec.Ident = ident;
    rec.Comment = comment;
    return rec;
}

TEST(RovaMarkTextLines, PiecesOf59) {
    const std::string dots52(52, '.');
    EXPECT_EQ(MarkTextLines("Harbour", "\r\n"), "\r\nMTekst 0:Harbour" + dots52);
    EXPECT_EQ(MarkTextLines("Harbour|Deep water", "\n"), "\nMTekst 0:Deep water" + std::string(49, '.'));
    EXPECT_EQ(MarkTextLines("Harbour|", "\r\n"), "");
    EXPECT_EQ(MarkTextLines("", "\r\n"), "");
    EXPECT_EQ(MarkTextLines("|", "\r\n"), "");
    EXPECT_EQ(MarkTextLines("a|b|c", "\n"), "\nMTekst 0:b|c" + std::string(56, '.'));  // only the first "|" counts

    std::string s59(59, 'x');
    EXPECT_EQ(MarkTextLines(s59, "\n"), "\nMTekst 0:" + s59);
    std::string s60 = s59 + "y";
    EXPECT_EQ(MarkTextLines(s60, "\n"), "\nMTekst 0:" + s59 + "\nMTekst 1:y" + std::string(58, '.'));

    std::string s2000;
    for (int i = 0; i < 2000; ++i) s2000.push_back(static_cast<char>('a' + i % 26));
    std::string lines = MarkTextLines(s2000, "\n");
    std::vector<std::string> got;
    for (std::size_t p = 1; p < lines.size();) {
        std::size_t e = lines.find('\n', p);
        got.push_back(lines.substr(p, e == std::string::npos ? e : e - p));
        p = e == std::string::npos ? lines.size() : e + 1;
    }
    ASSERT_EQ(got.size(), 30u);
    EXPECT_EQ(got[0], "MTekst 0:" + s2000.substr(0, 59));
    EXPECT_EQ(got[29], "MTekst 29:" + s2000.substr(29 * 59, 59));  // the rest is dropped
}

TEST_F(WriterFixture, WaypointBlockWithoutTimeOrSymbol) {
    OlexWriter w(sink, OlexWriteOptionsOf(ctx), ctx.clock);
    PointRecord rec = Point(58.5, 10.0875, "WPT1", "Harbour");
    rec.Symbol = kDefaultSymbol;  // no symbol text: written by its index
    w.Waypoint(rec);
    EXPECT_EQ(Written(w),
              "Rute uten navn\r\n"
              "Plottsett 512\r\n"
              "3510.00000 605.25000 1700000000 Brunsirkel\r\n"
              "Navn WPT1\r\n"
              "MTekst 0:Harbour" + std::string(52, '.') + "\r\n"
              "\r\n");
}

TEST_F(WriterFixture, SingleRouteModeAndSettingsOfTheRun) {
    ctx.settings.WptsOnly = true;
    ctx.settings.LineEnd = "\n";
    ctx.settings.WptLayers = "A,B";
    ctx.settings.TrkLayers = "j2";
    ctx.settings.TrkColour = "purple";
    OlexWriter w(sink, OlexWriteOptionsOf(ctx), ctx.clock);
    EXPECT_EQ(w.WptLayerMask(), "3");
    EXPECT_EQ(w.TrkLayerMask(), "536870912");
    PointRecord rec = Point(-0.5, -1, "S");
    rec.Time = testing::DayCount(2010, 1, 1, 1, 2, 3);
    rec.SymbolText = "gulfare";
    w.Waypoint(rec);
    rec.NewTrk = 1;
    w.BeginTrack(rec.Comment);
    w.TrackPoint(rec);
    EXPECT_EQ(Written(w),
              "Plottsett 3\n-30.00000 -60.00000 1262307723 gulfare\nNavn S\n\n"
              "Rute uten navn\nRutetype Linje\nLinjefarge Lilla\nPlottsett 536870912\n-30.00000 -60.00000\n");
}

// Texts that would break an Olex line: a line end would start a keyword
// line of its own, 1A ends the data of a plain file. Each control character
// becomes a space, and the writer says that names were changed.
TEST_F(WriterFixture, ControlCharactersInTextsBecomeSpaces) {
    ctx.settings.LineEnd = "\n";
    struct Case {
        const char* what;
        std::function<void(OlexWriter&)> write;
        std::string text;
        bool changed;
    } cases[] = {
        {"name and mark text",
         [](OlexWriter& w) {
             PointRecord rec = Point(60, 5, "A\nRute Slepestrek", "x\r|Deep\x1A\nwater");
             rec.Time = testing::DayCount(2010, 1, 1);
             rec.SymbolText = "Anker\t";
             w.Waypoint(rec);
         },
         "Rute uten navn\nPlottsett 512\n3600.00000 300.00000 1262304000 Anker \nNavn A Rute Slepestrek\n"
         "MTekst 0:Deep  water" + std::string(48, '.') + "\n\n",
         true},
        {"track names, closed by the next track and at the end",
         [](OlexWriter& w) {
             w.BeginTrack("One\r\n");
             w.BeginTrack("Two");
             w.RenameTrack("Two\x1A");
             w.CloseTrack();
         },
         "Rute uten navn\nRutetype Linje\nLinjefarge Bl\xE5\nPlottsett 2048\nNavn One  \n\n"
         "Rute uten navn\nRutetype Linje\nLinjefarge Bl\xE5\nPlottsett 2048\nNavn Two \n",
         true},
        {"a line of the run (the route named after the target)",
         [](OlexWriter& w) { w.WriteOlexLine("Rute trip\nRute Slepestrek\nx"); },
         "Rute trip Rute Slepestrek x\n", true},
        {"texts without control characters", [](OlexWriter& w) { w.WriteOlexLine("Navn \xE6\x7F\xFF|"); },
         "Navn \xE6\x7F\xFF|\n", false},
    };
    for (const Case& c : cases) {
        StringSink out;
        OlexWriter w(out, OlexWriteOptionsOf(ctx), ctx.clock);
        c.write(w);
        w.Flush();
        EXPECT_EQ(out.data(), c.text) << c.what;
        EXPECT_EQ(w.NamesChanged(), c.changed) << c.what;
    }
    bool blanked = false;
    EXPECT_EQ(MarkTextLines("a|b\x0C", "\n", &blanked), "\nMTekst 0:b " + std::string(57, '.'));
    EXPECT_TRUE(blanked);
}

// The single route named after a target such as Slepestrek.txt: "Rute
// Slepestrek" would be read back as a track point list, so such a title (in
// any letter case, blanks around) gets one byte more; every other title is
// written as it is.
TEST_F(WriterFixture, SingleRouteTitleIsNeverATrackList) {
    struct Case {
        const char* title;
        const char* line;
    } cases[] = {
        {"Slepestrek", "Rute Slepestrek_\n"},
        {"ARPA-strek", "Rute ARPA-strek_\n"},
        {"slepestrek", "Rute slepestrek_\n"},
        {"arpa-STREK", "Rute arpa-STREK_\n"},
        {" Slepestrek\t", "Rute  Slepestrek _\n"},
        {"Slepestrekk", "Rute Slepestrekk\n"},
        {"Slepestrek 2", "Rute Slepestrek 2\n"},
        {"ARPA", "Rute ARPA\n"},
        {"trip", "Rute trip\n"},
        {"", "Rute \n"},
    };
    ctx.settings.WptsOnly = true;
    ctx.settings.LineEnd = "\n";
    for (const Case& c : cases) {
        StringSink out;
        OlexWriter w(out, OlexWriteOptionsOf(ctx), ctx.clock);
        w.BeginSingleRoute(c.title);
        w.Flush();
        EXPECT_EQ(out.data(), c.line) << c.title;
    }
}

// With names kept, a waypoint is named by its comment's part before the
// first "|" (the Olex name that came to ROVA there) and only the text after
// it is the mark's text; an empty name part leaves the ID. Without the
// option the ID names every waypoint.
TEST_F(WriterFixture, KeptNamesComeFromTheComment) {
    auto text = [](const std::string& piece) {
        return "MTekst 0:" + piece + std::string(59 - piece.size(), '.') + "\n";
    };
    struct Case {
        std::string comment;
        std::string kept;  // the lines after the point line, names kept
        std::string off;   // the same without
    } cases[] = {
        {"BUOYA|Red buoy", "Navn BUOYA\n" + text("Red buoy"), "Navn 512-1\n" + text("Red buoy")},
        {"BUOYA", "Navn BUOYA\n", "Navn 512-1\n" + text("BUOYA")},
        {"A|b|c", "Navn A\n" + text("b|c"), "Navn 512-1\n" + text("b|c")},
        {"|Only text", "Navn 512-1\n" + text("Only text"), "Navn 512-1\n" + text("Only text")},
        {"  |x", "Navn 512-1\n" + text("x"), "Navn 512-1\n" + text("x")},
        {"", "Navn 512-1\n", "Navn 512-1\n"},
        {"Tab\tname|t", "Navn Tab name\n" + text("t"), "Navn 512-1\n" + text("t")},
    };
    ctx.settings.LineEnd = "\n";
    for (const Case& c : cases) {
        for (bool keep : {true, false}) {
            ctx.settings.KeepNames = keep;
            StringSink out;
            OlexWriter w(out, OlexWriteOptionsOf(ctx), ctx.clock);
            PointRecord rec = Point(60, 5, "512-1", c.comment);
            rec.Time = testing::DayCount(2010, 1, 1);
            rec.SymbolText = "Anker";
            w.Waypoint(rec);
            w.Flush();
            EXPECT_EQ(out.data(), "Rute uten navn\nPlottsett 512\n3600.00000 300.00000 1262304000 Anker\n" +
                                      (keep ? c.kept : c.off) + "\n")
                << c.comment << (keep ? " kept" : " off");
            EXPECT_EQ(w.NamesChanged(), c.comment.find('\t') != std::string::npos && keep) << c.comment;
        }
    }
}

TEST_F(WriterFixture, SymbolsKnownKeptUnknownReplacedAndRemembered) {
    // The reader settles the symbol (a line without symbol column keeps the
    // last one); the writer writes the spelling it is given.
    OlexWriter w(sink, OlexWriteOptionsOf(ctx), ctx.clock);
    RovaReader reader(dedevuru::RovaReadOptionsOf(ctx), ctx.clock, w);
    reader.Memory.IdentWidth = 6;
    reader.Memory.DateFormat = "dd/mm/yy";
    const char* symbols[] = {"blakryss", "Anchor", nullptr, "SP\xD8RSM\xC5L", "Gr\xF8nnkryss", "SP\xF8RSM\xE5L"};
    for (const char* s : symbols) {
        if (s) {
            reader.ProcessRovaLine("F ID Lat Lon Symbol Date Time");
            reader.ProcessRovaLine(std::string("W A      N60 E5 ") + s + " 01/01/2010 00:00:00");
        } else {
            reader.ProcessRovaLine("F ID Lat Lon Date Time");
            reader.ProcessRovaLine("W A      N60 E5 01/01/2010 00:00:00");
        }
    }
    std::string out = Written(w);
    std::vector<std::string> names;
    for (std::size_t p = 0; (p = out.find(" 1262304000 ", p)) != std::string::npos;) {
        p += 12;
        names.push_back(out.substr(p, out.find('\r', p) - p));
    }
    // Only a..z fold: with upper-case "Ø" and "Å" it is no known spelling,
    // with lower-case ones it is, and it is written as the source gave it.
    EXPECT_EQ(names, (std::vector<std::string>{"blakryss", "Brunsirkel", "Brunsirkel", "Brunsirkel",
                                               "Gr\xF8nnkryss", "SP\xF8RSM\xE5L"}));
}

TEST_F(WriterFixture, TracksAreClosedByTheirNames) {
    OlexWriter w(sink, OlexWriteOptionsOf(ctx), ctx.clock);
    // As the ROVA reader hands points on: a marked point starts a track.
    auto point = [&w](const PointRecord& p) {
        if (p.NewTrk != 0) w.BeginTrack(p.Comment);
        w.TrackPoint(p);
    };
    PointRecord p = Point(60, 5, "", "Trip");
    p.NewTrk = 1;
    point(p);
    p.NewTrk = 0;
    p.Comment = "ignored";
    point(p);
    PointRecord wpt = Point(1, 2, "MID");
    wpt.Time = testing::DayCount(2010, 1, 1);
    wpt.Symbol = kDefaultSymbol;
    w.Waypoint(wpt);  // held back until the track is closed
    point(p);
    p.NewTrk = 2;
    p.Comment = "";
    point(p);
    w.Waypoint(wpt);
    w.CloseTrack();
    EXPECT_EQ(w.TrackName(), "Track");
    const std::string head = "Rute uten navn\r\nRutetype Linje\r\nLinjefarge Bl\xE5\r\nPlottsett 2048\r\n";
    const std::string mark = "Rute uten navn\r\nPlottsett 512\r\n60.00000 120.00000 1262304000 Brunsirkel\r\nNavn MID\r\n\r\n";
    EXPECT_EQ(Written(w), head + "3600.00000 300.00000\r\n3600.00000 300.00000\r\n3600.00000 300.00000\r\n"
                          "Navn Trip\r\n\r\n" + mark + head + "3600.00000 300.00000\r\nNavn Track\r\n\r\n" + mark);
}

// A point before any track start opens a track of its own: bare point lines
// at the top of a file would be no block at all to a reader.
TEST_F(WriterFixture, TrackPointBeforeAnyTrackStartOpensATrack) {
    OlexWriter w(sink, OlexWriteOptionsOf(ctx), ctx.clock);
    w.TrackPoint(Point(0, 1));
    w.TrackPoint(Point(0, 2));
    EXPECT_EQ(w.TrackName(), "Track");
    w.CloseTrack();
    EXPECT_EQ(Written(w), "Rute uten navn\r\nRutetype Linje\r\nLinjefarge Bl\xE5\r\nPlottsett 2048\r\n"
                          "0.00000 60.00000\r\n0.00000 120.00000\r\nNavn Track\r\n");
}

// Track point lines give minutes of arc to five decimals, correctly rounded
// from the exact value, also next to rounding ties and for signed zeros and
// tiny values. The expected texts were worked out by hand in exact
// arithmetic (x * 60 and then * 57.29577948265745472, each rounded to 64
// bits, then rounded half to even to five decimals).
TEST_F(WriterFixture, PointLinesGiveCorrectlyRoundedMinutes) {
    struct Case {
        double lat, lon;
        const char* line;
    } cases[] = {
        {0.0, -0.0, "0.00000 -0.00000"},
        {1e-300, -1e-300, "0.00000 -0.00000"},
        {1.0, -1.0, "3437.74677 -3437.74677"},
        {3.14159265526, -3.14159265526, "10800.00000 -10800.00000"},
        // Within a hair below the ties 1234.567895 and -9876.543215.
        {0.3591212436434591, -2.8729699622376423, "1234.56789 -9876.54321"},
        // A hair above the tie 10799.999995; and a hair above 0.000055.
        {3.1415926538035825, 1.5998851485110306e-08, "10800.00000 0.00006"},
    };
    OlexWriter w(sink, OlexWriteOptionsOf(ctx), ctx.clock);
    std::string expected = "Rute uten navn\r\nRutetype Linje\r\nLinjefarge Bl\xE5\r\nPlottsett 2048\r\n";
    for (const Case& c : cases) {
        PointRecord p;
        p.Lat = c.lat;
        p.Lon = c.lon;
        w.TrackPoint(p);
        expected += std::string(c.line) + "\r\n";
    }
    EXPECT_EQ(Written(w), expected);
}

// The text of a gzip member with the fixed header; zlib's own gzip reading
// checks the deflate data, the CRC and the length in the trailer, and that
// nothing follows the member.
std::string Gunzip(const std::string& gz) {
    EXPECT_EQ(gz.substr(0, 10), std::string("\x1F\x8B\x08\0\0\0\0\0\0\0", 10));
    return testing::Gunzip(gz);
}

TEST(RovaGzipSink, MemberFramingSmallAndLarge) {
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1000}, std::size_t{3} << 20}) {
        std::string text;
        std::mt19937 rng(static_cast<unsigned>(size));
        while (text.size() < size) text += std::to_string(rng() % 100000) + (rng() % 7 == 0 ? "\r\n" : " ");
        text.resize(size);
        StringSink under;
        {
            GzipSink gz(under);
            // Uneven pieces, some larger than the sink's own.
            std::size_t p = 0, step = 1;
            while (p < text.size()) {
                std::size_t n = std::min(text.size() - p, step);
                gz.Write(std::string_view(text).substr(p, n));
                p += n;
                step = step * 3 + 1;
            }
            gz.Close();
            gz.Close();  // a second Close does nothing
            EXPECT_THROW(gz.Write("x"), WriteError);
        }
        EXPECT_TRUE(under.closed());
        EXPECT_EQ(Gunzip(under.data()), text) << size;
    }
}

// A sink that fails once more than `limit` bytes have reached it.
class FailingSink : public ByteSink {
public:
    explicit FailingSink(std::size_t limit) : limit_(limit) {}
    void Write(std::string_view bytes) override {
        written_ += bytes.size();
        if (written_ > limit_) throw WriteError("No space left on device");
    }
    void Close() override {}

private:
    std::size_t limit_;
    std::size_t written_ = 0;
};

TEST(RovaGzipSink, FailureBeneathReachesTheWriter) {
    std::mt19937 rng(1);
    std::string noise(1 << 20, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    // Fails while compressing (on a later Write or on Close) ...
    {
        FailingSink under(100000);
        GzipSink gz(under);
        EXPECT_THROW(
            {
                for (int i = 0; i < 8; ++i) gz.Write(noise);
                gz.Close();
            },
            WriteError);
    }
    // ... and on Close when all fits into one piece.
    {
        FailingSink under(20);
        GzipSink gz(under);
        gz.Write(noise.substr(0, 1000));
        EXPECT_THROW(gz.Close(), WriteError);
    }
}

}  // namespace
}  // namespace dedevuru
