/*
 * Reads and writes a table's journal: a fixed header holding the magic, the table's birth number
 * at byte 8 and writer slots from byte 32, followed by record images appended one after the other.
 * A writer opens it with TableJournal::open, which keeps this machine's lock on the file, then
 * calls claim before its first addImage, and gives its slot back with clearIfAlone. addImage,
 * clearIfAlone and retireTableJournal change the file only under the journal lock byte of the
 * table's descriptor. readTableJournal tells an opening whether live writers remain, the lowest
 * record count among dead writers, and the last whole image of each record.
 */
#include "platform/table/tablejournal.h"

#include <cstring>
#include <unordered_map>

namespace vorlap::table {

namespace {

constexpr char kMagic[4] = {'V', 'T', 'J', '1'};
constexpr std::size_t kJournalBirthAt = 8;
constexpr std::size_t kSlotsAt = 32;
// Slot s starts at kSlotsAt + s * kSlotStride and holds the machine's boot identity followed by a
// 4-byte record count.
constexpr std::size_t kSlotStride = kBootBytes + 4; // the name, then the record count
constexpr char kImageMagic[4] = {'R', 'I', 'M', 'G'};
// The record number sits at offset 4, the u16 length at 8 and the u16 flags at 10. The before and
// after bytes follow, then a 4-byte checksum over everything in front of it.
constexpr std::size_t kImageHead = 12; // magic, record, length, flags
constexpr std::uint16_t kMemoChanged = 1;

// Everything but the magic and the birth number stays zero, the same bytes clearIfAlone and
// retireTableJournal write to empty a slot.
std::string freshHeader(std::uint32_t birth) {
    std::string h(kTableJournalHead, '\0');
    auto* p = reinterpret_cast<unsigned char*>(h.data());
    std::memcpy(p, kMagic, 4);
    putU32(p + kJournalBirthAt, birth);
    return h;
}

// The journal emptied to a fresh header for the table born so.
bool startAfresh(int fd, const std::string& fresh) {
    // Truncating first drops any images left behind the old header. A failure at either step is
    // reported by callers as an unwritable journal.
    return truncateFile(fd, 0) && writeAt(fd, fresh.data(), fresh.size(), 0);
}

// A birth number of 0 never matches, so a table with none stamped owns no journal.
bool belongsTo(const unsigned char* h, std::uint32_t birth) {
    return birth != 0 && std::memcmp(h, kMagic, 4) == 0 && getU32(h + kJournalBirthAt) == birth;
}

SlotTable slotsOf(const unsigned char* h) {
    return SlotTable{h + kSlotsAt, kSlotStride};
}

// Whether a live writer names the journal (its header, `got` bytes of it read): one whose
// machine holds its lock on the file. A header that is no journal's names no one.
bool liveWriters(int fd, const unsigned char* h, long long got) {
    // A short read or a wrong magic counts as no writers, so the file is reported unused and can
    // be retired.
    if (got < static_cast<long long>(kTableJournalHead) || std::memcmp(h, kMagic, 4) != 0)
        return false;
    const SlotTable slots = slotsOf(h);
    for (int s = 0; s < kWriterSlots; ++s)
        if (slots.held(fd, s)) return true;
    return false;
}

} // namespace

std::string tableJournalName(std::string_view tablePath) {
    std::string p(tablePath);
    const auto slash = p.find_last_of('/');
    const auto dot = p.find_last_of('.');
    // "data/orders.dbf" gives "data/orders.dbj". In "my.dir/orders" the last dot comes before the
    // last slash, so the name is kept whole: "my.dir/orders.dbj".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.erase(dot);
    return p + ".dbj";
}

bool crossesPiece(off_t at, std::size_t length) {
    constexpr off_t kPiece = 4096;
    // At 4090 with length 10, the last byte is 4099, which lies in piece 1 while the first lies in
    // piece 0: true. At 4096 with length 4096, both ends lie in piece 1: false. A zero length
    // never crosses.
    return length > 0 && at / kPiece != (at + static_cast<off_t>(length) - 1) / kPiece;
}

TableJournalState readTableJournal(const std::string& tablePath, std::uint32_t table,
                                   std::size_t recordLength, bool images) {
    TableJournalState state;
    // Named after the table as it was found: no look for the name in another letter case.
    const std::string name = tableJournalName(tablePath);
    FileHandle f(openFile(name, OpenMode::ReadWrite));
    // Read-only access is the fallback. If neither open works, the default state is returned: not
    // unused, no dead writers.
    if (!f.valid()) f.reset(openFile(name, OpenMode::Read));
    if (!f.valid()) return state;
    std::string bytes(kTableJournalHead, '\0');
    const long long got = readSome(f.fd(), bytes.data(), bytes.size(), 0);
    if (got < 0) return state;
    const auto* h = reinterpret_cast<const unsigned char*>(bytes.data());
    // This is set before the birth-number check, so a journal of a replaced table with no live
    // writers is still reported unused.
    state.unused = !liveWriters(f.fd(), h, got);
    if (static_cast<std::size_t>(got) < kTableJournalHead || !belongsTo(h, table)) return state;
    const SlotTable slots = slotsOf(h);
    for (int s = 0; s < kWriterSlots; ++s) {
        // Only the slots of dead writers count. With dead slots holding counts 120 and 95,
        // firstCountOfTheDead ends at 95.
        if (!slots.dead(f.fd(), s)) continue;
        const std::uint32_t count =
            getU32(h + kSlotsAt + static_cast<std::size_t>(s) * kSlotStride + kBootBytes);
        if (!state.deadWriters || count < state.firstCountOfTheDead)
            state.firstCountOfTheDead = count;
        state.deadWriters = true;
    }
    if (!state.deadWriters || !images) return state;
    bytes.clear();
    // The file is read again in full. If it turns out shorter than the header, the state is
    // returned without images.
    if (appendWholeFile(f.fd(), bytes) < static_cast<off_t>(kTableJournalHead)) return state;
    h = reinterpret_cast<const unsigned char*>(bytes.data());
    // The images one after the other, up to the first that is not whole (written after the
    // journal's last flush: its record was not written over yet).
    std::unordered_map<std::uint32_t, std::size_t> last;
    std::size_t at = kTableJournalHead;
    // With recordLength 100, each entry is 12 + 200 + 4 = 216 bytes.
    const std::size_t entry = kImageHead + 2 * recordLength + 4;
    while (at + entry <= bytes.size()) {
        const auto* e = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        // Reading stops at the first entry with a wrong magic, another length or a bad checksum.
        // Entries after it are ignored even if they are whole.
        if (std::memcmp(e, kImageMagic, 4) != 0 || getU16(e + 8) != recordLength ||
            getU32(e + entry - 4) != fnv1a32(e, entry - 4))
            break;
        RecordImage image;
        image.record = getU32(e + 4);
        image.memoChanged = (getU16(e + 10) & kMemoChanged) != 0;
        image.before.assign(reinterpret_cast<const char*>(e + kImageHead), recordLength);
        image.after.assign(reinterpret_cast<const char*>(e + kImageHead + recordLength),
                           recordLength);
        const auto found = last.find(image.record);
        // A later image of the same record replaces the earlier one in its place, so the list
        // keeps the order of first appearance but holds the latest bytes.
        if (found != last.end()) {
            state.images[found->second] = std::move(image);
        } else {
            last.emplace(image.record, state.images.size());
            state.images.push_back(std::move(image));
        }
        at += entry;
    }
    return state;
}

Result<TableJournal> TableJournal::open(const std::string& tablePath, std::uint32_t table,
                                        bool* made) {
    const std::string name = tableJournalName(tablePath);
    const auto cannot = [&] { return Error{"the journal " + name + " cannot be written"}; };
    TableJournal j;
    j.table_ = table;
    int fd = openFile(name, OpenMode::ReadWrite);
    if (made) *made = false;
    if (fd < 0) {
        fd = openFile(name, OpenMode::CreateNew);
        if (made) *made = fd >= 0;
    }
    // If creation fails because another process made the file meanwhile, the journal is opened
    // again; `made` stays true only for the call that created it.
    if (fd < 0) fd = openFile(name, OpenMode::ReadWrite);
    if (fd < 0) return cannot();
    j.file_.reset(fd);
    // On failure `j`, which owns the descriptor, is dropped with the error.
    if (!holdMachineLock(fd)) return cannot();
    return j;
}

Result<void> TableJournal::claim(std::uint32_t recordCount) {
    const auto cannot = [&] { return Error{"the table's journal cannot be written"}; };
    unsigned char h[kTableJournalHead]{};
    const long long got = readSome(file_.fd(), h, sizeof h, 0);
    if (got < 0) return cannot();
    // A fresh header replaces the old one, and the truncation also discards any images of the
    // table it belonged to.
    if (static_cast<std::size_t>(got) < kTableJournalHead || !belongsTo(h, table_)) {
        // A new journal, or one another table left: started afresh (the table's user holds
        // the update lock; a table replaced took its writers' slots with it).
        const std::string fresh = freshHeader(table_);
        if (!startAfresh(file_.fd(), fresh)) return cannot();
        std::memcpy(h, fresh.data(), fresh.size());
    }
    const int slot = slotsOf(h).slotToClaim();
    // kNamed means this machine already holds a slot, so nothing is written. A negative slot means
    // none is free.
    if (slot == SlotTable::kNamed) return {};
    if (slot < 0) return Error{"the table's journal has no free slot for this computer"};
    unsigned char entry[kSlotStride];
    std::memcpy(entry, bootIdentity().data(), kBootBytes);
    putU32(entry + kBootBytes, recordCount);
    if (!writeAt(file_.fd(), entry, sizeof entry,
                 static_cast<off_t>(kSlotsAt + static_cast<std::size_t>(slot) * kSlotStride)))
        return cannot();
    return {};
}

bool TableJournal::clearIfAlone(int lockFd) {
    // When another user still holds the machine lock, nothing is touched and the lock is kept.
    // Past this point, the machine lock is released even if the byte lock fails.
    if (!file_.valid() || !machineLockAlone(file_.fd())) return false;
    // Under the journal's lock: a writer takes its slot before it puts an image in.
    bool none = false;
    if (lockByte(lockFd, kJournalLockByte, LockKind::Write, true)) {
        unsigned char h[kTableJournalHead]{};
        if (readSome(file_.fd(), h, sizeof h, 0) == static_cast<long long>(sizeof h) &&
            belongsTo(h, table_)) {
            const int slot = slotsOf(h).mine();
            if (slot >= 0) {
                const auto at = kSlotsAt + static_cast<std::size_t>(slot) * kSlotStride;
                // The slot is zeroed in the local copy too, so allFree below sees it cleared. A
                // failed write is ignored.
                std::memset(h + at, 0, kSlotStride);
                (void)writeAt(file_.fd(), h + at, kSlotStride, static_cast<off_t>(at));
            }
            none = slotsOf(h).allFree();
        }
        unlockByte(lockFd, kJournalLockByte);
    }
    releaseMachineLock(file_.fd());
    return none;
}

Result<void> TableJournal::addImage(int lockFd, std::uint32_t record, std::string_view before,
                                    std::string_view after, bool memoChanged) {
    std::string e;
    e.reserve(kImageHead + before.size() + after.size() + 4);
    unsigned char n[4];
    e.append(kImageMagic, 4);
    putU32(n, record);
    e.append(reinterpret_cast<const char*>(n), 4);
    putU16(n, static_cast<std::uint32_t>(before.size()));
    putU16(n + 2, memoChanged ? kMemoChanged : 0);
    e.append(reinterpret_cast<const char*>(n), 4);
    e.append(before);
    e.append(after);
    putU32(n, fnv1a32(reinterpret_cast<const unsigned char*>(e.data()), e.size()));
    e.append(reinterpret_cast<const char*>(n), 4);
    // Writers of the table put their images one after the other.
    if (!lockByte(lockFd, kJournalLockByte, LockKind::Write, true))
        return Error{"the table's journal cannot be locked"};
    // Appending at the file's size under the lock keeps concurrent writers from overlapping. A
    // file shorter than the header is refused.
    const off_t end = fileSize(file_.fd());
    const bool ok = end >= static_cast<off_t>(kTableJournalHead) &&
                    writeAt(file_.fd(), e.data(), e.size(), end);
    unlockByte(lockFd, kJournalLockByte);
    if (!ok) return Error{"the table's journal cannot be written"};
    return {};
}

bool retireTableJournal(const std::string& tablePath, int lockFd) {
    const std::string name = tableJournalName(tablePath);
    FileHandle f(openFile(name, OpenMode::ReadWrite));
    // When open fails, the result is true only if the file is really absent.
    if (!f.valid()) return !fileExists(name);
    // Under the journal's lock: a writer takes its slot before it puts an image in.
    if (!lockByte(lockFd, kJournalLockByte, LockKind::Write, true)) return false;
    unsigned char h[kTableJournalHead]{};
    const long long got = readSome(f.fd(), h, sizeof h, 0);
    bool gone = false;
    if (got >= 0 && !liveWriters(f.fd(), h, got)) {
        // The file is removed whatever table its birth number names.
        gone = removeFile(name);
    } else if (got >= 0) {
        const SlotTable slots = slotsOf(h);
        for (int s = 0; s < kWriterSlots; ++s) {
            // Only slots that are taken but held by no live machine are cleared, and the journal
            // stays, so the result remains false.
            if (slots.free(s) || slots.held(f.fd(), s)) continue;
            const auto at = kSlotsAt + static_cast<std::size_t>(s) * kSlotStride;
            const unsigned char none[kSlotStride]{};
            (void)writeAt(f.fd(), none, sizeof none, static_cast<off_t>(at));
        }
    }
    unlockByte(lockFd, kJournalLockByte);
    return gone;
}

} // namespace vorlap::table
