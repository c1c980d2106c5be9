// Opening and closing an evaluation (ABREDIR + LFECHADIR) beside the raw engine opening and
// closing the same table files, and beside plain file calls opening every table with its index
// files and writing the opening's and the closing's stamps durably; the scan of 200 evaluation
// folders (NSCANDADOS) beside listing them and reading each control table with the engine; in
// the same run.
#include "data/base/configdbf.h"
#include "data/examinadores/examdbf.h"
#include "platform/table/workarea.h"
#include "shell/avaliacoes.h"
#include "shell/inicio.h"
#include "shell/janelaprincipal.h"
#include "shell/servicos.h"
#include "support/archive/recursos.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

struct Programa {
    fs::path folder;
    std::string avaliacao;
    Programa() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_avaliacoes";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        folder = fs::temp_directory_path() / ("bench_avaliacoes_" + std::to_string(::getpid()));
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
        for (int i = 0; i < 200; ++i) {
            const std::string f = CNOMENOVODIR(std::to_string(100 + i), true);
            CTRLDBF ctrl;
            ctrl.Cria(f);
            ctrl.Inicializa(std::to_string(100 + i), "Candidata", 4001, "Ciclo", 1 + i % 2, 1,
                            false);
            ctrl.Fim();
            EXAMDBF exam;
            exam.Cria(nullptr, f, 1 + i % 2);
            exam.lAtzExam(1 + i % 2, -1, std::string("ABC"), std::string("Nome"));
            exam.Fim();
            if (i == 0) avaliacao = f;
        }
        // The first opening creates the evaluation's tables.
        ABREDIR(avaliacao, 1, 1, false);
        LFECHADIR(false);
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

void BM_AbreFechaAvaliacao(benchmark::State& state) {
    Programa& p = programa();
    for (auto _ : state) {
        ABREDIR(p.avaliacao, 1, 1, false);
        LFECHADIR(false);
    }
}
BENCHMARK(BM_AbreFechaAvaliacao)->Unit(benchmark::kMillisecond);

// The same table files opened with their indexes and closed with the engine alone.
void BM_MotorAbreFechaTabelas(benchmark::State& state) {
    Programa& p = programa();
    std::vector<std::string> tables;
    for (const auto& e : fs::directory_iterator(toPath(p.avaliacao)))
        if (e.path().extension() == ".dbf" || e.path().extension() == ".DBF")
            tables.push_back(fromPath(e.path()));
    for (auto _ : state) {
        for (const std::string& t : tables) {
            table::selectArea(table::lowestFreeArea());
            benchmark::DoNotOptimize(table::useTable(t));
            table::closeArea();
        }
    }
}
BENCHMARK(BM_MotorAbreFechaTabelas)->Unit(benchmark::kMillisecond);

// The least an opening and closing must do, with plain file calls instead of our engine: every
// table file opened and its header and field list read, its index files (the ones whose names
// begin with the table's) opened and their header pages read, all closed again; the resource
// tables that the evaluation uses (the criteria set and the questionnaires) read whole, each
// with its memo and index files (the criteria set with its definition and abbreviations), as
// the tree and the questions are known from them; each
// table's lock file looked at at the opening and again at the closing, and read when it holds a
// slot (the user's locks are freed then); and a stamp of the control table read, written back
// and flushed to the disk at the opening, and again at the closing (the evaluation marked in
// use, then free), the closing's with the examiner's record of session times read, written back
// and flushed beside it.
void BM_AbreFechaAvaliacao_Peer(benchmark::State& state) {
    Programa& p = programa();
    struct Tabela {
        std::string file;
        std::vector<std::string> indexes;
        std::string locks; // the lock file's name
        std::string memo;  // the memo file's, when there is one (resource tables)
        std::string def;   // the criteria set's definition beside its table
    };
    // The tables of a folder with their index files.
    auto tabelasDe = [](const fs::path& folder) {
        std::vector<Tabela> tables;
        std::vector<std::string> indexes;
        std::vector<std::string> memos;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string ext = CMAIUSCULAS(e.path().extension().string());
            if (ext == ".NTX") indexes.push_back(e.path().string());
            if (ext == ".DBT" || ext == ".DEF") memos.push_back(e.path().string());
        }
        for (const auto& e : fs::directory_iterator(folder)) {
            if (CMAIUSCULAS(e.path().extension().string()) != ".DBF") continue;
            const std::string stem = CMAIUSCULAS(fromPath(e.path().stem()));
            Tabela t;
            t.file = e.path().string();
            for (const std::string& ix : indexes)
                if (CMAIUSCULAS(fromPath(fs::path(ix).stem())).rfind(stem, 0) == 0)
                    t.indexes.push_back(ix);
            for (const std::string& m : memos)
                if (CMAIUSCULAS(fromPath(fs::path(m).stem())) == stem)
                    (CMAIUSCULAS(fs::path(m).extension().string()) == ".DEF" ? t.def : t.memo) = m;
            t.locks = (e.path().parent_path() / (e.path().stem().string() + ".dbl")).string();
            tables.push_back(std::move(t));
        }
        return tables;
    };
    const std::vector<Tabela> tables = tabelasDe(toPath(p.avaliacao));
    const std::vector<Tabela> resources = tabelasDe(toPath(CDIRRECURSOS()));
    std::vector<char> buffer(65536);
    // A file read whole.
    auto leInteiro = [&buffer](const std::string& file) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        off_t at = 0;
        for (ssize_t n; (n = ::pread(fd, buffer.data(), buffer.size(), at)) > 0;)
            at += n;
        ::close(fd);
        return true;
    };
    // A lock file looked at; read when it holds a slot.
    auto olhaTravas = [&buffer](const std::string& file) {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0 || st.st_size < 4) return;
        const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return;
        benchmark::DoNotOptimize(::pread(fd, buffer.data(), buffer.size(), 0));
        ::close(fd);
    };
    // A record read and written back (a stamp).
    auto regrava = [](int fd, std::size_t at, std::size_t length) {
        std::vector<char> record(length);
        if (::pread(fd, record.data(), length, static_cast<off_t>(at)) ==
            static_cast<ssize_t>(length))
            benchmark::DoNotOptimize(::pwrite(fd, record.data(), length, static_cast<off_t>(at)));
    };
    // A table's header length and record length.
    auto cabecalho = [](int fd, std::size_t& header, std::size_t& length) {
        unsigned char h[32];
        if (::pread(fd, h, 32, 0) != 32) return false;
        header = static_cast<std::size_t>(h[8] | (h[9] << 8));
        length = static_cast<std::size_t>(h[10] | (h[11] << 8));
        return true;
    };
    std::string controle, exam;
    for (auto _ : state) {
        for (const Tabela& t : tables) {
            const int fd = ::open(t.file.c_str(), O_RDWR | O_CLOEXEC);
            std::size_t header = 0, length = 0;
            if (fd < 0 || !cabecalho(fd, header, length)) {
                state.SkipWithError("a table could not be read");
                return;
            }
            // The header and the field list: 32 bytes, then 32 per field up to the header's end.
            benchmark::DoNotOptimize(
                ::pread(fd, buffer.data(), std::min(header, buffer.size()), 0));
            for (const std::string& ix : t.indexes) {
                const int ifd = ::open(ix.c_str(), O_RDWR | O_CLOEXEC);
                benchmark::DoNotOptimize(::pread(ifd, buffer.data(), 1024, 0));
                ::close(ifd);
            }
            olhaTravas(t.locks);
            const std::string stem = CMAIUSCULAS(fromPath(fs::path(t.file).stem()));
            if (stem == "CONTROLE") {
                regrava(fd, header, length);
                ::fdatasync(fd);
                controle = t.file;
            }
            if (stem == "EXAM") exam = t.file;
            ::close(fd);
        }
        for (const Tabela& t : resources) {
            for (const std::string& f : {t.file, t.memo, t.def})
                if (!f.empty()) leInteiro(f);
            // The criteria set's abbreviations with its definition.
            if (!t.def.empty()) leInteiro((toPath(CDIRRECURSOS()) / "abrevs.txt").string());
            for (const std::string& ix : t.indexes)
                leInteiro(ix);
            olhaTravas(t.locks);
        }
        // The closing: the examiner's session times and the control table's stamp, on the disk
        // before the closing ends as the opening's stamp was; every lock file looked at again.
        const int efd = ::open(exam.c_str(), O_RDWR | O_CLOEXEC);
        const int cfd = ::open(controle.c_str(), O_RDWR | O_CLOEXEC);
        std::size_t eh = 0, el = 0, ch = 0, cl = 0;
        if (efd < 0 || cfd < 0 || !cabecalho(efd, eh, el) || !cabecalho(cfd, ch, cl)) {
            state.SkipWithError("the closing's tables could not be read");
            return;
        }
        regrava(efd, eh, el);
        regrava(cfd, ch, cl);
        ::fdatasync(efd);
        ::fdatasync(cfd);
        ::close(efd);
        ::close(cfd);
        for (const std::vector<Tabela>* list : {&tables, &resources})
            for (const Tabela& t : *list)
                olhaTravas(t.locks);
    }
}
BENCHMARK(BM_AbreFechaAvaliacao_Peer)->Unit(benchmark::kMillisecond);

