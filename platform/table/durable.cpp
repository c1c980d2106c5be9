#include "platform/table/durable.h"

#include "platform/table/fileio.h"
#include "support/text1252.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace vorlap::table {

namespace {

// The outermost action of the thread: every commit inside it is noted there.
thread_local DurableAction* current = nullptr;
// The innermost scratch folder of the thread.
thread_local ScratchFolder* scratch = nullptr;
// The outermost action is flushing its noted files.
thread_local bool flushingNow = false;

std::string realPath(const std::string& native) {
    char* resolved = ::realpath(native.c_str(), nullptr);
    if (!resolved) return {};
    std::string out(resolved);
    std::free(resolved);
    return out;
}

} // namespace

ScratchFolder::ScratchFolder(std::string_view folder)
    : outer_(scratch), native_(realPath(toPath(folder).string())) {
    scratch = this;
}

ScratchFolder::~ScratchFolder() {
    scratch = outer_;
}

bool inScratch(int fd) {
    if (!scratch || fd < 0) return false;
    char target[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(self.c_str(), target, sizeof target - 1);
    if (n <= 0) return false;
    const std::string folder = folderOf(std::string(target, static_cast<std::size_t>(n)));
    for (const ScratchFolder* s = scratch; s; s = s->outer_)
        if (!s->native_.empty() && s->native_ == folder) return true;
    return false;
}

bool inScratchFolder(std::string_view folder) {
    if (!scratch) return false;
    const std::string native =
        realPath(toPath(folder.empty() ? std::string_view(".") : folder).string());
    if (native.empty()) return false;
    for (const ScratchFolder* s = scratch; s; s = s->outer_)
        if (s->native_ == native) return true;
    return false;
}

// A descriptor of its own for each file noted (the area may close before the action ends),
// one per file however many areas or commits wrote it.
struct DurableAction::Noted {
    std::map<FileId, FileHandle> files;
    // What waits for the flush.
    std::vector<std::function<void(bool)>> after;
    // The descriptors already found among the files, with their closings then: while a number
    // has not been closed since, it stands for the same file and needs no look at its identity.
    std::unordered_map<int, std::uint32_t> known;
};

DurableAction::DurableAction() : inner_(current != nullptr), noted_(inner_ ? nullptr : new Noted) {
    if (!inner_) current = this;
}

DurableAction::~DurableAction() {
    if (inner_) return;
    flushNoted();
    current = nullptr;
    delete noted_;
}

bool DurableAction::flushNoted() {
    if (inner_) return !current || !current->failed_;
    std::vector<int> fds;
    for (auto& [id, file] : noted_->files)
        fds.push_back(file.fd());
    flushingNow = true;
    if (!syncFiles(fds)) failed_ = true;
    flushingNow = false;
    noted_->files.clear();
    noted_->known.clear();
    // What was waiting may note files again: they go with the next flush.
    std::vector<std::function<void(bool)>> after = std::move(noted_->after);
    noted_->after.clear();
    for (auto& then : after)
        then(!failed_);
    return !failed_;
}

void DurableAction::afterFlush(std::function<void(bool flushed)> then) {
    if (!current) {
        then(true);
        return;
    }
    current->noted_->after.push_back(std::move(then));
}

bool DurableAction::underWay() {
    return current != nullptr;
}

bool DurableAction::flushingNoted() {
    return flushingNow;
}

bool DurableAction::finish() {
    return flushNoted();
}

std::size_t DurableAction::pending() const {
    const DurableAction* owner = inner_ ? current : this;
    return owner && owner->noted_ ? owner->noted_->files.size() : 0;
}

bool commitFile(int fd, const FileId* given) {
    if (inScratch(fd)) return true;
    if (!current) return syncFile(fd);
    auto& files = current->noted_->files;
    auto& known = current->noted_->known;
    const std::uint32_t use = closings(fd);
    if (use != kNoClosings) {
        const auto seen = known.find(fd);
        if (seen != known.end() && seen->second == use) return true;
    }
    const FileId id = given ? *given : fileId(fd);
    if (files.count(id)) {
        if (use != kNoClosings) known[fd] = use;
        return true;
    }
    // A descriptor of a new open file description: a duplicate would share the area's, and
    // keep its locks (locks of open file descriptions) alive after the area closed. A file
    // that cannot be noted is flushed now.
    const int copy = reopenFile(fd);
    if (copy < 0) return syncFile(fd);
    files.emplace(id, FileHandle(copy));
    if (use != kNoClosings) known[fd] = use;
    return true;
}

bool flushNotedFiles() {
    return !current || current->flushNoted();
}

} // namespace vorlap::table
