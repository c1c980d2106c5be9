#include "platform/table/fileio.h"

#include "platform/table/durable.h"
#include "support/nativefiles.h"
#include "support/text1252.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace vorlap::table {

namespace {

// The hooks and the names found are never destroyed: work areas close at the process's end
// after the statics made since the engine's first use are gone (workareas.cpp).
FileFaultHook& faultHook() {
    static auto* hook = new FileFaultHook;
    return *hook;
}

// The error the hook imposes on an operation, or 0.
int injected(FileOp op, std::string_view path) {
    const FileFaultHook& hook = faultHook();
    return hook ? hook(op, path) : 0;
}

ReadFaultHook& readHook() {
    static auto* hook = new ReadFaultHook;
    return *hook;
}

// The error the read hook imposes on a read of the descriptor, or 0.
int readInjected(int fd) {
    const ReadFaultHook& hook = readHook();
    return hook ? hook(fd) : 0;
}

FileRecordHook& recordHook() {
    static auto* hook = new FileRecordHook;
    return *hook;
}

// Tells the record hook what a call did.
void tell(const FileEvent& event) {
    const FileRecordHook& hook = recordHook();
    if (hook) hook(event);
}

bool refuse(int error) {
    errno = error;
    return false;
}

// Descriptors changed through writeAt or truncateFile since takeWritten last asked; those
// beyond the table are always taken as changed.
constexpr int kWrittenSlots = 1 << 16;
std::atomic<bool> written[kWrittenSlots];

// Closings of each descriptor number through FileHandle, counted from 1.
std::atomic<std::uint32_t> closed[kWrittenSlots];

void noteWritten(int fd) {
    if (fd >= 0 && fd < kWrittenSlots) written[fd].store(true, std::memory_order_relaxed);
}

// The name as the system calls take it: UTF-8 (a plain ASCII name as it is). Cheaper than a
// std::filesystem::path, which splits the name into its parts.
std::string native(std::string_view path) {
    for (const char c : path)
        if (static_cast<unsigned char>(c) >= 0x80) return toUtf8(path);
    return std::string(path);
}

} // namespace

FileFaultHook setFileFaultHook(FileFaultHook hook) {
    return std::exchange(faultHook(), std::move(hook));
}

FileRecordHook setFileRecordHook(FileRecordHook hook) {
    return std::exchange(recordHook(), std::move(hook));
}

ReadFaultHook setReadFaultHook(ReadFaultHook hook) {
    return std::exchange(readHook(), std::move(hook));
}

void FileHandle::reset(int fd) {
    if (fd_ >= 0) {
        takeWritten(fd_);
        if (fd_ < kWrittenSlots) closed[fd_].fetch_add(1, std::memory_order_relaxed);
        ::close(fd_);
    }
    fd_ = fd;
}

bool takeWritten(int fd) {
    if (fd < 0 || fd >= kWrittenSlots) return true;
    return written[fd].exchange(false, std::memory_order_relaxed);
}

void markWritten(int fd) {
    noteWritten(fd);
}

std::uint32_t closings(int fd) {
    if (fd < 0 || fd >= kWrittenSlots) return kNoClosings;
    // Never 0 for a counted number, whatever the count wrapped to.
    return closed[fd].load(std::memory_order_relaxed) | 0x80000000u;
}

int openFile(std::string_view path, OpenMode mode) {
    int flags = O_CLOEXEC;
    switch (mode) {
    case OpenMode::Read:
        flags |= O_RDONLY;
        break;
    case OpenMode::ReadWrite:
        flags |= O_RDWR;
        break;
    case OpenMode::Replace:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case OpenMode::CreateNew:
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
    }
    if (mode == OpenMode::Replace || mode == OpenMode::CreateNew) {
        if (const int error = injected(FileOp::Create, path)) {
            errno = error;
            return -1;
        }
    }
    const std::string name = native(path);
#ifdef O_NOATIME
    // A read does not write the file's access time: tables and indexes are read far more often
    // than written, and each access-time update is an inode write of its own. Only the file's
    // owner may ask that; anyone else opens it as usual.
    int fd = ::open(name.c_str(), flags | O_NOATIME, 0666);
    if (fd < 0 && errno == EPERM) fd = ::open(name.c_str(), flags, 0666);
#else
    const int fd = ::open(name.c_str(), flags, 0666);
#endif
    if (fd >= 0 && (mode == OpenMode::Replace || mode == OpenMode::CreateNew))
        tell({FileOp::Create, fd, 0, {}, path, {}});
    return fd;
}

