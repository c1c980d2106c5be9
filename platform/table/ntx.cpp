#include "platform/table/ntx.h"

#include "platform/table/cutmarks.h"
#include "platform/table/ntxpage.h"
#include "support/text1252.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace vorlap::table {

using namespace ntxpage;

namespace {

// The header's reserved bytes this engine uses (zero in files of other makers and in older
// files of ours, and passed over by other readers): a change under way, and damage found.
constexpr std::size_t kChangeByte = 279;
constexpr unsigned char kChangeMark = 'J';
constexpr unsigned char kRecordMark = 'P';
constexpr std::size_t kRebuildByte = 281;
constexpr unsigned char kRebuildMark = 'R';
// What the header write that ends a change covers: the root up to the marks.
constexpr std::size_t kCommitFrom = 4;
constexpr std::size_t kCommitTo = kRebuildByte + 1;
// The conventional header's count of changes (16 bits): a copy that shares the file adds one
// to it before each change of its pages, so that a header read under a later taking of the
// update lock tells whether the pages kept from an earlier one are still the file's. The same
// change adds one to a count of 64 bits in reserved bytes, in the same write: that one never
// comes round, so pages may be kept for as long as the file is open.
constexpr std::size_t kVersionAt = 2;
constexpr std::size_t kWideVersionAt = 1008;
constexpr std::size_t kStampTo = kWideVersionAt + 8;
// The most pages an object keeps under the lock and from one taking of it to the next (4 MiB:
// every page of an index of tens of thousands of entries of short keys, so that a walk anywhere
// in a long list reads each page once). A walk through a larger index drops them all when it
// reaches the bound and keeps what it reads from there on.
constexpr std::size_t kMaxKept = 4096;
// The journal: "NTJ2", the new root, the count of pages, the index file's device and inode,
// the change's number, then per page its offset and bytes, and last a checksum of all that.
constexpr char kJournalMagic[4] = {'N', 'T', 'J', '2'};
constexpr std::size_t kJournalHead = 36;
// The number of the last journaled change, in the header's reserved bytes: written in the
// write of the change's mark.
constexpr std::size_t kChangeNumberAt = 1016;
// The machines whose writes to the file may not all be on the disk yet (cutmarks.h).
constexpr std::size_t kSlotsAt = 600;
constexpr std::size_t kSlotsBytes = kWriterSlots * kBootBytes;
static_assert(kSlotsAt >= 282 + 256 && kSlotsAt + kSlotsBytes <= kWideVersionAt);

void appendJournalNumber(std::string& j, std::uint64_t v) {
    unsigned char n[8];
    putU64(n, v);
    j.append(reinterpret_cast<const char*>(n), 8);
}

// What the user reads of a change broken off that its journal cannot finish.
std::string tornReason() {
    return "uma alteração interrompida não pôde ser concluída"_w;
}

// What the user reads of an index whose writes a power cut may have lost in part.
std::string cutReason() {
    return "gravações interrompidas podem não ter chegado ao disco"_w;
}

// The keys under which a cut and an unreadable file are told once per file (a journaled
// change has its number).
constexpr std::uint64_t kCutTear = ~std::uint64_t{0};
constexpr std::uint64_t kUnreadable = ~std::uint64_t{1};

// ... and of an index file that cannot be read.
std::string unreadableReason() {
    return "o arquivo está incompleto ou ilegível"_w;
}

// What the user reads of an index that will not be used until it is built again.
std::string notUsed(const std::string& path, const std::string& reason) {
    return "O índice "_w + path + " está danificado ("_w + reason +
           "). Ele não será usado até ser refeito na próxima abertura da tabela sem outros "
           "usuários."_w;
}

// Never destroyed, as what the process shares of each file below: work areas close at the
// process's end after the statics made since the engine's first use are gone (workareas.cpp).
IndexProblemReporter& reporterSlot() {
    static auto* reporter = new IndexProblemReporter;
    return *reporter;
}

constexpr std::size_t kCachePages = 4096;

} // namespace

// What the objects of this process that have one index file open (known by its identity) share:
// the count of the writes they made to it (what an object kept of the file under an update lock
// is good only while no other object of the process has written the file since), and who they
// are (one may take the pages another kept).
struct NtxFile::Shared {
    std::uint64_t writes = 0;
    std::vector<NtxFile*> objects;
};

