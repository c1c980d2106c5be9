// The native layer for files, folders and volumes over POSIX.

#include "support/nativefiles.h"
#include "support/text1252.h"
#include "support/textutil.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vorlap {

namespace {

bool lexists(const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// Writes a text and its NUL into the caller's buffer when it fits; never grows the buffer.
bool putInBuffer(std::string& buffer, long size, std::string_view text) {
    const long room = std::min<long>(size, static_cast<long>(buffer.size()));
    if (text.empty() || static_cast<long>(text.size()) >= room) return false;
    std::copy(text.begin(), text.end(), buffer.begin());
    buffer[text.size()] = '\0';
    return true;
}

// The entry of a folder whose name equals `name` without regard to case; the smallest such
// name when there are several, "" when there is none.
std::string findFolded(const fs::path& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    const std::string wanted = CMAIUSCULAS(name);
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string found = entry->d_name;
        if (found == "." || found == "..") continue;
        if (CMAIUSCULAS(fromPath(fs::path(found))) == wanted && (best.empty() || found < best))
            best = found;
    }
    ::closedir(dir);
    return best;
}

// Splits a mask into its folder's path text and its last component.
void splitMask(std::string_view mask, std::string& folder, std::string& pattern) {
    const auto sep = mask.find_last_of("\\/");
    if (sep == std::string_view::npos) {
        folder.assign(1, '.');
        pattern = std::string(mask);
    } else {
        folder = sep == 0 ? std::string(1, '/') : std::string(mask.substr(0, sep));
        pattern = std::string(mask.substr(sep + 1));
    }
}

bool maskMatchFolded(const char* name, const char* mask) {
    // Iterative matching with one backtracking point for the last "*".
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*mask == '?' || (*mask && *mask != '*' && *mask == *name)) {
            ++name;
            ++mask;
        } else if (*mask == '*') {
            star = mask++;
            resume = name;
        } else if (star) {
            mask = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*mask == '*')
        ++mask;
    return *mask == '\0';
}

int lockFor(int mode) {
    return (mode & kShareExclusive) ? LOCK_EX : LOCK_SH;
}

// The path with each component that is not there as written taken in the letter case it has
// on the disk (`t` uses '/' only and is not empty).
fs::path foldedPath(const std::string& t) {
    fs::path current = t.front() == '/' ? fs::path("/") : fs::path();
    bool lost = false; // once a component is missing, the rest is taken as given
    std::size_t start = 0;
    while (start <= t.size()) {
        std::size_t end = t.find('/', start);
        if (end == std::string::npos) end = t.size();
        const std::string component = t.substr(start, end - start);
        start = end + 1;
        if (component.empty()) continue;
        const fs::path given = current.empty() ? toPath(component) : current / toPath(component);
        if (lost || component == "." || component == ".." || lexists(given)) {
            current = given;
            continue;
        }
        const std::string found = findFolded(current, component);
        if (found.empty()) {
            current = given;
            lost = true;
        } else {
            current = current.empty() ? fs::path(found) : current / fs::path(found);
        }
    }
    if (t.back() == '/' && current != fs::path("/")) current += "/";
    return current;
}

// The text with '/' for every '\\'.
std::string slashed(std::string_view text) {
    std::string t(text);
    std::replace(t.begin(), t.end(), '\\', '/');
    return t;
}

} // namespace

fs::path nativePath(std::string_view text) {
    const std::string t = slashed(text);
    fs::path exact = toPath(t);
    if (t.empty() || lexists(exact)) return exact;
    return foldedPath(t);
}

bool matchesMask(std::string_view name, std::string_view mask) {
    if (mask == "*.*" || mask == "*") return true;
    const std::string n = CMAIUSCULAS(name);
    const std::string m = CMAIUSCULAS(mask);
    return maskMatchFolded(n.c_str(), m.c_str());
}

bool W32_GETMODULEFILENAME(HMODULE module, std::string& buffer, long size) {
    if (module != 0) return false;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return !ec && putInBuffer(buffer, size, fromPath(self));
}

namespace {

// The path's status: the name as written first (one call when it is there), then the name
// found in another letter case.
bool statNative(std::string_view path, struct stat& st) {
    if (path.empty()) return false;
    const std::string t = slashed(path);
    if (::stat(toPath(t).c_str(), &st) == 0) return true;
    // Not there as written (or a link to nothing, which the walk keeps as written).
    return ::stat(foldedPath(t).c_str(), &st) == 0;
}

} // namespace

bool W32_ISFILE(std::string_view path) {
    struct stat st;
    return statNative(path, st) && !S_ISDIR(st.st_mode);
}

