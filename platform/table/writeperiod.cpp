// A work area's writes that a power cut may lose: the machine's names in the table's journal
// and indexes (cutmarks.h), the images of records written over in place (tablejournal.h), and
// the mending of a table that a machine left with some of its writes not on the disk.

#include "platform/table/dbt.h"
#include "platform/table/durable.h"
#include "platform/table/registry.h"
#include "platform/table/workarea.h"
#include "support/text1252.h"

#include <algorithm>
#include <cstring>

namespace vorlap::table {

namespace {

WritePeriod& periodOf(const FileId& table) {
    auto& slot = registry().periods[table];
    if (!slot) slot = std::make_unique<WritePeriod>();
    return *slot;
}

// The key under which a table found wanting beside other users is told once.
constexpr std::uint64_t kTableWanting = 1;

} // namespace

bool WorkArea::beginWrites() {
    return beginWrites(true, maintainedIndexes());
}

bool WorkArea::beginWrites(bool journal, const std::vector<OpenIndex*>& indexes) {
    if (readOnly_) return true;
    auto& periods = registry().periods;
    const auto found = periods.find(id_);
    WritePeriod* known = found != periods.end() ? found->second.get() : nullptr;
    // A period taken up again before its end: its names stay.
    if (known) known->ending = false;
    std::vector<OpenIndex*> unnamed;
    for (OpenIndex* ix : indexes)
        if (!ix->temporary && !(known && known->names(ix->id))) unnamed.push_back(ix);
    const bool naming = journal && !(known && known->journalNamed);
    // Nothing a cut could leave half made: no name needed.
    if (!naming && unnamed.empty()) return true;
    WritePeriod& p = periodOf(id_);
    p.ending = false;
    // Under the update lock: no other user takes a slot or finds the names meanwhile.
    if (!updateLock(LockKind::Write)) return fail("the table cannot be locked for the update");
    struct Unlock {
        WorkArea* a;
        ~Unlock() { a->updateUnlock(); }
    } unlock{this};
    const auto cannot = [&](const std::string& why) {
        return fail("the table " + path_ + " cannot be written: " + why);
    };
    std::vector<int> flush;
    FileHandle folderFd;
    if (naming) {
        if (!p.dbf.valid()) p.dbf.reset(reopenFile(dbf_.fd()));
        if (dbt_.valid() && !p.dbt.valid()) p.dbt.reset(reopenFile(dbt_.fd()));
        // The number the journal is tied to: drawn by the table's first writer, on the disk
        // with the journal's names.
        if (!p.journal.valid() && (layout_.birth = readBirth(dbf_.fd())) == 0) {
            unsigned char b[4];
            putU32(b, newBirth());
            if (!writeAt(dbf_.fd(), b, 4, kBirthAt)) return cannot("its header");
            patchBlocks(kBirthAt, std::string(reinterpret_cast<const char*>(b), 4));
            layout_.birth = getU32(b);
            flush.push_back(dbf_.fd());
        }
        if (!p.journal.valid()) {
            bool made = false;
            auto journal = TableJournal::open(path_, layout_.birth, &made);
            if (!journal) return cannot(journal.error().message);
            p.journal = std::move(*journal);
            p.journalPath = tableJournalName(path_);
            // A new journal's entry in its folder reaches the disk with its names.
            const std::string folder = folderOf(path_);
            if (made && !inScratchFolder(folder)) {
                folderFd.reset(openFolder(folder));
                if (!folderFd.valid()) return cannot(folder);
                flush.push_back(folderFd.fd());
            }
        }
        auto claimed = p.journal.claim(static_cast<std::uint32_t>(recCount()));
        if (!claimed) return cannot(claimed.error().message);
        flush.push_back(p.journal.fd());
    }
    for (OpenIndex* ix : unnamed) {
        FileHandle file(reopenFile(ix->file->fd()));
        if (!file.valid() || !holdMachineLock(file.fd())) return cannot(ix->file->path());
        auto named = NtxFile::nameWriter(file.fd(), ix->id);
        if (!named) return cannot(named.error().message);
        // A name found there already (another program of this machine) may not have reached
        // the disk yet: flushed all the same (a file with nothing pending costs little).
        flush.push_back(file.fd());
        p.indexes.push_back(WritePeriod::Index{ix->id, std::move(file)});
    }
    if (!syncFiles(flush)) return cannot("the disk refused a flush");
    if (naming) p.journalNamed = true;
    return true;
}

bool WorkArea::nameNewIndex(NtxFile& file) {
    WritePeriod& p = periodOf(id_);
    p.ending = false;
    const FileId id = file.identity();
    if (p.names(id)) return true;
    FileHandle own(reopenFile(file.fd()));
    if (!own.valid() || !holdMachineLock(own.fd()))
        return fail("the index " + file.path() + " cannot be written");
    p.indexes.push_back(WritePeriod::Index{id, std::move(own)});
    return true;
}

void WorkArea::endWrites() {
    if (registry().periods.count(id_) == 0) return;
    // Another area of the process goes on writing the table.
    for (const auto& a : registry().areas)
        if (a && a.get() != this && a->id_ == id_) return;
    WritePeriod& p = *registry().periods[id_];
    if (p.ending) return;
    p.ending = true;
    // Inside an action what it wrote reaches the disk at its end: the names go after that.
    const FileId table = id_;
    DurableAction::afterFlush([table](bool flushed) { endWritePeriod(table, flushed); });
}

void endWritePeriod(const FileId& table, bool flushed) {
    auto& periods = registry().periods;
    const auto it = periods.find(table);
    // Taken up again by an area opened since.
    if (it == periods.end() || !it->second->ending) return;
    WritePeriod& p = *it->second;
    std::vector<int> fds;
    for (const FileHandle* f : {&p.dbf, &p.dbt})
        if (f->valid()) fds.push_back(f->fd());
    if (p.journal.valid()) fds.push_back(p.journal.fd());
    for (const WritePeriod::Index& ix : p.indexes)
        fds.push_back(ix.file.fd());
    // Names go only once everything written under them is on the disk; a flush that failed
    // leaves them, and the next opening after a stop of the machine checks the files. Under the
    // table's update lock, under which writers open the journal: one left without names goes.
    if (flushed && syncFiles(fds)) {
        const bool locked =
            p.dbf.valid() && lockByte(p.dbf.fd(), kUpdateLockByte, LockKind::Write, true);
        for (const WritePeriod::Index& ix : p.indexes)
            NtxFile::clearWriter(ix.file.fd(), ix.id);
        if (locked) {
            if (p.journal.clearIfAlone(p.dbf.fd())) (void)removeFile(p.journalPath);
            unlockByte(p.dbf.fd(), kUpdateLockByte);
        }
    }
    periods.erase(it);
}

bool WorkArea::memoPointersDiffer(std::string_view a, std::string_view b) const {
    for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
        if (layout_.fields[i].type != 'M') continue;
        const auto at = static_cast<std::size_t>(layout_.offsets[i]);
        if (a.substr(at, 10) != b.substr(at, 10)) return true;
    }
    return false;
}

