// The depuration and its copy into the team's report, over the criteria set "CRITRE" of the
// built archive, beside a peer doing the same work in the same run:
//  - a batch copy of 960 picked comments of about 600 characters of 8 examiners into an empty
//    team report (each copy sought by its copy reference, its slot taken, validated, written
//    with enciphered texts and committed), beside hand-written engine appends of the same
//    enciphered fields, and beside SQLite inserting the same rows and enciphered fields, with
//    the same six keys, each row committed and one flush at the end (the copy is timed up to
//    its report; the team report's window that opens after it is timed apart, beside a
//    QPlainTextEdit given the same texts);
//  - opening the depuration editor on an item with 200 comments (import, temporary index,
//    rows, page laid out), beside QPlainTextEdit::setPlainText of the same texts.
#include "bench/benchcomum.h"
#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comdepdbf.h"
#include "data/comentarios/comradbf.h"
#include "data/comentarios/comrexdbf.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/tabelas/basevorlane.h"
#include "editors/comdep.h"
#include "editors/comdepcopia.h"
#include "editors/comra.h"
#include "editors/regcomentario.h"
#include "platform/table/fileio.h"
#include "platform/table/workarea.h"
#include "support/archive/recursos.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabform.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

// A team member gives at most 999 codes in the team report, so one copy holds 960 comments.
constexpr int kCopia = 960;
constexpr int kPagina = 200;
constexpr int kExaminadores = 8;
constexpr int kEx = 1;

void ensureApp() {
    vorlap::bench::garanteAplicacao("bench_depuration");
}

// When the copy's report ("... concluída") was shown: the copy itself has ended there, and
// the team report's window opens after it.
std::chrono::steady_clock::time_point relatada;

using vorlap::bench::comentario;