int reopenFile(int fd) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int copy = ::open(self.c_str(), O_RDWR | O_CLOEXEC);
    return copy >= 0 ? copy : ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
}

bool removeFile(std::string_view path) {
    if (const int error = injected(FileOp::Remove, path)) return refuse(error);
    if (::unlink(native(path).c_str()) != 0) return false;
    tell({FileOp::Remove, -1, 0, {}, path, {}});
    return true;
}

namespace {

// Noted files are flushed before a rename publishes anything; one within a scratch folder
// publishes nothing.
bool flushBeforeRename(std::string_view from, std::string_view to) {
    if (inScratchFolder(folderOf(to)) && inScratchFolder(folderOf(from))) return true;
    return flushNotedFiles();
}

} // namespace

bool renameFile(std::string_view from, std::string_view to) {
    if (!flushBeforeRename(from, to)) return refuse(EIO);
    if (const int error = injected(FileOp::Rename, to)) return refuse(error);
    if (::rename(native(from).c_str(), native(to).c_str()) != 0) return false;
    tell({FileOp::Rename, -1, 0, {}, from, to});
    return true;
}

bool renameNoReplace(std::string_view from, std::string_view to) {
    if (!flushBeforeRename(from, to)) return refuse(EIO);
    const int error = injected(FileOp::RenameNoReplace, to);
    // A refusal with EINVAL stands for a file system without the one-step rename.
    if (error && error != EINVAL) return refuse(error);
    if (!vorlap::renameNoReplace(from, to, error == EINVAL)) return false;
    tell({FileOp::RenameNoReplace, -1, 0, {}, from, to});
    return true;
}

bool renameExchange(std::string_view a, std::string_view b) {
    if (!flushBeforeRename(a, b)) return refuse(EIO);
    if (const int error = injected(FileOp::RenameExchange, b)) return refuse(error);
    if (::renameat2(AT_FDCWD, native(a).c_str(), AT_FDCWD, native(b).c_str(), RENAME_EXCHANGE) != 0)
        return false;
    tell({FileOp::RenameExchange, -1, 0, {}, a, b});
    return true;
}

std::string folderOf(std::string_view path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return ".";
    return std::string(slash == 0 ? std::string_view("/") : path.substr(0, slash));
}

