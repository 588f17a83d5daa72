// The Olex line sources: the plain-text source (line ends, the end of the
// data, progress, lines across read blocks) and the gzip source (lines, the
// line limit, header fields, trailer and damage, ISA-L handing over to zlib,
// batches larger than a small source's first storage), and damaged gzip
// sources through a run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert/formatdrivers.h"
#include "convert/runs.h"
#include "core/io/gzipsource.h"
#include "formats/olex/olexsource.h"
#include "formats/olex/plainsource.h"
#include "core/text/fields.h"
#include "core/io/sink.h"
#include "test_olex_helpers.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

using testing::LinesStartingWith;
using testing::ReadFile;
using testing::SampleOlex;
using testing::ScriptedFrontEnd;
using testing::TempDir;
using testing::WriteFile;

using Strings = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Plain-text line source

struct PlainRead {
    Strings lines;
    Strings progress;
};

PlainRead ReadPlain(const std::string& bytes) {
    TempDir dir;
    std::string path = dir / "src.olx";
    WriteFile(path, bytes);
    ScriptedFrontEnd ui;
    PlainLineSource src(ui);
    src.Open(path);
    PlainRead r;
    while (!src.AtEnd()) {
        r.lines.push_back(src.ReadLine());
        if (r.lines.size() > 100000) break;  // a source that never ends
    }
    r.progress = ui.progress;
    return r;
}

