#pragma once
// A work area: one table open under an alias, with its record pointer, its list of open
// indexes (one of them the active order), its record locks and its relations to other areas.
//
// Every area has an open file description of its own, so two areas of one process meet in
// the locks exactly as two processes do. A shared area reads the record once where it is
// positioned (go, skip, seek) and again when it locks it; its fields come from that reading, so
// the fields of one record always come from one version of it. The record count and the index
// pages are read again at every step.
// Failures are results: false, 0 or an error text in lastError(); nothing throws.

#include "platform/expr/expr.h"
#include "platform/table/dbf.h"
#include "platform/table/fileio.h"
#include "platform/table/keys.h"
#include "platform/table/ntx.h"
#include "platform/table/tablejournal.h"
#include "support/result.h"
#include "support/value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorlap::table {

// An ASCII letter in upper case (aliases and file names compare so), any other byte as it is.
inline char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

enum class IndexStatus { Ok, Missing, Damaged, KeyDiffers, Failed };

struct IndexOptions {
    std::string condition; // only records for which it holds enter the index
    bool descending = false;
    std::string whileText; // with it: from the current record in the active order, while true
    // A temporary order of this process (made for a view, never read after the process ends):
    // its file names no machine (cutmarks.h).
    bool temporary = false;
};

class WorkArea final : public expr::Context {
public:
    ~WorkArea() override;
    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;

    int number() const { return number_; }
    const std::string& alias() const { return alias_; }
    const std::string& path() const { return path_; }
    bool exclusive() const { return exclusive_; }
    // Whether the header counted, at the opening, records that the file does not hold whole (a
    // count that reached the disk before its records, or a damaged file): a read-only area
    // reads the records it holds; one that may write mends the table (checkAfterCut).
    bool cutShort() const { return layout_.headerCount > layout_.recordCount; }
    bool readOnly() const { return readOnly_; }
    const std::string& lastError() const { return error_; }

    // Structure.
    const Structure& structure() const { return layout_.fields; }
    int fieldCount() const { return static_cast<int>(layout_.fields.size()); }
    int fieldPos(std::string_view name) const override;
    std::string fieldName(int pos) const;

    // Navigation; deleted records are passed over (goTo reaches them).
    long recNo() const override { return recNo_; }
    long recCount();
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    bool found() const { return found_; }
    bool deleted() const override;
    // Whether the current record, as read when the area reached it, is whole: nobody else holds
    // its record lock now (a write holds it from the first field to the commit) and the file
    // still holds the same bytes. Readers that take no lock leave out a record that is not.
    bool recordWhole() const;
    bool goTo(long record);
    bool goTop();
    bool goBottom();
    bool skip(long count = 1);
    // Seeks in the active order: the first record whose key starts with `key`; with `soft`, a
    // miss stays on the next higher key instead of the end of the table.
    bool seek(std::string_view key, bool soft = false);
    bool seek(const Value& key, bool soft = false);

    // Fields of the current record (positions from 1), as read at the last positioning or
    // lock (skip(0) reads the record again).
    Value fieldGet(int pos) const override; // NIL when it cannot be read
    Result<Value> read(int pos) const;
    std::string rawField(int pos) const;
    // The field as last read from the file, not read again even when another area of the
    // process wrote the record since.
    Value bufferedField(int pos) const;
    // When a change reaches the file. The fields put on a record (fieldPut, fieldPuts, its
    // deletion flag), however many calls set them, make one change of it: they stand in the
    // area's buffer, where this area reads them, and reach the table file in ONE write, with
    // the index entries that move from the record's keys before the change (as the record was
    // when this area locked it) to its keys after. An append (appendBlank, appendWith) is such a
    // change of a new record: its number is kept for it from the append on (a shared area holds
    // the table's update lock meanwhile, so no other area or copy appends, and no one reads an
    // order that would miss it), and it reaches the file whole, or not at all. The change is
    // written at the latest:
    //   - at commit() and when the area closes;
    //   - before its record lock is let go (unlockRecord of that record, unlockAll);
    //   - before this area or any other area of the process on the same table moves (goTo,
    //     goTop, goBottom, skip, seek, the relations' moves), reads the table through an order,
    //     builds, opens or drops an order, appends, or copies records (appendFrom, zap).
    // Until then every other area and program copy reads the record as it was before the change.
    // A write that fails there is answered by the call that made it (false, lastError()) and by
    // the next commit(). A shared area writes nothing on a record it has not locked.
    bool fieldPut(int pos, const Value& value);
    bool fieldPut(std::string_view name, const Value& value);
    // Several fields of the current record (positions from 1) at once. A value that does not
    // fit its field changes nothing.
    bool fieldPuts(const std::vector<std::pair<int, Value>>& values);
    Value fieldGet(std::string_view name) const;

