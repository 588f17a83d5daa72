// Byte sinks that the writers write through. A sink reports a failed write or
// close by throwing WriteError, so a full disk ends a run instead of leaving a
// silently short file.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dedevuru {

template <class Item>
class Consumer;

class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
    // Flushes and closes; a second call does nothing.
    virtual void Close() = 0;
};

// Writes buf to sink and empties it, also when the write fails, so the same
// bytes are never offered twice; buf keeps its capacity for the next text.
void FlushBuffer(ByteSink& sink, std::string& buf);

// A file created (or truncated) for writing, with a large buffer.
class FileSink : public ByteSink {
public:
    // Creates the file, replacing any existing one. Returns nullptr and sets
    // *reason when it cannot be created.
    static std::unique_ptr<FileSink> Create(const std::string& path, std::string* reason = nullptr);
    // Takes over an open descriptor (closed by Close); path names the file
    // in messages. With writeOutEarly, a large file's data is sent on to the
    // disk while more is written, where the system allows it, so that little
    // is left to write when the file is closed or put in place.
    static std::unique_ptr<FileSink> Adopt(int fd, std::string path, bool writeOutEarly = false);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    void Write(std::string_view bytes) override;
    void Close() override;

private:
    // Bytes of the file, from and to.
    struct Range {
        uint64_t from = 0, to = 0;
    };
    FileSink(int fd, std::string path);
    void Flush();
    void WriteAll(const char* p, std::size_t n);
    void StopWriteOut();
    int fd_;
    std::string path_;
    std::string buf_;
    uint64_t written_ = 0;     // bytes written to the file so far
    uint64_t handedOut_ = 0;   // of those, the bytes whose write-out has been started
    std::unique_ptr<Consumer<Range>> writeOut_;  // starts the write-outs without holding up the writer
};

// Collects everything in memory; for tests and for callers that want a string.
class StringSink : public ByteSink {
public:
    void Write(std::string_view bytes) override {
        if (closed_) throw WriteError("write after close");
        data_.append(bytes);
    }
    void Close() override { closed_ = true; }
    const std::string& data() const { return data_; }
    bool closed() const { return closed_; }

private:
    std::string data_;
    bool closed_ = false;
};

}  // namespace dedevuru
