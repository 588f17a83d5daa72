// Windows side of platform.h: UTF-8 paths into the wide-character API.
#include "core/io/platform.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <malloc.h>
#include <share.h>
#include <sys/stat.h>

namespace dedevuru::platform {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), s.data(), n, nullptr, nullptr);
    return s;
}

namespace {
// The C library's error number for the common file errors, so a reason
// reads the same as on other systems; 0 for the rest.
int ErrnoOf(unsigned long err) {
    switch (err) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_DIRECTORY: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME: return EINVAL;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        default: return 0;
    }
}

// A descriptor open call failed with EACCES: a folder says so instead.
int FolderOrAccess(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EISDIR : EACCES;
}
}  // namespace

std::string ErrorText(unsigned long err) {
    if (int e = ErrnoOf(err)) return std::strerror(e);
    wchar_t* buf = nullptr;
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, err, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::wstring text = n && buf ? std::wstring(buf, n) : std::wstring();
    if (buf) ::LocalFree(buf);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    return text.empty() ? "system error " + std::to_string(err) : Utf8(text);
}

std::wstring WidePath(const std::string& path) {
    std::wstring wide = Wide(path);
    // MAX_PATH less room for an 8.3 name: a folder's limit.
    constexpr std::size_t kLongFrom = MAX_PATH - 12;
    if (wide.size() < kLongFrom || wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0) return wide;
    // The \\?\ form is taken as it is: full, with backslashes only.
    DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return wide;
    std::wstring full(n, L'\0');
    n = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (n == 0 || n >= full.size()) return wide;
    full.resize(n);
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
    return wide;
}

std::filesystem::path FsPath(const std::string& path) { return std::filesystem::path(WidePath(path)); }

bool Exists(const std::string& path) { return ::GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::filesystem::file_type FileType(const std::string& path) {
    // By the system, not the C library's stat, which takes neither the
    // \\?\ form nor, on older systems, a long path.
    const std::wstring wide = WidePath(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? std::filesystem::file_type::directory
                                                       : std::filesystem::file_type::regular;
    // A device or a pipe has no attributes; it may still be opened.
    HANDLE h = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::filesystem::file_type::not_found;
    const DWORD type = ::GetFileType(h);
    ::CloseHandle(h);
    if (type == FILE_TYPE_CHAR) return std::filesystem::file_type::character;
    if (type == FILE_TYPE_PIPE) return std::filesystem::file_type::fifo;
    return std::filesystem::file_type::unknown;
}

bool RegularFilesIn(const std::string& folder, std::vector<std::string>& names) {
    // FindFirstFileW, not the C library's folder reading, which cuts a long
    // folder's path at MAX_PATH and so lists another folder.
    std::string pattern = folder.empty() ? std::string(".\\") : folder;
    if (pattern.back() != '\\' && pattern.back() != '/' && pattern.back() != ':') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW found;
    HANDLE h = ::FindFirstFileExW(WidePath(pattern).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) continue;
        names.push_back(Utf8(found.cFileName));
    } while (::FindNextFileW(h, &found));
    ::FindClose(h);
    return true;
}

std::string PathText(const std::filesystem::path& path) { return Utf8(path.wstring()); }

int OpenRead(const std::string& path) {
    int fd = -1;
    const std::wstring wide = WidePath(path);
    errno = ::_wsopen_s(&fd, wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0);
    if (errno == EACCES) errno = FolderOrAccess(wide);
    return errno == 0 ? fd : -1;
}

int OpenWrite(const std::string& path) {
    int fd = -1;
    const std::wstring wide = WidePath(path);
    errno = ::_wsopen_s(&fd, wide.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                        _S_IREAD | _S_IWRITE);
    if (errno == EACCES) errno = FolderOrAccess(wide);
    return errno == 0 ? fd : -1;
}

std::FILE* OpenStream(const std::filesystem::path& path, const char* mode) {
    std::wstring m(mode, mode + std::char_traits<char>::length(mode));
    return ::_wfopen(path.c_str(), m.c_str());
}

namespace {
// The C runtime's calls take an unsigned count; larger requests are done in
// part, as a short count, which every caller handles.
unsigned RuntimeCount(std::size_t n) { return n > (1u << 30) ? (1u << 30) : static_cast<unsigned>(n); }
}  // namespace

long long Read(int fd, void* buf, std::size_t n) { return ::_read(fd, buf, RuntimeCount(n)); }

long long Write(int fd, const void* buf, std::size_t n) { return ::_write(fd, buf, RuntimeCount(n)); }

namespace {
// One positioned transfer; the handle's own file position is not relied on.
long long Transfer(int fd, void* buf, std::size_t n, uint64_t offset, bool write) {
    HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(offset);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n), done = 0;
    BOOL ok = write ? ::WriteFile(h, buf, chunk, &done, &ov) : ::ReadFile(h, buf, chunk, &done, &ov);
    if (!ok) {
        DWORD err = ::GetLastError();
        if (!write && err == ERROR_HANDLE_EOF) return 0;
        errno = err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL ? ENOSPC : EIO;
        return -1;
    }
    return static_cast<long long>(done);
}
}  // namespace

long long ReadAt(int fd, void* buf, std::size_t n, uint64_t offset) { return Transfer(fd, buf, n, offset, false); }

long long WriteAt(int fd, const void* buf, std::size_t n, uint64_t offset) {
    return Transfer(fd, const_cast<void*>(buf), n, offset, true);
}

// Windows has no call that starts a write-out without waiting for it; its
// cache writes lazily on its own.
bool CanStartWriteOut() { return false; }

void StartWriteOut(int, uint64_t, uint64_t) {}

void DropCleanCachedData(int) {}

void* AlignedAlloc(std::size_t align, std::size_t n) { return ::_aligned_malloc(n, align); }

void AlignedFree(void* p) { ::_aligned_free(p); }

bool PopulatePages(void*, std::size_t) { return false; }

// Large pages need a privilege that users do not hold.
bool AskLargePages(void*, std::size_t) { return false; }

int OpenDeleteOnClose(const std::string& folder, std::string* reason) {
    // Named here rather than by GetTempFileNameW, which takes no folder
    // beyond MAX_PATH.
    static std::atomic<unsigned> counter{0};
    std::string base = folder.empty() ? std::string(".\\") : folder;
    if (base.back() != '\\' && base.back() != '/' && base.back() != ':') base += '\\';
    DWORD err = ERROR_FILE_EXISTS;
    for (int tries = 0; tries < 100; ++tries) {
        char name[64];
        std::snprintf(name, sizeof name, "ddv%lx-%x.tmp", static_cast<unsigned long>(::GetCurrentProcessId()),
                      counter++ ^ static_cast<unsigned>(::GetTickCount64()));
        HANDLE h = ::CreateFileW(WidePath(base + name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                                 nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            err = ::GetLastError();
            if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) continue;
            break;
        }
        int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
        if (fd < 0) {
            ::CloseHandle(h);
            err = ERROR_TOO_MANY_OPEN_FILES;
            break;
        }
        return fd;
    }
    if (reason) *reason = ErrorText(err);
    return -1;
}

}  // namespace dedevuru::platform