bool WorkArea::memoTextsWhole(std::string_view record) const {
    if (!dbt_.valid()) return true;
    for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
        if (layout_.fields[i].type != 'M') continue;
        std::uint32_t block = 0;
        const auto at = static_cast<std::size_t>(layout_.offsets[i]);
        if (!memoBlockOf(record.substr(at, 10), block) || !memoWhole(dbt_.fd(), block))
            return false;
    }
    return true;
}

bool WorkArea::guardOverwrites(const std::vector<Overwrite>& records) {
    bool images = false;
    bool memos = false;
    for (const Overwrite& r : records) {
        const std::size_t to = std::min(r.to, r.after.size());
        const bool crosses =
            to > r.from &&
            crossesPiece(recordOffset(r.record) + static_cast<off_t>(r.from), to - r.from);
        const bool memo = dbt_.valid() && memoPointersDiffer(r.before, r.after);
        if (!crosses) {
            memos = memos || memo;
            continue;
        }
        // The image goes to the journal, named first.
        if (!beginWrites(true, {})) return false;
        WritePeriod& p = periodOf(id_);
        if (!p.journal.valid()) return fail("the table " + path_ + " has no journal open");
        auto added = p.journal.addImage(dbf_.fd(), static_cast<std::uint32_t>(r.record), r.before,
                                        r.after, memo);
        if (!added) return fail("the table " + path_ + ": " + added.error().message);
        images = true;
        memos = memos || memo;
    }
    std::vector<int> fds;
    if (images) fds.push_back(periodOf(id_).journal.fd());
    if (memos) fds.push_back(dbt_.fd());
    if (!fds.empty() && !syncFiles(fds))
        return fail("the table " + path_ + " could not be written to the disk");
    return true;
}

