#pragma once
// The single-key index file in the conventional ".ntx" layout: a 1024-byte header page (the
// signature, the root page, the key and item sizes, the page capacity and the key expression)
// and 1024-byte B-tree pages. A page holds its item count, a table of item offsets and the
// items: the left child page, the record number and the key. Keys are compared bytewise
// unsigned, equal keys by record number.
//
// A change that writes more than one page is made whole or not at all, even when the process
// is killed half-way: its pages and new root go first to the index's journal (the index's name
// with the extension ".ntj", beside it), a mark in the header's reserved byte 279 tells that a
// change is under way, then the pages are written in place and last the header, root and mark
// cleared, in one write. The next user that finds the mark under the table's update lock (or
// opening the table alone) writes the journal's pages again and clears the mark; the journal
// file itself is removed by a user that has the table alone when it closes the index. A
// change of one page is one write and needs no journal.
//
// Each journal is tied to its change: the change's number (64 bits, one more than the last
// journaled change's) is in the journal and, written in the same write as the mark, in the
// header's bytes 1016-1023. Only the journal of that very change, made for this very file
// (its device and inode), written whole, is replayed. Any other (none, cut short, changed,
// another file's, an earlier change's: the journal is not flushed before the mark, so after a
// crash of the machine the mark may be on the disk while the journal is not) leaves the index
// torn: the mark stays, and no one reads or writes the index until it is built again. A user
// that has the table alone builds it again at the opening (WorkArea::openIndex, and the table
// objects' check at their creation: IndexFileState::Torn); beside other users it is reported
// and marked to be built again at the next lone opening.
//
// A record whose keys change is written to its table first, in one write however many fields
// its change set, and to its indexes after: each entry moves once, from the keys the record had
// before the change to those it has after. Between the two writes, the same byte holds another
// mark: a kill that leaves it tells the next user that one record may be missing from the index
// or under its old key, and the index is built again at the next lone opening
// (indexWantsRebuild). A user that has the table alone keeps that mark from its first change to
// its commit, when its table and its indexes have both been written.
//
// A copy that shares the index counts its changes in the header's version word (bytes 2-3) and
// in a count of 64 bits in bytes 1008-1015: each change adds one to both before its pages are
// written, in the write of the record's mark. Another copy that kept pages from an earlier
// taking of the table's update lock uses them only when the header it reads under its next
// taking is the one it left (the wide count never comes round; a user that has the table alone
// counts nothing, but no one else has it open then).
//
// An index found damaged (a page out of range or out of order, a key missing at its removal)
// is reported once to the installed reporter and marked in the header's reserved byte 281:
// the next user that has the table alone builds it again (indexWantsRebuild).
//
// What the journal and the marks above keep is a kill's: the system keeps every write a killed
// program made. A power cut (or a crash of the system) keeps less: what each file's last
// completed flush covered, and any of the later writes, in 4 KiB pieces, in any order (a page
// may reach the disk without the journal that would finish it, or a header without its pages).
// For that, before a machine's first write to the index since it last had nothing pending there
// (a change of a record that moves one of its entries), its boot identity goes into one of 16
// slots of 16 bytes in the header's reserved bytes 600-855 and is flushed, and it goes once
// everything the machine wrote reached the disk (cutmarks.h).
// A slot of another boot whose machine no longer holds its lock on the file stands for writes
// that may be lost: the index is torn (IndexFileState::Torn: built again before anything reads it
// by a user that has the table alone, reported and never used beside other users). Not kept: a
// write torn inside a 512-byte sector, and a disk that answers a flush before its data is safe.
// A user that has the table alone and cannot read an index file at all (a cut kept its header
// and lost a page it points at) builds it again from the key its header names before anything
// reads it.

#include "platform/table/cutmarks.h"
#include "platform/table/fileio.h"
#include "support/result.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorlap::table {

constexpr std::size_t kNtxPage = 1024;
constexpr int kMaxKeySize = 250;

struct NtxHeader {
    std::uint32_t root = 0;
    bool rebuildWanted = false;    // marked damaged: to be built again
    bool recordChangeOpen = false; // a record's change stands between its table and its index
    int keySize = 0;
    int keyDecimals = 0;
    int maxItems = 0;
    bool descending = false;
    bool unique = false;
    std::string keyText;
    std::string forText;
};

// Where a cursor stands: the pages from the root down with, per page, the item the cursor is
// on (the last page) or the child it went down through (the pages above).
struct NtxCursor {
    std::vector<std::pair<std::uint32_t, int>> path;
    bool valid() const { return !path.empty(); }
    void clear() { path.clear(); }
};

