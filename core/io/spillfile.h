// An unnamed temporary file for data that would otherwise grow memory without
// bound. It is made in a given folder (beside the target, where there is room
// for the target anyway), else in the system's temporary folder; on Linux
// with O_TMPFILE, so that it never has a name and nothing is left behind even
// when the process is killed; elsewhere it is created under a unique name and
// unlinked at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dedevuru {

class SpillFile {
public:
    SpillFile() = default;
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    // Makes the file in folder ("" for the current folder), or, where that
    // folder takes none, in the system's temporary folder. Throws WriteError
    // with the system's reasons.
    void Open(const std::string& folder);
    bool IsOpen() const { return fd_ >= 0; }
    // Appends through a buffer. Throws WriteError (a full disk, say).
    void Append(const void* data, std::size_t n);
    // Writes out what is buffered; after it, ReadAt sees every byte appended.
    void Flush();
    // Reads n bytes at offset; safe from several threads at once once flushed.
    // Throws WriteError when the bytes cannot be read back.
    void ReadAt(uint64_t offset, void* out, std::size_t n) const;
    uint64_t Size() const { return written_ + buf_.size(); }
    void Close();

private:
    int fd_ = -1;
    std::string buf_;
    uint64_t written_ = 0;
};

}  // namespace dedevuru