bool WorkArea::guardHeldBack(off_t at, std::string_view bytes) {
    const auto length = static_cast<off_t>(layout_.recordLength);
    const long first = static_cast<long>((at - layout_.headerLength) / length) + 1;
    const long count = static_cast<long>(static_cast<off_t>(bytes.size()) / length);
    // Records past the header's count are appends: nothing of theirs to keep.
    const long last = std::min(first + count - 1, diskCount_);
    if (last < first) return true;
    bool wanted = dbt_.valid();
    for (long r = first; r <= last && !wanted; ++r)
        wanted = crossesPiece(recordOffset(r), layout_.recordLength);
    if (!wanted) return true;
    std::string old(static_cast<std::size_t>((last - first + 1) * length), ' ');
    if (!readAt(dbf_.fd(), old.data(), old.size(), recordOffset(first)))
        return fail("the table " + path_ + " cannot be read");
    std::vector<Overwrite> records;
    for (long r = first; r <= last; ++r) {
        const auto at = static_cast<std::size_t>((r - first) * length);
        const std::string_view before = std::string_view(old).substr(at, layout_.recordLength);
        const std::string_view after = bytes.substr(at, layout_.recordLength);
        // The bytes that change, from the first to the last.
        std::size_t from = 0;
        std::size_t to = after.size();
        while (from < to && before[from] == after[from])
            ++from;
        while (to > from && before[to - 1] == after[to - 1])
            --to;
        if (from < to) records.push_back(Overwrite{r, before, after, from, to});
    }
    return guardOverwrites(records);
}

void WorkArea::checkAfterCut() {
    if (readOnly_) return;
    const bool cut = cutShort();
    const bool headless = dbt_.valid() && memoHeaderMissing(dbt_.fd());
    const TableJournalState journal =
        readTableJournal(path_, layout_.birth, layout_.recordLength, false);
    const bool wanting = cut || journal.deadWriters || headless;
    // A journal that no live writer names any more goes as well: no writer comes back for it.
    if (!wanting && !journal.unused) return;
    // Mended by a user that has the table alone, or alone for the moment (its open lock taken
    // for writing while no one else has the table open, then given back).
    const bool alone = exclusive_ || lockByte(dbf_.fd(), kOpenLockByte, LockKind::Write, false);
    if (!alone) {
        if (wanting && firstReport(id_, kTableWanting))
            reportIndexProblem("A tabela "_w + path_ +
                               " pode ter registros incompletos depois de uma interrupção do "
                               "computador. Ela será verificada na próxima abertura da tabela "
                               "sem outros usuários."_w);
        return;
    }
    if (headless) mendMemoHeader();
    if (cut || journal.deadWriters)
        mendAfterCut(journal, headless);
    else
        (void)retireTableJournal(path_, dbf_.fd());
    if (!exclusive_) lockByte(dbf_.fd(), kOpenLockByte, LockKind::Read, false);
}

