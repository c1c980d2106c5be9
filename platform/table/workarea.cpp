// A work area: opening, navigation, fields, record locks and writes.

#include "platform/table/workarea.h"

#include "platform/table/dbt.h"
#include "platform/table/durable.h"
#include "platform/table/registry.h"
#include "support/text1252.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace vorlap::table {

namespace {

std::string defaultAlias(const std::string& file) {
    auto slash = file.find_last_of('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    for (auto& c : name)
        c = upperAscii(c);
    return name;
}

} // namespace

namespace {

bool lessStructure(const Structure& a, const Structure& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](const FieldDef& x, const FieldDef& y) {
                                            return std::tie(x.name, x.type, x.width, x.decimals) <
                                                   std::tie(y.name, y.type, y.width, y.decimals);
                                        });
}

const void* internLayout(const Structure& fields) {
    static std::set<Structure, decltype(&lessStructure)> known(&lessStructure);
    return &*known.insert(fields).first;
}

// Counts the appends of this process to shared tables: a record count kept under an update
// lock is good only while no area of the process has appended since.
std::uint64_t& appendEpoch() {
    static std::uint64_t epoch = 0;
    return epoch;
}

} // namespace

WorkArea::EvaluationScope::EvaluationScope(WorkArea& area)
    : saved_(registry().evaluating), savedSelected_(registry().selected) {
    registry().evaluating = &area;
    if (area.number_ > 0) registry().selected = area.number_;
}
WorkArea::EvaluationScope::~EvaluationScope() {
    registry().evaluating = saved_;
    registry().selected = savedSelected_;
}
WorkArea* WorkArea::evaluating() {
    return registry().evaluating;
}

namespace {
constexpr off_t kBlock = static_cast<off_t>(kTableBlock);
constexpr std::size_t kMaxBlocks = 128;
} // namespace

void WorkArea::patchBlocks(off_t at, const std::string& data) {
    for (off_t b = at / kBlock; b <= (at + static_cast<off_t>(data.size()) - 1) / kBlock; ++b) {
        auto it = blocks_.find(b);
        if (it == blocks_.end()) continue;
        const off_t from = std::max(at, b * kBlock);
        const off_t to = std::min(at + static_cast<off_t>(data.size()), (b + 1) * kBlock);
        std::string& block = it->second;
        if (static_cast<off_t>(block.size()) < to - b * kBlock)
            block.resize(static_cast<std::size_t>(to - b * kBlock));
        std::memcpy(block.data() + (from - b * kBlock), data.data() + (from - at),
                    static_cast<std::size_t>(to - from));
    }
}

bool WorkArea::writePending() {
    if (pending_.empty()) return true;
    const off_t at = recordOffset(pendingStart_);
    const auto count = static_cast<long>(pending_.size() / record_.size());
    if (pendingStart_ + count - 1 == static_cast<long>(layout_.recordCount)) pending_ += '\x1a';
    const bool ok =
        guardHeldBack(at, pending_) && writeAt(dbf_.fd(), pending_.data(), pending_.size(), at);
    if (ok) patchBlocks(at, pending_);
    pending_.clear();
    if (!ok) deferredFailed_ = true;
    return ok ? true : fail("the table " + path_ + " cannot be written");
}

bool WorkArea::flushRecord() {
    if (!recordDirty_) return true;
    recordDirty_ = false;
    const auto length = static_cast<long>(record_.size());
    const long pendingCount = static_cast<long>(pending_.size()) / length;
    // Records written one after the other go to the file together: appends, and neighbours
    // changed in turn (a burst of settings).
    if (pending_.empty() || recNo_ == pendingStart_ + pendingCount) {
        if (pending_.empty()) pendingStart_ = recNo_;
        pending_ += record_;
        return pending_.size() < static_cast<std::size_t>(kBlock) || writePending();
    }
    if (!writePending()) return false;
    std::string data = record_;
    if (recNo_ == static_cast<long>(layout_.recordCount)) data += '\x1a';
    const off_t at = recordOffset(recNo_);
    if (!guardHeldBack(at, data) || !writeAt(dbf_.fd(), data.data(), data.size(), at)) {
        deferredFailed_ = true;
        return fail("the table " + path_ + " cannot be written");
    }
    patchBlocks(at, data);
    return true;
}

bool WorkArea::flushHeader() {
    if (!headerDirty_) return true;
    headerDirty_ = false;
    if (!writeRecordCount(dbf_.fd(), layout_.recordCount, today())) {
        deferredFailed_ = true;
        return fail("the table " + path_ + " cannot be written");
    }
    diskCount_ = static_cast<long>(layout_.recordCount);
    return true;
}

bool WorkArea::readRecordAt(long record, char* out) {
    if (!pending_.empty() && record >= pendingStart_ &&
        record < pendingStart_ + static_cast<long>(pending_.size() / record_.size()) &&
        !writePending())
        return false;
    const off_t at = recordOffset(record);
    const auto length = static_cast<off_t>(record_.size());
    if (!exclusive_ || at / kBlock != (at + length - 1) / kBlock)
        return readAt(dbf_.fd(), out, static_cast<std::size_t>(length), at);
    const off_t b = at / kBlock;
    auto it = blocks_.find(b);
    if (it == blocks_.end() || static_cast<off_t>(it->second.size()) < at + length - b * kBlock) {
        if (blocks_.size() >= kMaxBlocks) blocks_.clear();
        // Read into the thread's block buffer and kept at the size read.
        char* buffer = threadBlock();
        const long long n =
            readSome(dbf_.fd(), buffer, static_cast<std::size_t>(kBlock), b * kBlock);
        if (n < at + length - b * kBlock)
            return readAt(dbf_.fd(), out, static_cast<std::size_t>(length), at);
        it = blocks_.insert_or_assign(b, std::string(buffer, static_cast<std::size_t>(n))).first;
    }
    std::memcpy(out, it->second.data() + (at - b * kBlock), static_cast<std::size_t>(length));
    return true;
}

WorkArea::~WorkArea() {
    // The indexes of this area go: the changes under way on the table move their entries first.
    settleTable();
    writePending();
    flushHeader();
    if (registry().uncounted.erase(id_) != 0) countChange();
    endWrites();
    // Closing the descriptor drops its locks; forget the update locks it held.
    auto& held = registry().updateLocks;
    for (auto it = held.begin(); it != held.end();)
        it = it->second.fd == dbf_.fd() ? held.erase(it) : std::next(it);
    if (registry().evaluating == this) registry().evaluating = nullptr;
}

