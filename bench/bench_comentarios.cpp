// The comment tables beside the raw engine doing the same work in the same run:
// saving a 600-character comment into a table of 10,000 (COMREXDBF::lValidaGrava: validation,
// the slot in the lock file, the engine lock, the ten fields with three enciphered memo texts
// to fresh blocks, commit, release, notification) beside a loop that writes the same ten
// fields under the engine's record lock and commits, and beside SQLite updating the same ten
// columns of the same rows of a table of 10,000 with the same four keys, one transaction per
// save, with the rollback journal and synchronous=FULL (each save on the disk before it
// returns, as ours); and ImportaREX of 10,000 individual comments into an empty table of
// depurated comments beside the engine's appendFrom.
#include "data/criterios/critdbf.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "support/textutil.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

// Compares one comment save made through the comment table with the same write done directly on
// the engine and with an SQLite update, and compares importing individual comments into the
// depurated table with a plain appendFrom. Avaliacao gives each benchmark a fresh temporary
// folder, a three-level criteria tree built by hand, a stub scoring object, and 10,000 enciphered
// records for ten examiners of 1,000 each. Every save benchmark targets records 1 to 1,000, which
// all belong to examiner kEx. The SQLite benchmark builds its own table with the same rows,
// columns and four keys.
constexpr int kComentarios = 10000;
// First examiner number; records get kEx to kEx + 9, i.e. 12 through 21.
constexpr int kEx = 12;