void WorkArea::mendMemoHeader() {
    // The records keep their pointers: a text still in the file reads as before, one that is
    // gone answers its error when its field is read.
    if (!rewriteMemoHeader(dbt_.fd()) || !syncFile(dbt_.fd())) return;
    long lost = 0;
    std::string record(layout_.recordLength, ' ');
    for (long r = 1; r <= static_cast<long>(layout_.recordCount); ++r) {
        if (!readAt(dbf_.fd(), record.data(), record.size(), recordOffset(r))) break;
        for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
            if (layout_.fields[i].type != 'M') continue;
            std::uint32_t block = 0;
            const auto at = static_cast<std::size_t>(layout_.offsets[i]);
            if (!memoBlockOf(std::string_view(record).substr(at, 10), block) ||
                !memoWhole(dbt_.fd(), block))
                ++lost;
        }
    }
    const std::string told =
        "O arquivo de memos "_w + memoPath_ + " estava sem cabeçalho e foi refeito"_w;
    if (lost > 0)
        reportIndexProblem(told + ": " + std::to_string(lost) + " texto(s) de memo da tabela "_w +
                           path_ + " não pode(m) mais ser lido(s)."_w);
    else
        reportIndexProblem(told + ".", IndexReport::Rebuilt);
}

void WorkArea::mendAfterCut(const TableJournalState& found, bool memoLost) {
    const std::size_t length = layout_.recordLength;
    long count = static_cast<long>(layout_.recordCount);
    long restored = 0;
    std::string now(length, ' ');
    // Records written over in place: each whole as its last image left it, or before it.
    if (found.deadWriters) {
        const TableJournalState journal = readTableJournal(path_, layout_.birth, length, true);
        for (const RecordImage& image : journal.images) {
            const long r = static_cast<long>(image.record);
            if (r < 1 || r > count || !readAt(dbf_.fd(), now.data(), length, recordOffset(r)))
                continue;
            // The deletion flag is written alone, in one byte: any of its values is whole.
            const auto body = [](std::string_view b) { return b.substr(1); };
            const bool asAfter = body(now) == body(image.after) &&
                                 (!image.memoChanged || memoLost || memoTextsWhole(image.after));
            if (asAfter || body(now) == body(image.before)) continue;
            if (writeAt(dbf_.fd(), image.before.data(), length, recordOffset(r))) ++restored;
        }
    }
    // The last records: those the file holds whole, with their memo texts, up to the first that
    // is not; past it only records of writes no one finished (a finished action flushed the
    // table and its memo file, and every record before its own).
    const long from =
        found.deadWriters ? std::min(count, static_cast<long>(found.firstCountOfTheDead)) : 0;
    long removed = 0;
    for (long r = from + 1; r <= count; ++r) {
        if (!readAt(dbf_.fd(), now.data(), length, recordOffset(r))) break;
        const bool whole = (now[0] == ' ' || now[0] == '*') &&
                           now.find('\0') == std::string::npos && (memoLost || memoTextsWhole(now));
        if (whole) continue;
        // The count ends before it.
        removed = count - r + 1;
        count = r - 1;
        break;
    }
    const bool recount = count != static_cast<long>(layout_.headerCount);
    if (recount) {
        const char eofByte = '\x1a';
        const off_t end = recordOffset(count + 1);
        if (writeRecordCount(dbf_.fd(), static_cast<std::uint32_t>(count), today()) &&
            writeAt(dbf_.fd(), &eofByte, 1, end))
            (void)truncateFile(dbf_.fd(), end + 1);
        layout_.recordCount = static_cast<std::uint32_t>(count);
        layout_.headerCount = layout_.recordCount;
        diskCount_ = count;
        knownSize_ = end + 1;
    }
    blocks_.clear();
    // The mended table on the disk before its journal goes.
    if (!syncFile(dbf_.fd())) return;
    (void)retireTableJournal(path_, dbf_.fd());
    if (restored > 0 || removed > 0 || recount) {
        std::string what;
        if (removed > 0)
            what += std::to_string(removed) + " registro(s) incompleto(s) retirado(s)"_w;
        if (restored > 0)
            what += (what.empty() ? "" : ", ") + std::to_string(restored) +
                    " registro(s) restaurado(s)"_w;
        if (what.empty()) what = "a contagem de registros corrigida"_w;
        reportIndexProblem("A tabela "_w + path_ +
                               " foi verificada depois de uma interrupção do computador: "_w +
                               what + ".",
                           IndexReport::Rebuilt);
    }
}

} // namespace vorlap::table