bool W32_ISDIRECTORY(std::string_view path) {
    struct stat st;
    return statNative(path, st) && S_ISDIR(st.st_mode);
}

bool W32_CREATEDIRECTORY(std::string_view folder) {
    return !folder.empty() && ::mkdir(nativePath(folder).c_str(), 0777) == 0;
}

bool W32_REMOVEDIRECTORY(std::string_view folder) {
    return !folder.empty() && ::rmdir(nativePath(folder).c_str()) == 0;
}

namespace {

MoveFaultHook& moveFaultHook() {
    static MoveFaultHook hook;
    return hook;
}

// The installed hook's error for this step, set in errno; 0 when the call may go ahead.
int injectedMoveError(MoveStep step) {
    const MoveFaultHook& hook = moveFaultHook();
    const int error = hook ? hook(step) : 0;
    if (error != 0) errno = error;
    return error;
}

int noReplaceRename(const fs::path& source, const fs::path& target) {
    if (injectedMoveError(MoveStep::RenameNoReplace) != 0) return -1;
    return ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
}

// The answers of a file system that has no no-replace rename.
bool noNoReplaceRename(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool sameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A move on a file system without the no-replace rename. A new link is made under the target
// name (which fails when the name is taken) and the old one removed. Where links are refused,
// the target name is taken by an empty file or folder of our own, created exclusively, and
// the source renamed over it; whatever stood under the name before is never replaced.
bool moveWithoutNoReplace(const fs::path& source, const fs::path& target, const struct stat& s) {
    if (injectedMoveError(MoveStep::Link) == 0 && ::link(source.c_str(), target.c_str()) == 0) {
        if (::unlink(source.c_str()) == 0) return true;
        const int error = errno;
        ::unlink(target.c_str()); // the file stays where it was
        errno = error;
        return false;
    }
    // Links refused (by the file system, for a folder, or by the system's link protection).
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK &&
        errno != EINVAL)
        return false;
    const bool folder = S_ISDIR(s.st_mode);
    if (folder) {
        if (::mkdir(target.c_str(), 0700) != 0) return false;
    } else {
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        ::close(fd);
    }
    struct stat placeholder;
    const bool ours = ::lstat(target.c_str(), &placeholder) == 0;
    if (ours && ::rename(source.c_str(), target.c_str()) == 0) return true;
    const int error = errno;
    // Only our own placeholder is taken away again.
    struct stat now;
    if (ours && ::lstat(target.c_str(), &now) == 0 && sameEntry(now, placeholder)) {
        if (folder)
            ::rmdir(target.c_str());
        else
            ::unlink(target.c_str());
    }
    errno = error;
    return false;
}

} // namespace

MoveFaultHook setMoveFaultHook(MoveFaultHook hook) {
    MoveFaultHook previous = std::move(moveFaultHook());
    moveFaultHook() = std::move(hook);
    return previous;
}

bool W32_MOVEFILE(std::string_view from, std::string_view to) {
    if (from.empty() || to.empty()) return false;
    const fs::path source = nativePath(from);
    fs::path target = nativePath(to);
    struct stat s, t;
    if (::lstat(source.c_str(), &s) != 0) return false;
    bool caseOnly = false;
    if (::lstat(target.c_str(), &t) == 0) {
        if (!sameEntry(s, t)) return false; // an existing target is never replaced
        // The same file under another case: rename it to the name as asked.
        std::string name(to.substr(to.find_last_of("\\/") + 1));
        target = target.parent_path() / toPath(name);
        if (target == source) return true;
        caseOnly = true;
    }
    if (noReplaceRename(source, target) == 0) return true;
    if (noNoReplaceRename(errno)) {
        // The file system has no no-replace rename. Where it ignores case, the name as asked
        // already stands for the source, and only a plain rename changes its case.
        struct stat now;
        if (caseOnly && ::lstat(target.c_str(), &now) == 0 && sameEntry(now, s))
            return ::rename(source.c_str(), target.c_str()) == 0;
        return moveWithoutNoReplace(source, target, s);
    }
    if (errno != EXDEV || !S_ISREG(s.st_mode)) return false;
    // Another volume: copy, then remove the original only when the copy is whole.
    std::error_code ec;
    if (!fs::copy_file(source, target, fs::copy_options::none, ec) || ec) {
        fs::remove(target, ec);
        return false;
    }
    if (fs::file_size(target, ec) != static_cast<std::uintmax_t>(s.st_size) || ec) {
        fs::remove(target, ec);
        return false;
    }
    return ::unlink(source.c_str()) == 0;
}

