#pragma once
// The few operating-system file services the archive engine needs, on POSIX and on Windows.
// Paths arrive as std::filesystem paths (converted from Windows-1252 by the caller).

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace vorlap::cipos {

#ifdef _WIN32
using Handle = void*;
#else
using Handle = int;
#endif
extern const Handle kNoHandle;

// Windows file attributes kept in an entry header.
inline constexpr std::uint32_t kAttrReadOnly = 1;
inline constexpr std::uint32_t kAttrArchive = 32;

struct FileInfo {
    bool regular = false;
    std::uint64_t size = 0;
    std::uint32_t attributes = 0;
    std::uint64_t writeTime = 0; // Windows file time: 100 ns units since 1601-01-01 UTC
};

// Looks a file up (following links). False when it does not exist or cannot be examined.
bool lookUp(const std::filesystem::path& file, FileInfo& info);

enum class OpenMode {
    Read,        // an existing file, for reading
    ReadWrite,   // an existing file, for reading and writing
    Create,      // created anew for writing, an existing file replaced
    CreateOutput // as Create, but a symbolic link at the path is replaced, never followed
};

// Others may read the file while it is open, but not write it (where the system can say so).
Handle open(const std::filesystem::path& file, OpenMode mode);
void close(Handle h);

// Bytes read or written (fewer on end of file or failure); -1 on failure before any byte.
long long read(Handle h, void* buffer, std::size_t n);
long long write(Handle h, const void* buffer, std::size_t n);
bool seek(Handle h, std::uint64_t offset);
bool size(Handle h, std::uint64_t& bytes);
bool truncate(Handle h, std::uint64_t bytes);

// Sets the last-write time of an open file (creation and access times untouched).
bool setWriteTime(Handle h, std::uint64_t fileTime);
// Applies the read-only attribute to a closed file: only read-only is meaningful here.
bool setAttributes(const std::filesystem::path& file, std::uint32_t attributes);

} // namespace vorlap::cipos