bool WorkArea::fail(std::string message) const {
    error_ = std::move(message);
    return false;
}

Result<std::unique_ptr<WorkArea>> WorkArea::open(int number, std::string_view path,
                                                 std::string_view alias, bool exclusive,
                                                 bool readOnly, FileHandle held) {
    std::unique_ptr<WorkArea> a(new WorkArea);
    a->number_ = number;
    a->path_ = withExtension(path, ".dbf");
    a->exclusive_ = exclusive;
    a->readOnly_ = readOnly;
    // A read-only area still opens the file for writing when it may: the locks of this
    // system are write locks, which need a descriptor open for writing.
    // A descriptor handed over already holds the file exclusively (a table just created).
    const bool wasHeld = held.valid();
    if (wasHeld)
        a->dbf_ = std::move(held);
    else
        a->dbf_.reset(openAnyCase(a->path_, OpenMode::ReadWrite, &a->path_));
    if (!a->dbf_.valid() && readOnly)
        a->dbf_.reset(openAnyCase(a->path_, OpenMode::Read, &a->path_));
    if (!a->dbf_.valid()) return Error{"the table " + a->path_ + " cannot be opened"};
    if (!wasHeld &&
        !lockByte(a->dbf_.fd(), kOpenLockByte, exclusive ? LockKind::Write : LockKind::Read, false))
        return Error{"the table " + a->path_ + " is in use" +
                     (exclusive ? std::string() : std::string(" exclusively"))};
    // An exclusive area reads the table in blocks: the header's read takes the first one.
    std::string first;
    auto layout = readLayout(a->dbf_.fd(), &a->id_, exclusive ? &first : nullptr);
    // The lock must hold the file that the name stands for now, not one moved away (the
    // identity comes with the header's read, made under the lock).
    if (a->id_ != FileId{} && !pathHolds(a->path_, a->id_))
        return Error{"the table " + a->path_ + " was replaced while it was being opened"};
    if (!layout) return Error{a->path_ + ": " + layout.error().message};
    a->layout_ = std::move(*layout);
    // The file holds at least the records counted.
    a->knownSize_ = a->recordOffset(static_cast<long>(a->layout_.recordCount) + 1);
    a->diskCount_ = static_cast<long>(a->layout_.recordCount);
    a->layoutId_ = internLayout(a->layout_.fields);
    // Held alone, the table may be emptied or rebuilt in place: the stretches of its change
    // count that this process made before stand for nothing any more.
    if (exclusive) registry().ownChanges.erase(a->id_);
    if (exclusive) a->blocks_.emplace(0, std::move(first));
    if (a->layout_.hasMemo()) {
        a->memoPath_ = memoName(a->path_);
        a->dbt_.reset(openAnyCase(a->memoPath_, readOnly ? OpenMode::Read : OpenMode::ReadWrite,
                                  &a->memoPath_));
        if (!a->dbt_.valid()) return Error{"the memo file " + a->memoPath_ + " cannot be opened"};
        // A file without its header (left so by a cut) is mended by checkAfterCut; one that
        // cannot be read is refused.
        unsigned char h[4];
        if (readSome(a->dbt_.fd(), h, 4, 0) < 0)
            return Error{"the memo file " + a->memoPath_ + " is damaged"};
    }
    a->alias_ = alias.empty() ? defaultAlias(a->path_) : std::string(alias);
    a->record_.assign(a->layout_.recordLength, ' ');
    a->checkAfterCut();
    a->goTop();
    return a;
}

int WorkArea::fieldPos(std::string_view name) const {
    std::string_view n = name;
    while (!n.empty() && n.back() == ' ')
        n.remove_suffix(1);
    while (!n.empty() && n.front() == ' ')
        n.remove_prefix(1);
    for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
        const auto& f = layout_.fields[i].name;
        if (f.size() != n.size()) continue;
        bool same = true;
        for (std::size_t j = 0; j < n.size() && same; ++j)
            same = upperAscii(n[j]) == f[j];
        if (same) return static_cast<int>(i) + 1;
    }
    return 0;
}

std::string WorkArea::fieldName(int pos) const {
    if (pos < 1 || pos > fieldCount()) return {};
    return layout_.fields[static_cast<std::size_t>(pos - 1)].name;
}

long WorkArea::recCount() {
    if (!exclusive_) {
        // While the process holds the table's update lock, through this area or another, no
        // other copy appends (a shared append takes it for writing): the count read under one
        // taking of the lock stands until an area of the process appends.
        const auto& locks = registry().updateLocks;
        const auto held = locks.find(id_);
        const std::uint64_t taking = held != locks.end() ? held->second.generation : 0;
        if (taking != 0 && countHeld_ && countTaking_ == taking && countEpoch_ == appendEpoch())
            return withOwnAppend();
        unsigned char b[4];
        if (readAt(dbf_.fd(), b, 4, 4)) {
            std::uint32_t n = getU32(b);
            // A shared table only grows while it is open (emptying and rebuilding need it
            // exclusively), so a count that fits the size seen before fits the file now: the
            // size is asked again only for a count beyond it.
            const auto fitsIn = [&](off_t size) {
                return (size - static_cast<off_t>(layout_.headerLength)) / layout_.recordLength;
            };
            if (static_cast<off_t>(n) > fitsIn(knownSize_)) {
                knownSize_ = fileSize(dbf_.fd());
                const off_t fits = fitsIn(knownSize_);
                if (static_cast<off_t>(n) > fits)
                    n = static_cast<std::uint32_t>(fits > 0 ? fits : 0);
            }
            layout_.recordCount = n;
            if (taking != 0) {
                countHeld_ = true;
                countTaking_ = taking;
                countEpoch_ = appendEpoch();
            }
        }
    }
    return withOwnAppend();
}

long WorkArea::withOwnAppend() const {
    const auto count = static_cast<long>(layout_.recordCount);
    // A shared area's append that is not written yet counts for the area that made it.
    return change_.open && change_.append && recNo_ > count ? recNo_ : count;
}