namespace {

std::shared_ptr<NtxFile::Shared> sharedFor(const FileId& id) {
    static std::mutex mutex;
    static auto& known = *new std::map<FileId, std::weak_ptr<NtxFile::Shared>>;
    const std::lock_guard<std::mutex> lock(mutex);
    if (known.size() >= 256)
        std::erase_if(known, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<NtxFile::Shared>& slot = known[id];
    if (auto shared = slot.lock()) return shared;
    auto shared = std::make_shared<NtxFile::Shared>();
    slot = shared;
    return shared;
}

Error damaged(const std::string& path, const std::string& what) {
    return Error{"index " + path + " is damaged: " + what};
}

constexpr const char* kTornWhat = "a change broken off cannot be finished";

// The problems this process told since its reporter was installed (a file and a key): the user
// is told once of each, however many areas meet it.
std::mutex toldMutex;
std::set<std::pair<FileId, std::uint64_t>>& told() {
    static auto* set = new std::set<std::pair<FileId, std::uint64_t>>;
    return *set;
}

int capacityFor(int keySize) {
    int items = static_cast<int>((kNtxPage - 2) / static_cast<std::size_t>(keySize + 10)) - 1;
    if (items % 2 != 0) --items;
    return items;
}

} // namespace

IndexProblemReporter setIndexProblemReporter(IndexProblemReporter reporter) {
    {
        const std::lock_guard<std::mutex> lock(toldMutex);
        told().clear();
    }
    return std::exchange(reporterSlot(), std::move(reporter));
}

bool firstReport(const FileId& file, std::uint64_t key) {
    const std::lock_guard<std::mutex> lock(toldMutex);
    return told().emplace(file, key).second;
}

void reportIndexProblem(const std::string& message, IndexReport kind) {
    if (reporterSlot()) reporterSlot()(message, kind);
}

std::string indexJournalName(const std::string& indexPath) {
    const auto slash = indexPath.find_last_of('/');
    const auto dot = indexPath.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return indexPath + ".ntj";
    return indexPath.substr(0, dot) + ".ntj";
}

namespace {
// The index files on which an object of this process holds the mark of a record's change: a
// mark of this process's own is work under way, not a change broken off by a killed user.
std::mutex marksMutex;
std::map<FileId, int>& marksHere() {
    static auto* marks = new std::map<FileId, int>;
    return *marks;
}
bool markedHere(const FileId& id) {
    const std::lock_guard<std::mutex> lock(marksMutex);
    return marksHere().count(id) != 0;
}
void noteMark(const FileId& id, bool on) {
    const std::lock_guard<std::mutex> lock(marksMutex);
    auto& marks = marksHere();
    if (on) {
        ++marks[id];
    } else if (auto it = marks.find(id); it != marks.end() && --it->second <= 0) {
        marks.erase(it);
    }
}
} // namespace

IndexFileState indexFileState(const std::string& path, std::string* found) {
    bool missing = false;
    auto f = NtxFile::open(path, true, &missing);
    // A file that is not there wants creating, not rebuilding; one there that cannot be read
    // wants rebuilding.
    if (!f) {
        if (!missing && found) *found = resolveCase(path);
        return missing ? IndexFileState::Missing : IndexFileState::WantsRebuild;
    }
    if (found) *found = (*f)->path();
    if ((*f)->tornChange()) return IndexFileState::Torn;
    const NtxHeader& h = (*f)->header();
    return h.rebuildWanted || (h.recordChangeOpen && !markedHere((*f)->identity()))
               ? IndexFileState::WantsRebuild
               : IndexFileState::Sound;
}

bool indexWantsRebuild(const std::string& path) {
    const IndexFileState state = indexFileState(path);
    return state == IndexFileState::WantsRebuild || state == IndexFileState::Torn;
}

void reportIndexRebuilt(const std::string& path, IndexDamage damage) {
    reportIndexProblem("O índice "_w + path + " estava danificado (" +
                           (damage == IndexDamage::Torn ? tornReason() : unreadableReason()) +
                           ") e foi refeito.",
                       IndexReport::Rebuilt);
}

Error NtxFile::damage(const std::string& what, const std::string& reason) {
    markDamaged(reason.empty() ? "estrutura interna inválida"_w : reason);
    return damaged(path_, what);
}

void NtxFile::markDamaged(const std::string& reason) {
    if (!reported_) {
        reported_ = true;
        reportIndexProblem(
            "O índice "_w + path_ + " está danificado ("_w + reason +
            "). Ele será refeito na próxima abertura da tabela sem outros usuários."_w);
    }
    setRebuildMark();
}

void NtxFile::setRebuildMark() {
    if (readOnly_ || raw_[kRebuildByte] == kRebuildMark) return;
    raw_[kRebuildByte] = kRebuildMark;
    header_.rebuildWanted = true;
    (void)written(writeAt(file_.fd(), raw_ + kRebuildByte, 1, kRebuildByte), true);
}

Result<void> NtxFile::beginRecordChange(bool untilCommit) {
    if (readOnly_ || !journaled_) return {};
    if (recordMarked_ && markUntilCommit_) return {};
    // Under the update lock the header is what the last user left (read once under it).
    if (!caching_) {
        auto r = refresh();
        if (!r) return r;
    }
    // A torn index keeps its mark of the change broken off, and gets no change of its own.
    if (torn_) return {};
    // Standing already: a user was killed (or this one's write failed) between a record's
    // table write and its index write. Not a fault of the index: built again without a report.
    if (raw_[kChangeByte] == kRecordMark && !markedHere(identity())) setRebuildMark();
    raw_[kChangeByte] = kRecordMark;
    header_.recordChangeOpen = true;
    // The change counts itself in the same write (the header between the two is what it was
    // read as under the lock).
    const bool stamping = stampWanted();
    const std::size_t from = stamping ? kVersionAt : kChangeByte;
    const std::size_t to = stamping ? kStampTo : kChangeByte + 1;
    if (stamping) countChange();
    if (!written(writeAt(file_.fd(), raw_ + from, to - from, from), true))
        return Error{"the index " + path_ + " cannot be written"};
    if (from == kVersionAt) stamped_ = true;
    recordMarked_ = true;
    markUntilCommit_ = untilCommit;
    noteMark(identity(), true);
    return {};
}

Result<void> NtxFile::endRecordChange() {
    if (!recordMarked_) return {};
    recordMarked_ = false;
    stamped_ = false;
    noteMark(identity(), false);
    // Another object of this process still holds its own mark on the file.
    if (raw_[kChangeByte] != kRecordMark || markedHere(identity())) return {};
    raw_[kChangeByte] = 0;
    header_.recordChangeOpen = false;
    if (!written(writeAt(file_.fd(), raw_ + kChangeByte, 1, kChangeByte), true))
        return Error{"the index " + path_ + " cannot be written"};
    return {};
}

bool NtxFile::stampWanted() const {
    return !stamped_ && !lone_ && !readOnly_ && journaled_;
}

void NtxFile::countChange() {
    putU16(raw_ + kVersionAt, getU16(raw_ + kVersionAt) + 1u);
    putU64(raw_ + kWideVersionAt, getU64(raw_ + kWideVersionAt) + 1);
}

Result<void> NtxFile::stamp() {
    if (!stampWanted()) return {};
    countChange();
    if (!written(writeAt(file_.fd(), raw_ + kVersionAt, kStampTo - kVersionAt, kVersionAt), true))
        return Error{"the index " + path_ + " cannot be written"};
    stamped_ = true;
    return {};
}

bool NtxFile::openJournal() {
    if (journal_.valid()) return true;
    const std::string name = indexJournalName(path_);
    int fd = openFile(name, OpenMode::ReadWrite);
    if (fd < 0) fd = openFile(name, OpenMode::CreateNew);
    if (fd < 0) fd = openFile(name, OpenMode::ReadWrite);
    journal_.reset(fd);
    return fd >= 0;
}

// The pages go to the journal first, then a mark in the header, then the pages to their
// places, and last the header with the new root and without the mark: a kill at any of these
// writes leaves either the change undone (the mark not written) or the journal to finish it.
Result<void> NtxFile::writeJournaled(const std::vector<std::uint32_t>& dirty) {
    const auto cannot = [&] { return Error{"the index " + path_ + " cannot be written"}; };
    if (auto stamped = stamp(); !stamped) return stamped;
    if (!openJournal()) return cannot();
    std::string j;
    j.reserve(kJournalHead + dirty.size() * (4 + kNtxPage) + 4);
    unsigned char n[4];
    j.append(kJournalMagic, 4);
    putU32(n, header_.root);
    j.append(reinterpret_cast<const char*>(n), 4);
    putU32(n, static_cast<std::uint32_t>(dirty.size()));
    j.append(reinterpret_cast<const char*>(n), 4);
    // The index file the journal belongs to: one copied elsewhere never takes these pages.
    const FileId id = fileId(file_.fd());
    appendJournalNumber(j, id.device);
    appendJournalNumber(j, id.inode);
    // The change's own number: a journal of another change never finishes this one.
    const std::uint64_t change = getU64(raw_ + kChangeNumberAt) + 1;
    appendJournalNumber(j, change);
    for (const std::uint32_t offset : dirty) {
        putU32(n, offset);
        j.append(reinterpret_cast<const char*>(n), 4);
        j.append(reinterpret_cast<const char*>(cache_[offset].page.bytes), kNtxPage);
    }
    putU32(n, fnv1a32(reinterpret_cast<const unsigned char*>(j.data()), j.size()));
    j.append(reinterpret_cast<const char*>(n), 4);
    if (!written(writeAt(journal_.fd(), j.data(), j.size(), 0), true)) return cannot();
    // The mark and the change's number in one write.
    raw_[kChangeByte] = kChangeMark;
    putU64(raw_ + kChangeNumberAt, change);
    if (!written(writeAt(file_.fd(), raw_ + kChangeByte, kNtxPage - kChangeByte, kChangeByte),
                 true))
        return cannot();
    std::string run;
    for (std::size_t i = 0; i < dirty.size();) {
        std::size_t k = i + 1;
        while (k < dirty.size() && dirty[k] == dirty[i] + (k - i) * kNtxPage)
            ++k;
        run.clear();
        for (std::size_t m = i; m < k; ++m) {
            run.append(reinterpret_cast<const char*>(cache_[dirty[m]].page.bytes), kNtxPage);
            keepWritten(dirty[m], cache_[dirty[m]].page.bytes);
        }
        if (!written(writeAt(file_.fd(), run.data(), run.size(), dirty[i]), true)) return cannot();
        i = k;
    }
    for (const std::uint32_t offset : dirty)
        cache_[offset].dirty = false;
    rootDirty_ = false;
    return writeHeaderCommit();
}

Result<void> NtxFile::writeHeaderCommit() {
    putU32(raw_ + 4, header_.root);
    // The mark of a record's change goes with the change's pages, unless it is kept to the commit.
    const bool keep = recordMarked_ && markUntilCommit_;
    if (recordMarked_ && !keep) {
        recordMarked_ = false;
        noteMark(identity(), false);
    }
    const bool marked = keep || markedHere(identity());
    raw_[kChangeByte] = marked ? kRecordMark : 0;
    header_.recordChangeOpen = marked;
    if (!written(writeAt(file_.fd(), raw_ + kCommitFrom, kCommitTo - kCommitFrom, kCommitFrom),
                 true))
        return Error{"the index " + path_ + " cannot be written"};
    stamped_ = false;
    return {};
}

std::string NtxFile::changeJournal() {
    std::string j;
    {
        FileHandle jf(openFile(indexJournalName(path_), OpenMode::Read));
        const off_t size = jf.valid() ? fileSize(jf.fd()) : -1;
        if (size < static_cast<off_t>(kJournalHead + 4)) return {};
        j.resize(static_cast<std::size_t>(size));
        if (!readAt(jf.fd(), j.data(), j.size(), 0)) return {};
    }
    // Whole: its magic, as many pages as it says (a longer journal written before may follow
    // it), its checksum; made for this file and for the change the header's mark stands for;
    // a root and pages where pages can be.
    const auto* b = reinterpret_cast<const unsigned char*>(j.data());
    if (std::memcmp(b, kJournalMagic, 4) != 0) return {};
    const std::size_t pages = getU32(b + 8);
    if (pages > (j.size() - kJournalHead - 4) / (4 + kNtxPage)) return {};
    const std::size_t length = kJournalHead + pages * (4 + kNtxPage);
    if (getU32(b + length) != fnv1a32(b, length)) return {};
    const FileId& id = identity();
    if (getU64(b + 12) != id.device || getU64(b + 20) != id.inode ||
        getU64(b + 28) != getU64(raw_ + kChangeNumberAt))
        return {};
    const std::uint32_t root = getU32(b + 4);
    if (root == 0 || root % kNtxPage != 0) return {};
    for (std::size_t i = 0; i < pages; ++i) {
        const std::uint32_t offset = getU32(b + kJournalHead + i * (4 + kNtxPage));
        if (offset == 0 || offset % kNtxPage != 0) return {};
    }
    j.resize(length);
    return j;
}

bool NtxFile::tornChange() {
    return cutSuspect_ || (raw_[kChangeByte] == kChangeMark && changeJournal().empty());
}

void NtxFile::checkSlots() {
    const SlotTable slots{raw_ + kSlotsAt, kBootBytes};
    if (!slots.namesOtherBoots()) {
        cutSuspect_ = false;
        return;
    }
    // Another boot's name: whether its machine still holds the file asks for the locks, once
    // for each new set of names.
    if (slotsChecked_ && std::memcmp(checkedSlots_, raw_ + kSlotsAt, kSlotsBytes) == 0) return;
    cutSuspect_ = slots.namesTheDead(file_.fd());
    std::memcpy(checkedSlots_, raw_ + kSlotsAt, kSlotsBytes);
    slotsChecked_ = true;
}

void NtxFile::tear(const std::string& reason, std::uint64_t key) {
    torn_ = true;
    cache_.clear();
    held_.clear();
    overlay_.clear();
    // The file's creation time with the key: a file that took the number of one removed (a
    // rebuilt index's old file) is another file.
    if (firstReport(identity(), key ^ fileBirthTime(file_.fd()))) {
        reported_ = true;
        reportIndexProblem(notUsed(path_, reason));
    }
    setRebuildMark();
}

Result<void> NtxFile::nameWriter(int fd, const FileId& id) {
    unsigned char slots[kSlotsBytes];
    if (!readAt(fd, slots, kSlotsBytes, kSlotsAt)) return Error{"the index header cannot be read"};
    const int slot = SlotTable{slots, kBootBytes}.slotToClaim();
    if (slot == SlotTable::kNamed) return {};
    if (slot < 0) return Error{"the index has no free slot for this computer"};
    const auto at = static_cast<std::size_t>(slot) * kBootBytes;
    std::memcpy(slots + at, bootIdentity().data(), kBootBytes);
    if (!writeAt(fd, slots + at, kBootBytes, static_cast<off_t>(kSlotsAt + at)))
        return Error{"the index header cannot be written"};
    patchSlots(id, slots);
    return {};
}

void NtxFile::patchSlots(const FileId& id, const unsigned char* slots) {
    for (NtxFile* o : sharedFor(id)->objects)
        std::memcpy(o->raw_ + kSlotsAt, slots, kSlotsBytes);
}

void NtxFile::clearWriter(int fd, const FileId& id) {
    if (!machineLockAlone(fd)) return;
    unsigned char slots[kSlotsBytes];
    if (readAt(fd, slots, kSlotsBytes, kSlotsAt)) {
        const int slot = SlotTable{slots, kBootBytes}.mine();
        if (slot >= 0) {
            const auto at = static_cast<std::size_t>(slot) * kBootBytes;
            std::memset(slots + at, 0, kBootBytes);
            if (writeAt(fd, slots + at, kBootBytes, static_cast<off_t>(kSlotsAt + at)))
                patchSlots(id, slots);
        }
    }
    releaseMachineLock(fd);
}

Result<void> NtxFile::recover() {
    if (unreadable_) return {};
    // Written by a machine that stopped before all its writes reached the disk: any page may
    // be old or new, whatever the marks say.
    if (cutSuspect_) {
        tear(cutReason(), kCutTear);
        return {};
    }
    if (raw_[kChangeByte] != kChangeMark) return {};
    // The journal as the killed user left it, and this change's: or the change is lost to a
    // crash of the machine, and its pages in the file may be any mix of old and new ones.
    const std::string j = changeJournal();
    if (j.empty()) {
        // Neither finished nor undone: the mark stays, so that every user finds the index torn
        // until it is built again.
        tear(tornReason(), getU64(raw_ + kChangeNumberAt));
        return {};
    }
    const auto* b = reinterpret_cast<const unsigned char*>(j.data());
    const std::size_t pages = getU32(b + 8);
    const std::uint32_t root = getU32(b + 4);
    if (!readOnly_)
        if (auto stamped = stamp(); !stamped) return stamped;
    for (std::size_t i = 0; i < pages; ++i) {
        const unsigned char* e = b + kJournalHead + i * (4 + kNtxPage);
        const std::uint32_t offset = getU32(e);
        if (readOnly_) {
            std::memcpy(overlay_[offset].bytes, e + 4, kNtxPage);
        } else if (!written(writeAt(file_.fd(), e + 4, kNtxPage, offset), false)) {
            return Error{"the index " + path_ + " cannot be written"};
        }
        if (static_cast<off_t>(offset + kNtxPage) > size_)
            size_ = static_cast<off_t>(offset + kNtxPage);
    }
    header_.root = root;
    cache_.clear();
    held_.clear();
    if (readOnly_) return {};
    return writeHeaderCommit();
}

std::string NtxFile::fitKey(std::string_view key) const {
    std::string k(key.substr(0, static_cast<std::size_t>(header_.keySize)));
    k.resize(static_cast<std::size_t>(header_.keySize), ' ');
    return k;
}

void NtxFile::fitKeyInto(std::string_view key, unsigned char* out) const {
    const auto size = static_cast<std::size_t>(header_.keySize);
    const std::size_t n = std::min(key.size(), size);
    std::memcpy(out, key.data(), n);
    std::memset(out + n, ' ', size - n);
}

void NtxFile::setCaching(bool on) {
    if (!on) {
        (void)flush();
        cache_.clear();
    }
    caching_ = on;
    sizeSettled_ = false;
}

const FileId& NtxFile::identity() {
    if (!identityKnown_) {
        identity_ = fileId(file_.fd());
        identityKnown_ = true;
    }
    return identity_;
}

std::uint64_t& NtxFile::writes() {
    if (!shared_) {
        shared_ = sharedFor(identity());
        shared_->objects.push_back(this);
    }
    return shared_->writes;
}

bool NtxFile::written(bool ok, bool mirrored) {
    std::uint64_t& count = writes();
    const bool pagesCurrent = holding_ && heldEpoch_ == count;
    const bool headerCurrent = holding_ && headerHeld_ && headerEpoch_ == count;
    ++count;
    // What this object keeps holds what it wrote: kept still, unless the write failed (the
    // file may then hold part of it).
    if (ok && mirrored) {
        if (pagesCurrent) heldEpoch_ = count;
        if (headerCurrent) headerEpoch_ = count;
    }
    return ok;
}

void NtxFile::keepWritten(std::uint32_t offset, const unsigned char* bytes) {
    if (!holding_) return;
    auto it = held_.find(offset);
    if (it == held_.end()) {
        if (held_.size() >= kMaxKept) return;
        it = held_.emplace(offset, Page{}).first;
    }
    std::memcpy(it->second.bytes, bytes, kNtxPage);
}

NtxFile::~NtxFile() {
    // The owner wrote its table before its indexes end.
    if (flush()) (void)endRecordChange();
    if (shared_) std::erase(shared_->objects, this);
    if (recordMarked_) noteMark(identity(), false);
    // Only a user that has the table alone knows that no one else writes the journal.
    if (lone_ && !readOnly_ && raw_[kChangeByte] != kChangeMark) {
        const std::string journal = indexJournalName(path_);
        journal_.reset();
        if (fileExists(journal)) removeFile(journal);
    }
}

Result<void> NtxFile::flush() {
    // The changed pages in file order, each run of neighbours in one write.
    std::vector<std::uint32_t> dirty;
    for (const auto& [offset, cached] : cache_)
        if (cached.dirty) dirty.push_back(offset);
    std::sort(dirty.begin(), dirty.end());
    // More than one write: through the journal, so that a kill leaves all or nothing.
    if (journaled_ && !readOnly_ && dirty.size() + (rootDirty_ ? 1 : 0) > 1)
        return writeJournaled(dirty);
    if (!dirty.empty() || rootDirty_)
        if (auto stamped = stamp(); !stamped) return stamped;
    std::string run;
    for (std::size_t i = 0; i < dirty.size();) {
        std::size_t j = i + 1;
        while (j < dirty.size() && dirty[j] == dirty[i] + (j - i) * kNtxPage)
            ++j;
        bool ok = false;
        if (j == i + 1) {
            ok = writeAt(file_.fd(), cache_[dirty[i]].page.bytes, kNtxPage, dirty[i]);
        } else {
            run.clear();
            for (std::size_t k = i; k < j; ++k)
                run.append(reinterpret_cast<const char*>(cache_[dirty[k]].page.bytes), kNtxPage);
            ok = writeAt(file_.fd(), run.data(), run.size(), dirty[i]);
        }
        for (std::size_t k = i; k < j; ++k)
            keepWritten(dirty[k], cache_[dirty[k]].page.bytes);
        if (!written(ok, true)) return Error{"the index " + path_ + " cannot be written"};
        for (; i < j; ++i)
            cache_[dirty[i]].dirty = false;
    }
    if (rootDirty_) {
        putU32(raw_ + 4, header_.root);
        if (!written(writeAt(file_.fd(), raw_ + 4, 4, 4), true))
            return Error{"the index " + path_ + " cannot be written"};
        rootDirty_ = false;
    }
    stamped_ = false;
    return {};
}

Result<void> NtxFile::makeRoom() {
    if (cache_.size() < kCachePages) return {};
    auto r = flush();
    if (!r) return r;
    cache_.clear();
    return {};
}

Result<std::unique_ptr<NtxFile>> NtxFile::create(const std::string& path, std::string_view keyText,
                                                 int keySize, int keyDecimals, bool descending,
                                                 std::string_view forText, bool named) {
    if (keySize < 1 || keySize > kMaxKeySize)
        return Error{"an index key must be 1 to " + std::to_string(kMaxKeySize) + " bytes long"};
    if (keyText.empty() || keyText.size() > 255 || forText.size() > 255)
        return Error{"an index key text must have 1 to 255 characters"};
    const int fd = openFile(path, OpenMode::Replace);
    if (fd < 0) return Error{"the index " + path + " cannot be created"};
    std::unique_ptr<NtxFile> f(new NtxFile);
    f->path_ = path;
    f->file_.reset(fd);
    f->header_.root = static_cast<std::uint32_t>(kNtxPage);
    f->header_.keySize = keySize;
    f->header_.keyDecimals = keyDecimals;
    f->header_.maxItems = capacityFor(keySize);
    f->header_.descending = descending;
    f->header_.keyText = std::string(keyText);
    f->header_.forText = std::string(forText);
    f->itemSize_ = keySize + 8;

    unsigned char h[kNtxPage]{};
    putU16(h, 6);
    putU16(h + 2, 1);
    putU32(h + 4, f->header_.root);
    putU32(h + 8, 0);
    putU16(h + 12, static_cast<std::uint32_t>(f->itemSize_));
    putU16(h + 14, static_cast<std::uint32_t>(keySize));
    putU16(h + 16, static_cast<std::uint32_t>(keyDecimals));
    putU16(h + 18, static_cast<std::uint32_t>(f->header_.maxItems));
    putU16(h + 20, static_cast<std::uint32_t>(f->header_.maxItems / 2));
    std::memcpy(h + 22, keyText.data(), keyText.size());
    h[278] = 0; // unique
    h[280] = descending ? 1 : 0;
    std::memcpy(h + 282, forText.data(), forText.size());
    // The first change's number: drawn from the clock, so that a journal left beside an earlier
    // file of the same name (and maybe the same inode) is never this one's.
    const auto now =
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    putU64(h + kChangeNumberAt, (now ^ (now >> 32)) << 32);
    // The maker's machine named from the first write: a cut before the new file is on the disk
    // whole leaves it to be built again.
    if (named) std::memcpy(h + kSlotsAt, bootIdentity().data(), kBootBytes);
    if (!f->written(writeAt(fd, h, kNtxPage, 0), false))
        return Error{"the index " + path + " cannot be written"};
    std::memcpy(f->raw_, h, kNtxPage);
    f->size_ = static_cast<off_t>(kNtxPage);
    // Known to the process's other objects of the file from the start (patchSlots).
    (void)f->writes();
    EditPage empty;
    auto r = f->encode(static_cast<std::uint32_t>(kNtxPage), empty);
    if (!r) return r.error();
    return f;
}

Result<std::unique_ptr<NtxFile>> NtxFile::open(const std::string& path, bool readOnly,
                                               bool* missing) {
    std::string name = path;
    const int fd = openAnyCase(path, readOnly ? OpenMode::Read : OpenMode::ReadWrite, &name);
    if (missing) *missing = fd < 0 && errno == ENOENT;
    if (fd < 0) return Error{"the index " + path + " cannot be opened"};
    std::unique_ptr<NtxFile> f(new NtxFile);
    f->path_ = name;
    f->file_.reset(fd);
    f->readOnly_ = readOnly;
    auto r = f->readHeader(true);
    if (!r) return r.error();
    (void)f->writes();
    return f;
}

Result<std::unique_ptr<NtxFile>> NtxFile::openUnreadable(const std::string& path,
                                                         std::string_view keyText) {
    auto opened = openForReading(path);
    if (!opened) return opened.error();
    std::unique_ptr<NtxFile> f = std::move(*opened);
    const int fd = f->file_.fd();
    if (!f->readHeader(false)) {
        f->header_ = NtxHeader{};
        f->header_.keyText = keyText.empty() ? std::string("' '") : std::string(keyText);
        f->header_.keySize = kMaxKeySize;
    }
    f->unreadable_ = true;
    f->torn_ = true;
    f->reported_ = true;
    // Once in the process, however many areas take it: the file's identity and creation time
    // (an unreadable file numbers no change).
    if (firstReport(f->identity(), kUnreadable ^ fileBirthTime(fd)))
        reportIndexProblem(notUsed(f->path_, unreadableReason()));
    return f;
}

Result<NtxHeader> NtxFile::headerOf(const std::string& path) {
    auto f = openForReading(path);
    if (!f) return f.error();
    auto r = (*f)->readHeader(false);
    if (!r) return r.error();
    return (*f)->header_;
}

Result<std::unique_ptr<NtxFile>> NtxFile::openForReading(const std::string& path) {
    std::string name = path;
    const int fd = openAnyCase(path, OpenMode::Read, &name);
    if (fd < 0) return Error{"the index " + path + " cannot be opened"};
    std::unique_ptr<NtxFile> f(new NtxFile);
    f->path_ = name;
    f->file_.reset(fd);
    f->readOnly_ = true;
    return f;
}

Result<void> NtxFile::refresh() {
    if (unreadable_) return {};
    if (caching_) return {}; // no one else can have changed it
    if (holding_ && headerHeld_ && headerEpoch_ == writes()) return {};
    auto r = readHeader(false);
    if (!r) {
        kept_.clear();
        return r;
    }
    auto recovered = recover();
    if (recovered && holding_) {
        headerHeld_ = true;
        headerEpoch_ = writes();
        // Pages kept by this object from its last taking of the lock, or by another object of
        // the process, are the file's still when they were kept under the header just read: no
        // copy changed the file since (each counts its changes in it, in a count that never
        // comes round), nor an object of this process (the shared count of writes).
        const std::uint64_t epoch = writes();
        const auto current =
            [&](const NtxFile* o) -> const std::unordered_map<std::uint32_t, Page>* {
            if (o != this && !o->held_.empty() && o->heldEpoch_ == epoch && o->headerHeld_ &&
                o->headerEpoch_ == epoch && std::memcmp(raw_, o->raw_, kNtxPage) == 0)
                return &o->held_;
            if (!o->kept_.empty() && o->keptEpoch_ == epoch &&
                std::memcmp(raw_, o->keptRaw_, kNtxPage) == 0)
                return &o->kept_;
            return nullptr;
        };
        if (current(this)) {
            held_ = std::move(kept_);
        } else {
            for (const NtxFile* other : shared_->objects)
                if (other != this)
                    if (const auto* pages = current(other)) {
                        held_ = *pages;
                        break;
                    }
        }
        heldEpoch_ = writes();
    }
    kept_.clear();
    return recovered;
}

Result<void> NtxFile::readHeader(bool checkSize) {
    // At the opening the read takes the first pages too: one that comes back short ended at
    // the end of the file, so a small index is measured by it.
    unsigned char first[4 * kNtxPage];
    unsigned char* h = first;
    // Opening checks the root against the file's size; later a root that another user's
    // pages put beyond what this object saw is read like any page, and a page that is not
    // there is reported then. The header is read before the size: another copy writes a new
    // root page before it points the header at it, so a size taken after the header holds
    // the root, while one taken before may miss a root split made meanwhile. (A short read
    // may likewise have taken the size before a new root's header: the size is then asked.)
    const long long got = readSome(file_.fd(), h, checkSize ? sizeof first : kNtxPage, 0);
    const bool headerRead = got >= static_cast<long long>(kNtxPage);
    bool measured = false;
    const auto measure = [&] {
        size_ = fileSize(file_.fd(), identity_);
        identityKnown_ = size_ >= 0;
        measured = true;
    };
    if (checkSize) {
        if (got >= 0 && got < static_cast<long long>(sizeof first))
            size_ = static_cast<off_t>(got);
        else
            measure();
    }
    // Whether the file holds `least` bytes, asking the file when what was read is short of it.
    const auto holds = [&](off_t least) {
        if (size_ < least && !measured) measure();
        return size_ >= least;
    };
    if ((checkSize && !holds(static_cast<off_t>(2 * kNtxPage))) || !headerRead)
        return damaged(path_, "too short");
    const int signature = getU16(h);
    if (signature != 6 && signature != 3) return damaged(path_, "bad signature");
    NtxHeader hd;
    hd.root = getU32(h + 4);
    const int itemSize = getU16(h + 12);
    hd.keySize = getU16(h + 14);
    hd.keyDecimals = getU16(h + 16);
    hd.maxItems = getU16(h + 18);
    if (hd.keySize < 1 || hd.keySize > kMaxKeySize || itemSize != hd.keySize + 8)
        return damaged(path_, "bad key size");
    if (hd.maxItems < 2 ||
        2 + static_cast<std::size_t>(hd.maxItems + 1) * static_cast<std::size_t>(itemSize + 2) >
            kNtxPage)
        return damaged(path_, "bad page capacity");
    if (hd.root % kNtxPage != 0 || hd.root == 0 ||
        (checkSize && !holds(static_cast<off_t>(hd.root) + 1)))
        return damaged(path_, "root page out of range");
    auto text = [&](int at) {
        std::string s(reinterpret_cast<const char*>(h + at), 256);
        s.resize(std::strlen(s.c_str()));
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    };
    hd.keyText = text(22);
    if (hd.keyText.empty()) return damaged(path_, "no key expression");
    hd.unique = h[278] != 0;
    hd.descending = h[280] == 1;
    hd.rebuildWanted = h[kRebuildByte] == kRebuildMark;
    hd.recordChangeOpen = h[kChangeByte] == kRecordMark;
    hd.forText = std::string(reinterpret_cast<const char*>(h + 282),
                             strnlen(reinterpret_cast<const char*>(h + 282), kNtxPage - 282 - 256));
    header_ = hd;
    std::memcpy(raw_, h, kNtxPage);
    itemSize_ = itemSize;
    torn_ = false;
    checkSlots();
    overlay_.clear();
    cache_.clear();
    sizeSettled_ = false;
    held_.clear();
    return {};
}

void NtxFile::holdPages(bool on, std::uint64_t generation) {
    // What was kept waits for a hold under the same taking of the lock.
    if (!on) {
        holding_ = false;
        return;
    }
    holding_ = true;
    if (generation != 0 && generation == heldGeneration_ && heldEpoch_ == writes()) return;
    // A new taking: another copy may have changed the file meanwhile. What the last one kept,
    // with the header it knew, waits for this taking's first read of the header (refresh).
    kept_.clear();
    if (!held_.empty() && held_.size() <= kMaxKept && heldEpoch_ == writes() && headerHeld_ &&
        headerEpoch_ == writes()) {
        kept_ = std::move(held_);
        std::memcpy(keptRaw_, raw_, kNtxPage);
        keptEpoch_ = writes();
    }
    held_.clear();
    headerHeld_ = false;
    stamped_ = false;
    heldEpoch_ = writes();
    heldGeneration_ = generation;
}

Result<void> NtxFile::readPage(std::uint32_t offset, Page& page) {
    if (torn_) return damaged(path_, kTornWhat);
    if (holding_ && heldEpoch_ != writes()) {
        held_.clear();
        heldEpoch_ = writes();
    }
    if (caching_) {
        auto it = cache_.find(offset);
        if (it != cache_.end()) {
            page = it->second.page;
            return {};
        }
        // A change made under the update lock starts from the pages kept under it.
        if (holding_)
            if (const auto kept = held_.find(offset); kept != held_.end()) {
                page = kept->second;
                auto room = makeRoom();
                if (!room) return room;
                cache_.emplace(offset, CachedPage{page, false});
                return {};
            }
    } else if (holding_) {
        auto it = held_.find(offset);
        if (it != held_.end()) {
            page = it->second;
            return {};
        }
    }
    if (!overlay_.empty())
        if (const auto it = overlay_.find(offset); it != overlay_.end()) {
            page = it->second;
            return {};
        }
    const auto bad = [&](const char* what, const std::string& reason) {
        const std::string number = std::to_string(offset);
        return damage("page " + number + " " + what, "página "_w + number + " " + reason);
    };
    if (offset == 0 || offset % kNtxPage != 0 || !readAt(file_.fd(), page.bytes, kNtxPage, offset))
        return bad("out of range", "fora do arquivo");
    const int n = count(page.bytes);
    if (n > header_.maxItems) return bad("holds too many items", "com itens demais");
    for (int j = 0; j <= n; ++j) {
        const int at = itemOffset(page.bytes, j);
        if (at < 2 || static_cast<std::size_t>(at + itemSize_) > kNtxPage)
            return bad("has a bad item offset", "com a posição de um item inválida"_w);
    }
    if (caching_) {
        auto room = makeRoom();
        if (!room) return room;
        cache_.emplace(offset, CachedPage{page, false});
    }
    if (holding_) {
        if (held_.size() >= kMaxKept) held_.clear();
        held_.emplace(offset, page);
    }
    return {};
}

Result<const unsigned char*> NtxFile::viewPage(std::uint32_t offset) {
    if (torn_) return damaged(path_, kTornWhat);
    if (caching_) {
        auto it = cache_.find(offset);
        if (it != cache_.end()) return static_cast<const unsigned char*>(it->second.page.bytes);
    } else if (holding_ && heldEpoch_ == writes()) {
        auto it = held_.find(offset);
        if (it != held_.end()) return static_cast<const unsigned char*>(it->second.bytes);
    }
    auto r = readPage(offset, scratch_);
    if (!r) return r.error();
    if (caching_) {
        auto it = cache_.find(offset);
        if (it != cache_.end()) return static_cast<const unsigned char*>(it->second.page.bytes);
    } else if (holding_) {
        auto it = held_.find(offset);
        if (it != held_.end()) return static_cast<const unsigned char*>(it->second.bytes);
    }
    return static_cast<const unsigned char*>(scratch_.bytes);
}

Result<void> NtxFile::writePage(std::uint32_t offset, const Page& page) {
    if (readOnly_) return Error{"the index " + path_ + " is open read-only"};
    if (torn_) return damaged(path_, kTornWhat);
    if (caching_) {
        auto it = cache_.find(offset);
        if (it == cache_.end()) {
            auto room = makeRoom();
            if (!room) return room;
            it = cache_.emplace(offset, CachedPage{}).first;
        }
        it->second.page = page;
        it->second.dirty = true;
    } else {
        if (auto stamped = stamp(); !stamped) return stamped;
        const bool ok = writeAt(file_.fd(), page.bytes, kNtxPage, offset);
        keepWritten(offset, page.bytes);
        stamped_ = false;
        if (!written(ok, true)) return Error{"the index " + path_ + " cannot be written"};
    }
    if (static_cast<off_t>(offset + kNtxPage) > size_)
        size_ = static_cast<off_t>(offset + kNtxPage);
    return {};
}

Result<NtxFile::EditPage> NtxFile::decode(std::uint32_t offset) {
    const unsigned char* page = nullptr;
    auto r = viewPage(offset);
    if (!r) return r.error();
    page = *r;
    EditPage e;
    const int n = count(page);
    e.items.reserve(static_cast<std::size_t>(n) + 1);
    for (int j = 0; j < n; ++j) {
        Item& item = e.items.emplace_back();
        item.left = leftOf(page, j);
        item.record = recordOf(page, j);
        std::memcpy(item.key, keyOf(page, j), static_cast<std::size_t>(header_.keySize));
    }
    e.rightmost = leftOf(page, n);
    return e;
}

Result<void> NtxFile::encode(std::uint32_t offset, const EditPage& e) {
    Page page{};
    const int slots = header_.maxItems + 1;
    const int n = static_cast<int>(e.items.size());
    putU16(page.bytes, static_cast<std::uint32_t>(n));
    for (int j = 0; j < slots; ++j)
        putU16(page.bytes + 2 + 2 * j, static_cast<std::uint32_t>(2 + 2 * slots + j * itemSize_));
    for (int j = 0; j <= n; ++j) {
        unsigned char* p = page.bytes + 2 + 2 * slots + j * itemSize_;
        if (j < n) {
            putU32(p, e.items[static_cast<std::size_t>(j)].left);
            putU32(p + 4, e.items[static_cast<std::size_t>(j)].record);
            std::memcpy(p + 8, e.items[static_cast<std::size_t>(j)].key,
                        static_cast<std::size_t>(header_.keySize));
        } else {
            putU32(p, e.rightmost);
        }
    }
    return writePage(offset, page);
}

Result<std::uint32_t> NtxFile::newPage() {
    // While the pages are cached no one else grows the file: its size is taken once.
    off_t end = size_;
    if (!sizeSettled_) {
        end = std::max(size_, fileSize(file_.fd()));
        sizeSettled_ = caching_;
    }
    const off_t aligned = (end + static_cast<off_t>(kNtxPage) - 1) / kNtxPage * kNtxPage;
    if (aligned > 0xFFFFF000LL) return Error{"the index " + path_ + " is full"};
    size_ = aligned + static_cast<off_t>(kNtxPage);
    return static_cast<std::uint32_t>(aligned);
}

Result<void> NtxFile::writeRoot(std::uint32_t root) {
    if (readOnly_) return Error{"the index " + path_ + " is open read-only"};
    if (torn_) return damaged(path_, kTornWhat);
    if (caching_) {
        header_.root = root;
        rootDirty_ = true;
        return {};
    }
    if (auto stamped = stamp(); !stamped) return stamped;
    putU32(raw_ + 4, root);
    stamped_ = false;
    if (!written(writeAt(file_.fd(), raw_ + 4, 4, 4), true))
        return Error{"the index " + path_ + " cannot be written"};
    header_.root = root;
    return {};
}

} // namespace vorlap::table
