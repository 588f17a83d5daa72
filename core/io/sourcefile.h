// Opening a source file for reading, the error of a source that cannot be
// opened or read, and the bytes of a source: a file, or bytes that a caller
// already holds in memory.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dedevuru {

// The source file could not be opened (opening() true) or read.
class SourceError : public std::runtime_error {
public:
    SourceError(const std::string& what, bool opening) : std::runtime_error(what), opening_(opening) {}
    bool opening() const { return opening_; }

private:
    bool opening_;
};

// A descriptor open for reading (close-on-exec); throws SourceError.
int OpenReadOnly(const std::string& path);

// Where the line sources take their bytes from: a file opened read-only, or
// bytes in memory that stay the caller's (the runs read them so when they
// are given a source as bytes, which fuzzing does to stay off the disk).
// Reads go on from a position, as reads of a descriptor do.
class SourceBytes {
public:
    SourceBytes() = default;
    ~SourceBytes() { Close(); }
    SourceBytes(const SourceBytes&) = delete;
    SourceBytes& operator=(const SourceBytes&) = delete;

    // Opens path; throws SourceError. With fileOnly, a folder is refused
    // (EISDIR) rather than left to fail at the first read.
    void OpenFile(const std::string& path, bool fileOnly = false);
    void OpenMemory(std::string_view bytes);
    bool IsOpen() const { return fd_ >= 0 || inMemory_; }
    // The size of a regular file or of the bytes in memory: false for
    // anything else (a pipe, a device), whose size is unknown.
    bool Sized() const { return sized_; }
    uint64_t Size() const { return size_; }
    // The bytes themselves when they are in memory, to be used in place.
    bool InMemory() const { return inMemory_; }
    std::string_view Memory() const { return memory_; }

    // Up to n bytes from the position, which moves past them; 0 at the end,
    // -1 with errno set (EINTR already retried).
    long long Read(void* into, std::size_t n);
    // Up to n bytes at offset; the position does not move.
    long long ReadAt(void* into, std::size_t n, uint64_t offset);
    // Moves the position; false with errno set.
    bool Seek(uint64_t offset);
    void Close();

private:
    int fd_ = -1;
    bool inMemory_ = false;
    std::string_view memory_;
    uint64_t memPos_ = 0;
    bool sized_ = false;
    uint64_t size_ = 0;
};

}  // namespace dedevuru