TEST(OlexPlainSource, LineEndsAndTheEndOfData) {
    struct Case {
        std::string bytes;
        Strings lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\n", {"a", ""}},
        {"a\r\n\nb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb\n\r", {"a", "", "b", ""}},
        {" a \r\n", {" a "}},
        {"a\x1A" "b\r\nc", {"a"}},
        {"a\r\n\x1A" "b\r\nc", {"a"}},
        {"\x1A" "a", {}},
        {"a\n\x1A" "b", {"a", ""}},
        {"\r\n\r\n", {"", ""}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(ReadPlain(cases[i].bytes).lines, cases[i].lines) << i;
}

TEST(OlexPlainSource, ProgressOfLfLinesOnly) {
    struct Case {
        std::string bytes;
        Strings progress;
    } cases[] = {
        // LF at 3, 6, 9 of 9: 44.4, 77.8, 111.1.
        {"ab\ncd\nef\n", {"44% processed.", "78% processed.", "Finalising data."}},
        // No final LF: the last percentage stays; 87.5 rounds to 88.
        {"ab\ncd\nef", {"50% processed.", "88% processed."}},
        // 37.5 rounds to 38 and 62.5 to 62 (halves to even).
        {"a\nb\ncdef", {"38% processed.", "62% processed."}},
        // 99.9, 100 and 100.1 round alike and are shown once.
        {std::string(1000, 'x') + "\n\n\n", {"Finalising data."}},
        // The next raw line is measured by its own length; an unchanged
        // percentage is not shown again.
        {"a\nbcd\rabcd\nefghi", {"60% processed."}},
        {"a\r\nb\r\nc\r\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadPlain(c.bytes).progress, c.progress) << c.bytes.substr(0, 12);
}

TEST(OlexPlainSource, LinesAcrossReadBlocks) {
    // Several megabytes: raw lines and LF lines of many lengths cross the
    // read blocks in every way.
    std::string bytes;
    Strings expected;
    uint32_t seed = 12345;
    auto rnd = [&]() { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
    while (bytes.size() < (3u << 20)) {
        std::size_t len = rnd() % 5 == 0 ? rnd() % 300000 : rnd() % 80;
        std::string line(len, static_cast<char>('a' + rnd() % 26));
        bytes += line;
        expected.push_back(line);
        switch (rnd() % 3) {
            case 0: bytes += "\n"; break;
            case 1: bytes += "\r\n"; break;
            default: bytes += "\r"; break;
        }
    }
    bytes += "tail";
    expected.push_back("tail");
    PlainRead r = ReadPlain(bytes);
    // An LF that ends a raw line leaves an empty rest, which is a line too.
    Strings got;
    for (const std::string& l : r.lines)
        if (!l.empty()) got.push_back(l);
    Strings want;
    for (const std::string& l : expected)
        if (!l.empty()) want.push_back(l);
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
}

// ---------------------------------------------------------------------------
// Gzip line source

struct GzipRead {
    Strings lines;
    Strings messages;
    Strings warnings;
    bool headerError = false;
    bool damaged = false;
    bool fellBack = false;  // ISA-L handed the file over to zlib
};

// zlibOnly: inflate with zlib alone; otherwise ISA-L, with zlib taking over
// on anything but a good file.
GzipRead ReadGzip(const std::string& bytes, bool zlibOnly = false) {
    TempDir dir;
    std::string path = dir / "src.gz";
    WriteFile(path, bytes);
    ScriptedFrontEnd ui;
    GzipLineSource src(ui);
    src.ForceZlib(zlibOnly);
    GzipRead r;
    try {
        src.Open(path);
        for (;;) {
            const std::string& l = src.ReadLine();
            if (l.empty()) break;
            r.lines.push_back(l);
        }
        src.Close();
    } catch (const GzipHeaderError&) {
        r.headerError = true;
    } catch (const GzipDamagedError&) {
        r.damaged = true;
    }
    r.fellBack = src.FellBackToZlib();
    r.messages = ui.messages;
    r.warnings = ui.warnings;
    return r;
}

TEST(OlexGzipSource, LinesKeepTheirLf) {
    std::string longLine(10000, 'q');
    GzipRead r = ReadGzip(testing::Gzip("a\n\n \r\n" + longLine + "\nlast"));
    ASSERT_EQ(r.lines.size(), 5u);
    EXPECT_EQ(r.lines[0], "a\n");
    EXPECT_EQ(r.lines[1], "\n");  // not the end of the data
    EXPECT_EQ(r.lines[2], " \r\n");
    EXPECT_TRUE(r.lines[3] == longLine + "\n");  // across several chunks
    EXPECT_EQ(r.lines[4], "last");
    EXPECT_FALSE(r.damaged);
    EXPECT_TRUE(r.messages.empty());
}

// Lines handed out in place are the lines of the data: lines of every length
// up to 300 bytes (LF and CR LF) cross the 4096-byte pieces and the batches,
// with ISA-L and with zlib alone; the expected lines come from cutting the
// text at each LF.
TEST(OlexGzipSource, LinesInPlaceAreTheLinesOfTheData) {
    std::string text;
    Strings expected;
    uint32_t seed = 7;
    while (text.size() < 4 * GzipLineSource::kBatchBytes + 100000) {
        seed = seed * 1103515245u + 12345u;
        std::string line(seed >> 23, static_cast<char>('a' + (seed >> 8) % 26));  // 0 to 511 bytes
        line.resize(line.size() % 301);
        line += (seed & 0x10) ? "\r\n" : "\n";
        expected.push_back(line);
        text += line;
    }
    text += "no line end";
    expected.push_back("no line end");
    const std::string gz = testing::Gzip(text);
    for (bool zlibOnly : {false, true}) {
        TempDir dir;
        const std::string path = dir / "src.gz";
        WriteFile(path, gz);
        ScriptedFrontEnd ui;
        GzipLineSource src(ui);
        src.ForceZlib(zlibOnly);
        src.Open(path);
        Strings got;
        for (std::string_view l = src.ReadLineView(); !l.empty(); l = src.ReadLineView()) got.emplace_back(l);
        src.Close();
        EXPECT_EQ(got.size(), expected.size()) << zlibOnly;
        EXPECT_TRUE(got == expected) << zlibOnly;
    }
}

// The line limit holds in place as well: the line end (LF or CR LF) does
// not count, one byte more ends reading with that line's number.
TEST(OlexGzipSource, LinesInPlaceKeepTheLineLimit) {
    const std::string at(100, 'x');
    struct Case {
        std::string text;
        std::size_t linesRead;
        uint64_t tooLong;  // the line number of the error, 0 for none
    } cases[] = {
        {"a\n" + at + "\n" + at + "\r\nb\n", 4, 0},
        {"a\n" + at + "y\nb\n", 1, 2},
        {"a\nb\n" + at + "\rz\r\n", 2, 3},  // a CR inside the line counts
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir / "src.gz";
        WriteFile(path, testing::Gzip(c.text));
        ScriptedFrontEnd ui;
        GzipLineSource src(ui, 100);
        src.Open(path);
        std::size_t read = 0;
        uint64_t tooLong = 0;
        try {
            while (!src.ReadLineView().empty()) ++read;
        } catch (const LineTooLongError& e) {
            tooLong = e.lineNo();
        }
        src.Abandon();
        EXPECT_EQ(read, c.linesRead) << c.text.substr(0, 8);
        EXPECT_EQ(tooLong, c.tooLong) << c.text.substr(0, 8);
    }
}

TEST(OlexGzipSource, HeaderFields) {
    const std::string data = "Rute x\n3600 300 0 Anker\n";
    const std::string body = testing::RawDeflate(data) + testing::GzipTrailer(data);
    const std::string h = testing::GzipHeader();
    auto flagged = [&](unsigned char flags, const std::string& fields) { return testing::GzipHeader(flags) + fields; };
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"plain header", h + body, true},
        {"extra field", flagged(0x04, std::string("\x03\x00" "abc", 5)) + body, true},
        {"name and comment", flagged(0x18, std::string("name.olx\0comment\0", 17)) + body, true},
        {"everything", flagged(0x1E, std::string("\x01\x00" "Xn\0c\0\x12\x34", 9)) + body, true},
        {"text flag", flagged(0x01, "") + body, true},
        {"empty file", "", false},
        {"nine bytes", h.substr(0, 9), false},
        {"not gzip", "Rute x\n3600 300 0 Anker\n", false},
        {"method 7", std::string("\x1F\x8B\x07", 3) + h.substr(3) + body, false},
        {"reserved flag 5", flagged(0x20, "") + body, false},
        {"reserved flag 7", flagged(0x80, "") + body, false},
        {"extra field cut", flagged(0x04, std::string("\x10\x00" "abc", 5)), false},
        {"extra length cut", flagged(0x04, std::string("\x10", 1)), false},
        {"name cut", flagged(0x08, "name.olx"), false},
        {"comment cut", flagged(0x10, "comment"), false},
        {"header CRC cut", flagged(0x02, "\x12"), false},
    };
    for (const Case& c : cases) {
        for (bool zlibOnly : {false, true}) {
            GzipRead r = ReadGzip(c.bytes, zlibOnly);
            EXPECT_EQ(r.headerError, !c.valid) << c.what << " zlib only " << zlibOnly;
            if (c.valid) {
                EXPECT_EQ(r.lines, (Strings{"Rute x\n", "3600 300 0 Anker\n"})) << c.what;
                EXPECT_FALSE(r.damaged) << c.what;
                EXPECT_FALSE(r.fellBack) << c.what;
            }
        }
    }
}

TEST(OlexGzipSource, TrailerAndDamage) {
    const std::string data = "Rute x\n3600 300 0 Anker\n3601 300 0 Anker\n";
    const std::string deflated = testing::RawDeflate(data);
    const std::string good = testing::GzipHeader() + deflated + testing::GzipTrailer(data);
    std::string badCrc = good;
    badCrc[good.size() - 8] ^= 1;
    std::string badLen = good;
    badLen[good.size() - 1] ^= 1;
    std::string badData = good;
    for (std::size_t i = 12; i < 20 && i < good.size() - 8; ++i) badData[i] = static_cast<char>(0xFF);
    struct Case {
        const char* what;
        std::string bytes;
        bool damaged;
        bool message;  // a "Decompress Error" message
    } cases[] = {
        {"good", good, false, false},
        {"wrong CRC", badCrc, true, false},
        {"wrong length", badLen, true, false},
        {"trailer cut", good.substr(0, good.size() - 3), true, false},
        {"trailer missing", good.substr(0, good.size() - 8), true, false},
        {"deflate data cut", good.substr(0, 14), true, false},
        {"deflate data damaged", badData, true, true},
    };
    for (const Case& c : cases) {
        for (bool zlibOnly : {false, true}) {
            GzipRead r = ReadGzip(c.bytes, zlibOnly);
            EXPECT_EQ(r.damaged, c.damaged) << c.what << " zlib only " << zlibOnly;
            EXPECT_FALSE(r.headerError) << c.what;
            // Only damage hands a file from ISA-L over to zlib.
            EXPECT_EQ(r.fellBack, GzipLineSource::HasIsal() && c.damaged && !zlibOnly) << c.what << " zlib only " << zlibOnly;
            if (c.message) {
                ASSERT_EQ(r.messages.size(), 1u) << c.what;
                EXPECT_EQ(r.messages[0].rfind("Decompress Error ", 0), 0u) << r.messages[0];
                EXPECT_GT(r.messages[0].size(), 17u) << c.what;
            } else {
                EXPECT_TRUE(r.messages.empty()) << c.what;
            }
            // Whatever is read from damaged data are whole lines of the original.
            for (const std::string& l : r.lines) EXPECT_NE(data.find(l), std::string::npos) << c.what;
        }
    }
}

// A file of several members is one stream of lines, as gzip -dc gives it:
// a line may go on into the next member, and each trailer is checked.
// Zero bytes after the last member are ignored with a warning; other bytes
// there may be a member whose header was damaged: the file is damaged.
TEST(OlexGzipSource, EveryMemberIsRead) {
    const std::string a = testing::Gzip("Rute x\n3600 300 0 An");
    const std::string b = testing::Gzip("ker\n3601 300 0 Anker\n");
    const Strings both = {"Rute x\n", "3600 300 0 Anker\n", "3601 300 0 Anker\n"};
    std::string badCrc = b;
    badCrc[b.size() - 8] ^= 1;
    const std::string h = testing::GzipHeader();
    struct Case {
        const char* what;
        std::string bytes;
        Strings lines;
        bool damaged;
        bool warning;  // trailing garbage
    } cases[] = {
        {"two members", a + b, both, false, false},
        {"an empty member between", a + testing::Gzip("") + b, both, false, false},
        {"garbage after the last", a + b + "garbage\n3602 300 0 Anker\n", both, true, false},
        {"a lone signature byte after", a + b + "\x1F", both, true, false},
        {"zeros, then another byte", a + b + std::string(3000, '\0') + "x", both, true, false},
        {"zero padding after the last", a + b + std::string(3000, '\0'), both, false, true},
        {"the second trailer wrong", a + badCrc, both, true, false},
        {"the second member cut", a + b.substr(0, 12), {"Rute x\n"}, true, false},
        // A line that would go on into a member that fails is not handed out.
        {"the second header cut", a + h.substr(0, 6), {"Rute x\n"}, true, false},
        {"the second header bad", a + h.substr(0, 3) + "\xE0" + h.substr(4) + b.substr(10), {"Rute x\n"}, true,
         false},
        {"bytes after a line without its end", a + "garbage", {"Rute x\n"}, true, false},
    };
    for (const Case& c : cases) {
        for (bool zlibOnly : {false, true}) {
            GzipRead r = ReadGzip(c.bytes, zlibOnly);
            EXPECT_EQ(r.lines, c.lines) << c.what << " zlib only " << zlibOnly;
            EXPECT_EQ(r.damaged, c.damaged) << c.what << " zlib only " << zlibOnly;
            EXPECT_FALSE(r.headerError) << c.what;
            EXPECT_EQ(r.warnings.size(), c.warning ? 1u : 0u) << c.what << " zlib only " << zlibOnly;
        }
    }
}

// Members larger than a batch, damage deep in the second: ISA-L hands over
// to zlib, which starts on that member, not on the first.
TEST(OlexGzipSource, LateDamageInALaterMember) {
    auto lines = [](std::size_t from, std::size_t n) {
        std::string text;
        for (std::size_t i = from; i < from + n; ++i) text += std::to_string(100000 + i) + " 300 0 Anker\n";
        return text;
    };
    const std::size_t n = 2 * GzipLineSource::kBatchBytes / 19;  // two batches a member
    const std::string first = testing::Gzip(lines(0, n));
    std::string second = testing::Gzip(lines(n, n));
    for (std::size_t i = second.size() / 2; i < second.size() / 2 + 16; ++i) second[i] = static_cast<char>(second[i] ^ 0xA5);
    GzipRead fast = ReadGzip(first + second);
    GzipRead zlib = ReadGzip(first + second, true);
    EXPECT_EQ(fast.fellBack, GzipLineSource::HasIsal());
    EXPECT_TRUE(fast.damaged && zlib.damaged);
    ASSERT_GE(fast.lines.size(), n);
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(fast.lines[i], std::to_string(100000 + i) + " 300 0 Anker\n") << i;
    EXPECT_TRUE(fast.lines == zlib.lines);
    EXPECT_EQ(fast.messages, zlib.messages);
}

// Damage far into a file: ISA-L has handed out several batches when it meets
// it, and zlib, inflating anew, must go on exactly where it stopped.
TEST(OlexGzipSource, LateDamageGoesOnWithZlibWhereIsalStopped) {
    std::string data;
    const std::size_t n = 6 * GzipLineSource::kBatchBytes / 19 + 1000;  // over six batches
    for (std::size_t i = 0; i < n; ++i) data += std::to_string(100000 + i) + " 300 0 Anker\n";  // 19 bytes a line
    ASSERT_GT(data.size(), 6 * GzipLineSource::kBatchBytes);
    const std::string deflated = testing::RawDeflate(data);
    const std::string good = testing::GzipHeader() + deflated + testing::GzipTrailer(data);
    std::string badCrc = good;
    badCrc[good.size() - 6] ^= 0x10;
    std::string damaged = good;
    const std::size_t at = 10 + deflated.size() * 3 / 4;
    for (std::size_t i = at; i < at + 16; ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0xA5);
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t minLines, maxLines;  // lines of the original read
        bool exact;  // nothing else is read (damaged data may inflate to other text before it fails)
    } cases[] = {
        {"wrong CRC: every line is read, then the trailer fails", badCrc, n, n, true},
        {"cut in the last quarter: whole pieces before the cut", good.substr(0, at), n / 2, n - 1, true},
        {"damaged in the last quarter", damaged, n / 2, n - 1, false},
    };
    for (const Case& c : cases) {
        GzipRead fast = ReadGzip(c.bytes);
        GzipRead zlib = ReadGzip(c.bytes, true);
        EXPECT_EQ(fast.fellBack, GzipLineSource::HasIsal()) << c.what;
        EXPECT_TRUE(fast.damaged && zlib.damaged) << c.what;
        std::size_t same = 0;  // leading lines of the original
        while (same < fast.lines.size() && fast.lines[same] == std::to_string(100000 + same) + " 300 0 Anker\n") ++same;
        EXPECT_GE(same, c.minLines) << c.what;
        EXPECT_LE(same, c.maxLines) << c.what;
        if (c.exact) {
            EXPECT_EQ(same, fast.lines.size()) << c.what;
            EXPECT_TRUE(fast.messages.empty()) << c.what;
        }
        // And exactly what zlib alone reads and says.
        EXPECT_TRUE(fast.lines == zlib.lines) << c.what;
        EXPECT_EQ(fast.messages, zlib.messages) << c.what;
    }
}

// A small source in memory that inflates to several batches: a batch's
// storage starts small and doubles while inflating fills it, and the lines
// are still the data's, byte for byte, in place or across pieces, with
// ISA-L and with zlib alone; cut short, it ends after whole lines of the
// data, as with zlib alone.
TEST(OlexGzipSource, SmallSourceOfSeveralBatchesReadsByteExact) {
    std::string text;
    Strings expected;
    for (std::size_t i = 0; text.size() < 3 * GzipLineSource::kBatchBytes + 5000; ++i) {
        // Forty lines over and over: the source compresses to a few KiB.
        std::string line = std::to_string(3600 + i % 40) + std::string(1 + i % 20, ' ') + "300 0 Anker";
        line += (i % 40 < 17) ? "\r\n" : "\n";
        expected.push_back(line);
        text += line;
    }
    const std::string gz = testing::Gzip(text);
    ASSERT_LT(gz.size(), GzipLineSource::kBatchBytes / 16);  // storage far smaller than a batch to start with
    auto read = [](const std::string& bytes, bool zlibOnly) {
        ScriptedFrontEnd ui;
        GzipLineSource src(ui);
        src.ForceZlib(zlibOnly);
        GzipRead r;
        src.OpenBytes(bytes, "src.gz");
        for (std::string_view l = src.ReadLineView(); !l.empty(); l = src.ReadLineView()) r.lines.emplace_back(l);
        try {
            src.Close();
        } catch (const GzipDamagedError&) {
            r.damaged = true;
        }
        r.messages = ui.messages;
        return r;
    };
    for (bool zlibOnly : {false, true}) {
        const GzipRead r = read(gz, zlibOnly);
        EXPECT_FALSE(r.damaged) << zlibOnly;
        EXPECT_EQ(r.lines.size(), expected.size()) << zlibOnly;
        EXPECT_TRUE(r.lines == expected) << zlibOnly;
    }
    const std::string cut = gz.substr(0, gz.size() * 2 / 3);
    const GzipRead fast = read(cut, false);
    const GzipRead zlib = read(cut, true);
    EXPECT_TRUE(fast.damaged && zlib.damaged);
    EXPECT_GT(fast.lines.size(), expected.size() / 3);
    ASSERT_LT(fast.lines.size(), expected.size());
    for (std::size_t i = 0; i < fast.lines.size(); ++i) ASSERT_EQ(fast.lines[i], expected[i]) << i;
    EXPECT_TRUE(fast.lines == zlib.lines);
    EXPECT_EQ(fast.messages, zlib.messages);
}


// ---------------------------------------------------------------------------
// Damaged gzip sources through a run, with each inflater: a cut anywhere and
// a flipped byte anywhere end as a failure of the source, with what was read
// before it delivered, or as the undamaged result.

const std::string kDamaged = "The gzip file is damaged or cut short:\r\n";
const std::string kNotGzip = "Not a valid gzip file:\r\n";

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// An Olex-to-ROVA run with the inflater chosen.
struct Runner {
    Runner(Inflater inflater, bool overwrite = false) {
        ctx.limits.Inflate = inflater;
        ctx.convert.OverwriteAll = overwrite;
    }
    ScriptedFrontEnd ui;
    FixedClock clock{0};
    Context ctx{ui, clock};
    int32_t operator()(const std::string& source, const std::string& target) {
        return OlexToRova(ctx, source, target).code;
    }
};

class GzipDamage : public ::testing::TestWithParam<Inflater> {};

TEST_P(GzipDamage, CutsAreReported) {
    TempDir dir;
    const std::string content = SampleOlex(25);
    const std::string gz = testing::Gzip(content);
    ASSERT_GT(content.size(), 2 * 4096u);
    std::string src = dir / "cut.gz", target = dir / "out.gps";
    // Every cut in the header, the first deflate bytes and the trailer, and
    // every 11th in between: the places where a cut is handled differently.
    std::vector<std::size_t> cuts;
    for (std::size_t len = 0; len < gz.size(); ++len)
        if (len < 48 || len + 24 >= gz.size() || len % 11 == 0) cuts.push_back(len);
    for (std::size_t len : cuts) {
        WriteFile(src, gz.substr(0, len));
        WriteFile(target, "old");
        Runner run(GetParam(), true);
        int32_t code = run(src, target);
        ASSERT_EQ(code, rc::SourceOpen) << len;
        ASSERT_EQ(run.ui.messages.size(), 1u) << len;
        EXPECT_TRUE(StartsWith(run.ui.messages[0], (len < 10 ? kNotGzip : kDamaged) + src + "\r\n")) << len;
        // The member was never checked: nothing read from it is delivered.
        EXPECT_EQ(ReadFile(target), "old") << len;
    }
    WriteFile(src, gz);
    Runner run(GetParam(), true);
    EXPECT_EQ(run(src, target), rc::OK);
}

TEST_P(GzipDamage, FlippedBytesAreReported) {
    TempDir dir;
    const std::string content = SampleOlex(4);
    const std::string gz = testing::Gzip(content);
    std::string src = dir / "bad.gz", target = dir / "out.gps";
    WriteFile(dir / "good.gz", gz);
    Runner good(GetParam());
    ASSERT_EQ(good(dir / "good.gz", dir / "good.gps"), rc::OK);
    const std::string goodOut = ReadFile(dir / "good.gps");
    int decompressErrors = 0;
    for (std::size_t at = 10; at < gz.size() - 8; ++at) {
        std::string bad = gz;
        bad[at] = static_cast<char>(bad[at] ^ 0x5A);
        WriteFile(src, bad);
        WriteFile(target, "old");
        Runner run(GetParam(), true);
        int32_t code = run(src, target);
        if (code == rc::OK) {
            // Only a change the decompressor never looks at gets through.
            EXPECT_TRUE(ReadFile(target) == goodOut) << at;
            continue;
        }
        // Whatever the damaged data inflates to (bad lines, invented points),
        // the reason is the damage, and the old target stays.
        ASSERT_EQ(code, rc::SourceOpen) << at;
        ASSERT_FALSE(run.ui.messages.empty()) << at;
        const std::string& last = run.ui.messages.back();
        EXPECT_TRUE(StartsWith(last, kDamaged + src + "\r\n")) << at << ": " << last;
        EXPECT_EQ(ReadFile(target), "old") << at;
        if (run.ui.messages.size() == 2) {
            EXPECT_EQ(run.ui.messages[0].rfind("Decompress Error ", 0), 0u) << at;
            EXPECT_TRUE(EndsWith(run.ui.messages[0], "\r\n" + src)) << at;  // names the file
            ++decompressErrors;
        }
        EXPECT_LE(run.ui.messages.size(), 2u) << at;
    }
    EXPECT_GT(decompressErrors, 0);
}

INSTANTIATE_TEST_SUITE_P(Inflaters, GzipDamage, ::testing::Values(Inflater::Fastest, Inflater::Zlib),
                         [](const ::testing::TestParamInfo<Inflater>& p) {
                             return std::string(p.param == Inflater::Zlib ? "ZlibAlone" : "Fastest");
                         });

}  // namespace
}  // namespace dedevuru