int openFolder(std::string_view folder) {
    return ::open(native(folder.empty() ? std::string_view(".") : folder).c_str(),
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool syncFolder(std::string_view folder) {
    if (inScratchFolder(folder)) return true;
    if (!flushNotedFiles()) return refuse(EIO);
    if (const int error = injected(FileOp::Sync, folder)) return refuse(error);
    const int fd = openFolder(folder);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    if (ok) tell({FileOp::Sync, -1, 0, {}, folder, {}});
    return ok;
}

FileId fileId(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {};
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::uint64_t fileBirthTime(int fd) {
#ifdef STATX_BTIME
    struct statx st {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &st) == 0 && (st.stx_mask & STATX_BTIME))
        return static_cast<std::uint64_t>(st.stx_btime.tv_sec) * 1000000000ull +
               st.stx_btime.tv_nsec;
#endif
    (void)fd;
    return 0;
}

long long readSome(int fd, void* buffer, std::size_t size, off_t offset) {
    if (const int error = readInjected(fd)) {
        errno = error;
        return -1;
    }
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, size, offset);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

char* threadBlock() {
    // A plain pointer, which stays readable after the thread's objects are destroyed (work areas
    // still open close at the process's end after the main thread's are): the owner frees the
    // block with the thread, and a read after that takes one again, for the rest of the process.
    thread_local char* block = nullptr;
    struct Owner {
        ~Owner() {
            delete[] block;
            block = nullptr;
        }
    };
    thread_local Owner owner;
    if (!block) block = new char[kBlockBytes];
    return block;
}

off_t appendWholeFile(int fd, std::string& out) {
    char* first = threadBlock();
    const long long got = readSome(fd, first, kBlockBytes, 0);
    if (got < 0) return -1;
    off_t size = static_cast<off_t>(got);
    if (static_cast<std::size_t>(got) == kBlockBytes) {
        size = fileSize(fd);
        if (size < static_cast<off_t>(kBlockBytes)) return -1;
    }
    const std::size_t at = out.size();
    out.append(first, static_cast<std::size_t>(got));
    const std::size_t rest = static_cast<std::size_t>(size) - static_cast<std::size_t>(got);
    if (rest == 0) return size;
    out.resize(at + static_cast<std::size_t>(size));
    return readAt(fd, out.data() + at + got, rest, static_cast<off_t>(got)) ? size : -1;
}

bool readAt(int fd, void* buffer, std::size_t size, off_t offset) {
    if (const int error = readInjected(fd)) return refuse(error);
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

bool writeAt(int fd, const void* buffer, std::size_t size, off_t offset) {
    const auto* p = static_cast<const char*>(buffer);
    const FileEvent event{FileOp::Write, fd, offset, {p, size}, {}, {}};
    noteWritten(fd);
    if (const int error = injected(FileOp::Write, {})) {
        // A full disk takes what fits and refuses the rest.
        if (error == ENOSPC && size > 1) {
            const std::size_t part = size / 2;
            const ssize_t n = ::pwrite(fd, p, part, offset);
            if (n < 0) return false;
            // What did reach the file is told, as any write is.
            if (n > 0)
                tell(
                    FileEvent{FileOp::Write, fd, offset, {p, static_cast<std::size_t>(n)}, {}, {}});
        }
        return refuse(error);
    }
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    tell(event);
    return true;
}

off_t fileSize(int fd) {
    FileId id;
    return fileSize(fd, id);
}

off_t fileSize(int fd, FileId& id) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    id = FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return st.st_size;
}

bool truncateFile(int fd, off_t size) {
    noteWritten(fd);
    if (const int error = injected(FileOp::Truncate, {})) return refuse(error);
    if (::ftruncate(fd, size) != 0) return false;
    tell({FileOp::Truncate, fd, size, {}, {}, {}});
    return true;
}

bool syncFile(int fd) {
    if (inScratch(fd)) return true;
    if (const int error = injected(FileOp::Sync, {})) return refuse(error);
    if (::fdatasync(fd) != 0) return false;
    tell({FileOp::Sync, fd, 0, {}, {}, {}});
    return true;
}

namespace {

// A few threads kept to wait for the disk on several files at once beside the calling thread:
// started when a round first needs them, never one per round. One round at a time.
class Flushers {
public:
    // The process's own: a child of fork() has none of its parent's threads, and starts its own.
    static Flushers& get() {
        Flushers* f = current.load();
        const pid_t self = ::getpid();
        if (!f || f->owner_ != self) {
            // Never destroyed: its threads wait on it for as long as the process lasts.
            f = new Flushers(self);
            current.store(f);
            static const bool watching = [] {
                ::pthread_atfork(beforeFork, afterForkInParent, nullptr);
                return true;
            }();
            (void)watching;
        }
        return *f;
    }

    // Flushes the files; the first error, or 0.
    int flush(const std::vector<int>& fds) {
        std::unique_lock lock(mutex_);
        free_.wait(lock, [&] { return !active_; });
        active_ = true;
        items_ = &fds;
        next_ = 0;
        left_ = fds.size();
        error_ = 0;
        start(std::min<std::size_t>(fds.size(), kMaxThreads + 1) - 1);
        for (std::size_t k = 1; k < fds.size() && k <= threads_; ++k)
            work_.notify_one();
        // The calling thread takes its part.
        while (next_ < items_->size())
            flushOne(lock);
        done_.wait(lock, [&] { return left_ == 0; });
        active_ = false;
        items_ = nullptr;
        free_.notify_all();
        return error_;
    }

private:
    static constexpr std::size_t kMaxThreads = 7;
    explicit Flushers(pid_t owner) : owner_(owner) {}

    void start(std::size_t wanted) {
        for (; threads_ < wanted; ++threads_) {
            try {
                std::thread([this] { run(); }).detach();
            } catch (const std::system_error&) {
                return; // the threads there are (or the caller alone) do the work
            }
            ++starting_;
        }
    }

    // A fork waits until every thread started has reached its loop: a thread still starting
    // may hold a lock of the run-time library (the memory allocator's, the threads' list),
    // which the child, a copy of this moment with none of these threads, would wait on for
    // ever. No thread starts until the fork is done.
    static void beforeFork() {
        Flushers* f = current.load();
        if (!f || f->owner_ != ::getpid()) return;
        std::unique_lock lock(f->mutex_);
        f->started_.wait(lock, [&] { return f->starting_ == 0; });
        lock.release();
    }
    static void afterForkInParent() {
        Flushers* f = current.load();
        if (f && f->owner_ == ::getpid()) f->mutex_.unlock();
    }
    void flushOne(std::unique_lock<std::mutex>& lock) {
        const int fd = (*items_)[next_++];
        lock.unlock();
        const int error = ::fdatasync(fd) == 0 ? 0 : errno;
        lock.lock();
        if (error && !error_) error_ = error;
        if (--left_ == 0) done_.notify_all();
    }
    void run() {
        std::unique_lock lock(mutex_);
        if (--starting_ == 0) started_.notify_all();
        for (;;) {
            work_.wait(lock, [&] { return items_ && next_ < items_->size(); });
            flushOne(lock);
        }
    }

    static inline std::atomic<Flushers*> current{nullptr};
    const pid_t owner_;
    std::mutex mutex_;
    std::condition_variable work_, done_, free_, started_;
    std::size_t starting_ = 0;
    bool active_ = false;
    const std::vector<int>* items_ = nullptr;
    std::size_t next_ = 0;
    std::size_t left_ = 0;
    int error_ = 0;
    std::size_t threads_ = 0;
};

} // namespace

bool syncFiles(const std::vector<int>& fds) {
    // The hook is asked on the calling thread, file by file, as syncFile asks it.
    std::vector<int> todo;
    int firstError = 0;
    for (const int fd : fds) {
        if (inScratch(fd)) continue;
        if (const int error = injected(FileOp::Sync, {}))
            firstError = firstError ? firstError : error;
        else
            todo.push_back(fd);
    }
    if (todo.size() == 1) {
        if (::fdatasync(todo[0]) != 0 && !firstError) firstError = errno;
    } else if (!todo.empty()) {
        const int error = Flushers::get().flush(todo);
        if (!firstError) firstError = error;
    }
    if (firstError) return refuse(firstError);
    // Told as late as they can be: when the last of them is done.
    for (const int fd : todo)
        tell({FileOp::Sync, fd, 0, {}, {}, {}});
    return true;
}

namespace {

char upper(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    // Accented lower-case letters of Windows-1252 (except the division sign and ÿ).
    if (u >= 0xE0 && u != 0xF7 && u != 0xFF) return static_cast<char>(u - 32);
    return c;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

} // namespace

bool fileExists(std::string_view path) {
    struct stat st {};
    return ::stat(native(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

off_t pathSize(std::string_view path) {
    struct stat st {};
    if (::stat(native(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

namespace {

// Names found in another letter case, by the name asked for.
struct NomesAchados {
    std::mutex mutex;
    std::unordered_map<std::string, std::string> found;
};

NomesAchados& nomesAchados() {
    static auto* n = new NomesAchados;
    return *n;
}

} // namespace

std::string resolveCase(std::string_view path) {
    std::optional<std::string> found = existingCase(path);
    return found ? std::move(*found) : std::string(path);
}

namespace {

// The name found in another letter case last time `path` was asked for, or nothing.
std::string achadoAntes(const std::string& path) {
    NomesAchados& memory = nomesAchados();
    std::lock_guard<std::mutex> lock(memory.mutex);
    const auto it = memory.found.find(path);
    return it != memory.found.end() ? it->second : std::string();
}

} // namespace

int openAnyCase(std::string_view path, OpenMode mode, std::string* opened) {
    const std::string text(path);
    // The opening answers whether the name is there: no look at it beforehand.
    auto tenta = [&](const std::string& name) {
        const int fd = openFile(name, mode);
        if (fd >= 0 && opened) *opened = name;
        return fd;
    };
    const std::string before = achadoAntes(text);
    if (!before.empty())
        if (const int fd = tenta(before); fd >= 0) return fd;
    const int fd = tenta(text);
    // A folder under the name is no file of that name either.
    if (fd >= 0 || (errno != ENOENT && errno != EISDIR)) return fd;
    const std::optional<std::string> found = existingCase(text);
    if (!found || !fileExists(*found)) {
        errno = ENOENT;
        return -1;
    }
    return tenta(*found);
}

std::optional<std::string> existingCase(std::string_view path) {
    std::string text(path);
    NomesAchados& memory = nomesAchados();
    const std::string before = achadoAntes(text);
    // The name found last time first: a table kept in capitals is asked for in small letters
    // at every opening, and the name as written would be looked up in vain each time.
    if (!before.empty() && fileExists(before)) return before;
    if (fileExists(text)) return text;
    const auto slash = text.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : text.substr(0, slash);
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    DIR* dir = ::opendir(native(folder.empty() ? "/" : folder).c_str());
    if (!dir) return std::nullopt;
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = fromUtf8(entry->d_name);
        if (equalNoCase(entryName, name)) {
            found = entryName;
            break;
        }
    }
    ::closedir(dir);
    if (found.empty()) return std::nullopt;
    std::string result = slash == std::string::npos ? found : text.substr(0, slash + 1) + found;
    std::lock_guard<std::mutex> lock(memory.mutex);
    if (memory.found.size() >= 4096) memory.found.clear();
    memory.found[text] = result;
    return result;
}

bool sameFile(int fd, std::string_view path) {
    FileId id;
    return sameFile(fd, path, id);
}

bool sameFile(int fd, std::string_view path, FileId& id) {
    struct stat a {
    }, b{};
    if (::fstat(fd, &a) != 0 || ::stat(native(path).c_str(), &b) != 0) return false;
    if (a.st_dev != b.st_dev || a.st_ino != b.st_ino) return false;
    id = FileId{static_cast<std::uint64_t>(a.st_dev), static_cast<std::uint64_t>(a.st_ino)};
    return true;
}

bool pathHolds(std::string_view path, const FileId& id) {
    struct stat st {};
    return ::stat(native(path).c_str(), &st) == 0 &&
           FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)} ==
               id;
}

bool lockByte(int fd, off_t offset, LockKind kind, bool wait) {
    struct flock fl {};
    fl.l_type = kind == LockKind::Read ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool byteLockedElsewhere(int fd, off_t offset) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return true; // cannot tell: assume a writer
    return fl.l_type != F_UNLCK;
}

void unlockByte(int fd, off_t offset) {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    ::fcntl(fd, F_OFD_SETLK, &fl);
}

} // namespace vorlap::table