// What a report tells: an index found damaged (with what mends it), or a damaged one that was
// built again and serves as before.
enum class IndexReport { Damaged, Rebuilt };
// Receives every report of a damaged index (one text, naming the file, and its kind). The
// application installs one that tells the user (a damage as an error, a rebuild as
// information); nothing is installed otherwise.
using IndexProblemReporter = std::function<void(const std::string& message, IndexReport kind)>;
// Installs the reporter (an empty one removes it); answers the previous one. The reporter
// installed is told of each problem afresh (see firstReport).
IndexProblemReporter setIndexProblemReporter(IndexProblemReporter reporter);
void reportIndexProblem(const std::string& message, IndexReport kind = IndexReport::Damaged);
// Whether the problem `key` of a file was not told yet since the reporter was installed (from
// now on it is): one report however many areas meet it.
bool firstReport(const FileId& file, std::uint64_t key);

// The index file under `path`, or under its name in another letter case, at an opening: not
// there, sound, to be built again (marked so, or too damaged to open), or torn (a change broken
// off that its journal cannot finish: to be built again before anything reads it, and the user
// told, by whoever has the table alone; while another copy has the table open, the mark may
// also be its change under way). Its name goes to `found` (when given and it is there).
enum class IndexFileState { Missing, Sound, WantsRebuild, Torn };
IndexFileState indexFileState(const std::string& path, std::string* found = nullptr);
// Whether the index file at `path` is to be built again (torn or not).
bool indexWantsRebuild(const std::string& path);
// What was wrong with an index that was built again: torn, or a file that could not be read.
enum class IndexDamage { Torn, Unreadable };
// Tells the user that the damaged index at `path` was built again.
void reportIndexRebuilt(const std::string& path, IndexDamage damage = IndexDamage::Torn);
// The journal that belongs to an index file.
std::string indexJournalName(const std::string& indexPath);

class NtxFile {
public:
    // The file's identity, asked once (taken with the size at the opening).
    const FileId& identity();
    // What the objects of this process that have the file open share (in the source).
    struct Shared;
    // A new, empty index file (an existing file of that name is replaced); with `named`, its
    // header names this machine from the first write (cutmarks.h: the maker's write period
    // takes the name away).
    static Result<std::unique_ptr<NtxFile>> create(const std::string& path,
                                                   std::string_view keyText, int keySize,
                                                   int keyDecimals, bool descending,
                                                   std::string_view forText, bool named = true);
    // Opens and checks an existing index file, found in any letter case; `missing` (when
    // given) tells a file that is not there from one that cannot be opened or read.
    static Result<std::unique_ptr<NtxFile>> open(const std::string& path, bool readOnly,
                                                 bool* missing = nullptr);
    // An index file that is there and that open() cannot read (cut short, a header out of
    // shape), taken by a user that shares its table as a torn one is: reported once in the
    // process, never read nor written; the next opening without other users builds it again
    // (it wants rebuilding: indexFileState). Its key is the one its header names, when the
    // header can be read, else `keyText`, else a blank.
    static Result<std::unique_ptr<NtxFile>> openUnreadable(const std::string& path,
                                                           std::string_view keyText = {});
    // The header of an index file that open() refuses, when the header itself can be read (its
    // key, condition and order): what a user that has the table alone builds the index again
    // from.
    static Result<NtxHeader> headerOf(const std::string& path);

    const NtxHeader& header() const { return header_; }
    const std::string& path() const { return path_; }
    int fd() const { return file_.fd(); }
    // Pages are kept in memory between calls only while caching is on (an index that no one
    // else can change): then changed pages are written when the cache fills, at flush() and
    // when the object ends. The cache is bounded.
    void setCaching(bool on);
    bool caching() const { return caching_; }
    Result<void> flush();
    ~NtxFile();
    NtxFile(const NtxFile&) = delete;
    NtxFile& operator=(const NtxFile&) = delete;

