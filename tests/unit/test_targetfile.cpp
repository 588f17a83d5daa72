// The target file shared by both runs: refusals by identity, the overwrite
// question, nothing under the target's name before the commit, an old target
// untouched on every way out but the commit, permissions and links kept.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/io/targetfile.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::ScriptedFrontEnd;
using testing::TempDir;
using testing::WriteFile;

// Names in the folder, sorted, hidden ones included.
std::vector<std::string> Listing(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.str())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct TargetFileTest : ::testing::Test {
    ScriptedFrontEnd ui;
    FixedClock clock{0};
    Context ctx{ui, clock};
    TempDir dir;
    std::string source = dir / "src.olx";

    void SetUp() override { WriteFile(source, "source bytes"); }

    int32_t Open(const std::string& target, std::unique_ptr<TargetFile>* file) {
        return TargetFile::Open(ctx, source, target, file);
    }
};

TEST_F(TargetFileTest, NewTargetAppearsOnlyAtCommit) {
    std::unique_ptr<TargetFile> file;
    ASSERT_EQ(Open(dir / "out.gps", &file), rc::OK);
    file->Sink().Write("new ");
    file->Sink().Write(std::string(1 << 20, 'x'));  // past the buffer: reaches the file
    EXPECT_FALSE(fs::exists(dir / "out.gps"));
    for (const std::string& name : Listing(dir)) EXPECT_NE(name, "out.gps");
    file->Commit();
    EXPECT_EQ(ReadFile(dir / "out.gps"), "new " + std::string(1 << 20, 'x'));
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"out.gps", "src.olx"}));
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(ui.messages.empty());
}

// A large target goes out to the disk while it is written; the file put in
// place holds every byte in order, whatever the sizes of the writes.
TEST_F(TargetFileTest, ALargeTargetArrivesWhole) {
    const std::string target = dir / "out.gps";
    WriteFile(target, std::string(12u << 20, 'o'));
    ctx.convert.OverwriteAll = true;
    std::string expected;
    std::unique_ptr<TargetFile> file;
    ASSERT_EQ(Open(target, &file), rc::OK);
    // Buffered and direct writes mixed, 25 MiB in all, no two pieces alike.
    const std::size_t sizes[] = {1, 4093, 262144, 300000, 3 << 20, 77, 9 << 20};
    for (int round = 0; expected.size() < (25u << 20); ++round) {
        const std::size_t shift = static_cast<std::size_t>(round);
        for (std::size_t size : sizes) {
            std::string piece(size, '\0');
            for (std::size_t i = 0; i < size; ++i) piece[i] = static_cast<char>('a' + (i * 7 + shift) % 26);
            file->Sink().Write(piece);
            expected += piece;
        }
    }
    file->Commit();
    EXPECT_TRUE(ReadFile(target) == expected) << "the target differs from what was written";
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"out.gps", "src.olx"}));
}