    // A blank new record, current (and locked, in a shared area) until its change is written.
    bool appendBlank();
    // A new record holding the given fields (positions from 1), the others blank. A value that
    // does not fit appends nothing.
    bool appendWith(const std::vector<std::pair<int, Value>>& values);
    bool deleteRecord();
    bool recall();
    // Writes the change under way and everything held back through to the disk; false also
    // when a change written earlier failed (when the area moved on, or let go of its lock).
    bool commit();

    // The append lock: while it is held no other area or process appends to the table, so
    // the next record number (recCount() + 1) stays the one the next append takes. Appends
    // of this area take it again inside. Held by count; no-op on an exclusive area.
    bool lockAppend();
    void unlockAppend();

    // Writes the change under way of the record (see fieldPut), when this area has one, as the
    // lock let go would: for a caller that lets go of a hold of its own on the record first.
    bool writeChangeOf(long record);
    // Record locks (a no-op answering true on an exclusive area).
    bool lockRecord(long record = 0);
    bool unlockRecord(long record);
    void unlockAll();
    bool isLocked(long record) const;
    // For a walk of many steps that writes nothing (skips and seeks, here or in areas read
    // alongside): the update lock that each step takes for reading is taken once and held
    // until the object ends, so no other area or copy changes the table or its indexes
    // meanwhile and their headers and pages are read once for the whole walk instead of once
    // per step. Records are still read at every positioning. Writers wait for its end: show
    // no message and ask nothing while one lasts. Nothing on an exclusive or a null area; the
    // area must outlive it.
    class ReadHold {
    public:
        explicit ReadHold(WorkArea* area);
        ~ReadHold();
        ReadHold(const ReadHold&) = delete;
        ReadHold& operator=(const ReadHold&) = delete;

    private:
        WorkArea* area_ = nullptr;
    };
    // Whether the area holds nothing that its closing would let go of or write: no record
    // lock, no update or append lock, no relation, no change held back. Such an area may be
    // kept open for later work instead of being closed.
    bool holdsNothing() const;

    // The table's change count: a 64-bit number in the header's reserved bytes 16-23 to which
    // each commit of a user sharing the table adds one when it ends changes (appends, records'
    // bytes, deletion flags), after their bytes and index entries are written. A user that has
    // the table alone counts nothing (no one else can look meanwhile). What a process keeps of
    // the table besides its declared indexes (a temporary order) is current while the count is
    // the one it was made under.
    std::uint64_t changeCount();
    // Whether another user (or this process through an area that does not keep what the caller
    // kept) changed the table since the count `seen`: the changes this process made since, which
    // reached every order of the process, move `seen` past them.
    bool changedElsewhere(std::uint64_t& seen);

    // Orders.
    // A temporary order belongs to one process (made for a view and removed after it); a
    // declared one is kept with the table by every user, and an entry found missing in it is
    // recorded as damage.
    enum class IndexUse { Declared, Temporary };
    IndexStatus openIndex(std::string_view path, std::string_view declaredKey = {},
                          IndexUse use = IndexUse::Declared);
    void clearIndexes();
    bool setOrder(int order); // 0: physical order
    int order() const { return order_; }
    int orderCount() const { return static_cast<int>(indexes_.size()); }
    std::string orderKey(int order) const;
    std::string orderPath(int order) const;
    // Builds an index file over this area's records (not opened).
    Result<void> createIndex(std::string_view path, std::string_view keyText,
                             const IndexOptions& options = {});

    // Relations: after every movement of this area the child area seeks the key.
    bool setRelation(int childArea, std::string_view keyText);
    bool setRelation(int childArea, Block key);
    void clearRelations();

