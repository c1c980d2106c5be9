// The table engine beside SQLite doing the same work in the same run: appending 100,000
// records to a table with one index, 100,000 random key seeks, and a full ordered scan.
// SQLite gets one table with one index, its appends in one transaction and its seeks in one
// read transaction, as its users write them, and a page cache as large as the engine's caches
// can grow. The engine runs on exclusive areas (the way a single user holds a table) and, for
// the appends, also on shared areas, where every record takes its locks. A shared append of a
// blank record and its three fields makes about 27 system calls (6 lock calls, fresh reads of
// the record count, the index header and the index pages, and the writes), since nothing read
// may be kept from one call to the next; SQLite's appends in one transaction make none.
//
// The peer of the shared appends is SQLite with one transaction per appended row (autocommit),
// each row visible to another process as soon as its statement returns, once with the rollback
// journal and once with the write-ahead log. Both run with synchronous=OFF: the engine does not
// flush each append to the disk either, so neither side waits for the disk. The one-transaction
// run stays as the peer of the exclusive appends.
#include "platform/table/workarea.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;
using namespace vorlap::table;

constexpr int kRecords = 100000;

struct Folder {
    fs::path path;
    Folder() {
        char name[] = "/tmp/vorlap-bench-table-XXXXXX";
        path = ::mkdtemp(name) ? fs::path(name) : fs::temp_directory_path();
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& n) const { return (path / n).string(); }
};

// Codes in random order, every one distinct.
const std::vector<std::string>& codes() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v;
        v.reserve(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "K%09d", (i * 7919 + 13) % 1000003);
            v.push_back(buf);
        }
        std::shuffle(v.begin(), v.end(), std::mt19937(42));
        return v;
    }();
    return all;
}

std::string nameOf(int i) {
    return "Examinador n\xfamero " + std::to_string(i);
}

// Engine ---------------------------------------------------------------------------------

bool engineAppend(const Folder& f, bool exclusive) {
    closeAllAreas();
    fs::remove(f.file("t.dbf"));
    fs::remove(f.file("t.ntx"));
    if (!createTable(f.file("t"),
                     {{"CODE", 'C', 10, 0}, {"NAME", 'C', 30, 0}, {"QTY", 'N', 10, 2}}))
        return false;
    selectArea(1);
    if (!useTable(f.file("t"), "", exclusive)) return false;
    WorkArea* a = currentArea();
    if (!a->createIndex(f.file("t"), "CODE") || a->openIndex(f.file("t")) != IndexStatus::Ok)
        return false;
    const auto& c = codes();
    for (int i = 0; i < kRecords; ++i) {
        if (!a->appendBlank() || !a->fieldPut(1, Value(c[static_cast<std::size_t>(i)])) ||
            !a->fieldPut(2, Value(nameOf(i))) || !a->fieldPut(3, Value(i * 0.25)))
            return false;
        a->unlockAll();
    }
    return a->commit();
}

void BM_EngineAppend(benchmark::State& state) {
    Folder f;
    for (auto _ : state)
        if (!engineAppend(f, state.range(0) != 0)) state.SkipWithError("append failed");
    closeAllAreas();
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_EngineAppend)->Arg(1)->Arg(0)->ArgName("exclusive")->Unit(benchmark::kMillisecond);

struct EngineTable {
    Folder folder;
    EngineTable() { engineAppend(folder, true); }
};

EngineTable& engineTable() {
    static EngineTable t;
    return t;
}

void BM_EngineSeek(benchmark::State& state) {
    engineTable();
    WorkArea* a = area(1);
    std::mt19937 rng(7);
    const auto& c = codes();
    long found = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRecords; ++i) {
            if (a->seek(std::string_view(c[rng() % c.size()]))) {
                benchmark::DoNotOptimize(a->rawField(2));
                ++found;
            }
        }
    }
    if (found != static_cast<long>(state.iterations()) * kRecords)
        state.SkipWithError("a seek missed");
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_EngineSeek)->Unit(benchmark::kMillisecond);