TEST_F(TargetFileTest, EveryWayOutButCommitKeepsTheOldTarget) {
    const std::string target = dir / "out.gps";
    // With the larger sizes the new data is going out to the disk and the
    // old target's cached data is being dropped when the run ends.
    std::string large(9u << 20, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('A' + i % 23);
    for (int way = 0; way < 6; ++way) {
        const std::string old = way < 3 ? std::string("old") : large;
        WriteFile(target, old);
        ctx.convert.OverwriteAll = true;
        std::unique_ptr<TargetFile> file;
        ASSERT_EQ(Open(target, &file), rc::OK);
        file->Sink().Write(std::string(way < 3 ? 600000u : 20u << 20, 'n'));
        if (way % 3 == 0) {
            file->Discard();
        } else if (way % 3 == 1) {
            file->Sink().Close();  // closed but never committed
            file.reset();
        } else {
            file.reset();  // as on an exception
        }
        EXPECT_TRUE(ReadFile(target) == old) << way;
        EXPECT_EQ(Listing(dir), (std::vector<std::string>{"out.gps", "src.olx"})) << way;
    }
}

TEST_F(TargetFileTest, OverwriteQuestionComesFirst) {
    const std::string target = dir / "out.gps";
    WriteFile(target, "old");
    ctx.convert.OverwriteButtons = btnYes | btnNo | btnAll;
    std::unique_ptr<TargetFile> file;
    EXPECT_EQ(Open(target, &file), rc::Cancelled);  // the script answers No
    EXPECT_FALSE(file);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text, "Overwrite existing target file?\r\n" + target);
    EXPECT_EQ(ui.questions[0].buttons, unsigned(btnYes | btnNo | btnAll));
    EXPECT_EQ(ui.questions[0].helpTopic, kHelpTopicConvert);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"out.gps", "src.olx"}));

    ui.answers = {Answer::All};
    ASSERT_EQ(Open(target, &file), rc::OK);
    EXPECT_TRUE(ctx.convert.OverwriteAll);
    file->Sink().Write("new");
    file->Commit();
    EXPECT_EQ(ReadFile(target), "new");
    file.reset();
    ASSERT_EQ(Open(target, &file), rc::OK);  // no second question
    EXPECT_EQ(ui.questions.size(), 2u);
}

TEST_F(TargetFileTest, TheSourceUnderAnyNameIsRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need extra rights on Windows; the Windows identity tests use hard links";
#endif
    fs::create_symlink(source, dir / "link.gps");
    fs::create_hard_link(source, dir / "hard.gps");
    fs::create_symlink(dir / "link.gps", dir / "chain.gps");
    ctx.convert.OverwriteAll = true;
    for (const std::string& target : {source, dir / "link.gps", dir / "hard.gps", dir / "chain.gps"}) {
        ui.messages.clear();
        std::unique_ptr<TargetFile> file;
        EXPECT_EQ(Open(target, &file), rc::TargetOpen) << target;
        EXPECT_EQ(ui.messages, std::vector<std::string>{"Could not open target file\r\n" + target +
                                                        "\r\nIt is the source file " + source + " itself."});
    }
    ctx.convert.OverwriteAll = false;
    std::unique_ptr<TargetFile> file;
    EXPECT_EQ(Open(dir / "link.gps", &file), rc::TargetOpen);
    EXPECT_TRUE(ui.questions.empty());  // refused before the question
    EXPECT_EQ(ReadFile(source), "source bytes");
}

TEST_F(TargetFileTest, ABatchNeverReplacesWhatItWrote) {
    ctx.settings.BatchMode = true;
    ctx.convert.OverwriteAll = true;
    const std::string target = dir / "a.gps";
    std::unique_ptr<TargetFile> file;
    ASSERT_EQ(Open(target, &file), rc::OK);
    file->Sink().Write("first");
    file->Commit();
    file.reset();
    EXPECT_EQ(Open(target, &file), rc::TargetOpen);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Could not open target file\r\n" + target +
                                                    "\r\nThis batch has already written it from another source file."});
    EXPECT_EQ(ReadFile(target), "first");
    // The next Convert starts afresh; outside a batch a target is never
    // written twice by one Convert.
    ctx.convert.WrittenTargets.clear();
    ASSERT_EQ(Open(target, &file), rc::OK);
    file.reset();
    ctx.settings.BatchMode = false;
    ASSERT_EQ(Open(target, &file), rc::OK);
}