void BM_ScanAvaliacoes(benchmark::State& state) {
    programa();
    std::vector<EntradaAvaliacao> entries;
    std::vector<std::string> names;
    for (auto _ : state)
        benchmark::DoNotOptimize(NSCANDADOS(1, entries, names));
}
BENCHMARK(BM_ScanAvaliacoes)->Unit(benchmark::kMillisecond);

// Listing the folders and reading each control table's examiner with the engine.
void BM_MotorListaELeControles(benchmark::State& state) {
    Programa& p = programa();
    for (auto _ : state) {
        int mine = 0;
        for (const auto& e : fs::directory_iterator(p.folder)) {
            if (!e.is_directory() || e.path().filename().string().rfind("Dados", 0) != 0) continue;
            table::selectArea(table::lowestFreeArea());
            if (!table::useTable(fromPath(e.path() / "CONTROLE.dbf"))) {
                state.SkipWithError("a control table could not be opened");
                return;
            }
            table::WorkArea* a = table::currentArea();
            for (a->goTop(); !a->eof(); a->skip())
                if (a->fieldGet("PARAMETRO").text().rfind("NUMEX ", 0) == 0) {
                    mine += a->fieldGet("VALOR").text().find('1') != std::string::npos;
                    break;
                }
            table::closeArea();
        }
        benchmark::DoNotOptimize(mine);
    }
}
BENCHMARK(BM_MotorListaELeControles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
