// The ROVA reader: separators, header checks, settings, column layouts and
// record lines, and the state it keeps across lines and files.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "convert/formatdrivers.h"
#include "core/text/fields.h"
#include "core/io/sink.h"
#include "formats/olex/olexwriter.h"
#include "formats/rova/rovareader.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

using testing::ScriptedFrontEnd;

// Drives one RovaReader by hand, line by line, with the OlexWriter's output caught in a string.
// Members initialize in the order they stand: ctx needs ui and clock, writer needs sink and ctx,
// and the reader needs options, clock and writer, so a new member belongs after the ones it uses.
struct ReaderFixture : ::testing::Test {
    ScriptedFrontEnd ui;
    // Times are day counts here: Unix seconds divided by 86400, plus 25569, the day number of
    // 1970-01-01. The fixed value keeps results the same from run to run.
    FixedClock clock{1700000000 / 86400.0 + 25569};
    Context ctx{ui, clock};
    StringSink sink;
    OlexWriter writer{sink, OlexWriteOptionsOf(ctx), ctx.clock};
    RovaReadOptions options = RovaReadOptionsOf(ctx);
    // Held in an optional so that Remake can destroy the reader and build another in the same
    // storage, which the reference below then refers to.
    std::optional<RovaReader> made{std::in_place, options, clock, writer};
    RovaReader& reader = *made;

    // A fresh reader with the options as they are now.
    void Remake() { made.emplace(options, clock, writer); }

    // Every line, then the text written so far.
    std::string Feed(std::initializer_list<std::string> lines) {
        // Exceptions are not caught, so a line that is refused ends the test that fed it. The
        // result is all the text since the fixture was made, not just that of this call.
        for (const std::string& l : lines) reader.ProcessRovaLine(l);
        writer.Flush();
        return sink.data();
    }
    int Blocks() {
        writer.Flush();
        int n = 0;
        // Stepping p one past each hit lets the next search move on. Waypoint blocks carry 512
        // while track blocks carry 2048, so tracks are not counted.
        for (std::size_t p = 0; (p = sink.data().find("Plottsett 512", p)) != std::string::npos; ++p) ++n;
        return n;
    }
    // Goes straight to ParseRecordLine, without ProcessRovaLine. The record is new for each call,
    // but reader.Memory stays as the previous call left it, so the order of Record calls within a
    // test matters.
    PointRecord Record(const std::string& line) {
        PointRecord rec;
        reader.ParseRecordLine(line, LineSeparator(line), rec);
        return rec;
    }
    // The code of the failure the line raises, rc::OK when the line passes.
    int32_t CodeOf(const std::string& line) {
        // Only a RunFailure becomes a code. Any other exception leaves this method and fails the
        // test, so a wrong kind of error cannot pass for a result.
        try {
            reader.ProcessRovaLine(line);
        } catch (const RunFailure& e) {
            return e.code();
        }
        return rc::OK;
    }
};

TEST(RovaLineSeparator, FromTheFirstFourCharacters) {
    EXPECT_EQ(LineSeparator("W,a\tb"), '\t');  // a tab wins over a comma
    EXPECT_EQ(LineSeparator("W\t,x"), '\t');
    EXPECT_EQ(LineSeparator("W,ab"), ',');
    EXPECT_EQ(LineSeparator("W ab,c"), ' ');  // the comma is fifth
    EXPECT_EQ(LineSeparator("W"), ' ');
    EXPECT_EQ(LineSeparator(""), ' ');
}