    // Appends the records of another table, matched by field name; deleted records and those
    // that fail the condition (evaluated on the other table) are skipped. The count appended.
    Result<long> appendFrom(std::string_view path, std::string_view condition = {});
    // The same from a table open in another area (which keeps its position and its lock).
    Result<long> appendFrom(WorkArea& source, std::string_view condition = {});
    // Removes every record (exclusive areas only). A cut leaves the table with all its records
    // or none, its memo file emptied only once the table and its indexes are on the disk empty.
    Result<void> zap();

    // One identity per distinct structure for the life of the process, so that an area opened
    // later at the same address with other fields is never taken for this one.
    const void* layout() const override { return layoutId_; }

    // While an expression is evaluated on an area, that area is the current one and, when it
    // has a number, the selected one: program functions that read "the current record" through
    // the selected area see the record being indexed, sought or appended. Both are restored.
    class EvaluationScope {
    public:
        explicit EvaluationScope(WorkArea& area);
        ~EvaluationScope();
        EvaluationScope(const EvaluationScope&) = delete;
        EvaluationScope& operator=(const EvaluationScope&) = delete;

    private:
        WorkArea* saved_;
        int savedSelected_;
    };
    static WorkArea* evaluating();

private:
    friend bool useTable(std::string_view, std::string_view, bool, bool);
    friend bool useNewTable(std::string_view, const Structure&, std::string_view);
    struct OpenIndex {
        std::unique_ptr<NtxFile> file;
        Expression key;
        Expression condition;
        FileId id;
        char keyType = 'C';
        bool temporary = false; // of one process: a missing entry is no damage to record
    };
    struct Relation {
        int child = 0;
        Expression key;
        Block block;
    };

