// The resource archive in use, beside peers doing the same work in the same run:
// - extracting one resource on first use (CRECURSO of the help table's memo file from the built
//   "Recursos.cip") beside zlib inflating the same file's bytes, compressed at level 6, from a
//   file of its own; both write the file out;
// - building the help table from its script (the table script runner) beside hand-written code
//   that writes the same records through the table engine with the script already parsed.
#include "platform/table/workarea.h"
#include "shell/tabelatexto.h"
#include "support/archive/archive.h"
#include "support/archive/recursos.h"
#include "support/shellservices.h"
#include "support/text1252.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Stage {
    fs::path dir;
    Stage() {
        dir = fs::temp_directory_path() / ("vorlap_bench_recursos_" + std::to_string(::getpid()));
        fs::create_directories(dir / "src");
        fs::copy_file(VORLAP_RECURSOS_CIP, dir / "Recursos.cip",
                      fs::copy_options::overwrite_existing);
        ShellServices s;
        const std::string folder = fromPath(dir);
        s.programFolder = [folder] { return folder; };
        installShellServices(s);
        // The entry's bytes, and the same compressed by zlib for the peer.
        CIP32_EXTRAI(fromPath(dir / "Recursos.cip"), fromPath(dir / "src"), "HELP.DBT", false);
        plain = readAll(dir / "src" / "HELP.DBT");
        uLongf size = compressBound(plain.size());
        std::string packed(size, '\0');
        compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(plain.data()), plain.size(), 6);
        packed.resize(size);
        writeAll(dir / "HELP.DBT.z", packed);
        // The help script as the runner reads it: Windows-1252, CR LF.
        std::string text = fromUtf8(readAll(VORLAP_HELP_SCRIPT)), crlf;
        for (char c : text)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        script = crlf;
    }
    ~Stage() {
        installShellServices({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string plain, script;
};

Stage& stage() {
    static Stage s;
    return s;
}

void BM_ResourceOnFirstUse(benchmark::State& state) {
    Stage& s = stage();
    const fs::path target = s.dir / "Recursos" / "HELP.DBT";
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove(target, ec);
        state.ResumeTiming();
        benchmark::DoNotOptimize(CRECURSO("HELP.DBT"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.plain.size()));
}
BENCHMARK(BM_ResourceOnFirstUse)->Unit(benchmark::kMicrosecond);

void BM_ZlibPeer(benchmark::State& state) {
    Stage& s = stage();
    const fs::path target = s.dir / "peer.DBT";
    for (auto _ : state) {
        const std::string packed = readAll(s.dir / "HELP.DBT.z");
        std::string out(s.plain.size(), '\0');
        uLongf size = out.size();
        uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                   reinterpret_cast<const Bytef*>(packed.data()), packed.size());
        writeAll(target, out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.plain.size()));
}
BENCHMARK(BM_ZlibPeer)->Unit(benchmark::kMicrosecond);

void BM_HelpTableFromScript(benchmark::State& state) {
    Stage& s = stage();
    const fs::path folder = s.dir / "script";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder);
        fs::create_directories(folder);
        writeAll(folder / "HELP.txt", s.script);
        state.ResumeTiming();
        CRIADBF([](const std::string&) {}, fromPath(folder / "HELP.txt"));
    }
}
BENCHMARK(BM_HelpTableFromScript)->Unit(benchmark::kMicrosecond);

// The peer: the same records, parsed beforehand, written straight through the table engine.
void BM_HelpTableHandWritten(benchmark::State& state) {
    Stage& s = stage();
    // Parse once: {TIPO, ID, ASSUNTO, TEXTO} per record.
    std::vector<std::vector<std::string>> records;
    {
        std::string text = s.script;
        std::size_t at = 0;
        std::vector<std::string>* current = nullptr;
        bool memo = false;
        while (at < text.size()) {
            std::size_t end = text.find("\r\n", at);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(at, end - at);
            at = end + 2;
            if (memo) {
                if (line == "#FIMMEMO")
                    memo = false;
                else
                    (*current)[3] += ((*current)[3].empty() ? "" : "\r\n") + line;
            } else if (line == "#REG") {
                records.push_back({"", "", "", ""});
                current = &records.back();
            } else if (current && line.rfind("TIPO ", 0) == 0) {
                (*current)[0] = line.substr(5);
            } else if (current && line.rfind("ID ", 0) == 0) {
                (*current)[1] = line.substr(3);
            } else if (current && line.rfind("ASSUNTO ", 0) == 0) {
                (*current)[2] = line.substr(8);
            } else if (current && line == "TEXTO #MEMO") {
                memo = true;
            }
        }
    }
    const fs::path folder = s.dir / "hand";
    const table::Structure structure = {
        {"TIPO", 'N', 1, 0}, {"ID", 'C', 20, 0}, {"ASSUNTO", 'C', 80, 0}, {"TEXTO", 'M', 10, 0}};
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder);
        fs::create_directories(folder);
        state.ResumeTiming();
        const std::string path = fromPath(folder / "HELP.DBF");
        if (!table::createTable(path, structure)) state.SkipWithError("cannot create the table");
        table::selectArea(table::lowestFreeArea());
        table::useTable(path, "HAND", true);
        table::WorkArea* a = table::currentArea();
        for (const auto& r : records) {
            a->appendBlank();
            a->fieldPut(1, Value(std::stod(r[0])));
            a->fieldPut(2, Value(r[1]));
            a->fieldPut(3, Value(r[2]));
            a->fieldPut(4, Value::memo(r[3]));
        }
        table::closeArea(a->number());
    }
}
BENCHMARK(BM_HelpTableHandWritten)->Unit(benchmark::kMicrosecond);

} // namespace
