/*
 * Records the file changes the table engine reports inside one folder. Each event is named by its
 * descriptor (through /proc/self/fd) or by its path, and events outside the folder are dropped.
 * The rest are appended under the mutex until stop(). The hook it replaced still sees every event
 * and is restored by the destructor. changes() hands back a copy taken under the same lock.
 */
#include "testsupport/filerecorder.h"

#include "support/text1252.h"

#include <climits>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace vorlap::test {

namespace fs = std::filesystem;

namespace {

// The name of `path` in `folder` (both as the system resolves them), or empty.
std::string nameIn(const fs::path& folder, const fs::path& path) {
    std::error_code error;
    // The parent is resolved the same way the constructor resolved the folder, so links and ".."
    // still match. Any resolution error gives an empty name.
    const fs::path parent = fs::weakly_canonical(path.parent_path(), error);
    if (error || parent != folder) return {};
    return path.filename().string();
}

} // namespace

FileRecorder::FileRecorder(const fs::path& folder) : folder_(fs::weakly_canonical(folder)) {
    previous_ = table::setFileRecordHook([this](const table::FileEvent& event) { record(event); });
}

FileRecorder::~FileRecorder() {
    table::setFileRecordHook(std::move(previous_));
}

std::vector<FileChange> FileRecorder::changes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return changes_;
}

std::size_t FileRecorder::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return changes_.size();
}

void FileRecorder::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
}

std::string FileRecorder::nameOfDescriptor(int fd) const {
    char target[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(self.c_str(), target, sizeof target - 1);
    if (n <= 0) return {};
    std::string path(target, static_cast<std::size_t>(n));
    // A file removed while open: its name is gone with it.
    if (path.size() > 10 && path.compare(path.size() - 10, 10, " (deleted)") == 0) return {};
    return nameIn(folder_, fs::path(path));
}

std::string FileRecorder::nameOfPath(std::string_view path) const {
    return nameIn(folder_, fs::absolute(toPath(path)));
}

void FileRecorder::record(const table::FileEvent& event) {
    // The earlier hook runs first, so nested recorders each get every event, even after stop().
    if (previous_) previous_(event);
    FileChange change;
    change.op = event.op;
    if (event.fd >= 0) {
        change.name = nameOfDescriptor(event.fd);
        // Descriptors that resolve outside the folder, or to files already removed, are not
        // recorded.
        if (change.name.empty()) return;
    } else if (event.op == table::FileOp::Sync) {
        // A flush of a folder: of this one, or of no concern.
        std::error_code error;
        if (fs::weakly_canonical(fs::absolute(toPath(event.path)), error) != folder_) return;
    } else {
        change.name = nameOfPath(event.path);
        if (!event.to.empty()) change.to = nameOfPath(event.to);
        // A rename is kept if either end lies in the folder. Moving a file out keeps its name with
        // an empty target.
        if (change.name.empty() && change.to.empty()) return;
    }
    change.offset = event.offset;
    change.bytes.assign(event.bytes.data(), event.bytes.size());
    std::lock_guard<std::mutex> lock(mutex_);
    // After stop(), events are still resolved but no longer stored.
    if (!stopped_) changes_.push_back(std::move(change));
}

} // namespace vorlap::test