off_t WorkArea::recordOffset(long record) const {
    return static_cast<off_t>(layout_.headerLength) +
           static_cast<off_t>(record - 1) * layout_.recordLength;
}

bool WorkArea::loadRecord(long record) {
    // The buffer is about to hold another reading: a change in it goes to the file first.
    writeChange();
    if (record < 1 || record > static_cast<long>(layout_.recordCount) ||
        !readRecordAt(record, record_.data()))
        return false;
    // A record whose first byte is no deletion flag is none that any writer finished (its
    // bytes never reached the disk): no data.
    noData_ = record_[0] != ' ' && record_[0] != '*';
    if (noData_) {
        record_.assign(record_.size(), ' ');
        return false;
    }
    recNo_ = record;
    eof_ = false;
    stale_ = false;
    return true;
}

void WorkArea::setPhantom() {
    writeChange();
    recNo_ = static_cast<long>(layout_.recordCount) + 1;
    record_.assign(layout_.recordLength, ' ');
    eof_ = true;
    stale_ = false;
    cursorValid_ = false;
    entryRec_ = 0;
}

bool WorkArea::readRecordFresh() const {
    // A change under way is the record as this area has it.
    if (eof_ || exclusive_ || change_.open) return true;
    if (!readAt(dbf_.fd(), record_.data(), record_.size(), recordOffset(recNo_))) return false;
    stale_ = false;
    return true;
}

void WorkArea::wroteRecord() const {
    for (const auto& a : registry().areas)
        if (a && a.get() != this && a->recNo_ == recNo_ && !a->eof_ && a->id_ == id_)
            a->stale_ = true;
}

bool WorkArea::recordWhole() const {
    if (eof_) return false;
    if (exclusive_) return true;
    if (byteLockedElsewhere(dbf_.fd(), kRecordLockBase + recNo_)) return false;
    std::string now(record_.size(), ' ');
    if (!readAt(dbf_.fd(), now.data(), now.size(), recordOffset(recNo_))) return false;
    return now == record_;
}

bool WorkArea::deleted() const {
    if (stale_) readRecordFresh();
    return !eof_ && !record_.empty() && record_[0] == '*';
}

bool WorkArea::goTo(long record) {
    const Settled settled = settleFirst();
    error_.clear();
    recCount();
    bof_ = false;
    found_ = false;
    cursorValid_ = false;
    const bool ok = loadRecord(record);
    if (!ok) setPhantom();
    syncRelations();
    return answer(settled, ok);
}

bool WorkArea::goTop() {
    return goEnd(true);
}

bool WorkArea::goBottom() {
    return goEnd(false);
}

// The first (top) or last live record in the active order.
bool WorkArea::goEnd(bool top) {
    const Settled settled = settleFirst();
    error_.clear();
    recCount();
    found_ = false;
    bof_ = false;
    bool ok = false;
    if (OpenIndex* ix = active()) {
        updateLock(LockKind::Read);
        auto r = ix->file->refresh();
        auto on = r ? (top ? ix->file->first(cursor_) : ix->file->last(cursor_))
                    : Result<bool>(r.error());
        if (on) {
            ok = settleOn(top);
        } else {
            setPhantom();
            fail(on.error().message);
        }
        updateUnlock();
    } else {
        const long count = static_cast<long>(layout_.recordCount);
        for (long i = 0; i < count && !ok; ++i) {
            const long record = top ? i + 1 : count - i;
            ok = loadRecord(record) && !deleted();
        }
        if (!ok) setPhantom();
    }
    if (!ok) bof_ = true;
    syncRelations();
    return answer(settled, ok);
}

// From the cursor's entry, moves in one direction past entries of deleted or vanished
// records and loads the record reached; the phantom record when none is left.
bool WorkArea::settleOn(bool forward) {
    OpenIndex* ix = active();
    // A sound index has no more entries than the table has records; a walk that goes on
    // longer runs in a circle through damaged pages.
    const long limit = static_cast<long>(layout_.recordCount) + 1000;
    for (long steps = 0;; ++steps) {
        if (steps > limit) {
            setPhantom();
            ix->file->markDamaged("o percurso volta sobre si mesmo");
            return fail("the index " + ix->file->path() + " is damaged: it runs in a circle");
        }
        if (!cursor_.valid()) {
            setPhantom();
            return false;
        }
        std::string key;
        std::uint32_t rec = 0;
        auto e = ix->file->entry(cursor_, key, rec);
        if (!e) {
            setPhantom();
            return fail(e.error().message);
        }
        if (loadRecord(static_cast<long>(rec)) && !deleted()) {
            cursorValid_ = exclusive_;
            entryKey_ = std::move(key);
            entryRec_ = static_cast<long>(rec);
            return true;
        }
        auto moved = forward ? ix->file->next(cursor_) : ix->file->prev(cursor_);
        if (!moved) {
            setPhantom();
            return fail(moved.error().message);
        }
        if (!*moved) cursor_.clear();
    }
}

bool WorkArea::skip(long count) {
    const Settled settled = settleFirst();
    error_.clear();
    recCount();
    found_ = false;
    if (count == 0) {
        if (!eof_ && !readRecordFresh()) setPhantom();
        syncRelations();
        return answer(settled, !eof_);
    }
    bof_ = false;
    const bool ok = active() ? skipIndexed(count) : skipPhysical(count);
    syncRelations();
    return answer(settled, ok);
}

bool WorkArea::skipPhysical(long count) {
    const long total = static_cast<long>(layout_.recordCount);
    if (count > 0) {
        long r = eof_ ? total + 1 : recNo_;
        for (long step = 0; step < count && r <= total; ++step) {
            ++r;
            while (r <= total && (!loadRecord(r) || deleted()))
                ++r;
        }
        if (r > total) {
            setPhantom();
            return false;
        }
        // The loop stopped on a record it loaded and found live.
        return true;
    }
    long r = eof_ ? total + 1 : recNo_;
    for (long step = 0; step < -count && r >= 1; ++step) {
        --r;
        while (r >= 1 && (!loadRecord(r) || deleted()))
            --r;
    }
    if (r < 1) {
        // Before the first record: stay on the first visible record.
        long first = 1;
        while (first <= total && (!loadRecord(first) || deleted()))
            ++first;
        if (first > total) setPhantom();
        bof_ = true;
        return false;
    }
    return true;
}