TEST_F(TargetFileTest, TargetsThatCannotBeWritten) {
    fs::create_directory(dir / "folder.gps");
    struct Case {
        std::string target;
        const char* reason;
    } cases[] = {
        {dir / "folder.gps", "Is a directory"},
        {dir / "no/such/out.gps", "No such file or directory"},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        std::unique_ptr<TargetFile> file;
        EXPECT_EQ(Open(c.target, &file), rc::TargetOpen) << c.target;
        EXPECT_EQ(ui.messages, std::vector<std::string>{"Could not open target file\r\n" + c.target + "\r\n" + c.reason});
        EXPECT_TRUE(ui.questions.empty());
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder.gps"));
}

TEST_F(TargetFileTest, ReplacementKeepsPermissionsAndLinks) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits and symbolic links";
#endif
    const std::string real = dir / "real.gps";
    WriteFile(real, "old");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(real, dir / "link.gps");
    ctx.convert.OverwriteAll = true;
    std::unique_ptr<TargetFile> file;
    ASSERT_EQ(Open(dir / "link.gps", &file), rc::OK);
    file->Sink().Write("new");
    file->Commit();
    EXPECT_TRUE(fs::is_symlink(dir / "link.gps"));
    EXPECT_EQ(ReadFile(real), "new");
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(TargetFileTest, DeviceIsWrittenInPlaceAndFailuresCarryTheReason) {
    if (!fs::exists("/dev/full") || !fs::exists("/dev/null")) GTEST_SKIP() << "no /dev/full or /dev/null";
    ctx.convert.OverwriteAll = true;
    std::unique_ptr<TargetFile> file;
    ASSERT_EQ(Open("/dev/null", &file), rc::OK);
    file->Sink().Write("gone");
    EXPECT_NO_THROW(file->Commit());
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    ASSERT_EQ(Open("/dev/full", &file), rc::OK);
    file->Sink().Write("x");
    try {
        file->Commit();
        ADD_FAILURE() << "a write to /dev/full succeeded";
    } catch (const WriteError& e) {
        EXPECT_STREQ(e.what(), "No space left on device");
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// Another program puts a file under the target's name while the run writes.
// Only the file the user agreed to is replaced without a word; any other is
// asked about at the commit, and a No keeps it and drops the result.
TEST_F(TargetFileTest, AFileThatTakesTheNameDuringTheRunIsAskedAbout) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits";
#endif
    const std::string target = dir / "out.gps";
    struct Case {
        bool existedAtStart;  // and Yes was answered to it
        bool intruder;
        Answer atCommit;
    } cases[] = {
        {false, true, Answer::No}, {false, true, Answer::Yes}, {true, true, Answer::No},
        {true, true, Answer::Yes}, {true, false, Answer::No},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.existedAtStart) + std::to_string(c.intruder) +
                                  (c.atCommit == Answer::No ? "No" : "Yes");
        fs::remove(target);
        ui.questions.clear();
        ui.answers.clear();
        if (c.existedAtStart) {
            WriteFile(target, "agreed");
            ui.answers.push_back(Answer::Yes);
        }
        std::unique_ptr<TargetFile> file;
        ASSERT_EQ(Open(target, &file), rc::OK) << label;
        file->Sink().Write("result");
        if (c.intruder) {
            WriteFile(dir / "theirs", "theirs");
            fs::permissions(dir / "theirs", fs::perms::owner_read | fs::perms::owner_write);
            fs::rename(dir / "theirs", target);
        }
        ui.answers.push_back(c.atCommit);
        const bool kept = c.intruder && c.atCommit == Answer::No;
        if (kept) {
            try {
                file->Commit();
                ADD_FAILURE() << label << ": the result took the name";
            } catch (const WriteError& e) {
                EXPECT_EQ(std::string(e.what()),
                          "A file took this name during the conversion; it was left as it is and the result dropped.");
            }
        } else {
            file->Commit();
        }
        file.reset();
        EXPECT_EQ(ReadFile(target), kept ? "theirs" : "result") << label;
        const std::size_t asked = (c.existedAtStart ? 1u : 0u) + (c.intruder ? 1u : 0u);
        ASSERT_EQ(ui.questions.size(), asked) << label;
        if (asked > 0) {
            EXPECT_EQ(ui.questions.back().text, "Overwrite existing target file?\r\n" + target);
        }
        if (c.intruder) {
            // The replacement takes the permissions of the file it replaces.
            struct stat st {};
            ASSERT_EQ(::stat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u) << label;
        }
        EXPECT_EQ(Listing(dir), (std::vector<std::string>{"out.gps", "src.olx"})) << label;
    }
}

// A symbolic link that leads nowhere, or round in a loop, holds the name:
// it is asked about like any existing target, and No leaves it in place.
TEST_F(TargetFileTest, ALinkThatLeadsNowhereIsAnExistingTarget) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need extra rights on Windows";
#endif
    for (bool loop : {false, true}) {
        for (Answer answer : {Answer::No, Answer::Yes}) {
            const std::string target = dir / "link.gps";
            fs::remove(target);
            fs::create_symlink(loop ? "link.gps" : "nowhere.gps", target);
            ui.questions.clear();
            ui.answers = {answer};
            std::unique_ptr<TargetFile> file;
            if (answer == Answer::No) {
                EXPECT_EQ(Open(target, &file), rc::Cancelled) << loop;
                EXPECT_TRUE(fs::is_symlink(target)) << loop;
            } else {
                ASSERT_EQ(Open(target, &file), rc::OK) << loop;
                file->Sink().Write("new");
                file->Commit();
                EXPECT_FALSE(fs::is_symlink(target)) << loop;
                EXPECT_EQ(ReadFile(target), "new") << loop;
            }
            EXPECT_EQ(ui.questions.size(), 1u) << loop;
            EXPECT_EQ(Listing(dir), (std::vector<std::string>{"link.gps", "src.olx"})) << loop;
        }
    }
}

