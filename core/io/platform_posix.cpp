// POSIX side of platform.h.
#include "core/io/platform.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace dedevuru::platform {

std::filesystem::path FsPath(const std::string& path) { return std::filesystem::path(path); }

std::string PathText(const std::filesystem::path& path) { return path.string(); }

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::filesystem::file_type FileType(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::status(path, ec).type();
    return type == std::filesystem::file_type::none ? std::filesystem::file_type::not_found : type;
}

bool RegularFilesIn(const std::string& folder, std::vector<std::string>& names) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : FsPath(folder), ec);
    if (ec) return false;
    for (const std::filesystem::directory_entry& entry : it) {
        std::error_code fec;
        if (entry.is_regular_file(fec)) names.push_back(PathText(entry.path().filename()));
    }
    return true;
}

int OpenRead(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int OpenWrite(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); }

std::FILE* OpenStream(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

long long Read(int fd, void* buf, std::size_t n) { return ::read(fd, buf, n); }

long long Write(int fd, const void* buf, std::size_t n) { return ::write(fd, buf, n); }

long long ReadAt(int fd, void* buf, std::size_t n, uint64_t offset) {
    return ::pread(fd, buf, n, static_cast<off_t>(offset));
}

long long WriteAt(int fd, const void* buf, std::size_t n, uint64_t offset) {
    return ::pwrite(fd, buf, n, static_cast<off_t>(offset));
}

#ifdef __linux__
bool CanStartWriteOut() { return true; }

void StartWriteOut(int fd, uint64_t offset, uint64_t n) {
    (void)::sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(n), SYNC_FILE_RANGE_WRITE);
}
#else
bool CanStartWriteOut() { return false; }

void StartWriteOut(int, uint64_t, uint64_t) {}
#endif

#ifdef __linux__
namespace {
// cachestat(2), Linux 6.5 on; the C library does not wrap it yet, and older
// system headers lack its number, which is 451 on the common architectures
// (elsewhere the call is left out).
#if defined(SYS_cachestat)
constexpr long kCachestat = SYS_cachestat;
#elif defined(__x86_64__) || defined(__aarch64__) || defined(__i386__) || defined(__arm__) || defined(__riscv)
constexpr long kCachestat = 451;
#else
constexpr long kCachestat = -1;
#endif
struct CachestatRange {
    uint64_t off, len;
};
struct Cachestat {
    uint64_t nrCache, nrDirty, nrWriteback, nrEvicted, nrRecentlyEvicted;
};
}  // namespace

void DropCleanCachedData(int fd) {
    CachestatRange all{0, 0};  // length 0: to the end of the file
    Cachestat st{};
    if (kCachestat < 0 || ::syscall(kCachestat, fd, &all, &st, 0u) != 0) return;  // ENOSYS before 6.5
    if (st.nrCache == 0 || st.nrDirty != 0 || st.nrWriteback != 0) return;
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
}
#else
void DropCleanCachedData(int) {}
#endif

void* AlignedAlloc(std::size_t align, std::size_t n) { return std::aligned_alloc(align, n); }

void AlignedFree(void* p) { std::free(p); }

bool PopulatePages(void* p, std::size_t n) {
#ifdef MADV_POPULATE_WRITE
    // One call instead of a page fault per page (Linux 5.14 and later).
    return ::madvise(p, n, MADV_POPULATE_WRITE) == 0;
#else
    (void)p;
    (void)n;
    return false;
#endif
}

}  // namespace dedevuru::platform