// A word after the leading F gives at most one layout letter, and the letters stand in column
// order. For "F Lat Duration Lon" the result is K for Lat, then C for the comment, which takes the
// rest of the line, so Lon adds nothing.
TEST(RovaFieldLayout, HeaderWordsTable) {
    struct Case {
        const char* line;
        const char* layout;
        int32_t symbolWidth;
        char valueKind;
    } cases[] = {
        {"F ID-------- Latitude      Longitude      Symbol---------- Date       Time     Comment", "IKLSDTC", 16, ' '},
        {"F Latitude        Longitude    Date       Time     S Comment", "KLDTQC", 0, ' '},
        {"F ID Latitude Longitude S Unknown Comment", "IKLQ", 0, ' '},
        {"F ID-------- Latitude      Longitude      Symbol----------", "IKLS", 16, ' '},
        {"F Ident Lat Lon Alt Depth Date Time Comment", "IKLhDTC", 0, ' '},
        {"F Name Description", "n", 0, ' '},
        {"F ID Duration X", "IT", 0, ' '},
        {"F Lat Duration Lon", "KC", 0, ' '},       // "DU" after anything but ident: the comment
        {"F Lat Lon Sequence Legend Lon", "KLC", 0, ' '},
        {"F Zone Mh Easting Northing Legend Lat", "ZZENG", 0, ' '},
        {"F Hrate", "+", 0, 'H'},
        {"F Hdop", "+", 0, 'E'},
        {"F Height", "+", 0, 'B'},
        {"F Temp", "+", 0, 'T'},
        {"F Dist", "+", 0, 'X'},
        {"F Symbol Sym", "SS", 3, ' '},             // the last symbol word sets the width
        {"F Avg Acc Abe Bx Box Cl Cc Col D Def Dx El Eq Fi Fx Hx Nav Nx O Pr Px Run Rn T Tx V Wi Wa Wx Y Z",
         "A$!b}RU{M%DVEfFHnNOX~%#MOVwpWyZ", 0, ' '},
        {"F Speed Stop Signal", "vYP", 0, ' '},
        {"F ? 1 Lx Mx Rx", "", 0, ' '},             // words that give no letter
        {"F", "", 0, ' '},
    };
    for (const Case& c : cases) {
        RovaReaderMemory mem;
        mem.IdentWidth = 6;
        // An impossible starting width shows that the parse sets the width anew: lines without a
        // symbol word must come out as 0. "Symbol----------" gives 16, the length of the word with
        // its dashes.
        mem.SymbolWidth = 99;
        EXPECT_EQ(ParseFieldLayout(mem, c.line), c.layout) << c.line;
        EXPECT_EQ(mem.SymbolWidth, c.symbolWidth) << c.line;
        // The enum's values are the characters in the table, so the cast compares them directly; a
        // blank means that no value column was named.
        EXPECT_EQ(static_cast<char>(mem.ValueKind), c.valueKind) << c.line;
    }
}

// The ident width is the length of the header word, dashes included: "ID--------" gives 10, and
// the later "ID" of 2 does not shrink it. The same memory is used throughout, since the test is
// about what survives from one F line to the next.
TEST(RovaFieldLayout, IdentWidthEqualsAndLongLines) {
    RovaReaderMemory mem;
    mem.IdentWidth = 6;
    ParseFieldLayout(mem, "F ID-------- Latitude");
    EXPECT_EQ(mem.IdentWidth, 10);
    ParseFieldLayout(mem, "F ID Latitude");
    EXPECT_EQ(mem.IdentWidth, 10);  // never lowered
    EXPECT_FALSE(mem.HasEquals);
    EXPECT_EQ(ParseFieldLayout(mem, "F I = Lat"), "I=K");
    EXPECT_TRUE(mem.HasEquals);

    std::string many = "F";
    for (int i = 0; i < 500; ++i) many += " Lat";
    EXPECT_EQ(ParseFieldLayout(mem, many), std::string(500, 'K'));
    // Words that give no letter take no room either: after 500 of them the comment column is still
    // found.
    std::string unknown = "F";
    for (int i = 0; i < 500; ++i) unknown += " Xyz";
    EXPECT_EQ(ParseFieldLayout(mem, unknown + " Comment"), "C");
}

// The optional columns are put in before the closing C, because the comment column takes whatever
// remains of the line and nothing could be read after it. A track line has no default of its own.
TEST(RovaDefaultLayout, GrowsWithWhatWasSeen) {
    RovaReaderMemory mem;
    EXPECT_EQ(DefaultLayout(mem, 'W'), "IKLMOC");
    EXPECT_EQ(DefaultLayout(mem, 'T'), "");
    mem.HasValue = mem.HasDateTime = mem.HasEquals = true;
    EXPECT_EQ(DefaultLayout(mem, 'W'), "IKLMO+DT=C");
}

