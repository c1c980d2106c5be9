// A work area's orders, relations, and the bulk operations (append from another table, zap).

#include "platform/table/dbt.h"
#include "platform/table/registry.h"
#include "platform/table/workarea.h"
#include "support/text1252.h"

#include <algorithm>
#include <cstring>

namespace vorlap::table {

namespace {

// A key text as compared with the declared one: letter case and blanks do not count, except
// inside quoted texts.
std::string normalisedText(std::string_view s) {
    std::string out;
    char quote = 0;
    for (const char c : s) {
        if (quote) {
            out += c;
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            out += c;
            continue;
        }
        if (c == ' ' || c == '\t') continue;
        out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
    return out;
}

char typeOf(const Value& v) {
    switch (v.type()) {
    case ValueType::Number:
        return 'N';
    case ValueType::Date:
        return 'D';
    case ValueType::Logical:
        return 'L';
    default:
        return 'C';
    }
}

} // namespace

IndexStatus WorkArea::openIndex(std::string_view pathIn, std::string_view declaredKey,
                                IndexUse use) {
    error_.clear();
    const std::string asked = withExtension(pathIn, ".ntx");
    // The opening answers whether the file is there, in any letter case.
    bool missing = false;
    auto opened = NtxFile::open(asked, readOnly_, &missing);
    if (!opened) {
        if (missing) {
            fail("the index " + asked + " does not exist");
            return IndexStatus::Missing;
        }
        // Alone, a file that cannot be read (a cut kept its header and lost pages it points
        // at, say) is built again from the table on the key its header names, or the declared
        // one, before anything reads it.
        if (exclusive_ && !readOnly_) {
            const std::string why = opened.error().message;
            const auto header = NtxFile::headerOf(asked);
            IndexOptions options;
            std::string key(declaredKey);
            if (header) {
                key = header->keyText;
                options.condition = header->forText;
                options.descending = header->descending;
            }
            options.temporary = use == IndexUse::Temporary;
            const std::string file = resolveCase(asked);
            if (!key.empty() && createIndex(file, key, options)) {
                if (const std::string journal = indexJournalName(file); fileExists(journal))
                    removeFile(journal);
                reportIndexRebuilt(file, IndexDamage::Unreadable);
                opened = NtxFile::open(file, readOnly_);
            }
            if (!opened) {
                fail(why);
                return IndexStatus::Damaged;
            }
        }
        // Beside other users a file that cannot be read is taken as a torn one: neither read
        // nor written, and built again at the next opening without them.
        if (!opened && !exclusive_) {
            const std::string why = opened.error().message;
            opened = NtxFile::openUnreadable(asked, declaredKey);
            if (!opened) opened = Error{why};
        }
        if (!opened) {
            fail(opened.error().message);
            return IndexStatus::Damaged;
        }
    }
    const std::string file = (*opened)->path();
    if (exclusive_ && !readOnly_ && (*opened)->tornChange()) {
        // Torn by a change broken off that its journal cannot finish: no one else has the
        // table, so the index is built again from it before anything reads it.
        const NtxHeader torn = (*opened)->header();
        opened->reset();
        IndexOptions options;
        options.condition = torn.forText;
        options.descending = torn.descending;
        if (auto made = createIndex(file, torn.keyText, options); !made) {
            fail(made.error().message);
            return IndexStatus::Damaged;
        }
        if (const std::string journal = indexJournalName(file); fileExists(journal))
            removeFile(journal);
        reportIndexRebuilt(file);
        opened = NtxFile::open(file, readOnly_);
        if (!opened) {
            fail(opened.error().message);
            return IndexStatus::Damaged;
        }
    }
    const auto& h = (*opened)->header();
    if (!declaredKey.empty() && normalisedText(declaredKey) != normalisedText(h.keyText)) {
        fail("the index " + file + " is built on '" + h.keyText + "', not on '" +
             std::string(declaredKey) + "'");
        return IndexStatus::KeyDiffers;
    }
    OpenIndex ix;
    auto key = Expression::compile(h.keyText, *this);
    if (!key) {
        fail("the key of index " + file + " " + key.error().message);
        return IndexStatus::Failed;
    }
    auto condition = Expression::compile(h.forText, *this);
    if (!condition) {
        fail("the condition of index " + file + " " + condition.error().message);
        return IndexStatus::Failed;
    }
    ix.key = std::move(*key);
    ix.condition = std::move(*condition);
    auto sample = ix.key.value(*this);
    ix.keyType = sample ? typeOf(*sample) : 'C';
    ix.id = (*opened)->identity();
    ix.temporary = use == IndexUse::Temporary;
    if (exclusive_) {
        // No one else uses the table: a change that a killed user left half made is finished
        // now, and the journal is this area's to remove at the end.
        auto recovered = (*opened)->recover();
        if (!recovered) {
            fail(recovered.error().message);
            return IndexStatus::Damaged;
        }
        (*opened)->setLone(true);
    }
    (*opened)->setCaching(exclusive_);
    ix.file = std::move(*opened);
    indexes_.push_back(std::move(ix));
    if (order_ == 0 && indexes_.size() == 1) order_ = 1;
    cursorValid_ = false;
    return IndexStatus::Ok;
}

void WorkArea::clearIndexes() {
    // A change under way moves its entries in these indexes too: written while they are open.
    settleTable();
    indexes_.clear();
    order_ = 0;
    cursorValid_ = false;
    entryRec_ = 0;
}

bool WorkArea::setOrder(int order) {
    if (order < 0 || order > orderCount())
        return fail("there is no order " + std::to_string(order));
    order_ = order;
    cursorValid_ = false;
    entryRec_ = 0;
    return true;
}

std::string WorkArea::orderKey(int order) const {
    if (order < 1 || order > orderCount()) return {};
    return indexes_[static_cast<std::size_t>(order - 1)].file->header().keyText;
}

std::string WorkArea::orderPath(int order) const {
    if (order < 1 || order > orderCount()) return {};
    return indexes_[static_cast<std::size_t>(order - 1)].file->path();
}

Result<void> WorkArea::createIndex(std::string_view pathIn, std::string_view keyText,
                                   const IndexOptions& options) {
    if (!settleTable()) return Error{error_};
    error_.clear();
    const std::string file = resolveCase(withExtension(pathIn, ".ntx"));
    // Building replaces the file's contents: never under a table, memo or index that an area
    // of this process has open, whose kept pages and header would then be written over it.
    for (const auto& a : registry().areas) {
        if (!a) continue;
        bool open =
            sameFile(a->dbf_.fd(), file) || (a->dbt_.valid() && sameFile(a->dbt_.fd(), file));
        for (const auto& ix : a->indexes_)
            open = open || sameFile(ix.file->fd(), file);
        if (open)
            return Error{"the file " + file + " is open in area " + std::to_string(a->number()) +
                         " and cannot be replaced by an index"};
    }
    auto key = Expression::compile(keyText, *this);
    if (!key) return key.error();
    auto condition = Expression::compile(options.condition, *this);
    if (!condition) return condition.error();
    auto whileCondition = Expression::compile(options.whileText, *this);
    if (!whileCondition) return whileCondition.error();

    const long savedRecord = recNo_;
    const bool savedEof = eof_;
    struct Restore {
        WorkArea* a;
        long record;
        bool eof;
        ~Restore() {
            a->recCount();
            if (eof || !a->loadRecord(record)) a->setPhantom();
        }
    } restore{this, savedRecord, savedEof};

    updateLock(LockKind::Read);
    struct Unlock {
        WorkArea* a;
        ~Unlock() { a->updateUnlock(); }
    } unlock{this};

    // The key's type and width come from the first record (the blank record when empty).
    const long count = recCount();
    if (count == 0 || !loadRecord(1)) record_.assign(layout_.recordLength, ' ');
    auto sample = key->value(*this);
    if (!sample) return sample.error();
    int size = 0, decimals = 0;
    switch (sample->type()) {
    case ValueType::Text:
    case ValueType::Memo: {
        size = std::max<int>(1, static_cast<int>(sample->text().size()));
        break;
    }
    case ValueType::Number: {
        const int pos = fieldPos(keyText);
        if (pos > 0 && structure()[static_cast<std::size_t>(pos - 1)].type == 'N') {
            size = structure()[static_cast<std::size_t>(pos - 1)].width;
            decimals = structure()[static_cast<std::size_t>(pos - 1)].decimals;
        } else {
            size = 19;
            decimals = 6;
        }
        break;
    }
    case ValueType::Date:
        size = 8;
        break;
    case ValueType::Logical:
        size = 1;
        break;
    default:
        return Error{"the key '" + std::string(keyText) +
                     "' is not a text, number, date or logical"};
    }
    if (size > kMaxKeySize)
        return Error{"the key '" + std::string(keyText) + "' is longer than " +
                     std::to_string(kMaxKeySize) + " bytes"};
    auto made = NtxFile::create(file, key->text(), size, decimals, options.descending,
                                condition->text(), !options.temporary);
    if (!made) return made.error();
    NtxFile& ntx = **made;
    if (!options.temporary && !nameNewIndex(ntx)) return Error{error_};
    ntx.setCaching(true);
    // A new file that no one uses yet is written whole or not at all by its maker.
    ntx.setJournaled(false);
    auto addCurrent = [&]() -> Result<void> {
        if (!condition->holds(*this)) return {};
        auto k = key->key(*this, size, decimals);
        if (!k) return k.error();
        return ntx.insert(*k, static_cast<std::uint32_t>(recNo_));
    };
    if (whileCondition->text().empty()) {
        for (long r = 1; r <= count; ++r) {
            if (!loadRecord(r)) {
                if (noData_) continue;
                return Error{"record " + std::to_string(r) + " cannot be read"};
            }
            auto added = addCurrent();
            if (!added) return added;
        }
        auto flushed = ntx.flush();
        if (!flushed) return flushed;
    } else {
        // From the current record on, in the active order, while the condition holds.
        if (savedEof || !loadRecord(savedRecord)) return {};
        cursorValid_ = false;
        while (!eof_ && whileCondition->holds(*this)) {
            auto added = addCurrent();
            if (!added) return added;
            const auto relations = std::move(relations_);
            relations_.clear();
            skip(1);
            relations_ = relations;
        }
        auto flushed = ntx.flush();
        if (!flushed) return flushed;
    }
    return {};
}

bool WorkArea::setRelation(int childArea, std::string_view keyText) {
    error_.clear();
    if (childArea == number_ || !area(childArea))
        return fail("there is no area " + std::to_string(childArea) + " to relate to");
    auto key = Expression::compile(keyText, *this);
    if (!key) return fail(key.error().message);
    Relation r;
    r.child = childArea;
    r.key = std::move(*key);
    relations_.push_back(std::move(r));
    syncRelations();
    return true;
}

bool WorkArea::setRelation(int childArea, Block key) {
    error_.clear();
    if (childArea == number_ || !area(childArea) || !key)
        return fail("there is no area " + std::to_string(childArea) + " to relate to");
    Relation r;
    r.child = childArea;
    r.block = std::move(key);
    relations_.push_back(std::move(r));
    syncRelations();
    return true;
}

void WorkArea::clearRelations() {
    relations_.clear();
}

void WorkArea::syncRelations() {
    static int depth = 0;
    if (relations_.empty() || depth > 16) return;
    ++depth;
    for (const auto& rel : relations_) {
        WorkArea* child = area(rel.child);
        if (!child || child == this) continue;
        if (eof_) {
            child->goTo(0);
            continue;
        }
        Result<Value> key = Value();
        if (rel.block) {
            EvaluationScope scope(*this);
            key = rel.block({});
        } else {
            key = rel.key.value(*this);
        }
        if (!key)
            child->goTo(0);
        else
            child->seek(*key, false);
    }
    --depth;
}

Result<long> WorkArea::appendFrom(std::string_view path, std::string_view conditionText) {
    error_.clear();
    if (readOnly_) return Error{"the table " + path_ + " is open read-only"};
    auto opened = WorkArea::open(0, path, "", false, true);
    if (!opened) return opened.error();
    return appendFrom(**opened, conditionText);
}

Result<long> WorkArea::appendFrom(WorkArea& source, std::string_view conditionText) {
    error_.clear();
    if (readOnly_) return Error{"the table " + path_ + " is open read-only"};
    if (&source == this) return Error{"a table cannot be appended to itself"};
    if (!settleTable()) return Error{error_};
    if (!source.settleTable()) return Error{source.error_};
    const long sourceRecord = source.recNo_;
    const bool sourceEof = source.eof_;
    struct Restore {
        WorkArea& a;
        long record;
        bool eof;
        ~Restore() {
            if (eof || !a.loadRecord(record)) a.setPhantom();
        }
    } restore{source, sourceRecord, sourceEof};
    auto condition = Expression::compile(conditionText, source);
    if (!condition) return condition.error();
    std::vector<int> from(layout_.fields.size(), 0);
    for (std::size_t i = 0; i < layout_.fields.size(); ++i)
        from[i] = source.fieldPos(layout_.fields[i].name);

    if (!beginWrites()) return Error{error_};
    long appended = 0;
    {
        // The table stays locked for the whole copy, and free again before the relations move.
        if (!updateLock(LockKind::Write)) return Error{"the table cannot be locked for the append"};
        struct Unlock {
            WorkArea* a;
            ~Unlock() { a->updateUnlock(); }
        } unlock{this};

        // The memo texts go to the end of the memo file one after the other; its header learns
        // the next free block once, at the end.
        MemoAppender memos(dbt_.fd());
        const long count = source.recCount();
        for (long r = 1; r <= count; ++r) {
            if (!source.loadRecord(r)) {
                if (source.noData_) continue;
                return Error{"record " + std::to_string(r) + " of " + source.path() +
                             " cannot be read"};
            }
            if (source.deleted() || !condition->holds(source)) continue;
            std::string bytes(layout_.recordLength, ' ');
            for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
                if (from[i] == 0) continue;
                const auto& f = layout_.fields[i];
                const char fromType =
                    source.structure()[static_cast<std::size_t>(from[i] - 1)].type;
                // The record was loaded just now: its fields are not read again one by one.
                auto value = source.readAsLoaded(from[i]);
                if (!value) return Error{source.path() + ": " + value.error().message};
                std::string text;
                if (f.type == 'M') {
                    if (!value->isTextOrMemo()) continue;
                    auto block = memos.append(value->text());
                    if (!block) return Error{"memo field " + f.name + ": " + block.error().message};
                    text = memoFieldText(*block);
                } else if (fromType == 'N' && f.type == 'N' && value->isNumber()) {
                    // A number too wide for the new field leaves it blank rather than wrong.
                    if (!encodeField(f, *value, text)) continue;
                } else if (fromType == 'M' && f.type == 'C') {
                    encodeField(f, *value, text);
                } else if (fromType == f.type) {
                    if (!encodeField(f, *value, text)) continue;
                } else {
                    continue;
                }
                std::memcpy(bytes.data() + layout_.offsets[i], text.data(), text.size());
            }
            auto added = appendRecord(bytes);
            if (!added) return added.error();
            // Written at once (the lock let go writes it).
            if (!exclusive_ && !unlockRecord(*added)) return Error{error_};
            ++appended;
        }
        auto header = memos.finish();
        if (!header) return header.error();
    }
    syncRelations();
    return appended;
}

Result<void> WorkArea::zap() {
    error_.clear();
    if (!exclusive_ || readOnly_)
        return Error{"the table " + path_ + " must be open exclusively to be emptied"};
    // A change under way goes with the records.
    if (change_.open) {
        change_ = Change{};
        changeEnded();
    }
    if (!beginWrites()) return Error{error_};
    recordDirty_ = headerDirty_ = false;
    pending_.clear();
    blocks_.clear();
    // The count of no record on the disk first: the end-of-file byte written where the first
    // record starts must not reach it while the file still holds and counts its records.
    const char eofByte = '\x1a';
    if (!writeRecordCount(dbf_.fd(), 0, today()) || !syncFile(dbf_.fd()) ||
        !truncateFile(dbf_.fd(), layout_.headerLength) ||
        !writeAt(dbf_.fd(), &eofByte, 1, layout_.headerLength))
        return Error{"the table " + path_ + " cannot be emptied"};
    layout_.recordCount = 0;
    diskCount_ = 0;
    for (auto& ix : indexes_) {
        const NtxHeader h = ix.file->header();
        const std::string file = ix.file->path();
        ix.file.reset();
        auto made =
            NtxFile::create(file, h.keyText, h.keySize, h.keyDecimals, h.descending, h.forText);
        if (!made) return made.error();
        ix.id = fileId((*made)->fd());
        (*made)->setCaching(true);
        ix.file = std::move(*made);
        // The new file names this machine from its first write: its name goes with the
        // period's end like the others'.
        if (!nameNewIndex(*ix.file)) return Error{error_};
    }
    if (dbt_.valid()) {
        // The table and its indexes are empty on the disk before the memo file loses its texts:
        // no cut leaves records that point at texts gone.
        std::vector<int> fds{dbf_.fd()};
        for (auto& ix : indexes_) {
            if (auto flushed = ix.file->flush(); !flushed) return flushed.error();
            fds.push_back(ix.file->fd());
        }
        if (!syncFiles(fds))
            return Error{"the table " + path_ + " could not be written to the disk"};
        // A fresh header over the old one, then the file cut back to it, and both flushed:
        // whatever a cut keeps of the two, the file starts with a header (the old one or the new).
        const std::string empty = emptyMemoFile();
        if (!writeAt(dbt_.fd(), empty.data(), empty.size(), 0) ||
            !truncateFile(dbt_.fd(), static_cast<off_t>(empty.size())) || !syncFile(dbt_.fd()))
            return Error{"the memo file " + memoPath_ + " cannot be emptied"};
    }
    setPhantom();
    bof_ = true;
    return {};
}

} // namespace vorlap::table
