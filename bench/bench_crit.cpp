// The criteria tree in use, beside peers doing the same work in the same run:
// - a temporary index over 20,000 comment-like records whose condition selects codes by a
//   selection list (lCodCritSelecionado, through the open criteria tree) beside hand-written
//   C++ that walks the same table, tests the code prefixes itself and sorts what it kept;
// - building the tree of the shipped set "CRITRE" (CRITDBF::Cria, the set already extracted)
//   beside a raw engine walk that reads every field of every record in code order.
#include "bench/benchcomum.h"
#include "data/base/shareddbf.h"
#include "data/criterios/critdbf.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "support/archive/recursos.h"
#include "support/shellservices.h"
#include "support/text1252.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

// Times two uses of the criteria tree against hand-written equivalents. The shared Stage extracts
// the program folder, builds the tree of set "CRITRE", and fills a two-field table of kRegistros
// records whose CODCRIT values come from the tree's point codes. One pair builds a temporary index
// filtered by lCodCritSelecionado, against a walk that keeps codes beginning with "1.1" or "8" and
// sorts them. The other pair builds a fresh CRITDBF, against a raw walk of the same table that
// reads every field in index order.
constexpr int kRegistros = 20000;

struct Stage {
    fs::path dir;
    BASEVORLANE base;
    SHAREDDBF comentarios;
    std::vector<std::string> topics;
    Stage() {
        dir = fs::temp_directory_path() / ("vorlap_bench_crit_" + std::to_string(::getpid()));
        fs::create_directories(dir / "dados");
        vorlap::bench::preparaPastaPrograma(dir, VORLAP_RECURSOS_CIP);
        base.Cria();
        base.oCrit = std::make_unique<CRITDBF>();
        base.oCrit->Cria(&base, 1, "CRITRE", "CODCRIT", true);
        OBASESIS = &base;
        for (const auto& t : base.oCrit->acCodCrit(0, -3))
            if (t.back() != '*') topics.push_back(t);

        std::vector<CAMPODBF> fields;
        fields.push_back({"CODCRIT", "C", 7, 0});
        fields.push_back({"NUMEX", "N", 5, 0});
        // The comment-like table has only CODCRIT and NUMEX and one key on NUMEX.
        comentarios.Cria("COMENT", fromPath(dir / "dados"), fields, {{"COMENT", "NUMEX"}}, {}, 1);
        const int area = comentarios.nAbre(true);
        table::WorkArea* a = table::area(area);
        for (int i = 0; i < kRegistros; ++i) {
            a->appendBlank();
            // The topic index is (i * 7919) % topics.size(), which spreads codes over the records
            // instead of running through them in order; NUMEX takes 0..8.
            a->fieldPut("CODCRIT", topics[static_cast<std::size_t>(i * 7919) % topics.size()]);
            a->fieldPut("NUMEX", i % 9);
        }
        a->commit();
        comentarios.lFecha(area);
    }
    ~Stage() {
        comentarios.Fim();
        base.oCrit->Fim();
        OBASESIS = nullptr;
        installShellServices({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Stage& stage() {
    static Stage s;
    return s;
}

void BM_NtxTempSelecao(benchmark::State& state) {
    Stage& s = stage();
    const int area = s.comentarios.nAbre();
    long kept = 0;
    for (auto _ : state) {
        // Each iteration builds the temporary index with the selection condition, counts the
        // records it exposes, and drops it before the next build.
        s.comentarios.NtxTemp(area, "CODCRIT", "lCodCritSelecionado(CODCRIT,'1.1 8')");
        kept = 0;
        table::WorkArea* a = table::area(area);
        for (a->goTop(); !a->eof(); a->skip())
            ++kept;
        s.comentarios.FimNtxTemp(area);
    }
    s.comentarios.lFecha(area);
    state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_NtxTempSelecao)->Unit(benchmark::kMillisecond);

void BM_NtxTempSelecao_Peer(benchmark::State& state) {
    Stage& s = stage();
    const int area = s.comentarios.nAbre();
    long kept = 0;
    for (auto _ : state) {
        table::WorkArea* a = table::area(area);
        a->setOrder(0);
        std::vector<std::pair<std::string, long>> keys;
        for (a->goTop(); !a->eof(); a->skip()) {
            std::string code = a->fieldGet("CODCRIT").text();
            // The peer keeps codes starting with "8" or "1.1", the two entries of the selection
            // string, and sorts them by code and then record number.
            if (code.compare(0, 1, "8") == 0 || code.compare(0, 3, "1.1") == 0)
                keys.emplace_back(std::move(code), a->recNo());
        }
        std::sort(keys.begin(), keys.end());
        kept = static_cast<long>(keys.size());
        benchmark::DoNotOptimize(keys.data());
    }
    s.comentarios.lFecha(area);
    state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_NtxTempSelecao_Peer)->Unit(benchmark::kMillisecond);

void BM_CriaCRITRE(benchmark::State& state) {
    // The stage is built only so that the extracted "CRITRE" files exist; the tree is created
    // without a base.
    stage();
    for (auto _ : state) {
        CRITDBF c;
        c.Cria(nullptr, 1, "CRITRE", "CODCRIT", true);
        benchmark::DoNotOptimize(c.nTotalPontos());
        c.Fim();
    }
}
BENCHMARK(BM_CriaCRITRE)->Unit(benchmark::kMillisecond);

void BM_CriaCRITRE_Peer(benchmark::State& state) {
    Stage& s = stage();
    const std::string table = table::tableFileName(fromPath(s.dir / "Recursos" / "CRITRE"));
    const std::string index = fromPath(s.dir / "Recursos" / "CRITRE.ntx");
    for (auto _ : state) {
        // The selected area is saved and restored, and the table opens in the lowest free area, so
        // the walk leaves the engine's state as it found it.
        const int saved = table::selectedArea();
        const int n = table::lowestFreeArea();
        table::selectArea(n);
        table::useTable(table, "CRIT", false, true);
        table::WorkArea* a = table::currentArea();
        a->openIndex(index);
        // Order 1 follows the opened CRITRE.ntx index, which reads the records in code order as
        // the tree build does.
        a->setOrder(1);
        double points = 0;
        std::size_t bytes = 0;
        for (a->goTop(); !a->eof(); a->skip()) {
            for (int f = 1; f <= a->fieldCount(); ++f) {
                const Value v = a->fieldGet(f);
                // Summing text sizes and numbers makes every field read count, so the reads cannot
                // be optimized away.
                bytes += v.text().size();
                points += v.number();
            }
        }
        table::closeArea(n);
        table::selectArea(saved);
        benchmark::DoNotOptimize(points);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_CriaCRITRE_Peer)->Unit(benchmark::kMillisecond);

} // namespace