// One reader takes all the lines, so a refusal must not spoil the check of the next one. The match
// differs by word: "rova" and "lat lon" pass in lower case, but "wgs 84" and "dm" do not. Words
// must match whole, so ROVAX and LATITUDE are refused.
TEST_F(ReaderFixture, HeaderChecks) {
    struct Case {
        const char* line;
        int32_t code;
    } cases[] = {
        {"I  rova 5.12", rc::OK},
        {"I  ROVAX", rc::NotRova},
        {"I,ROVA,5.12", rc::NotRova},  // "I" lines keep their commas
        {"I", rc::NotRova},
        {"M E               WGS 84 100  0.0000000E+00  0.0000000E+00 0 0 0", rc::OK},
        {"M   WGS84", rc::OK},
        {"M,E,WGS 84", rc::OK},
        {"M               wgs 84", rc::NotWgs84},
        {"M E                         WGS 84", rc::NotWgs84},  // not within columns 5 to 24
        {"M", rc::NotWgs84},
        {"U  LAT LON DM", rc::OK},
        {"U  lat lon DMS", rc::OK},
        {"U\tLAT\tLON\tDEG", rc::OK},
        {"U  LAT LON dm", rc::NotLatLon},
        {"U  UTM", rc::NotLatLon},
        {"U  LATITUDE LONGITUDE DM", rc::NotLatLon},
        {"U", rc::NotLatLon},
        {"x anything", rc::OK},
        {"6 anything", rc::OK},
    };
    for (const Case& c : cases) EXPECT_EQ(CodeOf(c.line), c.code) << c.line;
    // The ident width of 6 comes from the accepted "I" line; before one is seen the width is 0.
    EXPECT_EQ(reader.Memory.IdentWidth, 6);
    EXPECT_EQ(sink.data(), "");
}

TEST_F(ReaderFixture, Settings) {
    // The setting's name is matched without regard to case, and blanks around the equals sign and
    // the value do not count.
    Feed({"S SymbolSet=20", "S  Symbolset = 20 "});
    EXPECT_TRUE(reader.Notices.empty());
    Feed({"S SymbolSet=21", "S,SymbolSet=x"});
    // One notice per offending line, repeats included. The reader only collects them in Notices;
    // the front end has received no warning at this point.
    EXPECT_EQ(reader.Notices, (std::vector<std::string>(2, "Symbol Set in file is not Olex Symbol Set.")));
    EXPECT_TRUE(ui.warnings.empty());

    Feed({"S DateFormat=MM/DD/YY extra"});
    // The value ends at the first blank and is stored in lower case, so " extra" is dropped.
    EXPECT_EQ(reader.Memory.DateFormat, "mm/dd/yy");
    Feed({"S Timezone=-03:30"});
    // The sign covers hours and minutes together: -(3 * 60 + 30) is -210, not -150.
    EXPECT_EQ(reader.TzMinutes, -210);
    Feed({"S\tTimeZone=+01:00"});
    EXPECT_EQ(reader.TzMinutes, 60);
    Feed({"S Timezone=abc"});
    // A zone that cannot be read sets the offset to 0 instead of leaving the 60 of the line
    // before.
    EXPECT_EQ(reader.TzMinutes, 0);
    Feed({"S DateFormat", "S Precision=H", "S Timezone"});  // no "=": nothing happens
    EXPECT_EQ(reader.Memory.DateFormat, "mm/dd/yy");
}

TEST_F(ReaderFixture, DelimitedAndFixedColumns) {
    PointRecord a = Record("W,WPT1,N5830.500,E01005.250");
    EXPECT_EQ(a.Ident, "WPT1");
    EXPECT_EQ(a.LatText, "N5830.500");
    EXPECT_EQ(a.LonText, "E01005.250");
    EXPECT_EQ(reader.Memory.FieldLayout, "IKLMOC");  // the default layout is stored

    PointRecord b = Record("W,WPT1,,N5830.500,E01005.250,m,o,A comment,  with blanks  ");
    // Two commas in a row count as one separator, so the empty field does not push the latitude
    // into the wrong column. The comment, by contrast, is kept as it stands, with its own commas
    // and blanks.
    EXPECT_EQ(b.LatText, "N5830.500");
    EXPECT_EQ(b.Comment, "A comment,  with blanks  ");

    // No "I" line and no ident word yet: the ident column has width 0.
    PointRecord c = Record("W WPT1 N5830.500 E01005.250");
    EXPECT_EQ(c.Ident, "");
    EXPECT_EQ(c.LatText, "N5830.500");

    reader.Memory.IdentWidth = 6;
    PointRecord d = Record("W ABCDEFGHIJ N58 E10 m o  Comment ");
    // The ident is cut to 6 characters and the rest of the word, GHIJ, is skipped, so the latitude
    // still starts at the next word.
    EXPECT_EQ(d.Ident, "ABCDEF");
    EXPECT_EQ(d.LatText, "N58");
    EXPECT_EQ(d.Comment, "Comment ");

    PointRecord e = Record("W,X,12345678901234567890,E10");
    EXPECT_EQ(e.LatText, "1234567890123456");  // capacity 16
    // The text is cut to its first 16 characters, and since those make no position the latitude
    // stays 0.
    EXPECT_EQ(e.Lat, 0);
}

