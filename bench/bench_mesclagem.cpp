// Merges on a program folder of the built archive, in the same run:
// - the individual reports of one examiner (500 comments of about 600 characters) received
//   into an evaluation of 20 examiners: checked, staged, merged, swapped and opened again
//   (LEREX, with its automatic backup), beside the raw engine doing the same steps (a backup
//   copy and a staging copy of the tables, the delete, pack and append of the comments and
//   scores, the swap), and beside `cp -a` of the folder;
// - the staging alone (a copy of every table, compared) for its share;
// - the synchronisation of 2,000 verification points (SINCPVS) beside SQLite
//   `INSERT ... ON CONFLICT DO UPDATE ... WHERE excluded.DHATZ >= DHATZ` of the rows read from
//   the received table file, into a table with the same six keys.
#include "bench/benchcomum.h"
#include "data/base/configdbf.h"
#include "data/examinadores/examdbf.h"
#include "data/tabelas/basevorlane.h"
#include "exchange/mesclagem.h"
#include "exchange/restauracao.h"
#include "exchange/servicos.h"
#include "exchange/sincpvs.h"
#include "platform/table/workarea.h"
#include "shell/avaliacoes.h"
#include "shell/inicio.h"
#include "shell/servicos.h"
#include "support/files.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "testsupport/sampledata.h"
#include "toolkit/mensagens.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void preenche(const std::string& path, long count,
              const std::function<void(table::WorkArea&, long)>& f) {
    table::selectArea(1);
    table::useTable(path, "P", true);
    table::WorkArea* a = table::currentArea();
    for (long i = 0; i < count; ++i) {
        a->appendBlank();
        f(*a, i);
    }
    a->commit();
    table::closeArea();
}

std::string nova(int examiner) {
    const std::string f = CNOMENOVODIR("12345", true);
    CTRLDBF ctrl;
    ctrl.Cria(f);
    ctrl.Inicializa("12345", "Candidata", 4001, "Ciclo", examiner, 1, false);
    ctrl.Fim();
    EXAMDBF exam;
    exam.Cria(nullptr, f, examiner);
    exam.lAtzExam(examiner, -1, std::string("E"), std::string("Nome"));
    exam.Fim();
    ABREDIR(f, examiner, 1, false);
    LFECHADIR(false);
    return f;
}

