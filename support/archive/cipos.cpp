/*
 * Maps the archive engine's file services onto Win32 or POSIX calls, chosen at compile time,
 * behind one handle, position and Windows-style time and attribute model. On POSIX, file times are
 * converted between timespec and 100 ns ticks since 1601, and attributes are reduced to archive
 * and read-only. Open refuses anything but plain files there. Read and write report partial
 * counts, and -1 only when no byte moved.
 */
#include "support/archive/cipos.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vorlap::cipos {

#ifdef _WIN32

const Handle kNoHandle = INVALID_HANDLE_VALUE;

namespace {
// Rebuilds a 64-bit value from the two 32-bit halves in which Windows reports sizes and times.
std::uint64_t join(DWORD high, DWORD low) {
    return (std::uint64_t{high} << 32) | low;
}
} // namespace

bool lookUp(const std::filesystem::path& file, FileInfo& info) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return false;
    // Anything but a directory counts as regular here.
    info.regular = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    info.size = join(data.nFileSizeHigh, data.nFileSizeLow);
    info.attributes = data.dwFileAttributes;
    info.writeTime = join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
    return true;
}

Handle open(const std::filesystem::path& file, OpenMode mode) {
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    switch (mode) {
    case OpenMode::Read:
        break;
    case OpenMode::ReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    case OpenMode::Create:
        access = GENERIC_WRITE;
        disposition = CREATE_ALWAYS;
        break;
    case OpenMode::CreateOutput: {
        access = GENERIC_WRITE;
        disposition = CREATE_ALWAYS;
        // A reparse point at the path, such as a symbolic link, is deleted first so that
        // CREATE_ALWAYS makes a new file instead of writing through it. If it cannot be deleted,
        // nothing is opened.
        const DWORD attrs = GetFileAttributesW(file.c_str());
        if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
            !DeleteFileW(file.c_str()))
            return kNoHandle;
        break;
    }
    }
    // Sharing for reading only keeps others from writing the file while it is open.
    return CreateFileW(file.c_str(), access, FILE_SHARE_READ, nullptr, disposition, flags, nullptr);
}

void close(Handle h) {
    if (h != kNoHandle) CloseHandle(h);
}

long long read(Handle h, void* buffer, std::size_t n) {
    DWORD done = 0;
    if (!ReadFile(h, buffer, static_cast<DWORD>(n), &done, nullptr)) return -1;
    // At the end of the file ReadFile succeeds with 0 bytes, which callers take as the end.
    return done;
}

long long write(Handle h, const void* buffer, std::size_t n) {
    DWORD done = 0;
    if (!WriteFile(h, buffer, static_cast<DWORD>(n), &done, nullptr)) return -1;
    return done;
}

bool seek(Handle h, std::uint64_t offset) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(h, to, nullptr, FILE_BEGIN) != 0;
}

bool size(Handle h, std::uint64_t& bytes) {
    LARGE_INTEGER s;
    if (!GetFileSizeEx(h, &s)) return false;
    bytes = static_cast<std::uint64_t>(s.QuadPart);
    return true;
}

bool truncate(Handle h, std::uint64_t bytes) {
    // SetEndOfFile cuts at the current pointer, so the seek is required, and it leaves the pointer
    // at the new end.
    return seek(h, bytes) && SetEndOfFile(h) != 0;
}

bool setWriteTime(Handle h, std::uint64_t fileTime) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(fileTime);
    ft.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    // Null creation and access times leave those two times unchanged.
    return SetFileTime(h, nullptr, nullptr, &ft) != 0;
}

bool setAttributes(const std::filesystem::path& file, std::uint32_t attributes) {
    return SetFileAttributesW(file.c_str(), attributes) != 0;
}

#else

const Handle kNoHandle = -1;

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDelta = 11644473600LL;
// 10,000,000 ticks of 100 ns make one second.
constexpr std::int64_t kTicksPerSecond = 10000000LL;

std::uint64_t toFileTime(const struct timespec& ts) {
    const std::int64_t seconds = static_cast<std::int64_t>(ts.tv_sec) + kEpochDelta;
    // Times before 1601 clamp to 0. For example, tv_sec 0 gives 11644473600 seconds, which times
    // 10,000,000 is 116444736000000000 ticks.
    if (seconds < 0) return 0;
    return static_cast<std::uint64_t>(seconds) * kTicksPerSecond +
           static_cast<std::uint64_t>(ts.tv_nsec / 100);
}