struct Stage {
    fs::path dir;
    std::string folder;
    BASEVORLANE base;
    std::string item, topic;
    std::vector<std::string> textos;
    Stage() {
        ensureApp();
        dir = fs::temp_directory_path() / ("vorlap_bench_depuration_" + std::to_string(::getpid()));
        fs::create_directories(dir / "dados");
        fs::copy_file(VORLAP_RECURSOS_CIP, dir / "Recursos.cip",
                      fs::copy_options::overwrite_existing);
        ShellServices s;
        const std::string program = fromPath(dir);
        s.programFolder = [program] { return program; };
        installShellServices(s);
        setResourceFolder(fromPath(dir / "Recursos"));
        installMessageSink([](const Mensagem& m) {
            if (m.texto.find("concluída"_w) != std::string::npos)
                relatada = std::chrono::steady_clock::now();
            // No initialisation of the results; yes to the copy.
            return m.texto.find("inicializar"_w) != std::string::npos ? 2 : 1;
        });
        OPARMSIS = std::make_unique<PARMSISTEMA>();
        OPARMSIS->nClasseAval = 1;
        OPARMSIS->lDepuraREX = true;
        OPARMSIS->cIniREX = "REX";
        OPARMSIS->cIniRA = "RA";
        NEXSIS = kEx;
        folder = fromPath(dir / "dados");
        base.Cria();
        base.oCtrl = std::make_unique<CTRLDBF>();
        base.oCtrl->Cria(folder);
        base.oCrit = std::make_unique<CRITDBF>();
        base.oCrit->Cria(&base, kEx, "CRITRE", "CODCRIT", true);
        base.oExam = std::make_unique<EXAMDBF>();
        base.oExam->Cria(&base, folder, kEx);
        base.oComRex = std::make_unique<COMREXDBF>();
        base.oComRex->Cria(&base, folder, kEx, nullptr);
        base.oComDep = std::make_unique<COMDEPDBF>();
        base.oComDep->Cria(&base, folder, kEx, nullptr);
        base.oComRa = std::make_unique<COMRADBF>();
        base.oComRa->Cria(&base, folder, kEx, nullptr);
        OBASESIS = &base;
        item = base.oCrit->acCodCrit(0, -1).front();
        topic = item + base.oCrit->acSubCodCrit(item, 0, -3).front();
        for (int i = 0; i < kCopia; ++i)
            textos.push_back(comentario(i));
    }
    ~Stage() {
        fecha();
        base.Fim();
        OBASESIS = nullptr;
        OPARMSIS.reset();
        installShellServices({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static void fecha() {
        if (JANELAEDICAOCOMDEP* w = janelaEdicaoComDep()) {
            for (TABFORMREGISTRO* r : w->oTabForm->aoReg)
                if (auto* c = dynamic_cast<TABFORMREGCOMENTARIO*>(r)) c->lPodeModif = false;
            w->dialogo()->lFim();
        }
        if (JANELAEDICAOCOMRA* w = janelaEdicaoComRa()) {
            for (TABFORMREGISTRO* r : w->oTabForm->aoReg)
                if (auto* c = dynamic_cast<TABFORMREGCOMENTARIO*>(r)) c->lPodeModif = false;
            w->dialogo()->lFim();
        }
        QApplication::processEvents();
    }
    // Empties a table's file of records.
    static void esvazia(SHAREDDBF& t) { t.lZap(); }
    // An empty team report of a new evaluation: no record, and no code or group given yet
    // (the control table remembers the last ones, so that no code is ever given twice).
    void esvaziaRA() {
        esvazia(*base.oComRa);
        base.oCtrl->NovoValor("ULTCODRA", Value(std::string("000")));
        base.oCtrl->NovoValor("ULTGRUPORA", Value(std::string("000")));
    }
    // n comments of the 8 examiners in the individual and depurated tables, all picked.
    void preenche(int n) {
        esvazia(*base.oComRex);
        esvazia(*base.oComDep);
        const int area = base.oComDep->nAbre();
        table::WorkArea* a = table::area(area);
        for (int i = 0; i < n; ++i) {
            const long r = base.oComDep->nNovoRegistro(area);
            a->fieldPut("NUMCAND", Value(-1));
            a->fieldPut("NUMEX", Value(1 + i % kExaminadores));
            a->fieldPut("CODREX", Value(dados::cStrN(1 + i / kExaminadores, 3)));
            a->fieldPut("CODCRIT", Value(topic));
            a->fieldPut("PFOM", Value(1 + i % 4));
            a->fieldPut("INDREQ", Value(1));
            a->fieldPut("SITDEP", Value(1));
            a->fieldPut("SELRA", Value(true));
            dados::GravaCripto(*a, "TEXTO", textos[static_cast<std::size_t>(i)]);
            a->commit();
            a->unlockRecord(r);
            base.oComDep->nDestrava(r);
        }
        base.oComDep->lFecha(area);
    }
};

Stage& stage() {
    static Stage s;
    return s;
}

// The copy of the picked comments into an empty team report, timed apart: the copy up to its
// report ("... concluída"), which is what the copy's peers do, or the team report's window that
// opens after it, which no peer of the copy opens. Both are given as counters.
void copiaMedida(benchmark::State& state, bool soJanela) {
    Stage& s = stage();
    s.preenche(kCopia);
    double copia = 0, janela = 0;
    // The flushes the copy makes (each file or folder flushed counts once).
    double flushes = 0;
    for (auto _ : state) {
        Stage::fecha();
        s.esvaziaRA();
        const auto counter = table::setFileRecordHook([&flushes](const table::FileEvent& e) {
            if (e.op == table::FileOp::Sync) ++flushes;
        });
        const auto inicio = std::chrono::steady_clock::now();
        LCOMDEPCOPIA();
        const auto fim = std::chrono::steady_clock::now();
        table::setFileRecordHook(counter);
        const double c = std::chrono::duration<double>(relatada - inicio).count();
        const double j = std::chrono::duration<double>(fim - relatada).count();
        copia += c * 1000;
        janela += j * 1000;
        state.SetIterationTime(soJanela ? j : c);
        if (ultimaCopiaRA().nNovos != kCopia) {
            state.SkipWithError("the copy did not copy every comment");
            break;
        }
    }
    // The last copy's window is closed while the application lives: closed by the stage's
    // destructor at exit, it ran its closing code after Qt's own teardown and crashed.
    Stage::fecha();
    state.counters["comments"] = kCopia;
    state.counters["copy_ms"] = benchmark::Counter(copia, benchmark::Counter::kAvgIterations);
    state.counters["window_ms"] = benchmark::Counter(janela, benchmark::Counter::kAvgIterations);
    state.counters["flushes"] = benchmark::Counter(flushes, benchmark::Counter::kAvgIterations);
}

void BM_CopiaParaRA(benchmark::State& state) {
    copiaMedida(state, false);
}
BENCHMARK(BM_CopiaParaRA)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_JanelaRA(benchmark::State& state) {
    copiaMedida(state, true);
}
BENCHMARK(BM_JanelaRA)->Unit(benchmark::kMillisecond)->UseManualTime();

// The peer: the same enciphered fields appended straight through the engine, each record
// written through as it is made, and one flush to the disk at the end, as the copy does.
void BM_AnexosDiretos(benchmark::State& state) {
    Stage& s = stage();
    for (auto _ : state) {
        state.PauseTiming();
        s.esvaziaRA();
        state.ResumeTiming();
        const int area = s.base.oComRa->nAbre();
        table::WorkArea* a = table::area(area);
        for (int i = 0; i < kCopia; ++i) {
            a->lockAppend();
            a->appendBlank();
            const int ex = 1 + i % kExaminadores;
            const std::string code = dados::cStrN(1 + i / kExaminadores, 3);
            a->fieldPut("NUMCAND", Value(-1));
            a->fieldPut("NUMEX", Value(kEx));
            a->fieldPut("CODRA", Value(dados::cStrN(i + 1, 3)));
            a->fieldPut("NUMCODREX", Value(dados::cStrN(ex, 5) + code));
            a->fieldPut("CODCRIT", Value(s.topic));
            a->fieldPut("PFOM", Value(1 + i % 4));
            a->fieldPut("INDREQ", Value(1));
            dados::GravaCripto(*a, "TEXTO", s.textos[static_cast<std::size_t>(i)]);
            dados::GravaCripto(*a, "ASSIST", "");
            dados::GravaCripto(*a, "TPV", "");
            a->unlockAppend();
        }
        // One flush at the end of the action, as the copy flushes once.
        a->commit();
        s.base.oComRa->lFecha(area);
    }
    state.counters["comments"] = kCopia;
}
BENCHMARK(BM_AnexosDiretos)->Unit(benchmark::kMillisecond);

// The peer a database would be: the same rows and enciphered fields inserted into a table with
// the team report's six keys, each row committed as the copy commits each target (written
// ahead, not yet flushed), and one flush to the disk at the end, as the copy flushes once.
void BM_CopiaParaRA_Sqlite(benchmark::State& state) {
    Stage& s = stage();
    const std::string path = fromPath(s.dir / "comra.sqlite");
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove(s.dir / "comra.sqlite", ec);
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(
            db,
            "CREATE TABLE COMRA(NUMCAND INTEGER, NUMEX INTEGER, CODRA TEXT, NUMCODREX TEXT, "
            "CODGRUPORA TEXT, CODGRUPOPV TEXT, CODCRIT TEXT, PFOM INTEGER, INDREQ INTEGER, "
            "TEXTO BLOB, ASSIST BLOB, TPV BLOB, PRIMARY KEY(NUMEX, CODRA));"
            "CREATE INDEX COMRA2 ON COMRA(NUMCODREX);"
            "CREATE INDEX COMRA3 ON COMRA(CODGRUPORA);"
            "CREATE INDEX COMRA4 ON COMRA(CODGRUPOPV, CODGRUPORA);"
            "CREATE INDEX COMRA5 ON COMRA(NUMCAND, CODCRIT, INDREQ);"
            "CREATE INDEX COMRA6 ON COMRA(CODCRIT);"
            "PRAGMA journal_mode=WAL;"
            "PRAGMA synchronous=OFF;",
            nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO COMRA VALUES(?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st,
                           nullptr);
        auto blob = [st](int column, const std::string& bytes) {
            sqlite3_bind_blob(st, column, bytes.data(), static_cast<int>(bytes.size()),
                              SQLITE_TRANSIENT);
        };
        for (int i = 0; i < kCopia; ++i) {
            const int ex = 1 + i % kExaminadores;
            const std::string code = dados::cStrN(1 + i / kExaminadores, 3);
            sqlite3_bind_int(st, 1, -1);
            sqlite3_bind_int(st, 2, kEx);
            sqlite3_bind_text(st, 3, dados::cStrN(i + 1, 3).c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, (dados::cStrN(ex, 5) + code).c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 5, "", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 6, "", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 7, s.topic.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 8, 1 + i % 4);
            sqlite3_bind_int(st, 9, 1);
            blob(10, CCRIPTO(s.textos[static_cast<std::size_t>(i)]));
            blob(11, CCRIPTO(""));
            blob(12, CCRIPTO(""));
            // Outside a transaction each insert is committed on its own.
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        // The flush: the log to the disk, then the database from it.
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA wal_checkpoint(TRUNCATE);", nullptr,
                     nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.counters["comments"] = kCopia;
}
BENCHMARK(BM_CopiaParaRA_Sqlite)->Unit(benchmark::kMillisecond);

// The first n texts set into a QPlainTextEdit and laid out.
void textosNoPlainTextEdit(benchmark::State& state, int n) {
    Stage& s = stage();
    QString all;
    for (int i = 0; i < n; ++i)
        all += toQString(s.textos[static_cast<std::size_t>(i)]) + "\n";
    vorlap::bench::textoNoPlainTextEdit(state, all);
}

// The team report window's peer: the 960 copied texts.
void BM_JanelaRA_PlainText(benchmark::State& state) {
    textosNoPlainTextEdit(state, kCopia);
}
BENCHMARK(BM_JanelaRA_PlainText)->Unit(benchmark::kMillisecond);

void BM_DepuracaoAbre(benchmark::State& state) {
    Stage& s = stage();
    Stage::fecha();
    s.preenche(kPagina);
    for (auto _ : state) {
        EDICAOCOMDEP(2000);
        JANELAEDICAOCOMDEP* w = janelaEdicaoComDep();
        if (!w) {
            state.SkipWithError("the editor did not open");
            break;
        }
        w->oTabForm->completaLayout();
        benchmark::DoNotOptimize(w->oTabForm->nAltPag);
        state.PauseTiming();
        Stage::fecha();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DepuracaoAbre)->Unit(benchmark::kMillisecond);

void BM_PlainTextEditSetPlainText(benchmark::State& state) {
    textosNoPlainTextEdit(state, kPagina);
}
BENCHMARK(BM_PlainTextEditSetPlainText)->Unit(benchmark::kMillisecond);

} // namespace
