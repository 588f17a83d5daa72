// The plain-text Olex source, read line by line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bounds.h"
#include "core/frontend.h"
#include "core/io/progress.h"
#include "core/io/sourcefile.h"

namespace dedevuru {

// Plain-text source: raw lines end at CR (CR LF is one end), a byte 1A ends
// the data, and a raw line is split at its LF characters. The file is
// streamed: only the line being returned is held in memory.
class PlainLineSource {
public:
    // Lines longer than maxLine bytes end reading with LineTooLongError;
    // progressSeconds is the least time between two reports of the share
    // read while no percentage is shown.
    explicit PlainLineSource(FrontEnd& ui, std::size_t maxLine = kMaxLineBytes, double progressSeconds = 0.25);
    ~PlainLineSource();
    PlainLineSource(const PlainLineSource&) = delete;
    PlainLineSource& operator=(const PlainLineSource&) = delete;

    // Throws SourceError.
    void Open(const std::string& path);
    // The same for bytes in memory, read in place; they must outlive the
    // reading.
    void OpenBytes(std::string_view bytes);
    // The data is used up and no raw line is being split.
    bool AtEnd() const { return !haveRaw_ && dataEnded_; }
    // The next line, without its LF; may be empty. Shows the percentage of
    // the raw line read whenever it changes, with the share of the file
    // read. Throws SourceError and LineTooLongError.
    const std::string& ReadLine();
    // Reading is over: the share 1.
    void Finish() { meter_.Finish(); }
    void Close();

    int32_t LastPercent() const { return lastPercent_; }

private:
    // Makes file bytes from pos available; returns how many (0 at the end).
    std::size_t Fill(uint64_t pos, const char*& data);
    void Start();
    void StartRawLine();
    void Progress();

    FrontEnd& ui_;
    SourceBytes src_;
    std::vector<char> buf_;
    uint64_t bufStart_ = 0;
    std::size_t bufLen_ = 0;

    uint64_t rawStart_ = 0;   // file offset of the raw line being split
    uint64_t rawLen_ = 0;     // its length, without the line end
    uint64_t rawPos_ = 0;     // 0-based offset of the next unread byte in it
    bool haveRaw_ = false;    // a raw line is being split
    uint64_t nextRaw_ = 0;    // file offset of the next raw line
    bool dataEnded_ = false;  // nothing more is read after the current raw line
    int32_t lastPercent_ = 0;
    std::string line_;
    std::size_t maxLine_;
    uint64_t lineNo_ = 0;  // lines returned so far
    ProgressMeter meter_;
};

}  // namespace dedevuru
