// Opening a source file for reading, and the error of a source that cannot
// be opened or read.
#pragma once

#include <stdexcept>
#include <string>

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

}  // namespace dedevuru
