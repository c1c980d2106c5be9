#pragma once
// The table's journal, beside the table under its name with the extension ".dbj": what a power
// cut needs to find the table and its memo file whole again (see cutmarks.h).
//
// A 512-byte header: "VTJ1", the birth number of the table it belongs to (stamped in the
// table's header at its first write: a journal left by a table since replaced by another is
// another's, and starts again at the next write; one copied with its table stays its), and the
// slots of the machines that write the table or its memo file without all of it on the disk
// yet, each with the table's record count when the slot was taken: records past the lowest such
// count of a dead writer may not have reached the disk whole.
//
// Then the images of records written over in place where one write could reach the disk in
// part (a record across a 4 KiB boundary) or point at memo blocks that may not have (a memo
// field changed): the record's number, its bytes before and after, a checksum. Each image is
// flushed before the record is written over. After a cut, a record that is neither its last
// image's before nor its after (a write that reached the disk in part), or whose memo texts did
// not, takes its before again.
//
// A journal that no live writer names (every writer that named it ended, was killed or stopped
// with its machine, or its table was replaced) is removed by the next user that has the table
// alone (or alone for the moment), once it has mended the table where a cut asked for it: one
// left behind would go only with the table's next write period, and travel meanwhile with copies
// of the folder.

#include "platform/table/cutmarks.h"
#include "platform/table/fileio.h"
#include "support/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap::table {

constexpr std::size_t kTableJournalHead = 512;

std::string tableJournalName(std::string_view tablePath);

// Whether a write at `at` of `length` bytes may reach the disk in part (it crosses a 4 KiB
// boundary of the file).
bool crossesPiece(off_t at, std::size_t length);

// One record's last image in a journal.
struct RecordImage {
    std::uint32_t record = 0;
    std::string before;
    std::string after;
    bool memoChanged = false;
};

// What a journal tells at an opening.
struct TableJournalState {
    // A journal is there that no live writer names (its writers ended or were killed, its table
    // was replaced by another, or it is not a journal whole): a user that has the table alone
    // removes it (retireTableJournal).
    bool unused = false;
    bool deadWriters = false; // a slot of a writer whose unflushed writes may be lost
    // The lowest record count among the dead writers' slots.
    std::uint32_t firstCountOfTheDead = 0;
    // The last image of each record, in the order they were written.
    std::vector<RecordImage> images;
};

// Reads the journal of a table (its birth number given) for an opening; with `images`, the images
// too (only wanted when dead writers are named).
TableJournalState readTableJournal(const std::string& tablePath, std::uint32_t table,
                                   std::size_t recordLength, bool images);

// The journal open for writing by one user of a table, with this machine's lock held on it.
class TableJournal {
public:
    TableJournal() = default;
    // Opens (creating when missing, starting again when it is another table's: `table` is the
    // table's birth number) the journal;
    // `made` tells a new file, whose folder the caller flushes with the journal (a cut could
    // take the journal away with its folder's entry).
    static Result<TableJournal> open(const std::string& tablePath, std::uint32_t table,
                                     bool* made = nullptr);
    int fd() const { return file_.fd(); }
    bool valid() const { return file_.valid(); }
    // Names this machine, with the table's record count, unless it is named already; the
    // caller holds the table's update lock and flushes the journal before its first write.
    Result<void> claim(std::uint32_t recordCount);
    // Takes this machine's name away when no other user of it holds the journal (the caller has
    // flushed what it wrote): nothing written when another does. True when no name is left:
    // the journal holds nothing anyone needs, and the caller, who holds the table's update lock
    // (under which writers open the journal), may remove it. `lockFd` is the table's
    // descriptor, whose journal lock orders the writers.
    bool clearIfAlone(int lockFd);
    // Writes a record's image at the end (the caller holds the record and flushes the journal
    // before writing over it). `lockFd` is the table's descriptor, whose journal lock orders
    // the writers.
    Result<void> addImage(int lockFd, std::uint32_t record, std::string_view before,
                          std::string_view after, bool memoChanged);

private:
    FileHandle file_;
    std::uint32_t table_ = 0;
};

// For a user that has the table alone (no writer can begin meanwhile), once the table is whole
// (mended after a cut where it had to be): the journal goes when no live writer names it (its
// slots' machines hold no lock on it, SlotTable::held), whatever table it belongs to; otherwise
// only the slots of the writers that are gone are cleared. True when no journal is left.
// `lockFd` is the table's descriptor, whose journal lock orders the writers.
bool retireTableJournal(const std::string& tablePath, int lockFd);

} // namespace vorlap::table
