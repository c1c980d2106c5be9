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
// begin with the table's) opened and their header pages read, all closed again; and a stamp of
// the control table read, written back and flushed to the disk at the opening, and again at the
// closing (the evaluation marked in use, then free).
void BM_AbreFechaAvaliacao_Peer(benchmark::State& state) {
    Programa& p = programa();
    std::vector<std::pair<std::string, std::vector<std::string>>> tables;
    std::vector<std::string> indexes;
    for (const auto& e : fs::directory_iterator(toPath(p.avaliacao))) {
        const std::string ext = e.path().extension().string();
        if (ext == ".ntx" || ext == ".NTX") indexes.push_back(e.path().string());
    }
    for (const auto& e : fs::directory_iterator(toPath(p.avaliacao))) {
        const std::string ext = e.path().extension().string();
        if (ext != ".dbf" && ext != ".DBF") continue;
        const std::string stem = CMAIUSCULAS(fromPath(e.path().stem()));
        std::vector<std::string> own;
        for (const std::string& ix : indexes)
            if (CMAIUSCULAS(fromPath(fs::path(ix).stem())).rfind(stem, 0) == 0) own.push_back(ix);
        tables.emplace_back(e.path().string(), std::move(own));
    }
    std::vector<char> buffer(65536);
    // One stamp of the control table: its first record read, written back and flushed.
    auto selo = [](int fd, std::size_t header, std::size_t length) {
        std::vector<char> record(length);
        if (::pread(fd, record.data(), length, static_cast<off_t>(header)) ==
            static_cast<ssize_t>(length))
            benchmark::DoNotOptimize(
                ::pwrite(fd, record.data(), length, static_cast<off_t>(header)));
        ::fdatasync(fd);
    };
    std::string controle;
    for (auto _ : state) {
        for (const auto& [t, own] : tables) {
            const int fd = ::open(t.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0) {
                state.SkipWithError("a table could not be opened");
                return;
            }
            // The header and the field list: 32 bytes, then 32 per field up to the header's end.
            unsigned char h[32];
            if (::pread(fd, h, 32, 0) != 32) {
                state.SkipWithError("a table could not be read");
                return;
            }
            const std::size_t header = static_cast<std::size_t>(h[8] | (h[9] << 8));
            const std::size_t length = static_cast<std::size_t>(h[10] | (h[11] << 8));
            benchmark::DoNotOptimize(
                ::pread(fd, buffer.data(), std::min(header, buffer.size()), 0));
            for (const std::string& ix : own) {
                const int ifd = ::open(ix.c_str(), O_RDWR | O_CLOEXEC);
                benchmark::DoNotOptimize(::pread(ifd, buffer.data(), 1024, 0));
                ::close(ifd);
            }
            if (CMAIUSCULAS(fromPath(fs::path(t).stem())) == "CONTROLE") {
                selo(fd, header, length);
                controle = t;
            }
            ::close(fd);
        }
        // The closing's stamp, on the disk before the closing ends as the opening's was.
        const int fd = ::open(controle.c_str(), O_RDWR | O_CLOEXEC);
        unsigned char h[32];
        if (fd < 0 || ::pread(fd, h, 32, 0) != 32) {
            state.SkipWithError("the control table could not be read");
            return;
        }
        selo(fd, static_cast<std::size_t>(h[8] | (h[9] << 8)),
             static_cast<std::size_t>(h[10] | (h[11] << 8)));
        ::close(fd);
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
