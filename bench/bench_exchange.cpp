// Writing and restoring an evaluation of 20 examiners with 500 comments each (about 600
// characters), beside tar with gzip on the same folder in the same run: the data file written
// and tested against `tar czf`, the test alone, and unpacking, staging and putting it in place
// against `tar xzf`.
#include "data/base/configdbf.h"
#include "exchange/gravacao.h"
#include "exchange/leitura.h"
#include "exchange/restauracao.h"
#include "platform/table/workarea.h"
#include "support/archive/archive.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "testsupport/sampledata.h"
#include "toolkit/mensagens.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// environ is the process's environment block, handed to posix_spawnp so each spawned tar sees the
// same environment as the benchmark.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs a program with arguments, looking the name up in PATH, and waits for it to end. It returns
// the child's exit status, or -1 when spawning fails or the child ends by a signal. For example,
// tar ending with status 2 gives 2, and a killed tar gives -1. args is taken by value because argv
// needs non-const pointers into strings that must stay alive until the spawn returns.
int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& s : args)
        argv.push_back(s.data());
    // posix_spawnp requires the argument array to end with a null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Builds the sample evaluation once, in a temporary folder for this process. It holds a control
// table, EXAM.DBF with 20 examiner rows, and COMREX.DBF with 20 × 500 = 10,000 comment rows, each
// with a memo text of about 600 characters. The destructor removes the whole base folder.
struct Evaluation {
    fs::path base, folder, out;
    std::string file, tgz;
    Evaluation() {
        // The process id in the folder name keeps two runs on the same machine apart.
        base = fs::temp_directory_path() / ("vorlap-bench-exchange-" + std::to_string(::getpid()));
        folder = base / "Dados-12345-001";
        out = base / "out";
        fs::create_directories(folder);
        fs::create_directories(out);
        // Written into base, which the shell services installed below report as the program
        // folder.
        std::ofstream(base / "Atualizacoes.def") << "{26.00,4,{-1},{4003,4004,4002,4001}}\r\n";
        vorlap::ShellServices s;
        const std::string b = base.string();
        // The lambda captures its own copy of the path string, so it stays valid after the
        // constructor returns.
        s.programFolder = [b] { return b; };
        s.appInfo = [](int slot) {
            return slot == 10 ? std::string("bd") : std::string("Vorlane");
        };
        vorlap::installShellServices(s);
        vorlap::NVERSAOSIS(26);
        // Every message gets the answer 1 at once, so nothing in the setup stops to wait.
        vorlap::installMessageSink([](const vorlap::Mensagem&) { return 1; });
        const std::string f = folder.string();
        {
            // Scoped so the control object is finished and destroyed before the tables are
            // created.
            vorlap::CTRLDBF c;
            c.Cria(f);
            c.Inicializa("12345", "Candidata", 4001, "2023", 7, 1, false);
            c.Fim();
        }
        namespace t = vorlap::table;
        // Closes every open area first, so area 1 is free for EXAM.DBF.
        t::closeAllAreas();
        t::selectArea(1);
        (void)t::createTable(f + "/EXAM.DBF", {{"NUMEX", 'N', 5, 0}, {"NOMEX", 'C', 40, 0}});
        t::useTable(f + "/EXAM.DBF", "E", true);
        for (int e = 1; e <= 20; ++e) {
            // Each appendBlank adds a fresh record, and the fieldPut calls after it fill that
            // record.
            t::currentArea()->appendBlank();
            t::currentArea()->fieldPut("NUMEX", vorlap::Value(e));
        }
        t::currentArea()->commit();
        t::closeArea();
        (void)t::createTable(
            f + "/COMREX.DBF",
            {{"NUMEX", 'N', 5, 0}, {"CODCRIT", 'C', 10, 0}, {"TEXTO", 'M', 10, 0}});
        t::useTable(f + "/COMREX.DBF", "C", true);
        // Each examiner and comment pair gets its own sample seed: examiner 3, comment 7 uses
        // 3007. CODCRIT runs from "1.0" to "1.499" within each examiner.
        for (int e = 1; e <= 20; ++e)
            for (int i = 0; i < 500; ++i) {
                t::currentArea()->appendBlank();
                t::currentArea()->fieldPut("NUMEX", vorlap::Value(e));
                t::currentArea()->fieldPut("CODCRIT", vorlap::Value("1." + std::to_string(i)));
                t::currentArea()->fieldPut(
                    "TEXTO", vorlap::Value::memo(vorlap::test::sampleText(600, e * 1000 + i)));
            }
        // Commit before closing, so the appended records are written out.
        t::currentArea()->commit();
        t::closeArea();
        // Both archives go in out, beside the folder and not inside it, so neither one is ever
        // packed into itself.
        file = (out / "Vor-12345-00007.bd").string();
        tgz = (out / "folder.tgz").string();
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~Evaluation() {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
};

// This is a function-local static. It is built on the first benchmark that calls it, shared by all
// the benchmarks, and destroyed at exit.
Evaluation& evaluation() {
    static Evaluation e;
    return e;
}

// Times repeated writes of the same file from the same folder. The size of the last write is
// reported as the "bytes" counter.
void BM_WriteDataFile(benchmark::State& state) {
    Evaluation& e = evaluation();
    for (auto _ : state)
        if (!vorlap::LCIPDIRDADOS(e.file, e.folder.string(), true))
            state.SkipWithError("write failed");
    state.counters["bytes"] = static_cast<double>(fs::file_size(e.file));
}
BENCHMARK(BM_WriteDataFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// With -C and ".", tar packs the folder's contents without its parent path. The "bytes" counter
// sets the archive's size against the data file's.
void BM_WriteDataFile_tar_czf(benchmark::State& state) {
    Evaluation& e = evaluation();
    for (auto _ : state)
        if (run({"tar", "czf", e.tgz, "-C", e.folder.string(), "."}) != 0)
            state.SkipWithError("tar failed");
    state.counters["bytes"] = static_cast<double>(fs::file_size(e.tgz));
}
BENCHMARK(BM_WriteDataFile_tar_czf)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole-file test that every write makes before the file takes its name.
void BM_WriteDataFileTestOnly(benchmark::State& state) {
    Evaluation& e = evaluation();
    // Written once, outside the loop, so a file is there to test. The result of this write is not
    // checked.
    vorlap::LCIPDIRDADOS(e.file, e.folder.string(), true);
    for (auto _ : state)
        if (vorlap::CIP32_EXTRAI(e.file, "", "*", false) != vorlap::kCipOk)
            state.SkipWithError("test failed");
}
BENCHMARK(BM_WriteDataFileTestOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnpackStageSwap(benchmark::State& state) {
    Evaluation& e = evaluation();
    vorlap::LCIPDIRDADOS(e.file, e.folder.string(), true);
    const fs::path temp = e.base / "Temp-bench";
    // Each round starts from an empty staging folder, so files left by the previous round are not
    // counted. The three steps short-circuit: verification runs only after a successful unpack,
    // and restoring runs only when verificaPastaRecebida returns an empty string.
    for (auto _ : state) {
        fs::remove_all(temp);
        fs::create_directories(temp);
        vorlap::ValoresArquivo v;
        std::string restored;
        if (!vorlap::LVORUNCIP(e.file, temp.string()) ||
            !vorlap::verificaPastaRecebida(e.file, temp.string(), v).empty() ||
            !vorlap::restauraPasta(temp.string(), v, 2, e.folder.string(), "", restored))
            state.SkipWithError("restore failed");
    }
    fs::remove_all(temp);
}
BENCHMARK(BM_UnpackStageSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnpackStageSwap_tar_xzf(benchmark::State& state) {
    Evaluation& e = evaluation();
    // The archive is built outside the loop, so only extraction is timed. Its exit status is not
    // checked.
    run({"tar", "czf", e.tgz, "-C", e.folder.string(), "."});
    const fs::path target = e.base / "tar-target";
    for (auto _ : state) {
        // Emptied every round, so tar always extracts into a clean folder, as the staging step
        // does.
        fs::remove_all(target);
        fs::create_directories(target);
        if (run({"tar", "xzf", e.tgz, "-C", target.string()}) != 0)
            state.SkipWithError("tar failed");
    }
    fs::remove_all(target);
}
BENCHMARK(BM_UnpackStageSwap_tar_xzf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
