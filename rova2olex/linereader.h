// Reads a text source line by line through a large buffer, so memory stays
// flat whatever the file size. A line ends at CR, CR LF or a lone LF; a byte
// 1A ends the data. The source is opened read-only and never changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dedevuru {

class LineReader {
public:
    LineReader() = default;
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Opens a regular file (or anything readable that is not a folder);
    // false, with *reason set, when it cannot.
    bool Open(const std::string& path, std::string* reason = nullptr);
    // The next line without its line end; false when the data is used up.
    // A read error throws std::runtime_error.
    bool ReadLine(std::string& line);
    // The same, as a view that stays valid until the next call: into the
    // buffer when the line lies within it, else into *scratch.
    bool ReadLine(std::string_view& line, std::string& scratch);
    void Close();

private:
    bool Fill();
    int fd_ = -1;
    std::vector<char> buf_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool skipLF_ = false;  // the last line ended with CR: an LF right after belongs to it
};

}  // namespace dedevuru
