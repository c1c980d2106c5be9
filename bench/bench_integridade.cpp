// The integrity pass (IntegCont, without the dialog's wait) over an evaluation of 20
// examiners, 10,000 individual comments of about 600 characters, 2,000 team-report comments and
// the scores of 30 items, beside the raw table engine doing the same work in the same run: for
// each table, append the live records into a new table and build every declared index. The
// comment and score tables are plain table objects with those tables' shape.
#include "data/tabelas/basevorlane.h"
#include "data/tabelas/integridade.h"
#include "platform/table/workarea.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

// A fresh folder per evaluation, removed whole with everything in it when the object is destroyed.
struct Folder {
    fs::path path;
    Folder() {
        char name[] = "/tmp/vorlap-bench-integ-XXXXXX";
        // mkdtemp fills in the XXXXXX of name in place and returns null on failure.
        path = ::mkdtemp(name) ? fs::path(name) : fs::temp_directory_path();
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The seven fields shared by all three plain tables.
std::vector<CAMPODBF> camposComentario() {
    return {{"NUMCAND", "N", 4, 0},  {"NUMEX", "N", 5, 0}, {"CODCOM", "C", 6, 0},
            {"CODCRIT", "C", 10, 0}, {"PFOM", "N", 2, 0},  {"TEXTO", "M", 10, 0},
            {"DHATZ", "C", 14, 0}};
}
// Three indexes named after the table, for example "ComRex1" to "ComRex3".
std::vector<INDICEDBF> indicesComentario(const std::string& n) {
    return {{n + "1", "str(NUMEX,5)+CODCOM"},
            {n + "2", "CODCRIT+str(NUMEX,5)"},
            {n + "3", "str(PFOM,2)+CODCRIT"}};
}

// Opens the table in the lowest free area, appends n records, then closes it and reselects the
// area that was current before. NUMEX cycles from 100 to 119. CODCRIT for r = 7 is "8.3".
void semeia(SHAREDDBF& t, long n, bool memo) {
    const int saved = table::selectedArea();
    const int area = table::lowestFreeArea();
    table::selectArea(area);
    table::useTable(t.cArqTabela(), "SEMEIA", true, false);
    table::WorkArea* a = table::area(area);
    const std::string texto(600, 'x');
    for (long r = 1; r <= n; ++r) {
        a->appendBlank();
        a->fieldPut("NUMCAND", -1.0);
        a->fieldPut("NUMEX", static_cast<double>(100 + r % 20));
        a->fieldPut("CODCOM", std::to_string(r));
        a->fieldPut("CODCRIT", std::to_string(1 + r % 8) + "." + std::to_string(1 + r % 5));
        a->fieldPut("PFOM", static_cast<double>(r % 3));
        // The record number appended to the 600-character text makes each memo different.
        if (memo) a->fieldPut("TEXTO", texto + std::to_string(r));
        a->fieldPut("DHATZ", "20261212000000");
        // Every 50th record is marked deleted, so 10,000 records leave 9,800 live ones. Both the
        // pass and the raw copy have dead records to leave out.
        if (r % 50 == 0) a->deleteRecord();
    }
    a->commit();
    table::closeArea(area);
    table::selectArea(saved);
}

// members are destroyed in reverse order, so base ends before f removes its folder. tabelas holds
// pointers that base owns, and the raw-engine benchmark walks them by name.
struct Avaliacao {
    Folder f;
    BASEVORLANE base;
    std::map<std::string, SHAREDDBF*> tabelas;
    Avaliacao() {
        const std::string dir = f.path.string();
        base.Cria();
        base.oCtrl = std::make_unique<CTRLDBF>();
        base.oCtrl->Cria(dir);
        base.oExam = std::make_unique<EXAMDBF>();
        base.oExam->Cria(&base, dir, 100);
        for (int e = 1; e <= 20; ++e)
            base.oExam->lAtzExam(100 + e, -1, "E" + std::to_string(e), "Nome", "", "", "", true, 0,
                                 0, "", 0);
        // A generic lambda whose default type is SHAREDDBF. It creates the table in dir with the
        // comment shape, seeds it, records it in tabelas, and hands ownership back.
        auto plana = [&]<class T = SHAREDDBF>(const std::string& n, long count, bool memo) {
            auto t = std::make_unique<T>();
            static_cast<SHAREDDBF&>(*t).Cria(n, dir, camposComentario(), indicesComentario(n), {},
                                             100);
            semeia(*t, count, memo);
            tabelas[n] = t.get();
            return t;
        };
        base.oPrat = plana("ComRex", 10000, true);
        base.oReqPrat = plana("ComRa", 2000, true);
        // The explicit operator() call picks AVCICPERGDBF. This table gets 30 × 20 = 600 records
        // without memo text.
        base.oAPperg = plana.template operator()<AVCICPERGDBF>("PonEx", 30 * 20, false);
        tabelas["Exam"] = base.oExam.get();
    }
    ~Avaliacao() { base.Fim(); }
};

// A progress sink that ignores every call, so the pass reports nothing while timed.
class Mudo : public PROGRESSOINTEG {
public:
    void Total(int) override {}
    void Texto(const std::string&) override {}
    void Avanca() override {}
};

void BM_IntegCont(benchmark::State& state) {
    // A fresh evaluation per benchmark, built outside the loop. Each round reruns the pass over
    // the same tables.
    Avaliacao av;
    Mudo m;
    for (auto _ : state)
        benchmark::DoNotOptimize(av.base.IntegCont(m, {}, {}).nFeitos);
}
BENCHMARK(BM_IntegCont)->Unit(benchmark::kMillisecond);

// The raw engine: each table copied into a new one and every declared index built.
void BM_RawEngine(benchmark::State& state) {
    Avaliacao av;
    const std::string dir = av.f.path.string();
    std::map<std::string, double> porTabela;
    for (auto _ : state) {
        for (auto& [nome, t] : av.tabelas) {
            const auto t0 = std::chrono::steady_clock::now();
            // Called after the source area is taken and again after it is opened, so the two calls
            // return different areas.
            const int from = table::lowestFreeArea();
            table::selectArea(from);
            table::useTable(t->cArqTabela(), "DE", true, false);
            const std::string novo = dir + "/Novo.dbf";
            // The new table copies the source's field structure.
            if (!table::createTable(novo, table::area(from)->structure()))
                state.SkipWithError("create");
            const int to = table::lowestFreeArea();
            table::selectArea(to);
            table::useTable(novo, "PARA", true, false);
            if (!table::area(to)->appendFrom(*table::area(from))) state.SkipWithError("append");
            // Builds one index for each entry in acNomeNtx, from the matching entry in acExpNtx.
            for (std::size_t i = 0; i < t->acNomeNtx.size(); ++i)
                if (!table::area(to)->createIndex(dir + "/Novo" + std::to_string(i) + ".ntx",
                                                  t->acExpNtx[i]))
                    state.SkipWithError("index");
            table::area(to)->commit();
            table::closeArea(to);
            table::closeArea(from);
            std::error_code ec;
            // The copy and its index files are deleted every round, so the next table is created
            // from scratch under the same names.
            for (const char* ext : {".dbf", ".dbt"})
                fs::remove(dir + "/Novo" + ext, ec);
            for (std::size_t i = 0; i < t->acNomeNtx.size(); ++i)
                fs::remove(dir + "/Novo" + std::to_string(i) + ".ntx", ec);
            // Time is summed per table across all rounds.
            porTabela[nome] +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
        }
    }
    std::string lenta;
    double max = 0;
    // The table with the largest total wins. On a tie the first name in map order stays.
    for (auto& [n, ms] : porTabela)
        if (ms > max) max = ms, lenta = n;
    state.SetLabel("slowest table: " + lenta);
}
BENCHMARK(BM_RawEngine)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