    // Re-reads the header (another user may have changed the root). Under the table's update
    // lock: a change that a killed user left half made is finished first. While pages are held
    // (see holdPages) the header is read at the first refresh only, and again after another
    // object of this process wrote the file: no other copy changes the index while the lock is
    // held.
    Result<void> refresh();
    // Finishes a change that a killed user left half made (the caller has the table alone or
    // holds its update lock); a read-only file reads the journal's pages instead. A change that
    // its journal cannot finish leaves the index torn (reported once in the process, and
    // marked to be built again): it answers success, and torn() tells.
    Result<void> recover();
    // The header holds the mark of a change whose journal cannot finish it (the file is read as
    // last read or written; the journal is read now), or names a machine that stopped before
    // its writes to the file were all on the disk (cutmarks.h).
    bool tornChange();
    // Found torn by the last recover: no page is read (every walk and seek answers the damage)
    // and the owner writes none, until the index is built again.
    bool torn() const { return torn_; }
    // A fresh file that no one uses yet is written without the journal.
    void setJournaled(bool on) { journaled_ = on; }
    // Set by a user that has the table alone: the journal file goes when the object ends.
    void setLone(bool on) { lone_ = on; }
    // Records that the index disagrees with its table: reported (naming `reason`, in the
    // user's words), and marked to be built again.
    void markDamaged(const std::string& reason);
    // Names this machine in the header of the index file open as `fd` (one that holds this
    // machine's lock on it) unless it is named there already; the objects of the process that
    // have the file open keep the header as written. The caller holds the table's update lock
    // and flushes the file before its first write since.
    static Result<void> nameWriter(int fd, const FileId& id);
    // Takes this machine's name away when no other user of this machine holds the file (the
    // caller flushed what it wrote there).
    static void clearWriter(int fd, const FileId& id);
    // Before a record whose keys change is written to its table (the caller holds the table's
    // update lock or has it alone): the header's mark that a record's change is under way. A
    // mark found standing was left by a change broken off, and the index is marked to be built
    // again. With `untilCommit` (the table held alone) the mark stays until endRecordChange;
    // otherwise the header written by the change's flush takes it away.
    Result<void> beginRecordChange(bool untilCommit);
    // After the record and its index entries are written: the mark goes.
    Result<void> endRecordChange();
    bool recordMarked() const { return recordMarked_; }
    // While the caller holds the table's update lock no other copy changes the index: pages
    // read in that time are kept until the hold ends, so that one step of a cursor reads each
    // page once. A write to any index of this process drops what is kept. A hold that names the
    // same taking of the lock as the one before (`generation`, not 0: the process kept the lock
    // in between) goes on with what that one kept. A hold under a new taking goes on with them
    // too when its first read of the header finds it as the last hold left it (every copy
    // counts its changes in the header). An object keeps at most 4,096 pages (4 MiB): a walk
    // that reads more drops them and keeps what it reads from there on.
    void holdPages(bool on, std::uint64_t generation = 0);

    Result<void> insert(std::string_view key, std::uint32_t record);
    // Removes the entry; an entry that is not there is no error: the answer tells whether it
    // was there.
    Result<bool> remove(std::string_view key, std::uint32_t record);

    // Positioning; each answers whether the cursor stands on an entry.
    Result<bool> first(NtxCursor& cursor);
    Result<bool> last(NtxCursor& cursor);
    Result<bool> next(NtxCursor& cursor);
    Result<bool> prev(NtxCursor& cursor);
    // The first entry whose first prefix.size() bytes do not come before `prefix` in the
    // index's order.
    Result<bool> seekPrefix(NtxCursor& cursor, std::string_view prefix);
    // The entry (key, record) itself, or the first one after it.
    Result<bool> seekEntry(NtxCursor& cursor, std::string_view key, std::uint32_t record);
    // The entry under the cursor.
    Result<void> entry(const NtxCursor& cursor, std::string& key, std::uint32_t& record);

    // The key padded with blanks or cut to the key size.
    std::string fitKey(std::string_view key) const;
    // The same into `out`, which has room for the key size.
    void fitKeyInto(std::string_view key, unsigned char* out) const;

private:
    // The file opened read-only under its name in any letter case, nothing read yet.
    static Result<std::unique_ptr<NtxFile>> openForReading(const std::string& path);
    struct Page {
        unsigned char bytes[kNtxPage];
    };
    // An item taken out of its page; the key's first keySize bytes count. Held in place
    // rather than on the heap: with long keys a page holds few items and splits are frequent.
    struct Item {
        std::uint32_t left = 0;
        std::uint32_t record = 0;
        unsigned char key[kMaxKeySize]{};
    };
    struct EditPage {
        std::vector<Item> items;
        std::uint32_t rightmost = 0;
    };

