#pragma once
// A recording of what the table engine's file layer does to the files of one folder: every
// write (file, offset, bytes), truncation, flush, creation, removal and rename, in the order
// made, with each file named by its name in the folder. From it and the folder's bytes before,
// testsupport/crashstates.h builds what the disk may hold had the machine stopped at any point.
// Installed for the life of the object (through table::setFileRecordHook, the previous hook
// told too); events of files outside the folder are left out. Safe across threads.

#include "platform/table/fileio.h"

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vorlap::test {

struct FileChange {
    table::FileOp op = table::FileOp::Write;
    std::string name;  // the file's name in the folder (empty for a flush of the folder itself)
    std::string to;    // a rename's new name
    off_t offset = 0;  // of a write; a truncation's new size
    std::string bytes; // of a write
};

class FileRecorder {
public:
    explicit FileRecorder(const std::filesystem::path& folder);
    ~FileRecorder();
    FileRecorder(const FileRecorder&) = delete;
    FileRecorder& operator=(const FileRecorder&) = delete;

    // The changes recorded so far.
    std::vector<FileChange> changes() const;
    // How many: a point of the recording (where an action ended, say).
    std::size_t size() const;
    // Records nothing more (the hook stays installed until the object ends).
    void stop();

private:
    void record(const table::FileEvent& event);
    // The name in the folder of a file the process has open, or of a path; empty when it lies
    // elsewhere.
    std::string nameOfDescriptor(int fd) const;
    std::string nameOfPath(std::string_view path) const;

    std::filesystem::path folder_; // as the system resolves it
    mutable std::mutex mutex_;
    std::vector<FileChange> changes_;
    bool stopped_ = false;
    table::FileRecordHook previous_;
};

} // namespace vorlap::test