// Places the cursor on the current record's entry of the active index; false (cursor on
// the next entry) when the record has no entry there.
bool WorkArea::positionCursor() {
    OpenIndex* ix = active();
    if (cursorValid_ && cursor_.valid()) return true;
    const auto rec = static_cast<std::uint32_t>(recNo_);
    std::string k;
    std::uint32_t r = 0;
    // The entry the area stood on when it reached the record, if the index still holds it:
    // under the update lock a sound index holds one entry per record, under the key the record
    // has now, so the record need not be read again to know its place.
    if (entryRec_ == recNo_ && !stale_) {
        auto on = ix->file->seekEntry(cursor_, entryKey_, rec);
        if (!on) {
            cursor_.clear();
            return fail(on.error().message);
        }
        if (*on && ix->file->entry(cursor_, k, r) && r == rec && k == entryKey_) return true;
    }
    entryRec_ = 0;
    if (!readRecordFresh()) return false;
    auto key = ix->key.key(*this, ix->file->header().keySize, ix->file->header().keyDecimals);
    if (!key) {
        cursor_.clear();
        return fail(key.error().message);
    }
    auto on = ix->file->seekEntry(cursor_, *key, rec);
    if (!on) {
        cursor_.clear();
        return fail(on.error().message);
    }
    if (!*on) return false;
    const bool exact = ix->file->entry(cursor_, k, r) && r == rec && k == *key;
    if (exact) {
        entryKey_ = std::move(*key);
        entryRec_ = recNo_;
    }
    return exact;
}

bool WorkArea::skipIndexed(long count) {
    OpenIndex* ix = active();
    updateLock(LockKind::Read);
    struct Unlock {
        WorkArea* a;
        ~Unlock() { a->updateUnlock(); }
    } unlock{this};
    if (!exclusive_) {
        auto r = ix->file->refresh();
        if (!r) {
            setPhantom();
            return fail(r.error().message);
        }
    }
    if (count > 0) {
        if (eof_) return false;
        const bool exact = positionCursor();
        if (!error_.empty()) {
            setPhantom();
            return false;
        }
        long steps = count;
        if (!exact) {
            // The record has no entry (any more): the entry after its place is the first step.
            if (!settleOn(true)) return false;
            --steps;
        }
        for (long step = 0; step < steps; ++step) {
            auto moved = ix->file->next(cursor_);
            if (!moved) {
                setPhantom();
                return fail(moved.error().message);
            }
            if (!*moved) {
                setPhantom();
                return false;
            }
            if (!settleOn(true)) return false;
        }
        return true;
    }
    // Backwards; from the end of the table the first step reaches the last record.
    long steps = -count;
    if (eof_) {
        auto on = ix->file->last(cursor_);
        if (!on) {
            setPhantom();
            return fail(on.error().message);
        }
        --steps;
        if (!settleOn(false)) {
            bof_ = true;
            return false;
        }
    } else {
        const bool exact = positionCursor();
        if (!error_.empty()) {
            setPhantom();
            return false;
        }
        if (!exact && !cursor_.valid()) {
            // Nothing after the record's place: the last entry is the first step back.
            auto on = ix->file->last(cursor_);
            if (!on) {
                setPhantom();
                return fail(on.error().message);
            }
            --steps;
            if (!settleOn(false)) {
                bof_ = true;
                return false;
            }
        }
    }
    for (long step = 0; step < steps; ++step) {
        auto moved = ix->file->prev(cursor_);
        if (!moved) {
            setPhantom();
            return fail(moved.error().message);
        }
        if (!*moved || !settleOn(false)) {
            // Before the first record: back to the first one, with the flag raised.
            auto first = ix->file->first(cursor_);
            if (!first || !*first || !settleOn(true)) setPhantom();
            bof_ = true;
            return false;
        }
    }
    return true;
}

bool WorkArea::seek(std::string_view key, bool soft) {
    const Settled settled = settleFirst();
    error_.clear();
    recCount();
    found_ = false;
    bof_ = false;
    OpenIndex* ix = active();
    if (!ix) {
        setPhantom();
        syncRelations();
        return fail("there is no active order to seek in");
    }
    updateLock(LockKind::Read);
    const std::string_view prefix =
        key.substr(0, static_cast<std::size_t>(ix->file->header().keySize));
    auto r = ix->file->refresh();
    auto on = r ? ix->file->seekPrefix(cursor_, prefix) : Result<bool>(r.error());
    bool ok = false;
    if (!on) {
        setPhantom();
        fail(on.error().message);
    } else if (*on && settleOn(true)) {
        std::string k;
        std::uint32_t rec = 0;
        if (ix->file->entry(cursor_, k, rec) && k.compare(0, prefix.size(), prefix) == 0)
            found_ = ok = true;
        else if (!soft)
            setPhantom();
    } else {
        setPhantom();
    }
    updateUnlock();
    syncRelations();
    return answer(settled, ok);
}

bool WorkArea::seek(const Value& key, bool soft) {
    OpenIndex* ix = active();
    if (!ix) {
        return seek(std::string_view(), soft);
    }
    auto bytes = keyOfValue(key, ix->file->header().keySize, ix->file->header().keyDecimals,
                            !key.isTextOrMemo());
    if (!bytes) {
        setPhantom();
        found_ = false;
        syncRelations();
        return fail(bytes.error().message);
    }
    return seek(std::string_view(*bytes), soft);
}

std::string_view WorkArea::fieldBytes(int pos) const {
    const auto i = static_cast<std::size_t>(pos - 1);
    return std::string_view(record_).substr(static_cast<std::size_t>(layout_.offsets[i]),
                                            static_cast<std::size_t>(layout_.fields[i].width));
}

std::string WorkArea::rawField(int pos) const {
    if (pos < 1 || pos > fieldCount()) return {};
    if (stale_) readRecordFresh();
    const auto i = static_cast<std::size_t>(pos - 1);
    return record_.substr(static_cast<std::size_t>(layout_.offsets[i]),
                          static_cast<std::size_t>(layout_.fields[i].width));
}

Result<Value> WorkArea::read(int pos) const {
    if (pos < 1 || pos > fieldCount()) return Error{"there is no field " + std::to_string(pos)};
    if (stale_ && !readRecordFresh()) return Error{"the record cannot be read"};
    return readAsLoaded(pos);
}

