// POSIX side of platform.h.
#include "core/io/platform.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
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
    // The error_code overload keeps a failed query from throwing; it then counts as nothing being
    // there.
    return std::filesystem::exists(path, ec);
}

std::filesystem::file_type FileType(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::status(path, ec).type();
    // status gives none when the query itself fails. Folding that into not_found means a caller
    // cannot tell an absent path from one that could not be examined.
    return type == std::filesystem::file_type::none ? std::filesystem::file_type::not_found : type;
}

// Names are appended, so whatever the vector already holds stays in front of them.
bool RegularFilesIn(const std::string& folder, std::vector<std::string>& names) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : FsPath(folder), ec);
    if (ec) return false;
    for (const std::filesystem::directory_entry& entry : it) {
        std::error_code fec;
        // Each entry has its own error code, so one whose type cannot be read is left out without
        // failing the listing.
        if (entry.is_regular_file(fec)) names.push_back(PathText(entry.path().filename()));
    }
    return true;
}

int OpenRead(const std::string& path) {
    int fd;
    do {
        // A signal can interrupt an open that blocks, so EINTR means try again; any other error
        // goes back to the caller in errno.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int OpenWrite(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); }

std::FILE* OpenStream(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

long long Read(int fd, void* buf, std::size_t n) { return ::read(fd, buf, n); }

long long Write(int fd, const void* buf, std::size_t n) { return ::write(fd, buf, n); }

// pread leaves the descriptor's own position alone, so calls here do not disturb a sequence of
// Read calls on the same descriptor.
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
// A negative number makes DropCleanCachedData return before it attempts the call.
constexpr long kCachestat = -1;
#endif
// The kernel reads this struct directly, so field order and widths must stay as they are.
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
    // Pages already being written out are counted apart from dirty ones, so both counts must be
    // zero before the cache is dropped.
    if (st.nrCache == 0 || st.nrDirty != 0 || st.nrWriteback != 0) return;
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
}
#else
void DropCleanCachedData(int) {}
#endif

void* AlignedAlloc(std::size_t align, std::size_t n) { return std::aligned_alloc(align, n); }

void AlignedFree(void* p) { std::free(p); }

std::size_t FreeLargeBlocks(std::string_view buddyinfo) {
    std::size_t blocks = 0;
    while (!buddyinfo.empty()) {
        const std::size_t eol = buddyinfo.find('\n');
        std::string_view line = buddyinfo.substr(0, eol);
        // The view moves past the line before it is parsed, so the continue below still makes
        // progress; a last line without a newline empties it and ends the loop.
        buddyinfo = eol == std::string_view::npos ? std::string_view() : buddyinfo.substr(eol + 1);
        // "Node 0, zone   Normal  22916  14901 ...": free blocks of order 0, 1, ...
        const std::size_t zone = line.find("zone");
        if (zone == std::string_view::npos) continue;
        line.remove_prefix(zone + 4);
        auto skip = [&](bool spaces) {
            while (!line.empty() && (line.front() == ' ') == spaces) line.remove_prefix(1);
        };
        skip(true);
        skip(false);  // the zone's name
        for (int order = 0; order <= 20; ++order) {
            skip(true);
            uint64_t count = 0;
            const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), count);
            // The end of the line also lands here, since from_chars finds no digits in empty text.
            if (ec != std::errc() || end == line.data()) break;
            line.remove_prefix(static_cast<std::size_t>(end - line.data()));
            // A block of order 9 is one unit and each further order doubles it: 3 blocks of order
            // 9 and 5 of order 10 add 3 + 5 * 2 = 13 units, or 26 MiB.
            if (order >= 9) blocks += static_cast<std::size_t>(count) << (order - 9);
        }
    }
    return blocks;
}

bool AskLargePages(void* p, std::size_t n) {
#ifdef MADV_HUGEPAGE
    // FreeLargeBlocks equates order 9 with 2 MiB, which holds only for 4 KiB pages.
    if (sysconf(_SC_PAGESIZE) != 4096) return false;
    // Many free: the request is met without defragmenting anything.
    constexpr std::size_t kPlenty = 256;  // 512 MiB
    std::string info(4096, '\0');
    const int fd = ::open("/proc/buddyinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // A single read is enough: text cut off at the buffer's end can only lower the sum, which
    // leans towards not asking.
    const ssize_t got = ::read(fd, info.data(), info.size());
    ::close(fd);
    if (got <= 0 || FreeLargeBlocks(std::string_view(info.data(), static_cast<std::size_t>(got))) < kPlenty)
        return false;
    // Success means the advice was accepted, not that large pages already back the range.
    return ::madvise(p, n, MADV_HUGEPAGE) == 0;
#else
    (void)p;
    (void)n;
    return false;
#endif
}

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