bool renameNoReplace(std::string_view from, std::string_view to, bool emulate) {
    const fs::path source = nativePath(from);
    const fs::path target = nativePath(to);
    if (!emulate) {
        if (noReplaceRename(source, target) == 0) return true;
        if (!noNoReplaceRename(errno)) return false;
    }
    struct stat s;
    if (::lstat(source.c_str(), &s) != 0) return false;
    return moveWithoutNoReplace(source, target, s);
}

bool W32_GETCURRENTDIRECTORY(std::string& buffer, long size) {
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    return !ec && putInBuffer(buffer, size, fromPath(current));
}

bool W32_SETCURRENTDIRECTORY(std::string_view folder) {
    return !folder.empty() && ::chdir(nativePath(folder).c_str()) == 0;
}

bool W32_GETWINDOWSDIRECTORY(std::string&, long) {
    return false;
}

// --- volumes ------------------------------------------------------------------------------
namespace {

std::string unescapeMountField(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::isdigit(static_cast<unsigned char>(field[i + 1]))) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

struct Mount {
    std::string fileSystem; // ext4, nfs, ...
    std::string source;     // /dev/sda1, server:/share, ...
};

// The mount that holds a path, found by its device number.
bool mountOf(const fs::path& path, Mount& mount) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    std::ifstream in("/proc/self/mountinfo");
    const std::string device =
        std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, dev;
        fields >> id >> parent >> dev;
        if (dev != device) continue;
        std::string word;
        while (fields >> word && word != "-") {
        }
        fields >> mount.fileSystem >> mount.source;
        mount.source = unescapeMountField(mount.source);
        found = true;
    }
    return found;
}

std::string labelOf(const std::string& source) {
    std::error_code ec;
    if (source.empty() || source.front() != '/') return {};
    const fs::path device = fs::canonical(source, ec);
    if (ec) return {};
    for (const auto& entry : fs::directory_iterator("/dev/disk/by-label", ec)) {
        std::error_code ec2;
        if (fs::canonical(entry.path(), ec2) == device && !ec2) {
            // udev writes unsafe characters of a label as \xNN.
            const std::string raw = entry.path().filename().string();
            std::string label;
            for (std::size_t i = 0; i < raw.size(); ++i) {
                if (raw.compare(i, 2, "\\x") == 0 && i + 3 < raw.size()) {
                    label += static_cast<char>(std::stoi(raw.substr(i + 2, 2), nullptr, 16));
                    i += 3;
                } else {
                    label += raw[i];
                }
            }
            return fromUtf8(label);
        }
    }
    return {};
}

} // namespace

bool W32_GETVOLUMEINFORMATION(std::string_view root, std::string& name, long nameSize, long& serial,
                              long& maxComponentLength, long& flags, std::string& fileSystemName,
                              long fileSystemNameSize) {
    if (root.empty()) return false;
    const fs::path path = nativePath(root);
    struct statvfs vfs;
    Mount mount;
    if (::statvfs(path.c_str(), &vfs) != 0 || !mountOf(path, mount)) return false;
    const std::string label = labelOf(mount.source);
    const std::string fsName = CMAIUSCULAS(mount.fileSystem);
    // The label may be empty; it must still fit with its NUL.
    auto fits = [](const std::string& buffer, long size, const std::string& text) {
        return static_cast<long>(text.size()) < std::min<long>(size, buffer.size());
    };
    if (!fits(name, nameSize, label) || !fits(fileSystemName, fileSystemNameSize, fsName))
        return false;
    std::copy(label.begin(), label.end(), name.begin());
    name[label.size()] = '\0';
    std::copy(fsName.begin(), fsName.end(), fileSystemName.begin());
    fileSystemName[fsName.size()] = '\0';
    serial =
        isRemoteFileSystem(mount.fileSystem)
            ? 0
            : static_cast<long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(vfs.f_fsid)));
    maxComponentLength = static_cast<long>(vfs.f_namemax);
    // Case-sensitive search, case-preserved names, names in Unicode; read-only volume.
    flags = 0x1 | 0x2 | 0x4 | ((vfs.f_flag & ST_RDONLY) ? 0x80000 : 0);
    return true;
}

bool isRemoteFileSystem(std::string_view type) {
    static const char* const remote[] = {"nfs",   "nfs4",      "cifs",       "smb3",
                                         "smbfs", "9p",        "fuse.sshfs", "afs",
                                         "ceph",  "glusterfs", "davfs",      "fuse.rclone"};
    for (const char* kind : remote)
        if (type == kind) return true;
    return false;
}