Result<Value> WorkArea::readAsLoaded(int pos) const {
    if (pos < 1 || pos > fieldCount()) return Error{"there is no field " + std::to_string(pos)};
    const auto& f = layout_.fields[static_cast<std::size_t>(pos - 1)];
    if (f.type != 'M') return decodeField(f, fieldBytes(pos));
    return readMemoField(pos);
}

Value WorkArea::bufferedField(int pos) const {
    if (pos < 1 || pos > fieldCount()) return Value();
    const auto& f = layout_.fields[static_cast<std::size_t>(pos - 1)];
    if (f.type != 'M') return decodeField(f, fieldBytes(pos));
    auto v = readMemoField(pos);
    return v ? std::move(*v) : Value();
}

Result<Value> WorkArea::readMemoField(int pos) const {
    const auto& f = layout_.fields[static_cast<std::size_t>(pos - 1)];
    std::uint32_t block = 0;
    if (!memoBlockOf(fieldBytes(pos), block))
        return Error{"memo field " + f.name + " holds no block number"};
    auto text = readMemo(dbt_.fd(), block);
    if (!text) return Error{"memo field " + f.name + ": " + text.error().message};
    return Value::memo(std::move(*text));
}

Value WorkArea::fieldGet(int pos) const {
    // While an expression is evaluated on this area it sees the record being worked on.
    if (evaluating() == this) return bufferedField(pos);
    auto v = read(pos);
    if (!v) {
        error_ = v.error().message;
        return Value();
    }
    return std::move(*v);
}

Value WorkArea::fieldGet(std::string_view name) const {
    return fieldGet(fieldPos(name));
}

bool WorkArea::fieldPut(std::string_view name, const Value& value) {
    return fieldPut(fieldPos(name), value);
}

bool WorkArea::mayWrite(bool needLock) {
    error_.clear();
    if (readOnly_) return fail("the table " + path_ + " is open read-only");
    if (eof_) return fail("there is no current record");
    if (needLock && !exclusive_ && !locks_.count(recNo_))
        return fail("record " + std::to_string(recNo_) + " is not locked");
    return true;
}

bool WorkArea::updateLock(LockKind kind) {
    if (exclusive_) return true;
    auto& held = registry().updateLocks;
    auto& h = held[id_];
    if (h.depth > 0) {
        if (kind == LockKind::Write && h.kind == LockKind::Read) {
            lockByte(h.fd, kUpdateLockByte, LockKind::Write, true);
            h.kind = LockKind::Write;
        }
        ++h.depth;
    } else {
        if (!lockByte(dbf_.fd(), kUpdateLockByte, kind, true)) {
            held.erase(id_);
            return false;
        }
        h.fd = dbf_.fd();
        h.kind = kind;
        h.depth = 1;
        h.generation = ++registry().lockTakings;
    }
    // Under the lock the indexes stay as they are: each page is read once, also by the next
    // steps of this area while the process keeps the lock (the record count too: recCount).
    if (updateDepth_++ == 0) {
        for (OpenIndex& ix : indexes_)
            ix.file->holdPages(true, h.generation);
    }
    return true;
}

WorkArea::ReadHold::ReadHold(WorkArea* area) {
    if (area && !area->exclusive_ && area->updateLock(LockKind::Read)) area_ = area;
}

WorkArea::ReadHold::~ReadHold() {
    if (area_) area_->updateUnlock();
}

void WorkArea::updateUnlock() {
    if (exclusive_) return;
    if (updateDepth_ > 0 && --updateDepth_ == 0)
        for (OpenIndex& ix : indexes_)
            ix.file->holdPages(false);
    auto& held = registry().updateLocks;
    auto it = held.find(id_);
    if (it == held.end()) return;
    if (--it->second.depth <= 0) {
        unlockByte(it->second.fd, kUpdateLockByte);
        held.erase(it);
    }
}

bool WorkArea::fieldPut(int pos, const Value& value) {
    return fieldPuts({{pos, value}});
}

bool WorkArea::encodeValues(const std::vector<std::pair<int, Value>>& values, std::string& record,
                            bool& memo) {
    memo = false;
    for (const auto& [pos, value] : values) {
        if (pos < 1 || pos > fieldCount()) return fail("there is no field " + std::to_string(pos));
        const auto i = static_cast<std::size_t>(pos - 1);
        const auto& f = layout_.fields[i];
        if (f.type == 'M') {
            if (!value.isTextOrMemo()) return fail("memo field " + f.name + " takes a text");
            memo = true;
            continue;
        }
        std::string bytes;
        if (!encodeField(f, value, bytes)) return fail("the value does not fit field " + f.name);
        std::memcpy(record.data() + layout_.offsets[i], bytes.data(), bytes.size());
    }
    return true;
}

bool WorkArea::writeMemos(const std::vector<std::pair<int, Value>>& values, std::string& record) {
    for (const auto& [pos, value] : values) {
        const auto i = static_cast<std::size_t>(pos - 1);
        const auto& f = layout_.fields[i];
        if (f.type != 'M') continue;
        const auto at = static_cast<std::size_t>(layout_.offsets[i]);
        auto block = writeMemo(dbt_.fd(), value.text());
        if (!block) return fail("memo field " + f.name + ": " + block.error().message);
        const std::string bytes = memoFieldText(*block);
        std::memcpy(record.data() + at, bytes.data(), bytes.size());
    }
    return true;
}

bool WorkArea::fieldPuts(const std::vector<std::pair<int, Value>>& values) {
    if (!mayWrite(true)) return false;
    // The record is locked by this area (or the table is exclusive): the buffer read when the
    // lock was taken is what the file holds, unless another area of the process wrote it since.
    if (!change_.open && stale_ && !readRecordFresh()) return fail("the record cannot be read");
    // Every value is encoded before anything is written.
    std::string after = record_;
    bool memo = false;
    if (!encodeValues(values, after, memo)) return false;
    if (memo) {
        // The memo texts go to the end of the memo file at once (no record points at them before
        // the change is written), which grows under the table's update lock.
        if (!updateLock(LockKind::Write)) return fail("the table cannot be locked for the update");
        const bool written = writeMemos(values, after);
        updateUnlock();
        if (!written) return false;
    }
    if (!openChange()) return false;
    record_ = std::move(after);
    return true;
}

