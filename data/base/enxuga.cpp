// The operations of a table object that delete or replace its files: creating and deleting
// index files, emptying the table and rebuilding it by copy. Each holds the table's exclusive
// opening for as long as it changes files, so no other area or program copy has the table open
// and writes into a file about to vanish.
//
// Rebuilding by copy, for a table N:
//   1. N.dbf is opened exclusively and held to the end.
//   2. The new table is made under the first name Tmp<k>.dbf whose .dbf and .dbt are both free
//      (created exclusively, so two program copies never take the same one), held exclusively
//      from its creation to the end; the live records are appended into it (not those that
//      the old header counts and that never reached the disk: their bytes are all NUL). So a
//      Tmp pair whose table nobody holds is left over from a rebuild that never ended
//      (limpaSobrasEnxuga).
//   3. The copy is checked: no write error, as many records as the old table has live whole
//      ones, and everything written through to the disk. Otherwise the Tmp files are removed
//      and the old table is untouched.
//   4. The new memo file becomes N.dtn, then the new table N.dbn: from then on the pair is
//      committed. The new memo takes the old one's place (or the old one is removed when the
//      new structure has none), the index files and the lock file (whose slots named the old
//      record numbers) are deleted, and last N.dbn takes N.dbf's place; the old table's journal
//      N.dbj goes after it (unless a live writer still names it).
// A program copy that ends anywhere leaves either the old pair whole (no N.dbn: a leftover
// N.dtn is removed) or a committed pair, which the next opening puts in place by step 4.

#include "data/base/internos.h"
#include "data/base/shareddbf.h"
#include "platform/table/dbf.h"
#include "platform/table/fileio.h"
#include "platform/table/ntx.h"
#include "platform/table/tablejournal.h"
#include "platform/table/workarea.h"
#include "support/files.h"
#include "support/nativefiles.h"
#include "support/text1252.h"
#include "support/textutil.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>