// mkdtemp replaces the XXXXXX with a unique name and creates the directory; the destructor removes
// the tree and ignores errors through the error_code overload.
struct Folder {
    fs::path path;
    Folder() {
        char name[] = "/tmp/vorlap-bench-com-XXXXXX";
        path = ::mkdtemp(name) ? fs::path(name) : fs::temp_directory_path();
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Scoring object that answers every query with an empty or neutral value (no texts, no editor, no
// automatic percentage, validation code 0) and hands comment texts back unchanged, so saves
// exercise only the table code.
class Pontuacao : public SISPON {
public:
    std::string cIDgetPerc(int) override { return "MacFat"; }
    std::string cDetPonVazio(int, const std::string&) override { return {}; }
    std::string cTxtPerc(int, const std::string&, double, const std::string&, bool) override {
        return {};
    }
    std::string cTxtPercDet(int, const std::string&, double, const std::string&) override {
        return {};
    }
    EDITORPON* oGetPon(int, JANELA*, const std::string&, double, const std::string&, int,
                       int) override {
        return nullptr;
    }
    std::vector<std::string> acTstPonREX(int, const std::string&, double, const std::string&,
                                         bool&) override {
        return {};
    }
    std::vector<std::string> acTstPonItem(int, const std::string&, double, const std::string&,
                                          bool&) override {
        return {};
    }
    bool lAutoCalcPerc(int, int, const std::string&, double&, std::string&) override {
        return false;
    }
    bool lNecDiscu(const std::string&, double, std::string&) override { return false; }
    int nValidaCom(const std::string&, int, const std::string&, const std::string&, int,
                   bool) override {
        return 0;
    }
    std::string cTextoCom(const std::string&, const std::string& t, const std::string&,
                          bool) override {
        return t;
    }
    int nConjFatores() override { return 0; }
};

// The comment saved, 600 characters.
std::string textoSalvo() {
    return std::string(590, 'x') + " avaliação";
}

// Zero-pads n % 1000 to three digits: 7 gives "007" and 1234 gives "234".
std::string code3(int n) {
    std::string s = std::to_string(n % 1000);
    return std::string(3 - s.size(), '0') + s;
}

struct Avaliacao {
    Folder folder;
    BASEVORLANE base;
    Pontuacao pontuacao;
    std::string texto = textoSalvo();

    Avaliacao() {
        base.Cria();
        auto crit = std::make_unique<CRITDBF>();
        // The tree has one code per level ("1", "1.1", "1.1-1") with code lengths 1, 3 and 5, and
        // no shipped criteria set is read.
        crit->nNivPont = 2;
        crit->nNivMax = 3;
        crit->anTamCod = {1, 3, 5};
        crit->aaCodCrit = {{"1"}, {"1.1"}, {"1.1-1"}};
        crit->aaFlagsPlano = {{1}, {1}, {1}};
        base.oCrit = std::move(crit);
        base.oComRex = std::make_unique<COMREXDBF>();
        // Both comment tables are created in the benchmark's own folder and share the stub scoring
        // object.
        base.oComRex->Cria(&base, folder.path.string(), kEx, &pontuacao);
        base.oComDep = std::make_unique<COMDEPDBF>();
        base.oComDep->Cria(&base, folder.path.string(), kEx, &pontuacao);
        // 10,000 comments of ten examiners written straight through the engine.
        const int area = base.oComRex->nAbre(true);
        table::WorkArea* a = table::area(area);
        for (int i = 0; i < kComentarios; ++i) {
            a->appendBlank();
            a->fieldPut("NUMCAND", Value(-1));
            // NUMEX is kEx + i / 1000, so records 1..1000 belong to examiner 12, 1001..2000 to
            // examiner 13, and so on; CODREX runs 000..999 within each examiner.
            a->fieldPut("NUMEX", Value(kEx + i / 1000));
            a->fieldPut("CODREX", Value(code3(i % 1000)));
            a->fieldPut("CODCRIT", Value(std::string("1.1-1")));
            a->fieldPut("PFOM", Value(1 + i % 4));
            a->fieldPut("TEXTO", Value::memo(CCRIPTO(texto)));
            a->fieldPut("DHATZ", Value(std::string("20260101120000")));
        }
        // A single commit after all 10,000 appends keeps the setup cost out of the way of what is
        // measured.
        a->commit();
        base.oComRex->lFecha(area);
    }
    ~Avaliacao() { base.Fim(); }
};

// Item "1.1" with topic "-1" pairs the level-two code with the suffix of the only level-three
// code, the same code the table rows hold; the sign cycles 1..4.
COMENTARIO comentario(const std::string& texto, int i) {
    COMENTARIO c;
    c.cItem = "1.1";
    c.cTopico = "-1";
    c.nPFOM = 1 + i % 4;
    c.nIndReq = 0;
    c.cTexto = texto;
    c.cAtrib = "ab";
    c.cAssist = "";
    c.cTPV = "nota";
    return c;
}

void BM_Comentario_lValidaGrava(benchmark::State& state) {
    Avaliacao av;
    const int area = av.base.oComRex->nAbre();
    int i = 0;
    // The record is 1 + (i * 7919) % 1000, so i = 0 gives 1 and i = 1 gives 920, scattering saves
    // over examiner 12's thousand records.
    for (auto _ : state) {
        std::string code;
        long rec = 1 + (i * 7919) % 1000; // examiner 12's comments
        int field = 0;
        bool written = false;
        // The save's boolean result is kept alive through DoNotOptimize, and the fields it reports
        // back are discarded.
        benchmark::DoNotOptimize(av.base.oComRex->lValidaGrava(code, comentario(av.texto, i), area,
                                                               rec, field, true, true, written));
        ++i;
    }
    av.base.oComRex->lFecha(area);
}
BENCHMARK(BM_Comentario_lValidaGrava)->Unit(benchmark::kMicrosecond);

void BM_Comentario_RawEngine(benchmark::State& state) {
    Avaliacao av;
    const int area = av.base.oComRex->nAbre();
    table::WorkArea* a = table::area(area);
    int i = 0;
    for (auto _ : state) {
        const long rec = 1 + (i * 7919) % 1000;
        const COMENTARIO c = comentario(av.texto, i);
        // Positions, locks, writes the same ten fields as the save, commits and unlocks, but
        // without validation, the lock-file slot or notification.
        a->goTo(rec);
        a->lockRecord(rec);
        a->fieldPut("CODCRIT", Value(std::string("1.1-1")));
        a->fieldPut("PFOM", Value(c.nPFOM));
        a->fieldPut("INDREQ", Value(c.nIndReq));
        // The three memo texts are enciphered on every write, as the save does.
        a->fieldPut("TEXTO", Value::memo(CCRIPTO(c.cTexto)));
        a->fieldPut("ATRIB", Value(c.cAtrib));
        a->fieldPut("ASSIST", Value::memo(CCRIPTO(c.cAssist)));
        a->fieldPut("CVV", Value(c.lCVV));
        a->fieldPut("TPV", Value::memo(CCRIPTO(c.cTPV)));
        a->fieldPut("DESTAQUE", Value(c.lDestaque));
        a->fieldPut("DHATZ", Value(std::string("20260101120000")));
        benchmark::DoNotOptimize(a->commit());
        a->unlockRecord(rec);
        ++i;
    }
    av.base.oComRex->lFecha(area);
}
BENCHMARK(BM_Comentario_RawEngine)->Unit(benchmark::kMicrosecond);

// The peer a database would be: the comment table's stored columns and four keys, the same
// 10,000 rows (row n is record n), and each save the same ten columns of the same row updated
// in a transaction of its own, on the disk when COMMIT returns.
void BM_Comentario_lValidaGrava_Sqlite(benchmark::State& state) {
    Folder folder;
    const std::string texto = textoSalvo();
    sqlite3* db = nullptr;
    // sqlite3_open can hand back a handle even when it fails, so the handle is closed on that path
    // too.
    if (sqlite3_open((folder.path / "comrex.sqlite").string().c_str(), &db) != SQLITE_OK) {
        state.SkipWithError("the database could not be opened");
        sqlite3_close(db);
        return;
    }
    auto exec = [db](const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    // The rollback journal and synchronous=FULL make each COMMIT wait for the disk. The four
    // indexes mirror the engine table's four keys, and the initial BEGIN wraps the whole fill in
    // one transaction.
    bool ok = exec("PRAGMA journal_mode=DELETE") && exec("PRAGMA synchronous=FULL") &&
              exec("CREATE TABLE COMREX(NUMCAND INTEGER, NUMEX INTEGER, CODREX TEXT, "
                   "CODCRIT TEXT, PFOM INTEGER, ASSIST BLOB, INDREQ INTEGER, TEXTO BLOB, "
                   "ATRIB TEXT, CVV INTEGER, TPV BLOB, DESTAQUE INTEGER, DHATZ TEXT);"
                   "CREATE INDEX COMREX1 ON COMREX(NUMEX, CODREX);"
                   "CREATE INDEX COMREX2 ON COMREX(NUMEX, CODCRIT, INDREQ);"
                   "CREATE INDEX COMREX3 ON COMREX(CODCRIT, INDREQ);"
                   "CREATE INDEX COMREX4 ON COMREX(NUMCAND, NUMEX, CODREX);") &&
              exec("BEGIN");
    sqlite3_stmt* st = nullptr;
    // SQLITE_TRANSIENT makes SQLite copy the bytes at bind time, which is needed because the
    // callers pass temporaries such as CCRIPTO results.
    auto blob = [&st](int column, const std::string& bytes) {
        sqlite3_bind_blob(st, column, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
    };
    // The 10,000 comments of ten examiners, as the engine's table is filled.
    ok = ok && sqlite3_prepare_v2(db,
                                  "INSERT INTO COMREX(rowid, NUMCAND, NUMEX, CODREX, CODCRIT, "
                                  "PFOM, INDREQ, TEXTO, CVV, DESTAQUE, DHATZ) "
                                  "VALUES(?,-1,?,?,'1.1-1',?,0,?,0,0,'20260101120000')",
                                  -1, &st, nullptr) == SQLITE_OK;
    // The text is enciphered once for the fill, since every row stores the same text.
    const std::string cifrado = CCRIPTO(texto);
    for (int i = 0; ok && i < kComentarios; ++i) {
        sqlite3_bind_int(st, 1, i + 1);
        sqlite3_bind_int(st, 2, kEx + i / 1000);
        sqlite3_bind_text(st, 3, code3(i % 1000).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 4, 1 + i % 4);
        blob(5, cifrado);
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    st = nullptr;
    // The fill commits before the update statement is prepared, so no save runs inside the fill's
    // transaction.
    ok = ok && exec("COMMIT") &&
         sqlite3_prepare_v2(db,
                            "UPDATE COMREX SET CODCRIT=?, PFOM=?, INDREQ=?, TEXTO=?, ATRIB=?, "
                            "ASSIST=?, CVV=?, TPV=?, DESTAQUE=?, DHATZ=? WHERE rowid=?",
                            -1, &st, nullptr) == SQLITE_OK;
    if (!ok) state.SkipWithError("the table could not be made");
    int i = 0;
    for (auto _ : state) {
        if (!ok) break;
        const long rec = 1 + (i * 7919) % 1000; // examiner 12's comments
        const COMENTARIO c = comentario(texto, i);
        ok = exec("BEGIN");
        sqlite3_bind_text(st, 1, c.cCodigo().c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, c.nPFOM);
        sqlite3_bind_int(st, 3, c.nIndReq);
        blob(4, CCRIPTO(c.cTexto));
        sqlite3_bind_text(st, 5, c.cAtrib.c_str(), -1, SQLITE_TRANSIENT);
        blob(6, CCRIPTO(c.cAssist));
        sqlite3_bind_int(st, 7, c.lCVV ? 1 : 0);
        blob(8, CCRIPTO(c.cTPV));
        sqlite3_bind_int(st, 9, c.lDestaque ? 1 : 0);
        sqlite3_bind_text(st, 10, "20260101120000", -1, SQLITE_STATIC);
        sqlite3_bind_int64(st, 11, rec);
        // Requiring exactly one changed row confirms that the targeted rowid exists.
        ok = ok && sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(db) == 1;
        sqlite3_reset(st);
        // COMMIT is evaluated before ok, so the transaction is closed even after a failed step.
        ok = exec("COMMIT") && ok;
        if (!ok) state.SkipWithError("a save failed");
        ++i;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_Comentario_lValidaGrava_Sqlite)->Unit(benchmark::kMicrosecond);

void BM_ImportaREX(benchmark::State& state) {
    Avaliacao av;
    for (auto _ : state) {
        // Emptying the depurated table is paused out of the timing, so each timed iteration
        // imports into an empty table.
        state.PauseTiming();
        av.base.oComDep->lZap();
        state.ResumeTiming();
        av.base.oComDep->ImportaREX();
    }
}
BENCHMARK(BM_ImportaREX)->Unit(benchmark::kMillisecond);

void BM_ImportaREX_AppendFrom(benchmark::State& state) {
    Avaliacao av;
    for (auto _ : state) {
        state.PauseTiming();
        av.base.oComDep->lZap();
        state.ResumeTiming();
        // Opening and closing the depurated area are timed along with appendFrom, which copies
        // every record of the individual comment table file.
        const int d = av.base.oComDep->nAbre();
        benchmark::DoNotOptimize(table::area(d)->appendFrom(av.base.oComRex->cArqTabela()));
        av.base.oComDep->lFecha(d);
    }
}
BENCHMARK(BM_ImportaREX_AppendFrom)->Unit(benchmark::kMillisecond);

} // namespace
