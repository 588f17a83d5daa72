// Opening a source file; see sourcefile.h.
#include "core/sourcefile.h"

#include <cerrno>
#include <cstring>

#include "core/platform.h"

namespace dedevuru {

int OpenReadOnly(const std::string& path) {
    int fd;
    do {
        fd = platform::OpenRead(path);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw SourceError(std::strerror(errno), true);
    return fd;
}

}  // namespace dedevuru
