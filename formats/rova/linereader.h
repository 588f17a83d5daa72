// Reads a text source line by line through a large buffer, so memory stays
// flat whatever the file size. A line ends at CR, CR LF or a lone LF; a byte
// 1A ends the data. The source is opened read-only and never changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bounds.h"
#include "core/io/progress.h"
#include "core/io/sourcefile.h"

namespace dedevuru {

class LineReader {
public:
    LineReader() = default;
    // A line longer than maxLine bytes throws LineTooLongError; nothing
    // beyond the limit is collected.
    explicit LineReader(std::size_t maxLine) : maxLine_(maxLine) {}
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Opens a regular file (or anything readable that is not a folder);
    // false, with *reason set, when it cannot.
    bool Open(const std::string& path, std::string* reason = nullptr);
    // The same for bytes in memory, read in place; they must outlive the
    // reading.
    void OpenBytes(std::string_view bytes);
    // The next line without its line end; false when the data is used up.
    // A read error throws std::runtime_error, a line over the limit
    // LineTooLongError.
    bool ReadLine(std::string& line);
    // The same, as a view that stays valid until the next call: into the
    // buffer when the line lies within it, else into *scratch.
    bool ReadLine(std::string_view& line, std::string& scratch);
    void Close();
    // Reports the share of the file read to meter (started with the file's
    // size on Open) as its buffer is refilled, and its end.
    void SetProgress(ProgressMeter* meter) { meter_ = meter; }
    // Bytes of the file used so far.
    uint64_t Consumed() const { return read_ - (end_ - pos_); }

private:
    void Start();
    bool Fill();
    SourceBytes src_;
    std::vector<char> buf_;
    const char* data_ = nullptr;  // the bytes at hand: buf_, or the source's memory
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool skipLF_ = false;  // the last line ended with CR: an LF right after belongs to it
    std::size_t maxLine_ = kMaxLineBytes;
    uint64_t lineNo_ = 0;  // lines returned so far
    uint64_t read_ = 0;    // bytes read from the file
    ProgressMeter* meter_ = nullptr;
};

}  // namespace dedevuru
