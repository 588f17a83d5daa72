// The few file-system calls that differ between POSIX systems and Windows.
// Paths are the core's 8-bit strings. On Windows they hold UTF-8 and are
// turned into UTF-16 for the wide-character API at this boundary, so any
// file name works there, whatever the ANSI code page; elsewhere they go to
// the system as they are. Descriptors are C runtime descriptors in binary
// mode (no line-end translation), closed with ::close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dedevuru::platform {

// The path as the standard library's path type, and back.
std::filesystem::path FsPath(const std::string& path);
std::string PathText(const std::filesystem::path& path);

// Whether anything stands at path (links followed).
bool Exists(const std::string& path);
// What stands at path (links followed): not_found when nothing does.
std::filesystem::file_type FileType(const std::string& path);
// The names of the regular files (or links to one) directly in folder
// ("" the working folder), unsorted; false when the folder cannot be read.
bool RegularFilesIn(const std::string& folder, std::vector<std::string>& names);

// Opens for reading; -1 with errno set when that fails.
int OpenRead(const std::string& path);
// Creates or truncates for writing; -1 with errno set.
int OpenWrite(const std::string& path);
// A C stream on a path ("rb", "wb"); nullptr with errno set.
std::FILE* OpenStream(const std::filesystem::path& path, const char* mode);

// Reads or writes up to n bytes at the descriptor's position (Windows takes
// at most 1 GiB at a time); the count done, -1 with errno set.
long long Read(int fd, void* buf, std::size_t n);
long long Write(int fd, const void* buf, std::size_t n);
// Reads or writes up to n bytes at offset; the count done, -1 with errno set.
long long ReadAt(int fd, void* buf, std::size_t n, uint64_t offset);
long long WriteAt(int fd, const void* buf, std::size_t n, uint64_t offset);

// Whether StartWriteOut does anything on this system.
bool CanStartWriteOut();
// Starts writing n bytes of the file from offset out to its disk and returns
// without waiting for them to get there; the file is left as it is. Only a
// hint: a failure is ignored, and where the system has no such call
// (CanStartWriteOut false) nothing is done.
void StartWriteOut(int fd, uint64_t offset, uint64_t n);

// Asks the system to drop the file's data from its cache, but only when all
// of it there is clean: data still waiting to be written would first be
// written out, for nothing when the file is about to go. The file itself is
// left as it is. Does nothing where the system cannot tell (before Linux
// 6.5, and elsewhere).
void DropCleanCachedData(int fd);

// Memory aligned to align (a power of two dividing n), freed by AlignedFree;
// nullptr when there is none.
void* AlignedAlloc(std::size_t align, std::size_t n);
void AlignedFree(void* p);
// Makes the pages of [p, p + n) present and writable in one call, p
// page-aligned; false when the system cannot, and the caller touches them.
bool PopulatePages(void* p, std::size_t n);
// Asks for [p, p + n) (aligned to 2 MiB) to be backed by large pages, only
// while the system has many of them free: where pages must be defragmented
// for such a request, that can take seconds. False when not asked.
bool AskLargePages(void* p, std::size_t n);
#ifndef _WIN32
// Free memory in blocks of 2 MiB and more, in units of 2 MiB, from the text
// of /proc/buddyinfo (pages of 4 KiB: blocks of order 9 and up).
std::size_t FreeLargeBlocks(std::string_view buddyinfo);
#endif

#ifdef _WIN32
// UTF-8 to UTF-16 and back (invalid sequences become U+FFFD).
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
// A path for the wide-character file API: a long one (from 248 UTF-16
// units, where the system's classic limits start) in its full \\?\ form,
// which the system takes up to 32767 units; a short one, or one given in
// that form already, as it is.
std::wstring WidePath(const std::string& path);
// The reason for a GetLastError code: the C library's text for the common
// file errors (as elsewhere), the system's own text for the rest.
std::string ErrorText(unsigned long err);
// A temporary file in folder, for reading and writing, that the system
// deletes when it is closed, also when the process dies; -1 with *reason.
int OpenDeleteOnClose(const std::string& folder, std::string* reason);
#endif

}  // namespace dedevuru::platform