TEST_F(ReaderFixture, TrackLinesAndTheNewTrackColumns) {
    // No layout in force: a track line reads no column.
    PointRecord none = Record("T N58 E10 1");
    EXPECT_EQ(none.LatText, "");
    EXPECT_EQ(reader.Memory.FieldLayout, "");

    // The two new-track columns differ in strictness: under Q a text that is no number, or no
    // field at all, gives 0, while under P such a text throws. Both keep the low 8 bits, so 257
    // becomes 1 and -1 becomes 255.
    reader.Memory.FieldLayout = "KLQ";
    EXPECT_EQ(Record("T N58 E10 1").NewTrk, 1);
    EXPECT_EQ(Record("T N58 E10 257").NewTrk, 1);  // low 8 bits
    EXPECT_EQ(Record("T N58 E10 yes").NewTrk, 0);
    EXPECT_EQ(Record("T N58 E10").NewTrk, 0);
    reader.Memory.FieldLayout = "KLP";
    EXPECT_EQ(Record("T N58 E10 -1").NewTrk, 255);
    EXPECT_THROW(Record("T N58 E10 yes"), ConversionError);

    // A waypoint line stores the default layout, which track lines then use.
    reader.Memory.FieldLayout = "";
    reader.Memory.IdentWidth = 6;
    Record("W A      N1 E1");
    EXPECT_EQ(Record("T B      N58 E10 m o Name").LatText, "N58");
}

TEST_F(ReaderFixture, ValueColumn) {
    // HasValue is kept apart from Value because the number alone does not tell: a distance of "--"
    // gives 1e25 without setting it, while "#5" as a temperature gives 1e25 and sets it. A decimal
    // comma is accepted, as "1,5" shows.
    struct Case {
        RovaValueKind kind;
        const char* field;
        float value;
        bool hasValue;
    } cases[] = {
        {RovaValueKind::HeartRate, "12.5", 12.5f, true}, {RovaValueKind::HeartRate, "0", 0, false},       {RovaValueKind::HeartRate, "#", 0, false},   {RovaValueKind::Temperature, "#5", 1e25f, true},
        {RovaValueKind::Hdop, "1,5", 1.5f, true},   {RovaValueKind::Height, "1e40", 0, true},     {RovaValueKind::Distance, "--", 1e25f, false},
        {RovaValueKind::Distance, "#", 1e25f, false},   {RovaValueKind::Distance, "5", 0, true},        {RovaValueKind::Distance, "anything", 0, true},
    };
    for (const Case& c : cases) {
        // HasValue stays set once a line has set it, so each case starts from an empty memory.
        reader.Memory = RovaReaderMemory{};
        reader.Memory.ValueKind = c.kind;
        reader.Memory.FieldLayout = "+K";
        PointRecord rec = Record(std::string("W    ") + c.field + " N58");
        // 1e40 is beyond the range of a float, whose largest value is about 3.4e38, and ends up
        // infinite. The table's 0 is not used for this row.
        if (c.kind == RovaValueKind::Height) {
            EXPECT_TRUE(std::isinf(rec.Value)) << c.field;
        } else {
            EXPECT_EQ(rec.Value, c.value) << static_cast<char>(c.kind) << " " << c.field;
        }
        EXPECT_EQ(reader.Memory.HasValue, c.hasValue) << static_cast<char>(c.kind) << " " << c.field;
        EXPECT_EQ(rec.LatText, "N58");
    }
    reader.Memory.ValueKind = RovaValueKind::HeartRate;
    reader.Memory.HasValue = false;
    reader.Memory.FieldLayout = "+K";
    // The same "--" that a distance column lets through is an error in a heart-rate column.
    EXPECT_THROW(Record("W -- N58"), ConversionError);
    // An empty value column (only separators left) carries no value.
    reader.Memory.FieldLayout = "K+";
    PointRecord empty = Record("W,N58,,,");
    EXPECT_EQ(empty.Value, 0);
    EXPECT_FALSE(reader.Memory.HasValue);
}

