// The item statistics beside hand-written C++ doing the same work in the same run: over 60
// items and 16 examiners (960 examiner-score rows), PONITEMDBF::lAtualiza (an area of its own on
// each table, each examiner's row sought by key, statistics in integer tenths, each item row
// held in the lock file and by the engine while its six statistics are written) beside a plain
// loop that opens the same two tables with their indexes through the engine, seeks the same
// rows, computes the same statistics in floating point and writes them under the engine's
// record lock.
#include "data/criterios/critdbf.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

// 60 items times 16 examiners gives the 960 score rows filled in Avaliacao.
constexpr int kItens = 60;
constexpr int kExaminadores = 16;

struct Folder {
    fs::path path;
    Folder() {
        char name[] = "/tmp/vorlap-bench-pont-XXXXXX";
        // mkdtemp rewrites the XXXXXX in name in place, so name then holds the created folder's
        // path.
        path = ::mkdtemp(name) ? fs::path(name) : fs::temp_directory_path();
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& n) const { return (path / n).string(); }
};

// Passed to both tables' Cria. Every override returns a fixed value (an id, an empty-detail text,
// empty texts, null, false or 0), so only the tables' own work is measured.
class Pontuacao : public SISPON {
public:
    std::string cIDgetPerc(int) override { return "MacFat"; }
    std::string cDetPonVazio(int, const std::string&) override { return "{-1,-1,-1,-1}"; }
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

// Maps an index to a code "group.digit": 0 gives "1.0", 37 gives "4.7" and 59 gives "6.9". The
// groups 1 to 6 match the six top-level codes.
std::string codigo(int i) {
    return std::to_string(1 + i / 10) + "." + std::to_string(i % 10);
}

// Right-aligns n in width with spaces, and never cuts a longer number. strN(-1, 4) gives "  -1"
// and strN(101, 5) gives "  101", the key parts sought in the hand-written loop.
std::string strN(long n, int width) {
    std::string s = std::to_string(n);
    return std::string(
               static_cast<std::size_t>(std::max<int>(0, width - static_cast<int>(s.size()))),
               ' ') +
           s;
}

struct Avaliacao {
    Folder folder;
    BASEVORLANE base;
    Pontuacao pontuacao;
    std::vector<int> examiners;