bool WorkArea::openChange() {
    if (change_.open) return true;
    change_.open = true;
    change_.append = false;
    change_.record = recNo_;
    change_.before = record_;
    registry().changing.emplace_back(this, thisProcess());
    return true;
}

void WorkArea::changeEnded() {
    auto& changing = registry().changing;
    for (std::size_t i = 0; i < changing.size(); ++i)
        if (changing[i].first == this) {
            changing[i] = changing.back();
            changing.pop_back();
            return;
        }
}

bool WorkArea::writeChange() {
    if (!change_.open) return true;
    Change c = std::move(change_);
    change_ = Change{};
    changeEnded();
    const bool ok = exclusive_ ? writeHeldChange(c) : writeSharedChange(c);
    if (c.append && appendHeld_) {
        appendHeld_ = false;
        updateUnlock();
    }
    if (!ok) {
        deferredFailed_ = true;
        // An append that did not reach the table leaves no record to stand on.
        if (c.append) {
            const std::string why = error_;
            if (!exclusive_) recCount();
            setPhantom();
            error_ = why;
        }
    }
    return ok;
}

bool WorkArea::writeSharedChange(const Change& c) {
    const std::size_t length = record_.size();
    // The bytes the change sets, from the first to the last that differ: one write.
    std::size_t from = 0;
    std::size_t to = length;
    if (!c.append) {
        while (from < to && c.before[from] == record_[from])
            ++from;
        while (to > from && c.before[to - 1] == record_[to - 1])
            --to;
        if (from == to) return true; // nothing changed
    }
    IndexChanges plan = indexChanges(c.before, c.append);
    // The index entries move under the table's update lock (an append holds it since the
    // append began).
    int held = 0;
    struct Unlock {
        WorkArea* a;
        int& held;
        ~Unlock() {
            for (; held > 0; --held)
                a->updateUnlock();
        }
    } unlock{this, held};
    if (!plan.changes.empty() && !appendHeld_) {
        if (!updateLock(LockKind::Write)) return fail("the table cannot be locked for the update");
        ++held;
    }
    if (!beginWrites(c.append, plannedIndexes(plan)) || !markIndexChanges(plan)) return false;
    const off_t at = recordOffset(c.record);
    if (c.append) {
        std::string data = record_;
        data += '\x1a';
        if (!writeAt(dbf_.fd(), data.data(), data.size(), at) ||
            !writeRecordCount(dbf_.fd(), static_cast<std::uint32_t>(c.record), today()))
            return fail("the table " + path_ + " cannot be written");
        ++appendEpoch();
        // The file holds the new record now: every area of the process on the table knows it
        // grew (their count reads need not ask the size for it).
        const off_t end = recordOffset(c.record + 1) + 1;
        for (const auto& other : registry().areas)
            if (other && other->id_ == id_ && other->knownSize_ < end) other->knownSize_ = end;
        layout_.recordCount = static_cast<std::uint32_t>(c.record);
    } else {
        if (!guardOverwrites({{c.record, c.before, record_, from, to}}) ||
            !writeAt(dbf_.fd(), record_.data() + from, to - from, at + static_cast<off_t>(from)))
            return fail("the table " + path_ + " cannot be written");
        wroteRecord();
    }
    auto r = applyIndexChanges(plan);
    noteChange();
    return r ? true : fail(r.error().message);
}

bool WorkArea::writeHeldChange(const Change& c) {
    if (!c.append && c.before == record_) return true;
    IndexChanges plan = indexChanges(c.before, c.append);
    if (!beginWrites(c.append, plannedIndexes(plan)) || !markIndexChanges(plan)) return false;
    recordDirty_ = true;
    const bool written = flushRecord();
    auto r = applyIndexChanges(plan);
    if (!written) return false;
    return r ? true : fail(r.error().message);
}

WorkArea::Settled WorkArea::settleFirst() {
    Settled s;
    if (registry().changing.empty()) return s;
    s.ok = settleTable();
    if (!s.ok) s.why = error_;
    return s;
}

bool WorkArea::answer(const Settled& settled, bool moved) {
    if (settled.ok) return moved;
    error_ = settled.why;
    return false;
}

bool WorkArea::settleTable() {
    bool ok = writeChange();
    auto& changing = registry().changing;
    pid_t self = 0;
    for (std::size_t i = 0; i < changing.size();) {
        WorkArea* a = changing[i].first;
        // Not the changes a child of fork() found from its parent: they are the parent's.
        if (a->id_ == id_ && !self) self = thisProcess();
        if (a->id_ != id_ || changing[i].second != self) {
            ++i;
            continue;
        }
        // Written, it leaves the list: the next one stands at i now.
        if (!a->change_.open) {
            a->changeEnded();
        } else if (!a->writeChange()) {
            if (ok) error_ = a->error_;
            ok = false;
        }
    }
    return ok;
}

std::vector<WorkArea::OpenIndex*> WorkArea::plannedIndexes(const IndexChanges& plan) {
    std::vector<OpenIndex*> out;
    for (const IndexChange& c : plan.changes)
        out.push_back(c.ix);
    return out;
}

std::vector<WorkArea::OpenIndex*> WorkArea::maintainedIndexes() {
    std::vector<OpenIndex*> out;
    auto add = [&](OpenIndex& ix) {
        for (const OpenIndex* o : out)
            if (o->id == ix.id) return;
        out.push_back(&ix);
    };
    for (auto& ix : indexes_)
        add(ix);
    for (auto& a : registry().areas)
        if (a && a.get() != this && a->id_ == id_)
            for (auto& ix : a->indexes_)
                add(ix);
    return out;
}

WorkArea::IndexChanges WorkArea::oldKeys(const std::vector<int>& changed) {
    cursorValid_ = false;
    entryRec_ = 0;
    IndexChanges plan;
    for (OpenIndex* ix : maintainedIndexes()) {
        // A key and a condition that read none of the changed fields stay as they were.
        const auto reads = [&](int pos) {
            return ix->key.dependsOn(pos) || ix->condition.dependsOn(pos);
        };
        if (!changed.empty() && std::none_of(changed.begin(), changed.end(), reads)) continue;
        const auto& h = ix->file->header();
        IndexChange c{ix, false, false, {}, {}};
        c.wasIn = ix->condition.holds(*this);
        if (c.wasIn) {
            auto k = ix->key.key(*this, h.keySize, h.keyDecimals);
            c.wasIn = static_cast<bool>(k);
            if (k) c.oldKey = std::move(*k);
        }
        plan.changes.push_back(std::move(c));
    }
    return plan;
}