    NtxFile() = default;
    Result<void> readHeader(bool checkSize);
    // The damage reported (once per object, `reason` being what the user reads of `what`;
    // a general one when none is given) and marked; the error to answer.
    Error damage(const std::string& what, const std::string& reason = {});
    // The journal of the change the header's mark stands for, whole, or nothing (see above).
    std::string changeJournal();
    Result<void> writeJournaled(const std::vector<std::uint32_t>& dirty);
    // Whether the header names a machine that stopped before its writes reached the disk.
    void checkSlots();
    // Torn: no page read or written until the index is built again; told once per file and
    // `key`, and marked to be built again.
    void tear(const std::string& reason, std::uint64_t key);
    static void patchSlots(const FileId& id, const unsigned char* slots);
    Result<void> writeHeaderCommit();
    bool openJournal();
    // Whether this object is yet to count the change it is making in the header (a shared file,
    // written under the update lock): every change is counted, in the write of the record's
    // mark (free) or, on a road without it, by stamp() in a write of its own. A change ends with
    // its last write (flush, the header's commit, the mark cleared, a page written through).
    bool stampWanted() const;
    Result<void> stamp();
    // The header's counts of changes (raw_) one further.
    void countChange();
    Result<void> readPage(std::uint32_t offset, Page& page);
    // The page without a copy: valid until the next page is read or written.
    Result<const unsigned char*> viewPage(std::uint32_t offset);
    Result<void> writePage(std::uint32_t offset, const Page& page);
    Result<EditPage> decode(std::uint32_t offset);
    Result<void> encode(std::uint32_t offset, const EditPage& page);
    Result<std::uint32_t> newPage();
    Result<void> writeRoot(std::uint32_t root);
    int compare(const unsigned char* a, std::uint32_t ra, const unsigned char* b,
                std::uint32_t rb) const;
    template <class Pred>
    Result<bool> lowerBound(NtxCursor& cursor, Pred atOrAfter);
    Result<bool> step(NtxCursor& cursor, bool forward);
    Result<bool> stepNext(NtxCursor& cursor);
    Result<bool> stepPrev(NtxCursor& cursor);
    Result<bool> settleForward(NtxCursor& cursor);
    Result<bool> settleBackward(NtxCursor& cursor);
    Result<bool> descendFirst(NtxCursor& cursor, std::uint32_t page);
    Result<bool> descendLast(NtxCursor& cursor, std::uint32_t page);
    // After a removal, from the bottom of its path (pages from the root down, each with the child
    // gone down through) up: a page left without keys borrows from a neighbour or merges with
    // it, and a root without keys gives its place to its one child.
    Result<void> mendUp(const std::vector<std::pair<std::uint32_t, int>>& path);
    Result<void> rebalance(std::uint32_t parent, int child);
    // A page taken out of the tree is written as an empty leaf that carries a tag of this
    // object's; a split takes such a page again, still so tagged, before a new one at the end of
    // the file.
    void freePage(std::uint32_t offset);
    Result<std::uint32_t> takePage();
    bool freedHere(std::uint32_t offset, const unsigned char* page);
    // The pages this object took out of the tree, and the tag that tells them from any other
    // (this object's own).
    std::vector<std::uint32_t> freed_;
    std::uint64_t freeTag_ = 0;

    std::string path_;
    FileHandle file_;
    FileHandle journal_;
    bool journaled_ = true;
    bool lone_ = false;
    bool reported_ = false;
    bool torn_ = false;
    bool cutSuspect_ = false; // written by a machine that stopped before its writes were on disk
    bool slotsChecked_ = false;
    unsigned char checkedSlots_[kWriterSlots * kBootBytes]{}; // the names cutSuspect_ was found for
    bool unreadable_ = false;      // taken by openUnreadable: torn for good
    bool recordMarked_ = false;    // this object wrote the mark of a record's change
    bool markUntilCommit_ = false; // ... and keeps it until endRecordChange
    void setRebuildMark();
    FileId identity_;
    bool identityKnown_ = false;
    // The process's count of writes to the file, shared with the other objects that have it.
    std::shared_ptr<Shared> shared_;
    std::uint64_t& writes();
    // After a write to the file or its journal (`ok` as it went), counted; with `mirrored`,
    // what this object keeps of the file (pages, header) holds what the write put there.
    bool written(bool ok, bool mirrored);
    // A page written through while pages are kept: the kept copy becomes what was written.
    void keepWritten(std::uint32_t offset, const unsigned char* bytes);
    unsigned char raw_[kNtxPage]{};                   // the header as last read or written
    std::unordered_map<std::uint32_t, Page> overlay_; // a read-only file's unfinished change
    bool readOnly_ = false;
    NtxHeader header_;
    int itemSize_ = 0;
    bool caching_ = false;
    struct CachedPage {
        Page page;
        bool dirty = false;
    };
    Result<void> makeRoom();
    std::unordered_map<std::uint32_t, CachedPage> cache_;
    bool rootDirty_ = false;
    bool holding_ = false;
    std::uint64_t heldEpoch_ = 0;
    std::uint64_t heldGeneration_ = 0; // the taking of the lock the kept pages were read under
    bool headerHeld_ = false;          // the header was read while holding, in headerEpoch_
    std::uint64_t headerEpoch_ = 0;
    std::unordered_map<std::uint32_t, Page> held_;
    bool stamped_ = false; // the change under way is counted in the header
    // The pages of the last hold, with the header they were read under and the count of the
    // process's writes then, until the next hold's first read of the header.
    std::unordered_map<std::uint32_t, Page> kept_;
    unsigned char keptRaw_[kNtxPage]{};
    std::uint64_t keptEpoch_ = 0;
    Page scratch_{};
    off_t size_ = 0; // of the file, as far as this object has seen or written it
    // True once size_ was taken from the file during the current caching: no one else can
    // grow the file then.
    bool sizeSettled_ = false;
};

} // namespace vorlap::table