    WorkArea() = default;
    static Result<std::unique_ptr<WorkArea>> open(int number, std::string_view path,
                                                  std::string_view alias, bool exclusive,
                                                  bool readOnly, FileHandle held = {});
    bool fail(std::string message) const;
    bool refreshLayout();
    long withOwnAppend() const;
    off_t recordOffset(long record) const;
    bool loadRecord(long record);
    bool noData_ = false; // the last loadRecord found bytes that are no record
    void setPhantom();
    // Reads the current record again from the file (a shared area).
    bool readRecordFresh() const;
    // After a write of the current record through this area: every other area of the process
    // standing on that record reads it again at its next field read.
    void wroteRecord() const;
    Result<Value> readMemoField(int pos) const;
    // The field's bytes in the record buffer (a valid position), valid until the buffer changes.
    std::string_view fieldBytes(int pos) const;
    // The field of the record as it was loaded (read() loads it again first when it is stale).
    Result<Value> readAsLoaded(int pos) const;
    bool mayWrite(bool needLock);
    // A change of a shared table written (its bytes and index entries): counted at the next
    // commit of the table by the process (or when an area of it closes).
    void noteChange();
    // The count one further now (under a lock of its own), and the stretch noted as the
    // process's own.
    bool countChange();
    // The change of the current record under way (see fieldPut): its record as the file held it
    // when the change began (none for an append), kept until the change is written.
    struct Change {
        bool open = false;
        bool append = false;
        long record = 0;
        std::string before;
    };
    Change change_;
    // A shared area holds the table's update lock for the append it has not written yet.
    bool appendHeld_ = false;
    // The buffer becomes the current record's change (its before taken when it starts).
    bool openChange();
    // The area's change leaves the process's list of changes under way.
    void changeEnded();
    // Writes the change under way, if any: the record in one write, with its index entries (a
    // shared area), or held back with the records written after it (exclusive). False, with the
    // change lost and the failure kept for the next commit, when it could not be written.
    bool writeChange();
    bool writeSharedChange(const Change& change);
    bool writeHeldChange(const Change& change);
    // Writes the changes under way of every area of the process on this table: before any of
    // them moves or reads the table through an order.
    bool settleTable();
    // Before a move or a read through an order: settleTable, and what failed there, for the
    // move's answer (false when a change could not be written, however the move went).
    struct Settled {
        bool ok = true;
        std::string why;
    };
    Settled settleFirst();
    bool answer(const Settled& settled, bool moved);
    // --- writes a power cut may lose (writeperiod.cpp; cutmarks.h, tablejournal.h) ---
    // Before every write of the area's table set: the first one since the process last had
    // nothing pending there names this machine in the table's journal and in every index the
    // write may reach, and flushes those names (so does a write after an index was opened).
    bool beginWrites();
    // The same for what one write needs: the journal (`journal`: an append, or an image of a
    // record written over in part), and the indexes whose entries it moves. A record written
    // over within one 4 KiB piece of the file, moving no entry, needs nothing: a cut leaves it
    // whole, as before or as after.
    bool beginWrites(bool journal, const std::vector<OpenIndex*>& indexes);
    // At the area's end: the last area of the process on the table ends its write period, at
    // once or after the action's flush.
    void endWrites();
    // Before records are written over in place: an image of each record that one write could
    // leave half old and half new (across a 4 KiB boundary) goes to the table's journal, and the
    // memo texts a changed memo field points at, with those images, to the disk first.
    struct Overwrite {
        long record;
        std::string_view before;
        std::string_view after;
        // The bytes of the record that the write sets (all of them by default).
        std::size_t from = 0;
        std::size_t to = std::string_view::npos;
    };
    bool guardOverwrites(const std::vector<Overwrite>& records);
    // The same for bytes an exclusive area writes at `at` (its held-back records): those of
    // records the file held already are written over.
    bool guardHeldBack(off_t at, std::string_view bytes);
    // An index file this area just made (named after this machine from its first write) joins
    // the table's write period, whose end takes the name away.
    bool nameNewIndex(NtxFile& file);
    // Whether two images of a record point at different memo texts.
    bool memoPointersDiffer(std::string_view a, std::string_view b) const;
    // Whether every memo text a record image points at reached the disk whole.
    bool memoTextsWhole(std::string_view record) const;
    // At the opening: a table that a machine left with some writes not on the disk (its header
    // counting records the file does not hold, or its journal naming a dead writer) or with a
    // memo file without its header is mended by a user that has it alone (or alone for the
    // moment), else reported; that user also removes a journal no live writer names.
    void checkAfterCut();
    // `memoLost`: the memo file was found without its header, its texts no sign of a cut.
    void mendAfterCut(const TableJournalState& journal, bool memoLost);
    // The memo file's header written again; the texts that cannot be read any more are told.
    void mendMemoHeader();
    // Puts the encoded values of the non-memo fields into a record image (memo: any memo
    // value among them); writes the memo texts and puts their blocks in the image.
    bool encodeValues(const std::vector<std::pair<int, Value>>& values, std::string& record,
                      bool& memo);
    bool writeMemos(const std::vector<std::pair<int, Value>>& values, std::string& record);
    // The index entries that a change of the record from `before` to the buffer moves, and
    // the first key that could not be computed.
    struct IndexChange {
        OpenIndex* ix;
        bool wasIn;
        bool isIn;
        std::string oldKey;
        std::string newKey;
    };
    struct IndexChanges {
        std::vector<IndexChange> changes;
        bool failed = false;
        Error firstError;
    };
    // Indexes whose key and condition read none of the fields in which the buffer differs from
    // `before` are passed over.
    IndexChanges indexChanges(const std::string& before, bool wasNew);
    // In two steps: the old keys of the record in the buffer (of the indexes reading a field of
    // `changed`, all of them when empty), then the new keys once the buffer holds the changed
    // record; entries that do not move are dropped.
    IndexChanges oldKeys(const std::vector<int>& changed);
    void newKeys(IndexChanges& plan);
    // Under the update lock.
    Result<void> applyIndexChanges(IndexChanges& plan);
    // The mark, in each index the plan changes, that a record's change is under way.
    bool markIndexChanges(IndexChanges& plan);
    std::vector<OpenIndex*> maintainedIndexes();
    static std::vector<OpenIndex*> plannedIndexes(const IndexChanges& plan);
    void syncRelations();
    bool skipIndexed(long count);
    bool skipPhysical(long count);
    bool settleOn(bool forward);
    bool goEnd(bool top);
    bool setDeletionFlag(char flag);
    bool positionCursor();
    OpenIndex* active() {
        return order_ > 0 ? &indexes_[static_cast<std::size_t>(order_ - 1)] : nullptr;
    }
    bool updateLock(LockKind kind);
    void updateUnlock();
    Result<long> appendRecord(const std::string& bytes);
    // An exclusive area keeps its changed record and header back until it moves, commits or
    // closes, and reads records through a bounded cache of file blocks.
    bool flushRecord();
    bool writePending();
    bool flushHeader();
    void patchBlocks(off_t at, const std::string& data);
    bool readRecordAt(long record, char* out);