struct Programa {
    fs::path folder;
    std::string a, b;
    Programa() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_mesclagem";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        folder = fs::temp_directory_path() / ("bench_mesclagem_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        fs::copy_file(VORLAP_RECURSOS_CIP, folder / "Recursos.cip",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(VORLAP_TENPAK_LIB, folder / "libTenpak.so",
                      fs::copy_options::overwrite_existing);
        installMessageSink([](const Mensagem&) { return 1; });
        installShellFunctions();
        NVERSAOSIS(26);
        NTIPOAPP(1);
        INFOAPP(aInfoEdicao(1));
        INICIO(fromPath(folder));
        instalaAvaliacoes();
        ServicosIntercambio s;
        s.pastaAberta = [] { return CDIRDADOS; };
        s.abreDir = [](const std::string& f, int e, int r, bool i) { return ABREDIR(f, e, r, i); };
        s.fechaDir = [](bool l) { return LFECHADIR(l); };
        s.abertaEmOutraCopia = [](const std::string& f) { return LOUTRACOPIAUSA(f); };
        s.criaRegistro = [](const std::string& f, int e, int r) { return CRIAREGISTRO(f, e, r); };
        s.fimRegistro = [] { FIMREGISTRO(); };
        instalaServicosIntercambio(std::move(s));
        a = nova(1);
        b = nova(2);
        // A: 20 examiners with 500 comments each; B: examiner 2's 500 and 2,000 points.
        EXAMDBF exam;
        exam.Cria(nullptr, a, 1);
        for (int e = 2; e <= 20; ++e)
            exam.lAtzExam(e, -1, std::string("E"), std::string("Nome"));
        exam.Fim();
        auto comment = [](int examiner) {
            return [examiner](table::WorkArea& w, long i) {
                char code[8];
                std::snprintf(code, sizeof code, "%03ld", i % 1000);
                w.fieldPut("NUMCAND", Value(-1));
                w.fieldPut("NUMEX", Value(examiner));
                w.fieldPut("CODREX", Value(std::string(code)));
                w.fieldPut("CODCRIT", Value("1.1"));
                w.fieldPut("PFOM", Value(1));
                w.fieldPut("TEXTO", Value::memo(test::sampleText(
                                        600, static_cast<std::uint32_t>(examiner * 1000 + i))));
                w.fieldPut("DHATZ", Value("20230101100000"));
            };
        };
        for (int e = 1; e <= 20; ++e)
            preenche(a + "/COMREX.DBF", 500, comment(e));
        preenche(b + "/COMREX.DBF", 500, comment(2));
        preenche(b + "/PONVER.DBF", 2000, [](table::WorkArea& w, long i) {
            w.fieldPut("NUMCAND", Value(-1));
            w.fieldPut("NUMEX", Value(2 + static_cast<int>(i / 900)));
            char code[8];
            std::snprintf(code, sizeof code, "%03ld", i % 900);
            w.fieldPut("CODPV", Value(std::string(code)));
            w.fieldPut("CODCRIT", Value("1.1"));
            w.fieldPut("SIT", Value(static_cast<int>(i % 3)));
            w.fieldPut("DHATZ", Value("20230101100000"));
        });
        EXAMDBF examB;
        examB.Cria(nullptr, b, 2);
        examB.lAtzExam(3, -1, std::string("E"), std::string("Nome"));
        examB.lAtzExam(4, -1, std::string("E"), std::string("Nome"));
        examB.Fim();
    }
    ~Programa() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Programa& programa() {
    static Programa p;
    return p;
}

void BM_LEREX_500(benchmark::State& state) {
    Programa& p = programa();
    ABREDIR(p.a, 1, 1, false);
    for (auto _ : state) {
        LEREX(p.b, 2);
        // Backups would pile up to twenty: not what is measured.
        state.PauseTiming();
        fs::remove_all(fs::path(p.a) / "Backup");
        state.ResumeTiming();
    }
    LFECHADIR(false);
}
BENCHMARK(BM_LEREX_500)->Unit(benchmark::kMillisecond)->UseRealTime();

// Flushes a file or a folder to the disk.
void flush(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::close(fd);
}

// Copies the table files (memo files too) of a folder into another, each flushed.
void copyTables(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || !(matchesMask(name, "*.DBF") || matchesMask(name, "*.DBT")))
            continue;
        fs::copy_file(e.path(), to / name);
        flush(to / name);
    }
    flush(to);
}

