// The verification points beside hand-written C++ doing the same work in the same run:
// - the grouping order of 5,000 points (cNtxGrupoPV: the text deciphered from its memo,
//   upper-cased, its length and hash, the place, role and contact deciphered) built as the
//   area's temporary index, beside a plain loop that reads the same fields through the
//   engine, computes the same keys and sorts them;
// - a place renamed in 1,000 points (nTrocaLocal: every row locked in the lock file first,
//   then each written in the write order) beside a raw engine loop that seeks the same rows
//   and writes them under the engine's record lock, committing each.
#include "data/base/configdbf.h"
#include "data/base/registros.h"
#include "data/tabelas/basevorlane.h"
#include "data/visita/ponver.h"
#include "platform/table/workarea.h"
#include "support/lists.h"
#include "support/textutil.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

struct Folder {
    fs::path path;
    Folder() {
        char name[] = "/tmp/vorlap-bench-visita-XXXXXX";
        // mkdtemp replaces the XXXXXX in place. If it fails, the system temp directory itself is
        // used.
        path = ::mkdtemp(name) ? fs::path(name) : fs::temp_directory_path();
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Cuts to n characters or pads with spaces to n. For example, pad("SEDE", 30) is "SEDE" plus 26
// spaces.
std::string pad(const std::string& s, std::size_t n) {
    std::string r = s.substr(0, std::min(n, s.size()));
    r.resize(n, ' ');
    return r;
}

// Right-aligns with leading spaces and never truncates. For example, strN(7, 3) is "  7", while
// strN(1234, 3) stays "1234".
std::string strN(long n, int width) {
    std::string s = std::to_string(n);
    return std::string(
               static_cast<std::size_t>(std::max<int>(0, width - static_cast<int>(s.size()))),
               ' ') +
           s;
}

struct Pontos {
    Folder folder;
    BASEVORLANE base;
    PONVERDBF* pv = nullptr;
    // With an empty place, the rows cycle through 37 place names. With a place given, every row
    // gets that place, which the renaming benchmarks rely on.
    explicit Pontos(int rows, const std::string& place = "") {
        base.Cria();
        base.oCtrl = std::make_unique<CTRLDBF>();
        base.oCtrl->Cria(folder.path.string());
        auto t = std::make_unique<PONVERDBF>();
        t->Cria(&base, folder.path.string(), 12);
        // The raw pointer is taken before ownership moves into the base, where it stays valid.
        pv = t.get();
        base.oPonVer = std::move(t);
        dados::AreaPropria a(*pv, 0);
        for (int i = 0; i < rows; ++i) {
            a->appendBlank();
            const long r = a->recNo();
            const std::string text = "Verificar o procedimento número " + std::to_string(i % 997) +
                                     " da área de compras e seus registros.";
            a->fieldPut("NUMCAND", -1);
            a->fieldPut("NUMEX", 12 + i % 5);
            a->fieldPut("CODPV", strN(1 + i % 999, 3));
            // This builds "000", the examiner at width 2, then the group at width 3. For example,
            // i = 5 gives "000" + "13" + "  2", so four consecutive rows share a group.
            a->fieldPut("CODGRUPOPV", "000" + strN(12 + i % 5, 2) + strN(1 + (i / 4) % 999, 3));
            // Text, place, role and contact are stored enciphered. The hand-written peer deciphers
            // each one with CDECRIPTO.
            dados::GravaCripto(*a, "TEXTO", text);
            dados::GravaCripto(*a, "LOCAL",
                               place.empty() ? "LOCAL " + std::to_string(i % 37) : place);
            dados::GravaCripto(*a, "CARGO", "GERENTE " + std::to_string(i % 7));
            dados::GravaCripto(*a, "CONTATO", "Contato " + std::to_string(i % 11));
            // Each new row is unlocked once its fields are written.
            a->unlockRecord(r);
        }
        a->commit();
    }
    ~Pontos() {
        // All areas are closed before the base ends.
        table::closeAllAreas();
        base.Fim();
    }
};

void BM_GrupoPV_Ours(benchmark::State& state) {
    Pontos p(5000);
    const int area = p.pv->nAbre();
    for (auto _ : state) {
        // Building and dropping the temporary index in every iteration makes each iteration start
        // from the same state.
        const bool ok = p.pv->NtxTemp(area, "cNtxGrupoPV()");
        if (!ok) state.SkipWithError("temporary index not built");
        p.pv->FimNtxTemp(area);
    }
    p.pv->lFecha(area);
}
BENCHMARK(BM_GrupoPV_Ours)->Unit(benchmark::kMillisecond);

void BM_GrupoPV_HandWritten(benchmark::State& state) {
    Pontos p(5000);
    const int area = p.pv->nAbre();
    table::WorkArea* a = table::area(area);
    std::vector<std::pair<std::string, long>> keys;
    for (auto _ : state) {
        keys.clear();
        for (a->goTop(); !a->eof(); a->skip()) {
            const std::string text = CDECRIPTO(a->fieldGet("TEXTO").text());
            std::string key = a->fieldGet("CODGRUPOPV").text();
            // The key mirrors the grouping order: group code, upper-cased text cut or padded to
            // 100, length at width 5, hash at width 10, then deciphered place, role and contact.
            key += pad(CMAIUSCULAS(text), 100);
            key += strN(static_cast<long>(text.size()), 5);
            key += strN(static_cast<long>(NHASH32BITS(text)), 10);
            key += CDECRIPTO(a->fieldGet("LOCAL").text());
            key += CDECRIPTO(a->fieldGet("CARGO").text());
            key += CDECRIPTO(a->fieldGet("CONTATO").text());
            keys.emplace_back(std::move(key), a->recNo());
        }
        // Sorting the pairs breaks ties between equal keys by record number.
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    // This checks only the keys of the last iteration.
    if (keys.size() != 5000) state.SkipWithError("not every row keyed");
    p.pv->lFecha(area);
}
BENCHMARK(BM_GrupoPV_HandWritten)->Unit(benchmark::kMillisecond);

void BM_TrocaLocal_Ours(benchmark::State& state) {
    Pontos p(1000, "SEDE");
    bool forth = true;
    // All rows start as "SEDE". Iterations alternate SEDE→CENTRAL and CENTRAL→SEDE, so every pass
    // finds exactly 1,000 rows to rename.
    for (auto _ : state) {
        const long n =
            forth ? p.pv->nTrocaLocal("SEDE", "CENTRAL") : p.pv->nTrocaLocal("CENTRAL", "SEDE");
        if (n != 1000) state.SkipWithError("not every row renamed");
        forth = !forth;
    }
}
BENCHMARK(BM_TrocaLocal_Ours)->Unit(benchmark::kMillisecond);

void BM_TrocaLocal_RawEngine(benchmark::State& state) {
    Pontos p(1000, "SEDE");
    const int area = p.pv->nAbre();
    table::WorkArea* a = table::area(area);
    // Order 4 is the one the loop seeks the padded clear name in.
    a->setOrder(4);
    bool forth = true;
    for (auto _ : state) {
        const std::string from = pad(forth ? "SEDE" : "CENTRAL", 30);
        // Both names are padded to 30 before enciphering, matching the padded name the seek uses.
        const std::string to = CCRIPTO(pad(forth ? "CENTRAL" : "SEDE", 30));
        const std::string stored = CCRIPTO(from);
        long n = 0;
        for (;;) {
            // The loop seeks again after each write. A renamed row no longer equals the stored old
            // name, so the loop ends on eof, on a non-matching row, or when a lock fails.
            a->seek(std::string_view(from), true);
            if (a->eof() || a->fieldGet("LOCAL").text() != stored) break;
            const long r = a->recNo();
            if (!a->lockRecord(r)) break;
            a->fieldPut("LOCAL", to);
            // Each row is committed before its lock is released, as in the engine's per-record
            // pattern.
            a->commit();
            a->unlockRecord(r);
            ++n;
        }
        if (n != 1000) state.SkipWithError("not every row renamed");
        forth = !forth;
    }
    p.pv->lFecha(area);
}
BENCHMARK(BM_TrocaLocal_RawEngine)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
