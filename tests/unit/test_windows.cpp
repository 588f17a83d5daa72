// Files and paths as the system spells them. Everywhere: a file name outside
// code page 1252 (UTF-8 in the core's strings) through a whole Convert, and
// targets holding exactly the bytes the writers make (no line-end
// translation). On Windows also: the path rules with drive letters, "\" and
// "/", file lists, batch naming, and the same-file check by file identity.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "convert/driver.h"
#include "convert/runs.h"
#include "core/io/platform.h"
#include "core/io/targetfile.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

namespace fs = std::filesystem;

// The code of opening target, and the file when it may be written.
int32_t OpenTarget(Context& ctx, const std::string& source, const std::string& target,
                   std::unique_ptr<TargetFile>* file) {
    OpenedTarget opened = TargetFile::Open(ctx, source, target);
    *file = std::move(opened.file);
    return opened.result.code;
}
using testing::ReadFile;
using testing::ScriptedFrontEnd;
using testing::TempDir;
using testing::TestData;
using testing::WriteFile;

constexpr double kNow = testing::kTestNow;

// Greek and CJK letters: none of them exists in code page 1252.
const char8_t kForeignStem[] = u8"Fjord-\u0391\u03b8\u03ae\u03bd\u03b1-\u6e2c\u8a66";

std::string Utf8(const std::u8string& s) { return std::string(s.begin(), s.end()); }

// A file written through the standard library's own path conversion, so
// the name does not depend on the code under test.
void WriteNative(const fs::path& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadNative(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

using testing::Job;

TEST(NativeNames, OutsideCodePage1252ThroughABatchConvert) {
    TempDir dir;
    const fs::path folder = fs::path(dir.str());
    const std::u8string stem(kForeignStem);
    fs::create_directory(folder / u8"\u00c5lesund-\u0416");
    WriteNative(folder / (stem + u8".gz"), ReadFile(TestData("olex2rova/routes.gz")));

    // The listing gives the name as UTF-8.
    const std::string pattern = dir.str() + "*.gz";
    EXPECT_EQ(MatchingFiles(pattern), std::vector<std::string>{Utf8(stem + u8".gz")});

    Job job(false);
    job.ctx.settings.BatchMode = true;
    const std::string targetBox = dir.str() + Utf8(u8"\u00c5lesund-\u0416") + "/*.gps";
    ConvertOutcome out = Convert(job.ctx, pattern, targetBox, DefaultRuns());
    EXPECT_EQ(out.text, "1 File Converted OK.");
    EXPECT_TRUE(job.ui.messages.empty());
    const fs::path written = folder / u8"\u00c5lesund-\u0416" / (stem + u8".gps");
    ASSERT_TRUE(fs::is_regular_file(written));
    EXPECT_TRUE(ReadNative(written) == ReadFile(TestData("olex2rova/routes.gps")));

    // And back, ROVA to Olex, with the foreign name as source and target.
    Job back(false);
    WriteNative(folder / (stem + u8".gps"), ReadFile(TestData("rova2olex/writer_example.gps")));
    EXPECT_EQ(RovaToOlex(back.ctx, dir.str() + Utf8(stem + u8".gps"), dir.str() + Utf8(stem + u8".olx")).code, rc::OK);
    EXPECT_TRUE(ReadNative(folder / (stem + u8".olx")) == ReadFile(TestData("rova2olex/writer_example.olx")));
    // Nothing else was left in the folder.
    std::vector<fs::path> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    EXPECT_EQ(names.size(), 4u);
}

// Line ends are what the writers emit: CR LF, and lone LF with Unix line
// ends; stray CR, LF and 1A bytes pass through a target untouched.
TEST(NativeNames, TargetsHoldExactlyTheBytesWritten) {
    TempDir dir;
    const std::string bytes("a\nb\r\nc\rd\x1A\n\r\n\xB0\n", 14);
    {
        ScriptedFrontEnd ui;
        FixedClock clock{kNow};
        Context ctx{ui, clock};
        std::unique_ptr<TargetFile> file;
        ASSERT_EQ(OpenTarget(ctx, dir / "src.gps", dir / "raw.olx", &file), rc::OK);
        file->Sink().Write(bytes);
        file->Commit();
    }
    EXPECT_EQ(ReadFile(dir / "raw.olx"), bytes);

    Job job(false);
    job.ctx.settings.LineEnd = "\n";
    ASSERT_EQ(RovaToOlex(job.ctx, TestData("rova2olex/writer_example.gps"), dir / "unix.olx").code, rc::OK);
    const std::string unix = ReadFile(dir / "unix.olx");
    EXPECT_EQ(unix.find('\r'), std::string::npos);
    EXPECT_EQ(std::count(unix.begin(), unix.end(), '\n'), 23);  // the golden file's 23 lines
}

// A folder whose path is far beyond Windows' classic 260 characters: the
// listing finds the file there (not in a folder cut from its path), a
// single Convert and a batch write their targets, a second run replaces one.
// On Windows also with the path in the \\?\ form.
TEST(LongPaths, ConvertAndListFarBeyond260Characters) {
    TempDir dir;
    const std::string part(100, 'x');
    std::string folder = dir.str();
    for (const char* level : {"a", "b", "c"}) folder += part + level + static_cast<char>(fs::path::preferred_separator);
    ASSERT_GT(folder.size(), 300u);
    fs::create_directories(platform::FsPath(folder));
    WriteNative(platform::FsPath(folder + "routes.gz"), ReadFile(TestData("olex2rova/routes.gz")));
    const std::string golden = ReadFile(TestData("olex2rova/routes.gps"));

    std::vector<std::string> spellings = {folder};
#ifdef _WIN32
    spellings.push_back("\\\\?\\" + folder);
#endif
    for (const std::string& in : spellings) {
        EXPECT_EQ(MatchingFiles(in + "*.gz"), std::vector<std::string>{"routes.gz"}) << in;
        EXPECT_TRUE(platform::Exists(in + "routes.gz")) << in;
        for (int run = 0; run < 2; ++run) {  // the second replaces the first's target
            Job job;
            job.ui.answers = {Answer::Yes};  // the overwrite question of the second run
            ConvertOutcome out = Convert(job.ctx, in + "routes.gz", in + "routes.gps", DefaultRuns());
            EXPECT_EQ(out.text, "File Converted OK.") << in;
            EXPECT_TRUE(job.ui.messages.empty()) << in;
            EXPECT_EQ(job.ui.questions.size(), static_cast<std::size_t>(run)) << in;
            EXPECT_TRUE(ReadNative(platform::FsPath(folder + "routes.gps")) == golden) << in;
        }
        Job batch;
        batch.ctx.settings.BatchMode = true;
        ConvertOutcome out = Convert(batch.ctx, in + "*.gz", in + "*.txt", DefaultRuns());
        EXPECT_EQ(out.text, "1 File Converted OK.") << in;
        EXPECT_TRUE(ReadNative(platform::FsPath(folder + "routes.txt")) == golden) << in;
        // Nothing else, no temporary file, was left there.
        std::vector<std::string> names;
        ASSERT_TRUE(platform::RegularFilesIn(in, names));
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"routes.gps", "routes.gz", "routes.txt"})) << in;
        fs::remove(platform::FsPath(folder + "routes.gps"));
        fs::remove(platform::FsPath(folder + "routes.txt"));
    }
}