    int number_ = 0;
    std::string alias_;
    std::string path_;
    std::string memoPath_;
    bool exclusive_ = false;
    bool readOnly_ = false;
    FileHandle dbf_;
    FileHandle dbt_;
    FileId id_;
    DbfLayout layout_;
    const void* layoutId_ = nullptr;

    long recNo_ = 0;
    bool bof_ = false;
    bool eof_ = true;
    bool found_ = false;
    // The current record as read when the area reached it or locked it; fields are read from
    // it. Stale when another area of the process wrote the record since.
    mutable std::string record_;
    mutable bool stale_ = false;
    off_t knownSize_ = 0; // of the table file, as last asked (a shared area)
    // The record count was read under the process's taking countTaking_ of the table's update
    // lock, when the process had made countEpoch_ shared appends.
    bool countHeld_ = false;
    std::uint64_t countTaking_ = 0;
    std::uint64_t countEpoch_ = 0;
    NtxCursor cursor_;
    bool cursorValid_ = false;
    // The active index's entry (key and record) on which the area reached its record: where a
    // step in that order starts from while the index still holds it.
    std::string entryKey_;
    long entryRec_ = 0;

    std::vector<OpenIndex> indexes_;
    int order_ = 0;
    int updateDepth_ = 0; // this area's update locks held, nested
    std::set<long> locks_;
    std::vector<Relation> relations_;
    bool recordDirty_ = false;
    bool headerDirty_ = false;
    bool deferredFailed_ = false; // a held-back write failed since the last commit
    // An exclusive area: the records the file's header counts (records past it are appends).
    long diskCount_ = 0;
    std::string pending_; // appended records not yet written, from pendingStart_ on
    long pendingStart_ = 0;
    std::unordered_map<off_t, std::string> blocks_;
    mutable std::string error_;
};

// The work areas of the process, numbered from 1, and the selected one.
int selectedArea();
bool selectArea(int number);
bool selectArea(std::string_view alias);
int lowestFreeArea();
WorkArea* area(int number);
WorkArea* area(std::string_view alias);
WorkArea* currentArea();

// Opens a table in the selected area (closing what was open there); the alias defaults to the
// file name. False when it cannot be opened: netErr() then answers true and lastOpenError()
// tells why.
bool useTable(std::string_view path, std::string_view alias = {}, bool exclusive = false,
              bool readOnly = false);
bool netErr();
const std::string& lastOpenError();
bool closeArea(int number = 0);
void closeAllAreas();
// Closes every area this process opened (not those a child of fork() found from its parent),
// ending their write periods as a closing does, and flushes what an action under way noted. Run
// by the process's end (exit(), or a return from main); a caller that ends the process without
// it (_Exit) calls it first. Reports of damaged indexes go nowhere from then on.
void closeAreasAtEnd();

// The structure stored in a table's header (the name found in any letter case); `recordCount`,
// when given, gets the count the header held.
Result<Structure> readStructure(std::string_view path, std::uint32_t* recordCount = nullptr);
// Creates a table (replacing none: an existing file is an error) and, with memo fields, its
// memo file.
Result<void> createTable(std::string_view path, const Structure& structure);
// Creates a table as createTable does and opens it exclusively in the selected area, as
// useTable does: the table file is held exclusively from its creation on (its memo file is made
// after it), so that no other area or program copy ever finds the new table free.
bool useNewTable(std::string_view path, const Structure& structure, std::string_view alias = {});
// The file names that belong to a table name: ".dbf" added when there is no extension, the
// memo file beside it, and existing files found whatever the letter case.
std::string tableFileName(std::string_view path);
std::string memoFileName(std::string_view tablePath);
// The memo file's name beside a table, as written (no look for it in another letter case).
std::string memoName(std::string_view tablePath);
// The name with `extension` (".dbf", ".ntx") added when it has none.
std::string withExtension(std::string_view path, std::string_view extension);

} // namespace vorlap::table