void WorkArea::newKeys(IndexChanges& plan) {
    cursorValid_ = false;
    entryRec_ = 0;
    std::erase_if(plan.changes, [&](IndexChange& c) {
        const auto& h = c.ix->file->header();
        c.isIn = c.ix->condition.holds(*this);
        if (c.isIn) {
            auto k = c.ix->key.key(*this, h.keySize, h.keyDecimals);
            if (!k) {
                if (!plan.failed) plan.firstError = k.error();
                plan.failed = true;
                c.isIn = false;
            } else {
                c.newKey = std::move(*k);
            }
        }
        return c.wasIn == c.isIn && c.oldKey == c.newKey;
    });
}

WorkArea::IndexChanges WorkArea::indexChanges(const std::string& before, bool wasNew) {
    IndexChanges plan;
    if (wasNew) {
        for (OpenIndex* ix : maintainedIndexes())
            plan.changes.push_back(IndexChange{ix, false, false, {}, {}});
    } else {
        // The fields the change sets (the deletion flag moves no entry).
        std::vector<int> changed;
        for (int pos = 1; pos <= fieldCount(); ++pos) {
            const auto i = static_cast<std::size_t>(pos - 1);
            const auto at = static_cast<std::size_t>(layout_.offsets[i]);
            const auto width = static_cast<std::size_t>(layout_.fields[i].width);
            if (before.compare(at, width, record_, at, width) != 0) changed.push_back(pos);
        }
        if (changed.empty()) return plan;
        std::string after = std::move(record_);
        record_ = before;
        plan = oldKeys(changed);
        record_ = std::move(after);
    }
    newKeys(plan);
    return plan;
}

Result<void> WorkArea::applyIndexChanges(IndexChanges& plan) {
    for (IndexChange& c : plan.changes) {
        NtxFile& file = *c.ix->file;
        // Another user may have changed the tree since this area last looked. While the
        // update lock is held no one else can, so the pages are kept for this one change.
        // (A marked change read the header under this lock already.)
        auto fresh = file.recordMarked() ? Result<void>{} : file.refresh();
        if (!fresh) {
            if (!plan.failed) plan.firstError = fresh.error();
            plan.failed = true;
            continue;
        }
        // Torn by a change broken off: built again from the table, the record included, before
        // anyone reads it.
        if (file.torn()) continue;
        const bool keepPages = !file.caching();
        if (keepPages) file.setCaching(true);
        const auto rec = static_cast<std::uint32_t>(recNo_);
        Result<void> changed;
        if (c.wasIn) {
            auto removed = file.remove(c.oldKey, rec);
            if (!removed)
                changed = removed.error();
            else if (!*removed && !c.ix->temporary)
                // The record was written before: the entry that should have been there was
                // not, so the index disagrees with its table. The new key goes in all the same.
                file.markDamaged("o registro " + std::to_string(rec) +
                                 " não tinha entrada sob a sua chave"_w);
        }
        if (changed && c.isIn) changed = file.insert(c.newKey, rec);
        if (keepPages) {
            auto written = file.flush();
            file.setCaching(false);
            if (changed && !written) changed = written;
            // The record and its entries are written: the mark of the change goes.
            if (changed) changed = file.endRecordChange();
        }
        if (!changed) {
            if (!plan.failed) plan.firstError = changed.error();
            plan.failed = true;
        }
    }
    if (plan.failed) return plan.firstError;
    return {};
}

bool WorkArea::markIndexChanges(IndexChanges& plan) {
    // Before the table's bytes: a kill between the record and its entries leaves the mark.
    for (IndexChange& c : plan.changes) {
        if (c.ix->temporary) continue;
        NtxFile& file = *c.ix->file;
        auto r = file.beginRecordChange(file.caching());
        if (!r) return fail(r.error().message);
    }
    return true;
}

Result<long> WorkArea::appendRecord(const std::string& bytes) {
    if (readOnly_) return Error{"the table " + path_ + " is open read-only"};
    // The change before it first, and every other area's on the table: the count is read now.
    if (!settleTable()) return Error{error_};
    if (!updateLock(LockKind::Write)) return Error{"the table cannot be locked for the append"};
    const long record = recCount() + 1;
    if (exclusive_) {
        updateUnlock();
        layout_.recordCount = static_cast<std::uint32_t>(record);
        headerDirty_ = true;
    } else if (!locks_.count(record)) {
        if (!lockByte(dbf_.fd(), kRecordLockBase + record, LockKind::Write, false)) {
            updateUnlock();
            return Error{"the new record " + std::to_string(record) + " is locked by another user"};
        }
        locks_.insert(record);
    }
    // A shared area keeps the update lock until the record is written: no one else appends,
    // and no one reads an order that does not hold it yet.
    appendHeld_ = !exclusive_;
    record_ = bytes;
    recNo_ = record;
    eof_ = bof_ = found_ = false;
    stale_ = false;
    cursorValid_ = false;
    entryRec_ = 0;
    change_.open = true;
    change_.append = true;
    change_.record = record;
    change_.before.clear();
    registry().changing.emplace_back(this, thisProcess());
    return record;
}

bool WorkArea::appendBlank() {
    error_.clear();
    auto r = appendRecord(std::string(layout_.recordLength, ' '));
    if (!r) return fail(r.error().message);
    syncRelations();
    return true;
}

bool WorkArea::appendWith(const std::vector<std::pair<int, Value>>& values) {
    error_.clear();
    if (readOnly_) return fail("the table " + path_ + " is open read-only");
    std::string record(layout_.recordLength, ' ');
    bool memo = false;
    if (!encodeValues(values, record, memo)) return false;
    if (memo) {
        // The memo texts first (no record points at them yet), under the update lock.
        if (!updateLock(LockKind::Write)) return fail("the table cannot be locked for the append");
        const bool written = writeMemos(values, record);
        updateUnlock();
        if (!written) return false;
    }
    auto r = appendRecord(record);
    if (!r) return fail(r.error().message);
    syncRelations();
    return true;
}