#ifdef _WIN32

TEST(WindowsPaths, FolderNameAndExtension) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* ext;
        const char* stripped;
    } cases[] = {
        {"C:\\data\\trip1.gz", "C:\\data\\", "trip1.gz", ".gz", "C:\\data\\trip1"},
        {"D:/out/track.GPS", "D:/out/", "track.GPS", ".GPS", "D:/out/track"},
        {"C:\\mixed/dir\\x.olx", "C:\\mixed/dir\\", "x.olx", ".olx", "C:\\mixed/dir\\x"},
        {"C:trip.gps", "C:", "trip.gps", ".gps", "C:trip"},
        {"C:", "C:", "", "", "C:"},
        {"\\\\server\\share\\a.b\\file", "\\\\server\\share\\a.b\\", "file", "", "\\\\server\\share\\a.b\\file"},
        {"C:\\dir.v2\\name", "C:\\dir.v2\\", "name", "", "C:\\dir.v2\\name"},
        {"E:/dir.v2/name", "E:/dir.v2/", "name", "", "E:/dir.v2/name"},
        {"a.b:c", "a.b:", "c", "", "a.b:c"},
        {"C:\\data\\.gz", "C:\\data\\", ".gz", ".gz", "C:\\data\\"},
        {"C:\\data\\*.gz", "C:\\data\\", "*.gz", ".gz", "C:\\data\\*"},
        {"C:\\a\\b.verylongext", "C:\\a\\", "b.verylongext", ".verylongext", "C:\\a\\b.v"},
        {"\\root.txt", "\\", "root.txt", ".txt", "\\root"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
        EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
        EXPECT_EQ(ExtensionOf(c.path), c.ext) << c.path;
        EXPECT_EQ(StripExt(c.path), c.stripped) << c.path;
    }
    EXPECT_TRUE(SameExtension("C:\\a\\t.GZ", "d:/b/u.gz"));
    EXPECT_TRUE(SameExtension("C:\\a.gps\\t", "D:x"));  // no extension on either side
    EXPECT_FALSE(SameExtension("C:\\a.gps\\t", "D:\\b\\t.gps"));
}