// Nothing is written into a pipe: it is refused at once, before the
// question, without waiting for a reader.
TEST_F(TargetFileTest, APipeIsRefusedWithoutWaiting) {
#ifdef _WIN32
    GTEST_SKIP() << "named pipes of the file system";
#else
    const std::string target = dir / "pipe.gps";
    ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    for (bool all : {false, true}) {
        ctx.convert.OverwriteAll = all;
        ui.messages.clear();
        std::unique_ptr<TargetFile> file;
        EXPECT_EQ(Open(target, &file), rc::TargetOpen);
        EXPECT_EQ(ui.messages,
                  std::vector<std::string>{"Could not open target file\r\n" + target + "\r\nIt is a named pipe, not a file."});
        EXPECT_TRUE(ui.questions.empty());
        EXPECT_TRUE(fs::is_fifo(target));
    }
#endif
}

// The temporary name beside a target fits wherever the target's name does;
// a name the folder cannot take is refused before anything is written.
TEST_F(TargetFileTest, LongNamesAreReplacedOrRefusedAtOnce) {
#ifdef _WIN32
    GTEST_SKIP() << "paths past 260 characters need long path support on Windows";
#endif
    std::string accented;
    for (int i = 0; i < 125; ++i) accented += "\xC3\xA5";  // 250 bytes of UTF-8
    ctx.convert.OverwriteAll = true;
    for (const std::string& name : {std::string(251, 'n') + ".gps", accented + ".gps"}) {
        TempDir folder;
        const std::string target = folder / name;
        WriteFile(target, "old");
        std::unique_ptr<TargetFile> file;
        ASSERT_EQ(Open(target, &file), rc::OK) << name.size();
        file->Sink().Write("new");
        file->Commit();
        EXPECT_EQ(ReadFile(target), "new") << name.size();
        EXPECT_EQ(fs::directory_iterator(folder.str())->path().filename().string(), name);
    }
    const std::string tooLong = dir / (std::string(252, 'n') + ".gps");
    std::unique_ptr<TargetFile> file;
    EXPECT_EQ(Open(tooLong, &file), rc::TargetOpen);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Could not open target file\r\n" + tooLong + "\r\nFile name too long"});
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"src.olx"});
}

}  // namespace
}  // namespace dedevuru