struct timespec fromFileTime(std::uint64_t fileTime) {
    struct timespec ts {};
    ts.tv_sec =
        static_cast<time_t>(static_cast<std::int64_t>(fileTime / kTicksPerSecond) - kEpochDelta);
    // The leftover ticks become nanoseconds, so the result has 100 ns resolution.
    ts.tv_nsec = static_cast<long>((fileTime % kTicksPerSecond) * 100);
    return ts;
}

} // namespace

bool lookUp(const std::filesystem::path& file, FileInfo& info) {
    struct stat st;
    // stat follows symbolic links, so the link's target is described.
    if (::stat(file.c_str(), &st) != 0) return false;
    info.regular = S_ISREG(st.st_mode);
    info.size = static_cast<std::uint64_t>(st.st_size);
    // A plain file on Windows carries the archive attribute; read-only is the missing owner
    // write permission.
    info.attributes = kAttrArchive | ((st.st_mode & S_IWUSR) == 0 ? kAttrReadOnly : 0);
    info.writeTime = toFileTime(st.st_mtim);
    return true;
}

Handle open(const std::filesystem::path& file, OpenMode mode) {
    int fd = -1;
    switch (mode) {
    case OpenMode::Read:
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        break;
    case OpenMode::ReadWrite:
        fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        break;
    case OpenMode::Create:
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        break;
    case OpenMode::CreateOutput:
        // O_NOFOLLOW makes the open fail with ELOOP when the last path component is a symbolic
        // link. The link is then removed and the file created with O_EXCL, so a link put back in
        // between makes the open fail instead of being followed.
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == ELOOP && ::unlink(file.c_str()) == 0)
            fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        break;
    }
    if (fd >= 0) {
        struct stat st;
        // Only plain files are archive material or extraction targets.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return kNoHandle;
        }
    }
    return fd;
}

void close(Handle h) {
    if (h >= 0) ::close(h);
}

long long read(Handle h, void* buffer, std::size_t n) {
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(h, p + done, n - done);
        if (got < 0) {
            // An interrupted call is retried. Other errors report the bytes already done, or -1 if
            // there were none.
            if (errno == EINTR) continue;
            return done > 0 ? static_cast<long long>(done) : -1;
        }
        // Zero bytes means the end of the file; the shorter count tells the caller.
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
}

long long write(Handle h, const void* buffer, std::size_t n) {
    const auto* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t put = ::write(h, p + done, n - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? static_cast<long long>(done) : -1;
        }
        // A write of zero bytes ends the loop so it cannot spin, and the shorter count reports it.
        if (put == 0) break;
        done += static_cast<std::size_t>(put);
    }
    return static_cast<long long>(done);
}

bool seek(Handle h, std::uint64_t offset) {
    // lseek returns the new offset, so any other value, including -1, means failure.
    return ::lseek(h, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

bool size(Handle h, std::uint64_t& bytes) {
    struct stat st;
    if (::fstat(h, &st) != 0) return false;
    bytes = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool truncate(Handle h, std::uint64_t bytes) {
    // Unlike the Windows version, this leaves the file offset where it was; CipFile::truncateTo
    // seeks afterwards.
    return ::ftruncate(h, static_cast<off_t>(bytes)) == 0;
}

bool setWriteTime(Handle h, std::uint64_t fileTime) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time alone; only times[1], the modification time, is set.
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = fromFileTime(fileTime);
    return ::futimens(h, times) == 0;
}

bool setAttributes(const std::filesystem::path& file, std::uint32_t attributes) {
    // Only read-only is applied. A file without it is left as it is, and its write permission is
    // not restored.
    if ((attributes & kAttrReadOnly) == 0) return true;
    struct stat st;
    // lstat does not follow links, so a symbolic link at the path is refused instead of having its
    // target changed.
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Clears the owner, group and other write bits and keeps the rest of the mode.
    return ::chmod(file.c_str(), st.st_mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) ==
           0;
}

#endif

} // namespace vorlap::cipos