void BM_EngineScan(benchmark::State& state) {
    engineTable();
    WorkArea* a = area(1);
    for (auto _ : state) {
        long n = 0;
        for (a->goTop(); !a->eof(); a->skip()) {
            benchmark::DoNotOptimize(a->rawField(1));
            benchmark::DoNotOptimize(a->rawField(2));
            ++n;
        }
        if (n != kRecords) state.SkipWithError("the scan missed records");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_EngineScan)->Unit(benchmark::kMillisecond);

// SQLite ---------------------------------------------------------------------------------

struct Db {
    sqlite3* db = nullptr;
    explicit Db(const std::string& path) {
        sqlite3_open(path.c_str(), &db);
        // A page cache of the size the engine's caches reach (16 MB).
        exec("PRAGMA cache_size = -16000");
    }
    ~Db() { sqlite3_close(db); }
    bool exec(const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
};

// How the SQLite appends commit their rows.
enum class Commit {
    Once,          // all rows in one transaction
    PerRowJournal, // autocommit, rollback journal, synchronous=OFF
    PerRowWal,     // autocommit, write-ahead log, synchronous=OFF
};

bool sqliteAppend(const Folder& f, Commit commit = Commit::Once) {
    fs::remove(f.file("t.db"));
    fs::remove(f.file("t.db-journal"));
    fs::remove(f.file("t.db-wal"));
    fs::remove(f.file("t.db-shm"));
    Db d(f.file("t.db"));
    if (commit == Commit::PerRowWal && !d.exec("PRAGMA journal_mode = WAL")) return false;
    if (commit != Commit::Once && !d.exec("PRAGMA synchronous = OFF")) return false;
    if (!d.exec("CREATE TABLE t(code TEXT, name TEXT, qty REAL)") ||
        !d.exec("CREATE INDEX t_code ON t(code)"))
        return false;
    if (commit == Commit::Once && !d.exec("BEGIN")) return false;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(d.db, "INSERT INTO t VALUES(?,?,?)", -1, &st, nullptr);
    const auto& c = codes();
    for (int i = 0; i < kRecords; ++i) {
        const std::string name = nameOf(i);
        sqlite3_bind_text(st, 1, c[static_cast<std::size_t>(i)].c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 3, i * 0.25);
        if (sqlite3_step(st) != SQLITE_DONE) return false;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return commit != Commit::Once || d.exec("COMMIT");
}

void BM_SqliteAppend(benchmark::State& state) {
    Folder f;
    for (auto _ : state)
        if (!sqliteAppend(f)) state.SkipWithError("insert failed");
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SqliteAppend)->Unit(benchmark::kMillisecond);

// One transaction per row: 0 with the rollback journal, 1 with the write-ahead log.
void BM_SqliteAppendPerRow(benchmark::State& state) {
    Folder f;
    const Commit commit = state.range(0) != 0 ? Commit::PerRowWal : Commit::PerRowJournal;
    for (auto _ : state)
        if (!sqliteAppend(f, commit)) state.SkipWithError("insert failed");
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SqliteAppendPerRow)->Arg(0)->Arg(1)->ArgName("wal")->Unit(benchmark::kMillisecond);

struct SqliteTable {
    Folder folder;
    std::unique_ptr<Db> db;
    SqliteTable() {
        sqliteAppend(folder);
        db = std::make_unique<Db>(folder.file("t.db"));
    }
};

SqliteTable& sqliteTable() {
    static SqliteTable t;
    return t;
}

void BM_SqliteSeek(benchmark::State& state) {
    sqlite3* db = sqliteTable().db->db;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT code, name, qty FROM t WHERE code = ?", -1, &st, nullptr);
    std::mt19937 rng(7);
    const auto& c = codes();
    long found = 0;
    // One read transaction around the seeks, as the engine's exclusive area holds its lock.
    sqliteTable().db->exec("BEGIN");
    for (auto _ : state) {
        for (int i = 0; i < kRecords; ++i) {
            sqlite3_bind_text(st, 1, c[rng() % c.size()].c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
                ++found;
            }
            sqlite3_reset(st);
        }
    }
    sqliteTable().db->exec("COMMIT");
    sqlite3_finalize(st);
    if (found != static_cast<long>(state.iterations()) * kRecords)
        state.SkipWithError("a seek missed");
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SqliteSeek)->Unit(benchmark::kMillisecond);

void BM_SqliteScan(benchmark::State& state) {
    sqlite3* db = sqliteTable().db->db;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT code, name, qty FROM t ORDER BY code", -1, &st, nullptr);
    for (auto _ : state) {
        long n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
            ++n;
        }
        sqlite3_reset(st);
        if (n != kRecords) state.SkipWithError("the scan missed records");
    }
    sqlite3_finalize(st);
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SqliteScan)->Unit(benchmark::kMillisecond);

} // namespace