bool WorkArea::deleteRecord() {
    return setDeletionFlag('*');
}

bool WorkArea::recall() {
    return setDeletionFlag(' ');
}

// The record's first byte: '*' deleted, ' ' live; part of the record's change.
bool WorkArea::setDeletionFlag(char flag) {
    if (!mayWrite(true)) return false;
    if (!change_.open && stale_ && !readRecordFresh()) return fail("the record cannot be read");
    if (!openChange()) return false;
    record_[0] = flag;
    return true;
}

namespace {
constexpr off_t kChangeCountAt = 16;
// Stretches of the count kept per table: enough to pass over a session's own changes between
// two looks, whatever other copies did between them.
constexpr std::size_t kOwnStretches = 64;
} // namespace

std::uint64_t WorkArea::changeCount() {
    unsigned char b[8]{};
    if (!readAt(dbf_.fd(), b, 8, kChangeCountAt)) return 0;
    return getU64(b);
}

void WorkArea::noteChange() {
    if (!exclusive_ && !readOnly_) registry().uncounted.insert(id_);
}

bool WorkArea::countChange() {
    if (exclusive_ || readOnly_) return true;
    // A lock of its own: the change's record lock or the update lock may be held by this
    // area, by another area of the process or by no one, and readers of the indexes are never
    // held up for the count.
    if (!lockByte(dbf_.fd(), kCountLockByte, LockKind::Write, true))
        return fail("the table " + path_ + " cannot be locked for its change count");
    unsigned char b[8]{};
    bool ok = readAt(dbf_.fd(), b, 8, kChangeCountAt);
    const std::uint64_t from = getU64(b);
    const std::uint64_t to = from + 1;
    putU64(b, to);
    ok = ok && writeAt(dbf_.fd(), b, 8, kChangeCountAt);
    unlockByte(dbf_.fd(), kCountLockByte);
    if (!ok) return fail("the table " + path_ + " cannot be written");
    auto& own = registry().ownChanges[id_];
    if (!own.empty() && own.back().second == from)
        own.back().second = to;
    else
        own.emplace_back(from, to);
    if (own.size() > kOwnStretches) own.erase(own.begin());
    return true;
}

bool WorkArea::changedElsewhere(std::uint64_t& seen) {
    const std::uint64_t now = changeCount();
    const auto found = registry().ownChanges.find(id_);
    if (found != registry().ownChanges.end()) {
        for (bool moved = true; moved && seen != now;) {
            moved = false;
            for (const auto& [from, to] : found->second)
                if (from <= seen && seen < to) {
                    seen = to;
                    moved = true;
                }
        }
    }
    return seen != now;
}

bool WorkArea::holdsNothing() const {
    if (!locks_.empty() || !relations_.empty() || change_.open || recordDirty_ || headerDirty_ ||
        !pending_.empty())
        return false;
    for (const auto& [id, held] : registry().updateLocks)
        if (held.fd == dbf_.fd()) return false;
    return true;
}

bool WorkArea::commit() {
    if (readOnly_) return true;
    bool ok = writeChange();
    ok = flushRecord() && writePending() && flushHeader() && ok;
    // The changes of this process since the last commit count as one, after their bytes and
    // before the table goes to the disk.
    if (registry().uncounted.erase(id_) != 0 && !countChange()) {
        registry().uncounted.insert(id_);
        ok = false;
    }
    // A change held back and lost to a failed write when the area moved on is reported here.
    ok = !std::exchange(deferredFailed_, false) && ok;
    takeWritten(dbf_.fd());
    ok = commitFile(dbf_.fd(), id_ != FileId{} ? &id_ : nullptr) && ok;
    if (dbt_.valid()) {
        takeWritten(dbt_.fd());
        ok = commitFile(dbt_.fd()) && ok;
    }
    // An index file goes to the disk when this area changed it since its last commit: one
    // that it left alone holds nothing of its own to flush.
    for (auto& ix : indexes_) {
        const bool flushed = static_cast<bool>(ix.file->flush());
        if (!takeWritten(ix.file->fd())) {
            ok = flushed && ok;
            continue;
        }
        const bool committed = flushed && commitFile(ix.file->fd(), &ix.file->identity());
        if (!committed) markWritten(ix.file->fd());
        ok = committed && ok;
    }
    // Held alone, the indexes kept the mark of their changes since the last commit: the table
    // and they are written now.
    if (ok)
        for (auto& ix : indexes_)
            ok = static_cast<bool>(ix.file->endRecordChange()) && ok;
    return ok ? true : fail("the table " + path_ + " could not be written to the disk");
}

bool WorkArea::lockAppend() {
    if (readOnly_) return fail("the table " + path_ + " is open read-only");
    return updateLock(LockKind::Write) ? true : fail("the table cannot be locked for the append");
}

void WorkArea::unlockAppend() {
    updateUnlock();
}

bool WorkArea::lockRecord(long record) {
    error_.clear();
    if (record == 0) record = recNo_;
    if (exclusive_) return true;
    if (record < 1 || record > recCount())
        return fail("there is no record " + std::to_string(record) + " to lock");
    if (locks_.count(record)) return true;
    if (!lockByte(dbf_.fd(), kRecordLockBase + record, LockKind::Write, false))
        return fail("record " + std::to_string(record) + " is locked by another user");
    locks_.insert(record);
    if (record == recNo_ && !eof_) readRecordFresh();
    return true;
}

bool WorkArea::writeChangeOf(long record) {
    return !change_.open || change_.record != record || writeChange();
}

bool WorkArea::unlockRecord(long record) {
    if (exclusive_) return true;
    // The record's change reaches the file while the lock still keeps every other writer off.
    const bool written = !change_.open || change_.record != record || writeChange();
    if (!locks_.erase(record)) return false;
    unlockByte(dbf_.fd(), kRecordLockBase + record);
    return written;
}

void WorkArea::unlockAll() {
    if (!exclusive_) writeChange();
    for (const long r : locks_)
        unlockByte(dbf_.fd(), kRecordLockBase + r);
    locks_.clear();
}

bool WorkArea::isLocked(long record) const {
    return exclusive_ || locks_.count(record) > 0;
}

} // namespace vorlap::table