int W32_GETDRIVETYPE(std::string_view root) {
    if (root.empty()) return kDriveNoRootDir;
    const fs::path path = nativePath(root);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDriveNoRootDir;
    Mount mount;
    if (!mountOf(path, mount)) return kDriveUnknown;
    if (isRemoteFileSystem(mount.fileSystem)) return kDriveRemote;
    if (mount.fileSystem == "iso9660" || mount.fileSystem == "udf") return kDriveCdRom;
    if (mount.fileSystem == "tmpfs" || mount.fileSystem == "ramfs") return kDriveRamDisk;
    if (mount.source.rfind("/dev/", 0) == 0) {
        std::error_code ec;
        const fs::path device = fs::canonical(mount.source, ec);
        if (!ec) {
            const fs::path block = fs::path("/sys/class/block") / device.filename();
            for (const fs::path& flag : {block / "removable", block / ".." / "removable"}) {
                std::ifstream in(flag);
                int removable = 0;
                if (in >> removable) return removable ? kDriveRemovable : kDriveFixed;
            }
        }
    }
    return kDriveFixed;
}

// --- plain file calls -----------------------------------------------------------------------
FileHandle fileCreate(std::string_view path) {
    if (path.empty()) return -1;
    const int fd = ::open(nativePath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

FileHandle fileOpen(std::string_view path, int mode) {
    if (path.empty()) return -1;
    int flags = O_CLOEXEC;
    switch (mode & 3) {
    case kOpenRead:
        flags |= O_RDONLY;
        break;
    case kOpenWrite:
        flags |= O_WRONLY;
        break;
    case kOpenReadWrite:
        flags |= O_RDWR;
        break;
    default:
        return -1;
    }
    const fs::path native = nativePath(path);
    const int fd = ::open(native.c_str(), flags);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || ::flock(fd, lockFor(mode) | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

long fileRead(FileHandle file, char* buffer, long count) {
    if (file < 0 || count < 0 || (!buffer && count > 0)) return -1;
    long done = 0;
    while (done < count) {
        const ssize_t n = ::read(file, buffer + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done > 0 ? done : -1;
        if (n == 0) break;
        done += n;
    }
    return done;
}

long fileWrite(FileHandle file, const char* buffer, long count) {
    if (file < 0 || count < 0 || (!buffer && count > 0)) return -1;
    long done = 0;
    while (done < count) {
        const ssize_t n = ::write(file, buffer + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return done > 0 ? done : -1;
        done += n;
    }
    return done;
}

std::int64_t fileSeek(FileHandle file, std::int64_t offset, int origin) {
    if (file < 0) return -1;
    const int whence = origin == kSeekCurrent ? SEEK_CUR : origin == kSeekEnd ? SEEK_END : SEEK_SET;
    const off_t at = ::lseek(file, static_cast<off_t>(offset), whence);
    return at < 0 ? -1 : static_cast<std::int64_t>(at);
}

bool fileClose(FileHandle file) {
    return file >= 0 && ::close(file) == 0;
}

bool fileErase(std::string_view path) {
    if (path.empty()) return false;
    const fs::path native = nativePath(path);
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(native.c_str()) == 0;
}

// --- listing ------------------------------------------------------------------------------
namespace {

DirEntry entryOf(const std::string& name, const struct stat& st) {
    DirEntry e;
    e.name = name;
    const bool folder = S_ISDIR(st.st_mode);
    e.size = folder ? 0 : static_cast<std::int64_t>(st.st_size);
    std::tm local{};
    const std::time_t when = st.st_mtime;
    ::localtime_r(&when, &local);
    e.date = Date::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    e.time = time;
    if (!(st.st_mode & S_IWUSR)) e.attributes += 'R';
    if (!name.empty() && name.front() == '.') e.attributes += 'H';
    e.attributes += folder ? 'D' : 'A';
    return e;
}

// Names of a folder's entries matching a pattern, sorted.
std::vector<std::string> matchingNames(DIR* dir, const std::string& pattern) {
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string raw = entry->d_name;
        if (raw == "." || raw == "..") continue;
        if (matchesMask(fromPath(fs::path(raw)), pattern)) names.push_back(raw);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::vector<DirEntry> listDirectory(std::string_view mask) {
    std::string folderText, pattern;
    splitMask(mask, folderText, pattern);
    std::vector<DirEntry> entries;
    if (pattern.empty()) return entries;
    const fs::path folder = nativePath(folderText);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return entries;
    const std::vector<std::string> names = matchingNames(dir, pattern);
    const int fd = ::dirfd(dir);
    for (const std::string& raw : names) {
        struct stat st;
        if (::fstatat(fd, raw.c_str(), &st, 0) != 0 &&
            ::fstatat(fd, raw.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        entries.push_back(entryOf(fromPath(fs::path(raw)), st));
    }
    ::closedir(dir);
    return entries;
}

int eraseByMask(std::string_view mask, std::vector<std::string>* failed) {
    std::string folderText, pattern;
    splitMask(mask, folderText, pattern);
    if (pattern.empty()) return 0;
    const fs::path folder = nativePath(folderText);
    // The folder itself must not be a link: what is erased stays inside the folder named.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    const int listFd = ::dup(fd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0) ::close(listFd);
        ::close(fd);
        return 0;
    }
    const std::vector<std::string> names = matchingNames(dir, pattern);
    ::closedir(dir);
    int erased = 0;
    for (const std::string& raw : names) {
        struct stat st;
        if (::fstatat(fd, raw.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue; // gone meanwhile
        if (S_ISDIR(st.st_mode)) continue;
        if (S_ISLNK(st.st_mode)) {
            struct stat target;
            if (::fstatat(fd, raw.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode))
                continue; // a link to a folder counts as a folder
        }
        if (::unlinkat(fd, raw.c_str(), 0) == 0)
            ++erased;
        else if (failed)
            failed->push_back(fromPath(fs::path(raw)));
    }
    ::close(fd);
    return erased;
}

// --- whole copies ---------------------------------------------------------------------------
namespace {

// Copies what is left of the source into the target; false on any short write or failure.
bool copyContents(int source, int target) {
    // The kernel copies directly where it can; plain reads and writes do the rest.
    for (;;) {
        const ssize_t n = ::copy_file_range(source, nullptr, target, nullptr, 1 << 30, 0);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                errno == EBADF)
                break;
            return false;
        }
    }
    constexpr long kBlock = 256 * 1024;
    const std::unique_ptr<char[]> buffer(new char[kBlock]);
    for (;;) {
        const long n = fileRead(source, buffer.get(), kBlock);
        if (n < 0) return false;
        if (n == 0) return true;
        if (fileWrite(target, buffer.get(), n) != n) return false;
    }
}

// Creates a new file under a passing name beside the target; -1 when none could be made.
int createPassing(const fs::path& target, fs::path& passing) {
    static unsigned counter = 0;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(1, '.');
        name += target.filename().string();
        name += ".part-";
        name += std::to_string(::getpid());
        name += '-';
        name += std::to_string(++counter);
        passing = folder / name;
        const int fd = ::open(passing.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

} // namespace

bool copyFileWhole(std::string_view from, std::string_view to) {
    if (to.empty()) return false;
    const FileHandle source = fileOpen(from, kOpenRead | kShareDenyNone);
    if (source < 0) return false;
    const fs::path target = nativePath(to);
    struct stat st;
    fs::path passing;
    int copy = -1;
    if (target.filename().empty() || (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ||
        (copy = createPassing(target, passing)) < 0) {
        fileClose(source);
        return false;
    }
    bool whole = copyContents(source, copy);
    // Both ends must agree: the source's size now and what the copy holds.
    const off_t sourceEnd = ::lseek(source, 0, SEEK_END);
    const off_t copyEnd = ::lseek(copy, 0, SEEK_END);
    whole = whole && sourceEnd >= 0 && sourceEnd == copyEnd;
    whole = (::close(copy) == 0) && whole;
    whole = whole && ::rename(passing.c_str(), target.c_str()) == 0;
    if (!whole) ::unlink(passing.c_str());
    fileClose(source);
    return whole;
}

// --- folders shared between program copies --------------------------------------------------
namespace {

std::map<std::string, int>& claims() {
    static std::map<std::string, int> held;
    return held;
}

std::string claimKey(std::string_view folder) {
    return nativePath(folder).lexically_normal().string();
}

} // namespace

FolderGuard::FolderGuard(std::string_view folder) {
    fd_ = ::open(nativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0) {
        int rc;
        while ((rc = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (rc != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
}

FolderGuard::~FolderGuard() {
    if (fd_ >= 0) ::close(fd_);
}

bool claimFolder(std::string_view folder) {
    const std::string key = claimKey(folder);
    if (claims().count(key)) return true;
    const int fd = ::open(key.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    claims()[key] = fd;
    return true;
}

bool holdsFolder(std::string_view folder) {
    return claims().count(claimKey(folder)) > 0;
}

void releaseFolder(std::string_view folder) {
    const auto it = claims().find(claimKey(folder));
    if (it == claims().end()) return;
    ::close(it->second);
    claims().erase(it);
}

} // namespace vorlap