TEST(WindowsPaths, ListingWithBackslashesAndSlashes) {
    TempDir dir;
    for (const char* name : {"a.gz", "B.GZ", "c.gps", "d.gz.bak"}) WriteFile(dir / name, "x");
    fs::create_directory(dir / "sub.gz");
    const std::string backslashed = dir.str();  // "C:\...\dedevuru-test-N\"
    ASSERT_EQ(backslashed.find('/'), std::string::npos);
    std::string slashed = backslashed;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const std::vector<std::string> gz = {"B.GZ", "a.gz"};
    EXPECT_EQ(MatchingFiles(backslashed + "*.gz"), gz);
    EXPECT_EQ(MatchingFiles(slashed + "*.GZ"), gz);
    EXPECT_EQ(MatchingFiles(backslashed + "?.gps"), std::vector<std::string>{"c.gps"});
    EXPECT_EQ(MatchingFiles(slashed + "C.GPS"), std::vector<std::string>{"c.gps"});
    EXPECT_TRUE(MatchingFiles(backslashed + "missing\\*.gz").empty());
}

TEST(WindowsPaths, BatchNamesTargetsInTheTargetFolder) {
    TempDir dir;
    fs::create_directory(dir / "in");
    for (const char* name : {"trip1.gz", "Trip2.GZ"}) WriteFile(dir / ("in\\" + std::string(name)), "x");
    std::vector<std::pair<std::string, std::string>> seen;
    ConvertRuns runs;
    runs.olexToRova = [&](Context&, const std::string& s, const std::string& t) {
        seen.emplace_back(s, t);
        return 0;
    };
    ScriptedFrontEnd ui;
    FixedClock clock{kNow};
    Context ctx{ui, clock};
    ctx.settings.BatchMode = true;
    // The source pattern with slashes, the target box with backslashes and
    // a drive-relative folder in between.
    std::string in = dir.str() + "in/";
    std::replace(in.begin(), in.end(), '\\', '/');
    const std::string out = dir.str() + "out\\*.gps";
    ConvertOutcome result = Convert(ctx, in + "*.gz", out, runs);
    EXPECT_EQ(result.text, "2 Files Converted OK.");
    const std::string outFolder = dir.str() + "out\\";
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                        {in + "Trip2.GZ", outFolder + "Trip2.gps"}, {in + "trip1.gz", outFolder + "trip1.gps"}}));
}

TEST(WindowsPaths, TheSourceUnderAnotherSpellingIsRefused) {
    TempDir dir;
    const std::string source = dir / "src.olx";
    WriteFile(source, "source bytes");
    fs::create_hard_link(source, dir / "hard.gps");
    std::string slashed = source;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    std::string upper = dir.str() + "SRC.OLX";
    ScriptedFrontEnd ui;
    FixedClock clock{kNow};
    Context ctx{ui, clock};
    ctx.convert.OverwriteAll = true;
    for (const std::string& target : {slashed, upper, dir.str() + ".\\src.olx", dir / "hard.gps"}) {
        ui.messages.clear();
        std::unique_ptr<TargetFile> file;
        EXPECT_EQ(OpenTarget(ctx, source, target, &file), rc::TargetOpen) << target;
        EXPECT_EQ(ui.messages, std::vector<std::string>{"Could not open target file\r\n" + target +
                                                        "\r\nIt is the source file " + source + " itself."});
    }
    EXPECT_EQ(ReadFile(source), "source bytes");
}

TEST(WindowsPaths, ReadOnlyTargetStaysAndTempFilesGo) {
    TempDir dir;
    const std::string target = dir / "locked.olx";
    WriteFile(target, "old");
    fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    ScriptedFrontEnd ui;
    FixedClock clock{kNow};
    Context ctx{ui, clock};
    ctx.convert.OverwriteAll = true;
    std::unique_ptr<TargetFile> file;
    EXPECT_EQ(OpenTarget(ctx, dir / "src.gps", target, &file), rc::TargetOpen);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Could not open target file\r\n" + target + "\r\nPermission denied"});
    EXPECT_EQ(ReadFile(target), "old");
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);

    // A discarded run leaves no temporary file behind.
    ASSERT_EQ(OpenTarget(ctx, dir / "src.gps", target, &file), rc::OK);
    file->Sink().Write("partial");
    file->Discard();
    file.reset();
    EXPECT_EQ(ReadFile(target), "old");
    int count = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(dir.str())) count += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(count, 1);
}

#endif  // _WIN32

}  // namespace
}  // namespace dedevuru
