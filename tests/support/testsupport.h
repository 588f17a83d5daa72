// Shared helpers for the tests: a scripted front end, temporary folders and
// file helpers. Tests never touch the real user's files.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "core/frontend.h"
#include "core/context.h"

namespace dedevuru::testing {

// Records everything the core shows; answers questions from a script (No
// when the script has run dry, so a forgotten answer never overwrites).
class ScriptedFrontEnd : public FrontEnd {
public:
    struct Question {
        std::string text;
        unsigned buttons;
        int helpTopic;
    };
    std::vector<std::string> messages;
    std::vector<std::string> warnings;
    std::vector<Question> questions;
    std::vector<std::string> progress;
    std::vector<double> shares;
    // Progress texts and shares in the order of the calls ("share " + the
    // share in whole percent, -1 when not known).
    std::vector<std::string> progressCalls;
    std::deque<Answer> answers;

    void Message(const std::string& text) override { messages.push_back(text); }
    void Warning(const std::string& text) override { warnings.push_back(text); }
    Answer Question(const std::string& text, unsigned buttons, int helpTopic) override {
        questions.push_back({text, buttons, helpTopic});
        if (answers.empty()) return Answer::No;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void Progress(const std::string& text) override {
        progress.push_back(text);
        progressCalls.push_back(text);
    }
    void ProgressShare(double share) override {
        shares.push_back(share);
        progressCalls.push_back("share " + std::to_string(share < 0 ? -1 : static_cast<int>(share * 100)));
    }
};

// 14 November 2023, 22:13:20 UTC as a day count: the fixed "now" of tests.
constexpr double kTestNow = 1700000000 / 86400.0 + 25569;

// A conversion's settings with a scripted front end and the clock fixed at
// kTestNow; overwriteAll answers the overwrite question beforehand.
struct Job {
    ScriptedFrontEnd ui;
    FixedClock clock{kTestNow};
    Context ctx{ui, clock};
    explicit Job(bool overwriteAll = true) { ctx.convert.OverwriteAll = overwriteAll; }
};

// A fresh folder under the system temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        for (;;) {
            path_ = std::filesystem::temp_directory_path() / ("dedevuru-test-" + std::to_string(rd()));
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Paths in the system's own spelling (backslashes on Windows).
    std::string operator/(const std::string& name) const { return (path_ / name).make_preferred().string(); }
    std::string str() const { return path_.string() + static_cast<char>(std::filesystem::path::preferred_separator); }

private:
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The text of a whole gzip file that holds exactly one complete member;
// "<not one complete gzip member>" otherwise.
inline std::string Gunzip(const std::string& gz) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return "<zlib failed>";
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
    z.avail_in = static_cast<uInt>(gz.size());
    std::string out;
    char buf[65536];
    int rc;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
    } while (rc == Z_OK);
    bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole ? out : "<not one complete gzip member>";
}

inline bool FileExists(const std::string& path) { return std::filesystem::is_regular_file(path); }

inline std::string TestData(const std::string& name) { return std::string(DEDEVURU_TESTDATA) + "/" + name; }

// Day count of a UTC calendar moment, from the standard library's calendar
// (days since 1970-01-01) rather than the system's own.
inline double DayCount(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    using namespace std::chrono;
    const sys_days date{year{y} / month{static_cast<unsigned>(mo)} / day{static_cast<unsigned>(d)}};
    return static_cast<double>(date.time_since_epoch().count() + 25569) + (h * 3600 + mi * 60 + s) / 86400.0;
}

}  // namespace dedevuru::testing
