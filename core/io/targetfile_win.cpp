// The target file of a run on Windows; see targetfile.h. The temporary file
// has a hidden-style name in the target's folder (Windows has no unnamed
// files that can be given a name later) and is moved over the target with
// MoveFileExW, which replaces it in one step; every other way out deletes it.
// Files are compared by volume serial number and file index, the identity
// that survives hard links and other spellings of a path.
#include "core/io/targetfile.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>

#include "core/io/pathrules.h"
#include "core/io/pipeline.h"
#include "core/io/platform.h"

namespace dedevuru {

namespace {

struct FileInfo {
    bool exists = false;
    bool link = false;  // a link that leads nowhere: the identity is the link's own
    bool pipe = false;
    bool folder = false;
    bool readOnly = false;
    bool disk = true;  // a file on a disk, not a device such as NUL or CON
    uint64_t volume = 0, index = 0;
};

// What stands at path, links followed; exists is false when nothing does.
FileInfo InspectFile(const std::string& path) {
    FileInfo info;
    const std::wstring wide = platform::WidePath(path);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE h = ::CreateFileW(wide.c_str(), 0, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // A link that leads nowhere still holds the name.
        h = ::CreateFileW(wide.c_str(), 0, share, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE) return info;
        info.link = true;
    }
    info.exists = true;
    const DWORD type = ::GetFileType(h);
    info.disk = type == FILE_TYPE_DISK;
    info.pipe = type == FILE_TYPE_PIPE;
    BY_HANDLE_FILE_INFORMATION bh{};
    if (info.disk && ::GetFileInformationByHandle(h, &bh)) {
        info.folder = (bh.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        info.readOnly = (bh.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        info.volume = bh.dwVolumeSerialNumber;
        info.index = (static_cast<uint64_t>(bh.nFileIndexHigh) << 32) | bh.nFileIndexLow;
    }
    ::CloseHandle(h);
    return info;
}

// Names of up to 255 UTF-16 units; a UTF-8 text never has fewer bytes.
constexpr std::size_t kNameMax = 255;

// A hidden name beside the target, its part from the target's name cut so
// that the whole fits wherever the target's name does.
std::string TempName(const std::string& folder, const std::string& name) {
    static std::atomic<unsigned> counter{0};
    char tag[80];
    std::snprintf(tag, sizeof tag, "%lu-%u-%llx", static_cast<unsigned long>(::GetCurrentProcessId()), counter++,
                  static_cast<unsigned long long>(::GetTickCount64()));
    const std::string tail = std::string(".dedevuru-") + tag + ".tmp";
    return folder + "." + ShortenedName(name, kNameMax - 1 - tail.size()) + tail;
}

}  // namespace

TargetFile::Found TargetFile::Inspect(const std::string& path) {
    const FileInfo info = InspectFile(path);
    Found found;
    found.exists = info.exists;
    found.identified = info.exists && info.disk && !info.link;
    found.link = info.link;
    found.folder = info.folder;
    found.inPlace = info.exists && !info.disk && !info.link;
    if (info.pipe) found.notAFile = "It is a named pipe, not a file.";
    found.volume = info.volume;
    found.index = info.index;
    // A read-only target stays as it is, although the folder would let it
    // be replaced.
    if (info.readOnly) found.notWritable = std::strerror(EACCES);
    return found;
}

bool TargetFile::IsFile(const std::string& path, const Found& file) {
    const FileInfo info = InspectFile(path);
    return info.exists && info.disk && !info.link && info.volume == file.volume && info.index == file.index;
}

bool TargetFile::Create(const Found& existing, std::string* reason) {
    place_ = target_;
    HANDLE h = INVALID_HANDLE_VALUE;
    if (existing.inPlace) {
        h = ::CreateFileW(platform::WidePath(target_).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            *reason = platform::ErrorText(::GetLastError());
            return false;
        }
        direct_ = true;
    } else {
        const std::string folder = FolderPart(place_), name = FileNamePart(place_);
        // Found out now, not once the whole source has been converted.
        if (platform::Wide(name).size() > kNameMax) {
            *reason = std::strerror(ENAMETOOLONG);
            return false;
        }
        for (int tries = 0; h == INVALID_HANDLE_VALUE; ++tries) {
            std::string path = TempName(folder, name);
            h = ::CreateFileW(platform::WidePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE) {
                tempPath_ = path;
            } else if (DWORD err = ::GetLastError(); (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) || tries >= 100) {
                *reason = platform::ErrorText(err);
                return false;
            }
        }
    }
    // Binary mode: the bytes go out exactly as the writers make them.
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
    if (fd < 0) {
        ::CloseHandle(h);
        *reason = std::strerror(EMFILE);
        Discard();
        return false;
    }
    ::_setmode(fd, _O_BINARY);
    sink_ = FileSink::Adopt(fd, target_);
    return true;
}

TargetFile::~TargetFile() { Discard(); }

// Windows keeps no owner apart from the folder's inherited rights here.
void TargetFile::KeepAttributes(const Found&) {}

bool TargetFile::PlaceNew() {
    if (::MoveFileExW(platform::WidePath(tempPath_).c_str(), platform::WidePath(place_).c_str(),
                      MOVEFILE_WRITE_THROUGH)) {
        tempPath_.clear();
        return true;
    }
    const DWORD err = ::GetLastError();
    if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) return false;
    throw WriteError(platform::ErrorText(err));
}

void TargetFile::Replace(const Found&, bool) {
    if (!::MoveFileExW(platform::WidePath(tempPath_).c_str(), platform::WidePath(place_).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw WriteError(platform::ErrorText(::GetLastError()));
    tempPath_.clear();
}

void TargetFile::Commit() {
    if (done_) throw WriteError("the target file is already closed");
    // Closed first: a file still open cannot be moved.
    sink_->Close();
    if (!direct_) {
        Place();
        if (ctx_->settings.BatchMode) {
            const FileInfo placed = InspectFile(place_);
            if (placed.exists) ctx_->convert.WrittenTargets.insert({placed.volume, placed.index});
        }
    }
    done_ = true;
    Discard();
}

void TargetFile::Discard() {
    sink_.reset();  // a sink that was not closed flushes into the file about to go
    if (!done_ && !tempPath_.empty()) ::DeleteFileW(platform::WidePath(tempPath_).c_str());
    tempPath_.clear();
    done_ = true;
}

}  // namespace dedevuru