// The peer: the same steps with the raw engine and plain file calls, each durable as ours: a
// backup copy of the evaluation's tables, a staging copy of them, the examiner's rows deleted
// from the comments and scores, each packed by copy into a new table and given the sender's
// rows, the packed table renamed over the old one, the staging flushed and swapped in one step
// with the folder it replaces.
void BM_LEREX_500_rawEngine(benchmark::State& state) {
    Programa& p = programa();
    const fs::path work = p.folder / "raw";
    for (auto _ : state) {
        fs::remove_all(work);
        const fs::path backup = work / "backup";
        const fs::path staging = work / "staging";
        copyTables(p.a, backup);
        copyTables(p.a, staging);
        for (const char* t : {"COMREX", "PONEX"}) {
            const fs::path path = staging / (std::string(t) + ".dbf");
            table::selectArea(1);
            table::useTable(path.string(), "R", true);
            table::WorkArea* a = table::currentArea();
            for (a->goTop(); !a->eof(); a->skip())
                if (a->fieldGet("NUMEX").number() == 2) a->deleteRecord();
            a->commit();
            // Packed by copy into a new table, then the sender's rows appended.
            const fs::path packed = staging / (std::string(t) + "P.dbf");
            (void)table::createTable(packed.string(), a->structure());
            table::selectArea(2);
            table::useTable(packed.string(), "N", true);
            (void)table::currentArea()->appendFrom(*table::area(1));
            (void)table::currentArea()->appendFrom(p.b + "/" + t + ".dbf", "NUMEX == 2");
            table::currentArea()->commit();
            table::closeArea(2);
            table::closeArea(1);
            for (const char* ext : {".dbf", ".dbt"})
                if (fs::exists(staging / (std::string(t) + "P" + ext)))
                    fs::rename(staging / (std::string(t) + "P" + ext),
                               staging / (std::string(t) + ext));
            flush(staging);
        }
        ::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, backup.c_str(), RENAME_EXCHANGE);
        flush(work);
    }
    fs::remove_all(work);
}
BENCHMARK(BM_LEREX_500_rawEngine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LEREX_500_cp_a(benchmark::State& state) {
    Programa& p = programa();
    const std::string to = (p.folder / "copia").string();
    for (auto _ : state) {
        run({"cp", "-a", p.a, to});
        state.PauseTiming();
        fs::remove_all(to);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LEREX_500_cp_a)->Unit(benchmark::kMillisecond)->UseRealTime();

// The staging's share: every table copied and compared, then discarded.
void BM_Staging(benchmark::State& state) {
    Programa& p = programa();
    for (auto _ : state) {
        const std::string staging = criaStaging();
        for (const auto& e : fs::directory_iterator(p.a)) {
            const std::string name = e.path().filename().string();
            if (!e.is_regular_file() || !(matchesMask(name, "*.DBF") || matchesMask(name, "*.DBT")))
                continue;
            copiaConferida(e.path().string(), staging + "/" + name);
        }
        descartaStaging(staging);
    }
}
BENCHMARK(BM_Staging)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SINCPVS_2000(benchmark::State& state) {
    Programa& p = programa();
    const std::string copy = (p.folder / "Dados-sinc").string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(copy);
        fs::copy(p.a, copy, fs::copy_options::recursive);
        CRIAREGISTRO(copy, 1, 1);
        state.ResumeTiming();
        ContagemPVs counts;
        SINCPVS(false, p.b, counts);
        state.PauseTiming();
        FIMREGISTRO();
        state.ResumeTiming();
    }
    fs::remove_all(copy);
}
BENCHMARK(BM_SINCPVS_2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the received points read from the received table file with plain reads, and
// upserted into a table that keeps the six keys of ours (the group key as its stored parts).
void BM_SINCPVS_2000_sqlite(benchmark::State& state) {
    Programa& p = programa();
    const std::string path = (p.folder / "pv.sqlite").string();
    const std::string recebida = table::tableFileName(p.b + "/PONVER");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(path);
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE PONVER(NUMCAND INTEGER, NUMEX INTEGER, CODPV TEXT, "
                     "CODGRUPOPV TEXT, NUMCODRA TEXT, CODCRIT TEXT, SIT INTEGER, DHATZ TEXT, "
                     "TEXTO TEXT, LOCAL TEXT, CARGO TEXT, CONTATO TEXT, PRIMARY KEY(NUMEX, CODPV));"
                     "CREATE INDEX PONVER2 ON PONVER(CODGRUPOPV, TEXTO, LOCAL, CARGO, CONTATO);"
                     "CREATE INDEX PONVER3 ON PONVER(NUMCODRA);"
                     "CREATE INDEX PONVER4 ON PONVER(LOCAL);"
                     "CREATE INDEX PONVER5 ON PONVER(CARGO, CONTATO);"
                     "CREATE INDEX PONVER6 ON PONVER(NUMCAND, NUMEX, CODPV);",
                     nullptr, nullptr, nullptr);
        state.ResumeTiming();
        bench::TabelaLida lida;
        if (!lida.le(recebida)) {
            state.SkipWithError("the received table could not be read");
            break;
        }
        const char* nomes[] = {"NUMCAND", "NUMEX", "CODPV", "CODGRUPOPV", "NUMCODRA", "CODCRIT",
                               "SIT",     "DHATZ", "TEXTO", "LOCAL",      "CARGO",    "CONTATO"};
        int campos[12];
        for (int c = 0; c < 12; ++c)
            campos[c] = lida.campo(nomes[c]);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO PONVER VALUES(?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(NUMEX, "
                           "CODPV) DO UPDATE SET SIT=excluded.SIT, DHATZ=excluded.DHATZ, "
                           "TEXTO=excluded.TEXTO WHERE excluded.DHATZ >= DHATZ",
                           -1, &st, nullptr);
        for (long r = 0; r < lida.nRegistros; ++r) {
            if (lida.registro(r)[0] == '*') continue;
            for (int c = 0; c < 12; ++c) {
                if (campos[c] < 0) {
                    sqlite3_bind_null(st, c + 1);
                    continue;
                }
                const std::string_view v = lida.valor(r, campos[c]);
                if (lida.campos[static_cast<std::size_t>(campos[c])].tipo == 'N')
                    sqlite3_bind_int(st, c + 1, std::atoi(std::string(v).c_str()));
                else
                    sqlite3_bind_text(st, c + 1, v.data(), static_cast<int>(v.size()),
                                      SQLITE_TRANSIENT);
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    fs::remove(path);
}
BENCHMARK(BM_SINCPVS_2000_sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