TEST_F(ReaderFixture, HeightZoneAndDateColumns) {
    reader.Memory.FieldLayout = "KLH";
    EXPECT_NEAR(Record("W N58 E10 -").Lat, static_cast<double>(58 * DegToRad), 1e-12);  // a height that is no number keeps the position
    EXPECT_NE(Record("W N58 E10 12.5").Lat, 0);
    reader.Memory.FieldLayout = "KLh";
    EXPECT_NE(Record("W N58 E10 -").Lat, 0);  // this height column is never checked
    reader.Memory.FieldLayout = "ZKL";
    // Lat is in radians, where a pole is at about 1.5708, so a zone that is no number leaves a
    // value no real latitude can have.
    EXPECT_EQ(Record("W # N58 E10").Lat, 3.14159265526);

    reader.Memory.DateFormat = "dd/mm/yy";
    reader.Memory.FieldLayout = "vT";
    // A date found in the v column is taken as the record's date, and the T column after it
    // supplies the time. With the time ahead of the date, as in the next record, no time is kept.
    PointRecord v = Record("W 05/11/2004 12:00:00");
    EXPECT_EQ(v.DateText, "05/11/2004");
    EXPECT_EQ(v.TimeText, "12:00:00");
    reader.Memory.FieldLayout = "TvD";
    PointRecord v2 = Record("W 12:00:00 05/11/2004");
    EXPECT_EQ(v2.TimeText, "");
    EXPECT_EQ(v2.Time, 0);  // a date without time
}

TEST_F(ReaderFixture, WaypointLimitAndRoutes) {
    options.MaxPoints = 2;
    Remake();
    reader.Memory.IdentWidth = 6;
    Feed({"W A      N58 E10", "W B      N58 E10"});
    EXPECT_EQ(CodeOf("W C      N58 E10"), rc::TooManyWaypoints);
    // The limit is checked before the point is written, so the third waypoint leaves no trace in
    // the text.
    EXPECT_EQ(Blocks(), 2);
    EXPECT_EQ(sink.data().find("Navn C"), std::string::npos);

    // Waypoint lines after a route line are route points: not converted, not counted.
    options.MaxPoints = 3;
    Remake();
    reader.Memory.IdentWidth = 6;
    Feed({"R 01 Route", "W D      N58 E10", "W E      N58 E10", "W F      N58 E10", "W G      N58 E10"});
    // Four points against a limit of 3 would throw inside Feed if route points counted.
    EXPECT_EQ(reader.WptCount, 0);
    // Remake renews neither the writer nor the sink, so these two blocks are still A and B from
    // the first half; the route points added none.
    EXPECT_EQ(Blocks(), 2);
}

TEST_F(ReaderFixture, StateAcrossLines) {
    reader.Memory.IdentWidth = 6;
    reader.Memory.DateFormat = "dd/mm/yy";
    // A waypoint with date and time shapes later default layouts.
    Feed({"F ID Lat Lon Date Time Comment", "W A      N58 E10 01/01/2010 00:00:00"});
    EXPECT_TRUE(reader.Memory.HasDateTime);
    Feed({"H", "W B      N58 E10 m o 01/01/2010 00:00:00 C"});
    // The H line drops the layout that the F line gave, but not HasDateTime, so the next waypoint
    // gets the default layout with D and T added.
    EXPECT_EQ(reader.Memory.FieldLayout, "IKLMODTC");
    // Positions are written in minutes: 58 degrees is 58 * 60 = 3480 and 10 degrees is 600.
    // 1262304000 is 2010-01-01 00:00:00 in Unix seconds.
    EXPECT_NE(sink.data().find("3480.00000 600.00000 1262304000 Brunsirkel\r\nNavn B\r\nMTekst 0:C."),
              std::string::npos);

    // A line starting with a blank (also one made blank from a separator)
    // forgets the open track's name; lower-case lines are ignored.
    reader.Memory.FieldLayout = "KLQC";
    Feed({"T N58 E10 1 Trip"});
    EXPECT_EQ(writer.TrackName(), "Trip");
    Feed({"t N58 E10 1 Other", "w A N58 E10"});
    EXPECT_EQ(writer.TrackName(), "Trip");
    Feed({",x"});
    EXPECT_EQ(writer.TrackName(), "");
    Feed({"T N58 E10 1 Trip2", " "});
    EXPECT_EQ(writer.TrackName(), "");
}

}  // namespace
}  // namespace dedevuru