    Avaliacao() {
        base.Cria();
        auto crit = std::make_unique<CRITDBF>();
        crit->nNivPont = 2;
        crit->nNivMax = 2;
        // Code lengths for the two levels: 1 for "1" to "6" and 3 for items such as "1.0".
        crit->anTamCod = {1, 3};
        std::vector<std::string> items;
        for (int i = 0; i < kItens; ++i)
            items.push_back(codigo(i));
        crit->aaCodCrit = {{"1", "2", "3", "4", "5", "6"}, items};
        crit->aaFlagsPlano = {std::vector<int>(6, 1), std::vector<int>(kItens, 1)};
        base.oCrit = std::move(crit);
        base.oPonEx = std::make_unique<PONEXDBF>();
        base.oPonEx->Cria(&base, folder.path.string(), 1, &pontuacao);
        base.oPonItem = std::make_unique<PONITEMDBF>();
        base.oPonItem->Cria(&base, folder.path.string(), 1, &pontuacao);
        base.oPonItem->lChkRegs(-1);
        // Examiners are numbered 101 to 116.
        for (int e = 1; e <= kExaminadores; ++e) {
            examiners.push_back(100 + e);
            base.oPonEx->lChkRegsEx(-1, 100 + e);
        }
        const int area = base.oPonEx->nAbre(true);
        table::WorkArea* a = table::area(area);
        int k = 0;
        for (a->goTop(); !a->eof(); a->skip(), ++k)
            a->fieldPut("PERC2", static_cast<double>((k * 37) % 1001) / 10);
        a->commit();
        base.oPonEx->lFecha(area);
    }
    ~Avaliacao() { base.Fim(); }
};

void BM_Statistics_lAtualiza(benchmark::State& state) {
    Avaliacao av;
    // Each iteration recomputes the same item statistics over the same unchanged scores.
    for (auto _ : state)
        benchmark::DoNotOptimize(av.base.oPonItem->lAtualiza(-1, av.examiners));
}
BENCHMARK(BM_Statistics_lAtualiza)->Unit(benchmark::kMillisecond);

// Opens a table in the lowest free area under the alias "B" plus the area number, with one index
// set as the active order.
table::WorkArea* abre(const std::string& path, const std::string& index) {
    const int n = table::lowestFreeArea();
    table::selectArea(n);
    if (!table::useTable(path, "B" + std::to_string(n), false, false)) return nullptr;
    table::WorkArea* a = table::area(n);
    a->openIndex(index);
    a->setOrder(1);
    return a;
}

void BM_Statistics_HandWritten(benchmark::State& state) {
    Avaliacao av;
    const std::string ponex = av.folder.file("PONEX.dbf");
    const std::string ponitem = av.folder.file("PONITEM.dbf");
    for (auto _ : state) {
        // Both tables are opened and closed within each iteration.
        table::WorkArea* s = abre(ponex, av.folder.file("PONEX2.ntx"));
        table::WorkArea* r = abre(ponitem, av.folder.file("PONITEM1.ntx"));
        std::vector<double> x;
        // Positions on the first item row whose key starts with candidate -1. The loop then runs
        // while NUMCAND stays -1.
        r->seek(std::string_view(strN(-1, 4)), true);
        for (; !r->eof() && r->fieldGet("NUMCAND").number() == -1; r->skip()) {
            const std::string code = r->fieldGet("CODCRIT").text();
            x.clear();
            for (const int e : av.examiners) {
                // The key joins candidate, examiner and item code, for example "  -1  101"
                // followed by "1.0". An examiner with no row is skipped.
                if (!s->seek(std::string_view(strN(-1, 4) + strN(e, 5) + code)) || !s->found())
                    continue;
                const double v = s->fieldGet("PERC2").number();
                // A score of -1 is left out of every statistic.
                if (v != -1) x.push_back(v);
            }
            const std::size_t n = x.size();
            double med = -1, sigma = -1, mdna = -1, range = -1, sum = 0;
            for (double v : x)
                sum += v;
            // The full statistics are computed only when every examiner has a score. Otherwise
            // they stay -1, and only MEDPARC is set.
            if (n == av.examiners.size() && n > 0) {
                std::sort(x.begin(), x.end());
                med = sum / static_cast<double>(n);
                double sq = 0;
                for (double v : x)
                    sq += (v - med) * (v - med);
                // h is half the population standard deviation. sigma is the mean of the values
                // that lie within h of the mean, or -1 if none do.
                const double h = std::sqrt(sq / static_cast<double>(n)) / 2;
                double kept = 0;
                int count = 0;
                for (double v : x)
                    if (std::fabs(v - med) <= h) kept += v, ++count;
                sigma = count ? kept / count : -1;
                // Median: for n=16, m=8 and the result is (x[7]+x[8])/2. For n=15, m=8 and the
                // result is (x[7]+x[7])/2.
                const std::size_t m = (n + 1) / 2;
                mdna = (x[m - 1] + x[n - m]) / 2;
                range = x.back() - x.front();
            }
            const double parc = n ? sum / static_cast<double>(n) : -1;
            const long record = r->recNo();
            // A row whose lock is not obtained is left unwritten. Each value is rounded to tenths,
            // so 12.345 becomes 12.3, and -1 stays -1.
            if (r->lockRecord(record)) {
                r->fieldPut("MED", std::round(med * 10) / 10);
                r->fieldPut("MEDPOND", std::round(med * 10) / 10);
                r->fieldPut("MEDSIGMA", std::round(sigma * 10) / 10);
                r->fieldPut("MEDPARC", std::round(parc * 10) / 10);
                r->fieldPut("MDNA", std::round(mdna * 10) / 10);
                r->fieldPut("VAR", std::round(range * 10) / 10);
                r->unlockRecord(record);
            }
        }
        table::closeArea(s->number());
        table::closeArea(r->number());
    }
}
BENCHMARK(BM_Statistics_HandWritten)->Unit(benchmark::kMillisecond);

} // namespace
