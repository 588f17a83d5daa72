// Opening a source file; see sourcefile.h.
#include "core/sourcefile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace dedevuru {

int OpenReadOnly(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw SourceError(std::strerror(errno), true);
    return fd;
}

}  // namespace dedevuru
