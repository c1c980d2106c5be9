#pragma once
// The native layer for files, folders and volumes.
//
// Texts are Windows-1252 byte strings. Path texts may use "\" or "/" between components; the
// layer turns them into the file system's own names here and nowhere else. Names are matched
// without regard to case: asking for "Config.dbf" finds "CONFIG.DBF", as on the file systems
// the data folders come from.
//
// The W32_ operations keep one convention: plain arguments, outputs through references, and
// an answer that is a logical, a number or nothing. A text buffer belongs to the caller, who
// creates it at its final size; an operation writes into it and never grows it. None of them
// shows a message.
//
// The platform-specific code of this service is in nativefiles_posix.cpp.

#include "support/date.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

// The separator that composed paths get on this platform; both "\" and "/" are read as one.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif
inline bool isPathSeparator(char c) {
    return c == '\\' || c == '/';
}

// The file-system path of a path text. Each component that does not exist under its exact
// name is looked up in its folder without regard to case (Windows-1252 case folding, accented
// letters included); components that are not found stay as given, so the path of a file
// about to be created keeps its new name.
std::filesystem::path nativePath(std::string_view path);

// True when a bare name matches a mask of "*" (any run) and "?" (any one character), without
// regard to case. "*.*" matches every name, with or without an extension.
bool matchesMask(std::string_view name, std::string_view mask);

// --- files, folders, volumes --------------------------------------------------------------
using HMODULE = std::uintptr_t;

// Path of the running program file (module 0); true when it took 1 to size - 1 bytes.
bool W32_GETMODULEFILENAME(HMODULE module, std::string& buffer, long size);
bool W32_ISFILE(std::string_view path);
bool W32_ISDIRECTORY(std::string_view path);
bool W32_CREATEDIRECTORY(std::string_view folder);
bool W32_REMOVEDIRECTORY(std::string_view folder); // only an empty folder
// True when the file now stands under the new path; an existing target is not replaced. Where
// the file system refuses the no-replace rename (network shares, exFAT and many user-space
// file systems answer EINVAL), the file is linked under the new name and unlinked under the
// old, or, where links are refused too, the new name is created exclusively and the file
// renamed over it; another volume gets a copy and the original is removed once it is whole.
bool W32_MOVEFILE(std::string_view from, std::string_view to);

// Gives a file or a folder a new name in the same file system only when nothing has that name
// yet: false with errno EEXIST when something has. Where the file system cannot rename without
// replacing (EINVAL, as on network shares), or with `emulate`, it moves as W32_MOVEFILE does on
// such a file system: a second link of the file and the old one dropped, or, where links are
// refused and for folders, the name claimed by an empty file or folder of our own and the
// source renamed over it.
bool renameNoReplace(std::string_view from, std::string_view to, bool emulate = false);

// For tests of the moves on such file systems: the hook is asked before each system call that
// W32_MOVEFILE and renameNoReplace make to move, and a non-zero answer makes the call fail with
// that error number without being made. Nothing is installed otherwise.
enum class MoveStep { RenameNoReplace, Link };
using MoveFaultHook = std::function<int(MoveStep step)>;
// Installs the hook (an empty one removes it); answers the previous one.
MoveFaultHook setMoveFaultHook(MoveFaultHook hook);

bool W32_GETCURRENTDIRECTORY(std::string& buffer, long size);
bool W32_SETCURRENTDIRECTORY(std::string_view folder);
// The system folder; this platform has none, so the answer is false.
bool W32_GETWINDOWSDIRECTORY(std::string& buffer, long size);

// The volume that holds the root (a drive root, a mount point or any folder on the volume):
// its label, serial number (a signed 32-bit number), longest name component, file-system
// flags and file-system name. The numbers are stored only on success. A volume of a network
// file system has no serial number of its own: its serial is 0, as a network drive's is.
bool W32_GETVOLUMEINFORMATION(std::string_view root, std::string& name, long nameSize, long& serial,
                              long& maxComponentLength, long& flags, std::string& fileSystemName,
                              long fileSystemNameSize);