namespace vorlap {

namespace {

// The listings of the folders while a VistaPastas lives: the names of each folder looked at,
// and when they were read. A listing serves for kVistaDura only: a look it answers is never
// older than that, whatever the burst waits for in between (a message to the user).
constexpr std::chrono::milliseconds kVistaDura{50};

struct Listagem {
    std::chrono::steady_clock::time_point lida;
    std::set<std::string> nomes;
};

struct Vistas {
    int vivas = 0;
    std::map<std::string, Listagem> pastas;
};

Vistas& vistas() {
    static Vistas v;
    return v;
}

// The folder's names, listed at the first look (again once the listing is too old); null when
// the folder cannot be listed whole.
const std::set<std::string>* listagem(const std::string& folder) {
    auto& pastas = vistas().pastas;
    const auto agora = std::chrono::steady_clock::now();
    if (const auto it = pastas.find(folder); it != pastas.end()) {
        if (agora - it->second.lida <= kVistaDura) return &it->second.nomes;
        pastas.erase(it);
    }
    Listagem l{agora, {}};
    std::error_code ec;
    for (std::filesystem::directory_iterator it(nativePath(folder), ec), end; !ec && it != end;
         it.increment(ec))
        l.nomes.insert(fromPath(it->path().filename()));
    if (ec) return nullptr;
    return &pastas.emplace(folder, std::move(l)).first->second.nomes;
}

} // namespace

SHAREDDBF::VistaPastas::VistaPastas() {
    ++vistas().vivas;
}

SHAREDDBF::VistaPastas::~VistaPastas() {
    if (--vistas().vivas == 0) vistas().pastas.clear();
}

bool SHAREDDBF::temEncenado(std::string_view extension) const {
    // The staged names are this program's own, always written as they are here.
    const std::string name = CREMOVEEXT(cNome) + std::string(extension);
    if (vistas().vivas > 0)
        if (const auto* names = listagem(cDir); names && !names->contains(name)) return false;
    return table::fileExists(CCONCATDIR(cDir, name));
}

// An exclusive area on a table for one operation, selected while it lasts; the area is closed
// and the caller's area selected again when it ends.
struct SHAREDDBF::Exclusiva {
    int saved = table::selectedArea();
    int n = 0;
    // The object's own kept areas are closed first: they would hold the table shared.
    Exclusiva(SHAREDDBF& owner, const std::string& path) {
        owner.fechaGuardadas();
        const int free = table::lowestFreeArea();
        if (free > 0 && table::selectArea(free) &&
            table::useTable(path, "AREA_" + std::to_string(free), true, false))
            n = free;
        else
            table::selectArea(saved);
    }
    // A new table, created in the area and held from its creation.
    Exclusiva(const std::string& path, const std::vector<table::FieldDef>& structure) {
        const int free = table::lowestFreeArea();
        if (free > 0 && table::selectArea(free) &&
            table::useNewTable(path, structure, "AREA_" + std::to_string(free)))
            n = free;
        else
            table::selectArea(saved);
    }
    ~Exclusiva() {
        if (n > 0) table::closeArea(n);
        table::selectArea(saved);
    }
    Exclusiva(const Exclusiva&) = delete;
    Exclusiva& operator=(const Exclusiva&) = delete;
    table::WorkArea* area() const { return table::area(n); }
};

namespace {

bool temMemo(const std::vector<table::FieldDef>& structure) {
    for (const auto& f : structure)
        if (f.type == 'M') return true;
    return false;
}

// The exclusive hold of a file that is not opened as a table (a committed new table under
// its passing name): the lock the table engine's exclusive opening takes.
table::FileHandle retem(const std::string& path) {
    table::FileHandle fd(table::openFile(path, table::OpenMode::ReadWrite));
    if (!fd.valid() ||
        !table::lockByte(fd.fd(), table::kOpenLockByte, table::LockKind::Write, false) ||
        !table::sameFile(fd.fd(), path))
        return {};
    return fd;
}

void removeSeExiste(const std::string& path) {
    if (table::fileExists(path)) table::removeFile(path);
}

// The runs of records, first and last, that the table file's header counts and whose bytes are
// all NUL: records that never reached the disk (the header did, and a power cut came before
// them). None when the file cannot be read.
std::vector<std::pair<long, long>> registrosNulos(const std::string& path) {
    std::vector<std::pair<long, long>> runs;
    const table::FileHandle fd(table::openFile(path, table::OpenMode::Read));
    if (!fd.valid()) return runs;
    const auto layout = table::readLayout(fd.fd());
    if (!layout || layout->recordLength == 0) return runs;
    const long count = static_cast<long>(layout->headerCount);
    const std::size_t header = layout->headerLength, length = layout->recordLength;
    const long perBlock = static_cast<long>(std::max<std::size_t>(1, table::kBlockBytes / length));
    std::string block;
    for (long first = 1; first <= count; first += perBlock) {
        const long n = std::min(perBlock, count - first + 1);
        block.resize(static_cast<std::size_t>(n) * length);
        const long long got = table::readSome(
            fd.fd(), block.data(), block.size(),
            static_cast<off_t>(header + static_cast<std::size_t>(first - 1) * length));
        if (got < 0) return {};
        // Bytes beyond the end of the file never reached it either.
        std::fill(block.begin() + got, block.end(), '\0');
        for (long i = 0; i < n; ++i) {
            const std::size_t at = static_cast<std::size_t>(i) * length;
            if (block.find_first_not_of('\0', at) < at + length) continue;
            const long r = first + i;
            if (!runs.empty() && runs.back().second == r - 1)
                runs.back().second = r;
            else
                runs.emplace_back(r, r);
        }
    }
    return runs;
}

// The condition of a copy that leaves those records out.
std::string semNulos(const std::vector<std::pair<long, long>>& runs) {
    std::string condition;
    for (const auto& [from, to] : runs)
        condition += std::string(condition.empty() ? "" : " .AND. ") + "(RECNO() < " +
                     std::to_string(from) + " .OR. RECNO() > " + std::to_string(to) + ")";
    return condition;
}

} // namespace

bool SHAREDDBF::mataNtxRetido() {
    for (const auto& name : acNomeNtx) {
        const std::string file = table::resolveCase(CCONCATDIR(cDir, name));
        if (table::fileExists(file) && !table::removeFile(file)) return false;
        // The index's journal means nothing without it.
        const std::string journal = table::indexJournalName(file);
        if (table::fileExists(journal) && !table::removeFile(journal)) return false;
    }
    const std::string locks = cArqTrava();
    if (table::fileExists(locks) && !table::removeFile(locks)) return false;
    return true;
}

bool SHAREDDBF::lMataNtx() {
    if (!recuperaTroca()) return false;
    Exclusiva hold(*this, cArqTabela());
    if (hold.n == 0) return false;
    return mataNtxRetido();
}

bool SHAREDDBF::lIndexa() {
    if (acNomeNtx.empty()) return true;
    if (!recuperaTroca()) return false;
    return indexa();
}

bool SHAREDDBF::indexa() {
    if (acNomeNtx.empty()) return true;
    // With every index in place and sound there is nothing to create, and holding the table
    // exclusively only to find that out would refuse another program copy's opening in the
    // meantime. An index found damaged since is built again here, as the integrity pass does,
    // once no other copy has the table open; until then it is used as it is. One opening of
    // each file answers both questions.
    bool falta = false;
    std::vector<std::string> danificados;
    for (const auto& name : acNomeNtx) {
        std::string file;
        switch (table::indexFileState(CCONCATDIR(cDir, name), &file)) {
        case table::IndexFileState::Missing:
            falta = true;
            break;
        case table::IndexFileState::WantsRebuild:
        case table::IndexFileState::Torn:
            danificados.push_back(file);
            break;
        case table::IndexFileState::Sound:
            break;
        }
    }
    if (!falta && danificados.empty()) return true;
    Exclusiva hold(*this, cArqTabela());
    if (hold.n == 0) return false;
    // Held alone, each file is looked at again: the mark seen before the hold may have been
    // another copy's change under way, ended since (that copy then closed the table), and such
    // an index is sound. An index torn by a change broken off (its mark is no other copy's
    // now), or one that cannot be read, is built again before anything reads it, and the user
    // told.
    std::vector<std::pair<std::string, table::IndexDamage>> refeitos;
    std::vector<std::string> refazer;
    for (const std::string& file : danificados) {
        switch (table::indexFileState(file)) {
        case table::IndexFileState::Sound:
            continue;
        case table::IndexFileState::Missing:
            falta = true;
            continue;
        case table::IndexFileState::Torn:
            refeitos.emplace_back(file, table::IndexDamage::Torn);
            break;
        case table::IndexFileState::WantsRebuild:
            if (!table::NtxFile::open(file, true))
                refeitos.emplace_back(file, table::IndexDamage::Unreadable);
            break;
        }
        refazer.push_back(file);
    }
    if (!falta && refazer.empty()) return true;
    for (const std::string& file : refazer) {
        const std::string journal = table::indexJournalName(file);
        if (table::fileExists(journal)) table::removeFile(journal);
        if (!table::removeFile(file)) return false;
    }
    criaIndices(hold.n);
    for (const auto& [file, dano] : refeitos)
        table::reportIndexRebuilt(file, dano);
    return true;
}

bool SHAREDDBF::lReindexa() {
    if (!recuperaTroca()) return false;
    // Records that never reached the disk are no data to index: the table is rebuilt without
    // them first, so that it counts its whole records only.
    if (!registrosNulos(cArqTabela()).empty() && !lEnxuga()) return false;
    Exclusiva hold(*this, cArqTabela());
    if (hold.n == 0) return false;
    if (!mataNtxRetido()) return false;
    return criaIndices(hold.n);
}

bool SHAREDDBF::lZap() {
    if (!recuperaTroca()) return false;
    Exclusiva hold(*this, cArqTabela());
    if (hold.n == 0) return false;
    // Through the declared indexes, which are emptied with the table.
    table::WorkArea* a = hold.area();
    for (const auto& name : acNomeNtx)
        a->openIndex(CCONCATDIR(cDir, name));
    return static_cast<bool>(a->zap());
}

// Step 4 of the rebuild, from wherever it stopped: the staged memo (when there is one) takes
// the old memo's place, the index and lock files go, and last the staged table takes the old
// table's place, so that until then the staged pair stays to be finished. The caller holds the
// old table and the staged one exclusively.
bool SHAREDDBF::poeNoLugar(const std::string& tablePath, const std::string& staged,
                           const std::string& stagedMemo, bool newHasMemo) {
    // Each step reaches the disk before the next one, so that no crash finds a later step done
    // and an earlier one undone.
    const std::string oldMemo = table::memoFileName(tablePath);
    if (!table::syncFolder(cDir)) return false;
    if (table::fileExists(stagedMemo)) {
        if (!table::renameFile(stagedMemo, oldMemo) || !table::syncFolder(cDir)) return false;
    } else if (!newHasMemo && table::fileExists(oldMemo)) {
        if (!table::removeFile(oldMemo) || !table::syncFolder(cDir)) return false;
    }
    if (!mataNtxRetido() || !table::syncFolder(cDir) || !table::renameFile(staged, tablePath) ||
        !table::syncFolder(cDir))
        return false;
    // The old table's journal: the table was held alone, so its writers are gone, and the new
    // table takes a birth number of its own. One that a writer still names stays.
    const table::FileHandle novo(table::openFile(tablePath, table::OpenMode::ReadWrite));
    if (novo.valid()) (void)table::retireTableJournal(tablePath, novo.fd());
    return true;
}

bool SHAREDDBF::recuperaTroca(bool memoSo) {
    const std::string staged = cArqLado(".dbn");
    const std::string stagedMemo = cArqLado(".dtn");
    const bool committed = temEncenado(".dbn");
    if (!committed && (!memoSo || !temEncenado(".dtn"))) return true;
    const std::string path = cArqTabela();
    const bool hasTable = table::fileExists(path);
    // Held as the engine's exclusive opening holds it, without opening the table, whose memo
    // may already be gone.
    const table::FileHandle old = hasTable ? retem(path) : table::FileHandle();
    if (hasTable && !old.valid()) return false; // in use: its rebuild may be running right now
    if (!committed) {
        // A memo staged by a rebuild that never committed.
        table::removeFile(stagedMemo);
        return true;
    }
    const table::FileHandle hold = retem(staged);
    if (!hold.valid()) return false;
    auto structure = table::readStructure(staged);
    if (!structure) return false;
    return poeNoLugar(hasTable ? path : CCONCATDIR(cDir, cNome), staged, stagedMemo,
                      temMemo(*structure));
}

bool SHAREDDBF::lEnxuga(std::optional<std::vector<table::FieldDef>> structure) {
    if (!recuperaTroca()) return false;
    const std::string path = cArqTabela();
    Exclusiva old(*this, path);
    if (old.n == 0) return false;
    table::WorkArea* from = old.area();
    const std::vector<table::FieldDef> target = structure ? *structure : from->structure();

    // The new table under the first free passing name, held from its creation.
    std::string tmp, tmpMemo;
    std::optional<Exclusiva> fresh;
    for (int k = 1; k <= 9999 && !fresh; ++k) {
        tmp = CCONCATDIR(cDir, "Tmp" + std::to_string(k) + ".dbf");
        tmpMemo = CCONCATDIR(cDir, "Tmp" + std::to_string(k) + ".dbt");
        if (table::fileExists(table::resolveCase(tmp)) ||
            table::fileExists(table::resolveCase(tmpMemo)))
            continue;
        fresh.emplace(tmp, target);
        if (fresh->n > 0) break;
        fresh.reset();
        // Taken meanwhile by another program copy: the next name; any other failure ends here.
        if (!table::fileExists(tmp)) return false;
    }
    if (!fresh) return false;
    const bool newHasMemo = temMemo(target);
    auto discard = [&] {
        removeSeExiste(tmp);
        if (newHasMemo) removeSeExiste(tmpMemo);
        removeSeExiste(table::tableJournalName(tmp));
        return false;
    };

    {
        table::WorkArea* to = fresh->area();
        // Records that the header counts and that never reached the disk (their bytes all NUL)
        // are no data: the copy leaves them out, and counts its whole records only.
        const auto nulos = registrosNulos(path);
        const auto whole = [&nulos](long r) {
            return std::none_of(nulos.begin(), nulos.end(),
                                [r](const auto& run) { return r >= run.first && r <= run.second; });
        };
        dados::processaMensagens();
        auto copied = to->appendFrom(*from, semNulos(nulos));
        dados::processaMensagens();
        long live = 0;
        bool readable = true;
        const long count = from->recCount();
        for (long r = 1; r <= count && readable; ++r) {
            if (!whole(r)) continue;
            readable = from->goTo(r);
            if (readable && !from->deleted()) ++live;
        }
        const bool inteira =
            copied && readable && *copied == live && to->commit() && to->recCount() == live;
        if (!inteira) {
            table::closeArea(fresh->n);
            fresh->n = 0;
            return discard();
        }

        // Commit: the staged pair under this table's own names (which the listings taken
        // before do not hold).
        const std::string staged = cArqLado(".dbn");
        const std::string stagedMemo = cArqLado(".dtn");
        vistas().pastas.clear();
        if (newHasMemo && !table::renameFile(tmpMemo, stagedMemo)) {
            table::closeArea(fresh->n);
            fresh->n = 0;
            return discard();
        }
        if (!table::syncFolder(cDir) || !table::renameFile(tmp, staged)) {
            if (newHasMemo) removeSeExiste(stagedMemo);
            table::closeArea(fresh->n);
            fresh->n = 0;
            return discard();
        }
        // Committed. Whatever fails from here on, the next opening finishes it.
        return poeNoLugar(path, staged, stagedMemo, newHasMemo);
    }
}

bool lNomeCopiaEnxuga(const std::string& fileName) {
    const std::string name = CMAIUSCULAS(fileName);
    if (name.size() < 8 || name.compare(0, 3, "TMP") != 0) return false;
    const std::string ext = name.substr(name.size() - 4);
    if (ext != ".DBF" && ext != ".DBT" && ext != ".DBJ") return false;
    const std::string number = name.substr(3, name.size() - 7);
    return number.find_first_not_of("0123456789") == std::string::npos;
}

int limpaSobrasEnxuga(const std::string& folder) {
    std::vector<std::string> tables, memos;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(nativePath(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = fromPath(it->path().filename());
        if (!lNomeCopiaEnxuga(name) || !it->is_regular_file(ec)) continue;
        (CMAIUSCULAS(name).ends_with(".DBF") ? tables : memos).push_back(CCONCATDIR(folder, name));
    }
    int removed = 0;
    for (const std::string& path : tables) {
        // Held while its pair goes, so that no rebuild starting meanwhile can take the name.
        const table::FileHandle hold = retem(path);
        if (!hold.valid()) continue; // a live rebuild's
        const std::string memo = table::memoFileName(path);
        if (table::fileExists(memo) && table::removeFile(memo)) ++removed;
        // Its journal, which only its table's writes need.
        const std::string journal = table::tableJournalName(path);
        if (table::fileExists(journal)) table::removeFile(journal);
        if (table::removeFile(path)) ++removed;
    }
    for (const std::string& path : memos) {
        if (!table::fileExists(path) || table::fileExists(table::tableFileName(CREMOVEEXT(path))))
            continue;
        if (table::removeFile(path)) ++removed;
    }
    if (removed > 0) table::syncFolder(folder);
    return removed;
}

} // namespace vorlap
