#pragma once
// Plain file access for the table engine: whole reads and writes at an offset, names found
// without regard to case, and the open-file-description locks that shared opening, record
// locks and updates are built on.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace vorlap::table {

// An open file descriptor, closed with the object.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() { reset(); }
    FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

enum class OpenMode {
    Read,
    ReadWrite,
    Replace,   // read-write; created, or emptied when it exists
    CreateNew, // read-write; fails when the file exists
};
// A descriptor of the file (from a Windows-1252 name), or -1.
int openFile(std::string_view path, OpenMode mode);
bool removeFile(std::string_view path);
// A new open file description of the file open as `fd` (locks of its own, which stay while it
// is open whatever becomes of `fd`): read-write where the file allows it, else read-only; -1
// when it cannot be had.
int reopenFile(int fd);

// The identity of an open file: two descriptors of one file give equal identities.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend auto operator<=>(const FileId&, const FileId&) = default;
};
FileId fileId(int fd);
// When the open file was created, in nanoseconds, where the file system tells (0 elsewhere): two
// files that had the same identity one after the other differ in it.
std::uint64_t fileBirthTime(int fd);

// Reads up to `size` bytes at `offset`; the count read, or -1.
long long readSome(int fd, void* buffer, std::size_t size, off_t offset);
// Reads exactly `size` bytes at `offset`; false on a short read or an error.
bool readAt(int fd, void* buffer, std::size_t size, off_t offset);
// A buffer of kBlockBytes of the calling thread's, for a read whose bytes are taken out of it
// before the next one: a small file costs its own bytes, not a block cleared first.
constexpr std::size_t kBlockBytes = 64 * 1024;
char* threadBlock();
// The whole file appended to `out`; its size, or -1 when it cannot be read. A first read that
// comes back short took the whole file: the size is asked only of a longer one.
off_t appendWholeFile(int fd, std::string& out);
// Writes exactly `size` bytes at `offset`; false on an error.
bool writeAt(int fd, const void* buffer, std::size_t size, off_t offset);
// The size of the file, or -1.
off_t fileSize(int fd);
// The same, with the file's identity put in `id`.
off_t fileSize(int fd, FileId& id);
bool truncateFile(int fd, off_t size);
// The flushes below leave the files and the folder of a scratch folder alone (durable.h).
bool syncFile(int fd);
// Flushes several files to the disk together (false when one failed): the file system then
// writes their data at once and needs few journal commits, where files flushed one after the
// other wait for a commit each.
bool syncFiles(const std::vector<int>& fds);
// Whether writeAt or truncateFile changed the file through this descriptor since the last
// call, which forgets it (a descriptor closed through FileHandle is forgotten too). Lets a
// commit leave alone the files that it did not change.
bool takeWritten(int fd);
// Marks the descriptor as changed again (a flush of it that failed is to be tried again).
void markWritten(int fd);
// How many times a descriptor of this number was closed through FileHandle: while it stays the
// same, the number still stands for the file it stood for when it was read. 0 for a number
// beyond the ones counted, whose count is never the same twice (kNoClosings).
constexpr std::uint32_t kNoClosings = 0;
std::uint32_t closings(int fd);
// Gives the file a new name, replacing a file of that name (one step: the name stands for the
// old file or the new one, never for none).
bool renameFile(std::string_view from, std::string_view to);
// Gives a file or folder a new name only when nothing has it (false with errno EEXIST when
// something has); where the file system lacks such a rename (EINVAL) the name is claimed first
// (renameNoReplace of the native layer).
bool renameNoReplace(std::string_view from, std::string_view to);
// Swaps the names of two entries of one file system in one step; false with errno EINVAL where
// the file system cannot.
bool renameExchange(std::string_view a, std::string_view b);
// Makes the folder's entries (files created, renamed or removed in it) durable.
bool syncFolder(std::string_view folder);
// A descriptor of the folder for syncFiles (its entries flushed with other files), or -1.
int openFolder(std::string_view folder);
// The folder of a file name ("." for a bare name).
std::string folderOf(std::string_view path);

