#pragma once
// A failing disk for tests of the table engine's file layer: counts every operation that
// changes a file or a folder (creation, write, truncation, sync, rename, removal) and makes the
// n-th one fail as an I/O error or a full disk, or ends the process right there as a crash
// would. Installed for the life of the object; given one kind of operation, it counts and
// fails only those.

#include "platform/table/fileio.h"

#include <functional>
#include <optional>
#include <string_view>

namespace vorlap::test {

class FileFaults {
public:
    enum class Kind {
        IoError,  // the operation fails with EIO
        DiskFull, // a write stores part of its bytes and fails with ENOSPC; others fail so too
        Crash,    // the process ends (status 0) before the operation happens
    };
    // failAt 0 only counts.
    explicit FileFaults(long failAt = 0, Kind kind = Kind::IoError,
                        std::optional<table::FileOp> only = std::nullopt);
    ~FileFaults();
    FileFaults(const FileFaults&) = delete;
    FileFaults& operator=(const FileFaults&) = delete;

    long count() const { return count_; }
    bool fired() const { return failAt_ > 0 && count_ >= failAt_; }

private:
    long failAt_;
    Kind kind_;
    std::optional<table::FileOp> only_;
    long count_ = 0;
    table::FileFaultHook previous_;
};

// A kill -9 at a chosen point of a program's work on its files: counts the file operations that
// `mark` accepts and, given an occurrence, kills the process with SIGKILL at the `nth` file
// operation after the occurrence-th marked one (that one done first). So a test can end a copy
// deterministically inside one step, e.g. right after a file of a given name was created.
// Installed for the life of the object.
class KillAfterMark {
public:
    using Mark = std::function<bool(table::FileOp op, std::string_view path)>;
    // occurrence 0 only counts.
    explicit KillAfterMark(Mark mark, int occurrence = 0, long nth = 1);
    ~KillAfterMark();
    KillAfterMark(const KillAfterMark&) = delete;
    KillAfterMark& operator=(const KillAfterMark&) = delete;

    int marks() const { return marks_; }

private:
    Mark mark_;
    int occurrence_;
    long nth_;
    int marks_ = 0;
    long after_ = 0;
    table::FileFaultHook previous_;
};

// A disk whose reads fail: every read of a file that `which` accepts (given the file's path, as
// the system names it) fails with EIO, for the life of the object.
class ReadFaults {
public:
    explicit ReadFaults(std::function<bool(std::string_view path)> which);
    ~ReadFaults();
    ReadFaults(const ReadFaults&) = delete;
    ReadFaults& operator=(const ReadFaults&) = delete;

    // The reads refused so far.
    long count() const { return count_; }

private:
    std::function<bool(std::string_view path)> which_;
    long count_ = 0;
    table::ReadFaultHook previous_;
};

} // namespace vorlap::test
