#pragma once
// State shared by the work areas of the process (internal to the engine).

#include "platform/table/fileio.h"
#include "platform/table/tablejournal.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace vorlap::table {

class WorkArea;

constexpr int kMaxAreas = 250;

struct HeldUpdateLock {
    int fd = -1;
    LockKind kind = LockKind::Read;
    int depth = 0;
    // Another number at every taking of the lock: two holds of one number lie within one
    // stretch in which no other copy could change the table or its indexes.
    std::uint64_t generation = 0;
};

// A table set (the table, its memo file, its declared indexes) that this process writes with
// some of it maybe not on the disk yet: from its first write until its last area closed and
// what it wrote was flushed. Its machine's name stands in the table's journal and in each index
// meanwhile (cutmarks.h), held by descriptors of its own.
struct WritePeriod {
    FileHandle dbf;
    FileHandle dbt;
    TableJournal journal;
    std::string journalPath;
    bool journalNamed = false;
    struct Index {
        FileId id;
        FileHandle file;
    };
    std::vector<Index> indexes;
    // Every area closed inside an action: the names go once the action's files are flushed.
    bool ending = false;
    bool names(const FileId& index) const {
        for (const Index& i : indexes)
            if (i.id == index) return true;
        return false;
    }
};

// Made at its first use and never destroyed (the areas it holds are closed at the process's
// end by closeAreasAtEnd, before anything they need goes: workareas.cpp).
struct Registry {
    std::vector<std::unique_ptr<WorkArea>> areas = std::vector<std::unique_ptr<WorkArea>>(1);
    // The process that opened each area: a child of fork() finds its parent's areas here and
    // leaves them to the parent.
    std::vector<pid_t> openers = std::vector<pid_t>(1);
    int selected = 1;
    bool netErr = false;
    std::string openError;
    WorkArea* evaluating = nullptr;
    bool providerInstalled = false;
    // The update locks this process holds, per table file, so that a nested call through
    // another area of the same table does not wait for the process itself.
    std::map<FileId, HeldUpdateLock> updateLocks;
    // The number of the last taking of an update lock (`HeldUpdateLock::generation`).
    std::uint64_t lockTakings = 0;
    // Per table file, the stretches of its change count that this process's own changes made
    // (each from the count it found to the one it wrote), the latest last.
    std::map<FileId, std::vector<std::pair<std::uint64_t, std::uint64_t>>> ownChanges;
    // The shared tables this process changed since it last counted its changes in them.
    std::set<FileId> uncounted;
    // The areas with a change of a record not written yet (WorkArea::fieldPut), each with the
    // process that made it (a child of fork() finds its parent's here).
    std::vector<std::pair<WorkArea*, pid_t>> changing;
    // The table sets this process writes, by table file.
    std::map<FileId, std::unique_ptr<WritePeriod>> periods;
};

// Ends the write period of a table whose last area closed (`flushed`: what the action wrote
// reached the disk).
void endWritePeriod(const FileId& table, bool flushed);

Registry& registry();
// This process's id, known without a system call (a child of fork() learns its own).
pid_t thisProcess();
void ensureContextProvider();

} // namespace vorlap::table