namespace dedevuru {
namespace {

// ---------------------------------------------------------------------------
// The Olex source every run and the summary read through: how each way a
// reading ends comes back.

struct CountingSink : PointSink {
    void BeginRoute(std::string_view) override {}
    void RetitleRoute(std::string_view) override {}
    void Waypoint(const PointRecord&) override { ++points; }
    void BeginTrack(std::string_view) override {}
    void RenameTrack(std::string_view) override {}
    void TrackPoint(const PointRecord&) override { ++points; }
    int points = 0;
};

TEST(OlexSourceRead, EveryEnd) {
    const std::string gz = testing::Gzip(SampleOlex(2));
    struct Case {
        const char* what;
        std::string name;
        std::string bytes;
        int32_t maxPoints;
        RunStatus status;
        int32_t code;
        std::string reason;  // its start
        uint64_t line;
        std::string message;  // its start; empty for a result that is no failure
        bool keepable;
    } cases[] = {
        {"plain", "a.olx", SampleOlex(2), 999, RunStatus::Success, rc::OK, "", 0, "", true},
        {"gzip by name", "a.GZ", gz, 999, RunStatus::Success, rc::OK, "", 0, "", true},
        {"unknown symbol", "a.olx", "Rute R\n3600 300 1262304000 Nosuch\n", 999, RunStatus::Notice,
         rc::SymbolsUnrecognised, "", 0, "", true},
        {"Rutetype Strek before a track", "a.olx", "Rutetype Strek\nRute R\n3600 300 1262304000 Anker\n", 999,
         StatusOfCode(rc::SourceFormat), rc::SourceFormat, "a \"Rutetype Strek\" line before any track", 0, "", true},
        {"waypoint limit", "a.olx", SampleOlex(2), 3, StatusOfCode(rc::TooManyWaypoints), rc::TooManyWaypoints,
         "more than 3 waypoints", 8, "", true},
        {"bad line", "a.olx", "Rute R\n3600 x 1262304000 Anker\n", 999, RunStatus::SourceDamaged, rc::SourceOpen,
         "line 2: ", 2, "Error in the file:\r\na.olx\r\nline 2: ", true},
        {"gzip name, plain bytes", "a.gz", SampleOlex(1), 999, RunStatus::SourceDamaged, rc::SourceOpen, "", 0,
         "Not a valid gzip file:\r\na.gz\r\n", true},
        {"gzip cut in its trailer", "a.gz", gz.substr(0, gz.size() - 3), 999, RunStatus::SourceDamaged,
         rc::SourceOpen, "", 0, "The gzip file is damaged or cut short:\r\na.gz\r\n", false},
    };
    for (const Case& c : cases) {
        ScriptedFrontEnd ui;
        FixedClock clock{0};
        Context ctx{ui, clock};
        ctx.limits.MaxPoints = c.maxPoints;
        OlexSource source(OlexReadOptionsOf(ctx), ctx.ui);
        ASSERT_TRUE(source.Open(c.name, c.bytes).ok()) << c.what;
        CountingSink sink;
        const RunResult r = source.Read(sink);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(r.reason.substr(0, c.reason.size()), c.reason) << c.what << ": " << r.reason;
        EXPECT_EQ(r.line, c.line) << c.what;
        EXPECT_EQ(source.FailureMessage().substr(0, c.message.size()), c.message) << c.what;
        EXPECT_EQ(source.FailureMessage().empty(), c.message.empty()) << c.what;
        EXPECT_EQ(source.Keepable(), c.keepable) << c.what;
        EXPECT_TRUE(ui.messages.empty()) << c.what;
    }
}

// Points of a damaged gzip member never reach a target, whatever its format.
TEST(OlexSourceRead, DamagedGzipDeliversNothing) {
    TempDir dir;
    const std::string gz = testing::Gzip(SampleOlex(25));
    const std::string src = dir / "cut.gz";
    WriteFile(src, gz.substr(0, gz.size() - 3));
    for (const char* target : {"out.gps", "out.gpx"}) {
        WriteFile(dir / target, "old");
        ScriptedFrontEnd ui;
        FixedClock clock{0};
        Context ctx{ui, clock};
        ctx.convert.OverwriteAll = true;
        const RunResult r = std::string(target) == "out.gps" ? OlexToRova(ctx, src, dir / target)
                                                             : OlexToGpx(ctx, src, dir / target);
        EXPECT_EQ(r.status, RunStatus::SourceDamaged) << target;
        EXPECT_EQ(ReadFile(dir / target), "old") << target;
    }
}

}  // namespace
}  // namespace dedevuru