// Every call above that changes a file or a folder first asks the installed hook, which may
// refuse it with an error number (the call then fails as the system call would, a refused
// write with ENOSPC after writing part of its bytes, as a full disk does). For tests that
// simulate failing disks; nothing is installed otherwise.
// RenameNoReplace and RenameExchange are the renames that some file systems lack (refused there
// with EINVAL).
enum class FileOp {
    Create,
    Write,
    Truncate,
    Sync,
    Rename,
    Remove,
    RenameNoReplace,
    RenameExchange
};
using FileFaultHook = std::function<int(FileOp op, std::string_view path)>;
// Installs the hook (an empty one removes it); answers the previous one.
FileFaultHook setFileFaultHook(FileFaultHook hook);
// What the calls above did, told once done (a call that failed is not told, but the part of a write
// that a full disk took is): for tests that rebuild what a disk may hold after the machine stopped
// at any point. A write gives its file (descriptor), offset and bytes; a truncation its file and
// new size (in `offset`); a flush (Sync) its file or, from syncFolder, the folder's name in `path`;
// a creation (Create: a file made or emptied by openFile) its file and name; a removal its name; a
// rename (Rename, RenameNoReplace, RenameExchange) its two names. The files that syncFiles flushes
// are told one by one when the call returns. Told on the thread that made the call; nothing is
// installed otherwise.
struct FileEvent {
    FileOp op = FileOp::Write;
    int fd = -1;
    off_t offset = 0;
    std::string_view bytes;
    std::string_view path;
    std::string_view to;
};
using FileRecordHook = std::function<void(const FileEvent& event)>;
// Installs the hook (an empty one removes it); answers the previous one.
FileRecordHook setFileRecordHook(FileRecordHook hook);
// Reads (readSome, readAt and the whole-file read built on them) ask a hook of their own, given
// the descriptor read: it may refuse the read with an error number, and the read then fails as
// the system call would. For tests of files that cannot be read; nothing is installed otherwise.
using ReadFaultHook = std::function<int(int fd)>;
// Installs the hook (an empty one removes it); answers the previous one.
ReadFaultHook setReadFaultHook(ReadFaultHook hook);

// The path of an existing file whose name equals `path`'s last component in any letter case
// (the folder itself is taken as given); the path unchanged when it exists as written or when
// no such file is found. A name found in another letter case is remembered and tried first
// the next time (while a regular file has it), instead of reading the folder again.
std::string resolveCase(std::string_view path);
// The same, without the guess: nothing when no such file is found.
std::optional<std::string> existingCase(std::string_view path);
// Opens (Read or ReadWrite) the file that resolveCase would name, asking the folder only when
// no file has the name as written or as found last time: -1, with errno ENOENT when there is
// no such file. The name opened goes to `opened` (when given).
int openAnyCase(std::string_view path, OpenMode mode, std::string* opened = nullptr);
bool fileExists(std::string_view path);
// The size of the regular file at `path` (as written), -1 when there is none.
off_t pathSize(std::string_view path);
// Same file (device and inode) as the open descriptor.
bool sameFile(int fd, std::string_view path);
// The same, with the descriptor's identity put in `id` when it is.
bool sameFile(int fd, std::string_view path, FileId& id);
// The name stands for the file of that identity (taken from its descriptor before).
bool pathHolds(std::string_view path, const FileId& id);

// Little-endian integers in byte buffers.
inline std::uint16_t getU16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t getU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void putU16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void putU32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}
inline std::uint64_t getU64(const unsigned char* p) {
    return getU32(p) | (static_cast<std::uint64_t>(getU32(p + 4)) << 32);
}
inline void putU64(unsigned char* p, std::uint64_t v) {
    putU32(p, static_cast<std::uint32_t>(v));
    putU32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// FNV-1a on 32 bits: tells bytes written whole from bytes that are not, and spreads names.
inline std::uint32_t fnv1a32(const unsigned char* p, std::size_t n) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

// Byte ranges that the locks live on: far beyond any data a table can hold, so that no
// reader of the data is ever blocked by them.
constexpr off_t kLockBase = 0x4000000000000000LL;
constexpr off_t kOpenLockByte = kLockBase;        // read lock: shared use; write lock: exclusive
constexpr off_t kUpdateLockByte = kLockBase + 1;  // held while the table or its indexes change
constexpr off_t kCountLockByte = kLockBase + 2;   // held while a table's change count moves
constexpr off_t kJournalLockByte = kLockBase + 3; // held while an image goes into a table's journal
constexpr off_t kRecordLockBase = kLockBase + 16; // + record number

enum class LockKind { Read, Write };

// One open-file-description lock of one byte; `wait` blocks until it is granted.
bool lockByte(int fd, off_t offset, LockKind kind, bool wait);
void unlockByte(int fd, off_t offset);
// Whether a lock held through another open file description (another area or program) covers
// the byte; asks without taking anything.
bool byteLockedElsewhere(int fd, off_t offset);

} // namespace vorlap::table
