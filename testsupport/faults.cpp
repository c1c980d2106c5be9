/*
 * Each class installs its hook on the table engine's file layer when built and puts back the hook
 * it replaced when destroyed, so objects must be destroyed in reverse order of creation. A hook
 * returns 0 to let the operation go on, or an errno value for it to fail with.
 */
#include "testsupport/faults.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <unistd.h>

namespace vorlap::test {

FileFaults::FileFaults(long failAt, Kind kind, std::optional<table::FileOp> only)
    : failAt_(failAt), kind_(kind), only_(only) {
    previous_ = table::setFileFaultHook([this](table::FileOp op, std::string_view) {
        if (only_ && op != *only_) return 0;
        ++count_;
        // Only the failAt-th counted operation fails; later ones go through. With failAt 3, only
        // the third fails, while fired() stays true from then on.
        if (failAt_ <= 0 || count_ != failAt_) return 0;
        switch (kind_) {
        case Kind::IoError:
            return EIO;
        case Kind::DiskFull:
            return ENOSPC;
        case Kind::Crash:
            ::_exit(0);
        }
        return 0;
    });
}

FileFaults::~FileFaults() {
    table::setFileFaultHook(std::move(previous_));
}

KillAfterMark::KillAfterMark(Mark mark, int occurrence, long nth)
    : mark_(std::move(mark)), occurrence_(occurrence), nth_(nth) {
    previous_ = table::setFileFaultHook([this](table::FileOp op, std::string_view path) {
        // The test comes before this operation is counted as a mark, so the occurrence-th marked
        // operation itself completes. With occurrence 2 and nth 1, the kill falls on the first
        // operation after the second mark; pause() waits for the signal to land.
        if (occurrence_ > 0 && marks_ >= occurrence_ && ++after_ >= nth_) {
            ::kill(::getpid(), SIGKILL);
            ::pause();
        }
        if (mark_(op, path)) ++marks_;
        return 0;
    });
}

KillAfterMark::~KillAfterMark() {
    table::setFileFaultHook(std::move(previous_));
}

ReadFaults::ReadFaults(std::function<bool(std::string_view path)> which)
    : which_(std::move(which)) {
    previous_ = table::setReadFaultHook([this](int fd) {
        char path[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        // readlink writes no terminating nul, so the path is taken by its length n.
        const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
        if (n <= 0 || !which_(std::string_view(path, static_cast<std::size_t>(n)))) return 0;
        ++count_;
        return EIO;
    });
}

ReadFaults::~ReadFaults() {
    table::setReadFaultHook(std::move(previous_));
}

} // namespace vorlap::test