// Drive types.
enum : int {
    kDriveUnknown = 0,
    kDriveNoRootDir = 1,
    kDriveRemovable = 2,
    kDriveFixed = 3,
    kDriveRemote = 4,
    kDriveCdRom = 5,
    kDriveRamDisk = 6,
};
int W32_GETDRIVETYPE(std::string_view root);

// Whether a file system of the type (as the mount table names it: "nfs4", "cifs", ...) lives on
// another machine.
bool isRemoteFileSystem(std::string_view type);

// --- plain file calls -----------------------------------------------------------------------
// A handle is a small number, -1 for none. The open mode is an access (read, write, read and
// write) plus a sharing: shared opening lets others open the file too (except exclusively),
// exclusive opening fails while anyone else has the file open and keeps everyone out. On this
// platform the sharing binds the program's own openings (in any of its running copies), not
// other programs.
using FileHandle = int;
enum : int {
    kOpenRead = 0,
    kOpenWrite = 1,
    kOpenReadWrite = 2,
    kShareDenyNone = 0,
    kShareExclusive = 0x10,
};
enum : int { kSeekSet = 0, kSeekCurrent = 1, kSeekEnd = 2 };

// Creates (or truncates) a file for reading and writing, exclusively.
FileHandle fileCreate(std::string_view path);
FileHandle fileOpen(std::string_view path, int mode);
// Bytes read or written, 0 at the end of the file, -1 on failure.
long fileRead(FileHandle file, char* buffer, long count);
long fileWrite(FileHandle file, const char* buffer, long count);
// The new position from the start of the file, -1 on failure.
std::int64_t fileSeek(FileHandle file, std::int64_t offset, int origin);
bool fileClose(FileHandle file);
bool fileErase(std::string_view path); // a file, never a folder

// --- listing ------------------------------------------------------------------------------
// One row of a folder listing. Attribute letters: "R" read-only, "H" hidden (a name that
// begins with "."), "D" folder, "A" a plain file; "S" never occurs on this platform.
struct DirEntry {
    std::string name; // bare name
    std::int64_t size = 0;
    Date date;        // last write
    std::string time; // last write, "hh:mm:ss"
    std::string attributes;
};

// The entries of a mask's folder whose names match its last component, folders, hidden files
// and symbolic links included ("." and ".." never), in the listing's order (by name). A link
// counts as what it points to; a dangling link as a file.
std::vector<DirEntry> listDirectory(std::string_view mask);

// Erases the files (not folders, and no link to a folder) matching a mask. The mask's folder is
// not entered when it is itself a symbolic link, and a link is erased as a link, never what it
// points to. Answers the number erased; the names that could not be erased are added to
// `failed` when given.
int eraseByMask(std::string_view mask, std::vector<std::string>* failed = nullptr);

// Copies a file whole: the copy is written under a passing name in the target's folder and
// renamed to the target only when every byte was written and the sizes agree; otherwise it is
// erased, and an existing target stays as it was. The source is opened shared for reading.
bool copyFileWhole(std::string_view from, std::string_view to);

// --- folders shared between program copies --------------------------------------------------
// Several copies of the program may use one program folder at once. A folder that one copy
// works in is claimed by it (a lock that the system drops when the copy ends, however it
// ends), and the others leave a claimed folder alone.

// Holds the lock of a folder for a short step (taking a new folder in it, or sweeping it), so
// that two copies never do such a step in the same folder at once.
class FolderGuard {
public:
    explicit FolderGuard(std::string_view folder);
    ~FolderGuard();
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Claims a folder for this program copy; true when it is now ours (or already was), false
// when another copy holds it or it is not a folder (a link to one is not claimed).
bool claimFolder(std::string_view folder);
// Gives up this copy's claim, if any.
void releaseFolder(std::string_view folder);
// True when this program copy holds a claim on the folder.
bool holdsFolder(std::string_view folder);

} // namespace vorlap
