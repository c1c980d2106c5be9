// The automatic score proposal, which runs after every comment save, beside hand-written engine
// calls reading the same records in the same run:
//  - the proposal of an item with 200 comments of one examiner, read through a work area of the
//    comment table object in index order (examiner, code, requirement), among 2,000 comments of
//    other examiners and items, then counted and banded;
//  - the engine opening the same table with the same index, seeking the same key and reading
//    the same five fields of the same 200 records, then closing.
#include "data/base/shareddbf.h"
#include "data/comentarios/comrexdbf.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "scoring/sisponexc.h"
#include "support/numtext.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

struct Folder {
    fs::path path;
    Folder() {
        char name[] = "/tmp/vorlap-bench-scoring-XXXXXX";
        path = ::mkdtemp(name) ? fs::path(name) : fs::temp_directory_path();
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

class Criterios : public CRITERIOSPON {
public:
    int nTipoCrit(const std::string& code) override { return code.empty() ? 0 : 1; }
    void QtdReqsItem(const std::string&, int& pg, int& ev, int& ce) override {
        pg = 8;
        ev = 2;
        ce = 1;
    }
    std::vector<int> anClassesReqs(const std::string&) override {
        return {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 3};
    }
    double nTotalPontos() override { return 500; }
    bool lUsaReqs() override { return true; }
    std::vector<std::string> acItens(int) override { return {"1.1"}; }
    std::string cLstSimples(const std::string& list) override { return list; }
    std::string cTraduz(const std::string& token) override { return token; }
};

struct Avaliacao {
    Folder folder;
    BASEVORLANE base;
    Avaliacao() {
        base.oComRex = std::make_unique<COMREXDBF>();
        base.oComRex->Cria(&base, folder.path.string(), 7, nullptr);
        const int area = base.oComRex->nAbre();
        table::WorkArea* a = table::area(area);
        const char* factors[] = {"C", "J", "CJ", "U", "W", "Q", "-", "A", "V", "@"};
        for (int i = 0; i < 2200; ++i) {
            const bool mine = i % 11 == 0; // 200 of examiner 7 on item 1.1
            const long r = base.oComRex->nNovoRegistro(area);
            a->fieldPut("NUMCAND", Value(-1));
            a->fieldPut("NUMEX", Value(mine ? 7 : 8 + i % 5));
            a->fieldPut("CODCRIT", Value(mine ? std::string("1.1") + char('a' + i % 3)
                                              : "1." + std::to_string(1 + i % 4) + "a"));
            a->fieldPut("INDREQ", Value(1 + i % 11));
            a->fieldPut("PFOM", Value(1 + i % 4));
            a->fieldPut("ATRIB", Value(factors[i % 10]));
            a->commit();
            a->unlockRecord(r);
            base.oComRex->nDestrava(r);
        }
        base.oComRex->lFecha(area);
    }
    ~Avaliacao() { base.Fim(); }
};

// Made once a process: every run of both benchmarks reads the same records.
Avaliacao& avaliacao() {
    static Avaliacao av;
    return av;
}

void BM_Proposal(benchmark::State& state) {
    Avaliacao& av = avaliacao();
    SISPONRE re(std::make_shared<Criterios>(),
                std::make_shared<LEITURASTABELAS>([&av] { return &av.base; }));
    for (auto _ : state)
        benchmark::DoNotOptimize(re.anAutoEnfApl(7, 0, "1.1", false));
}
BENCHMARK(BM_Proposal);

void BM_EngineReadsTheSameRecords(benchmark::State& state) {
    Avaliacao& av = avaliacao();
    const std::string table = (av.folder.path / "COMREX.dbf").string();
    const std::string index = (av.folder.path / "COMREX2.ntx").string();
    for (auto _ : state) {
        const int previous = table::selectedArea();
        table::selectArea(table::lowestFreeArea());
        table::useTable(table, {}, false, true);
        table::WorkArea* a = table::currentArea();
        a->openIndex(index);
        a->setOrder(1);
        const int fEx = a->fieldPos("NUMEX"), fCod = a->fieldPos("CODCRIT"),
                  fReq = a->fieldPos("INDREQ"), fPfom = a->fieldPos("PFOM"),
                  fAtrib = a->fieldPos("ATRIB");
        long count = 0;
        a->seek(std::string_view(STR(7, 5) + "1.1"), true);
        for (; !a->eof(); a->skip(1)) {
            if (a->fieldGet(fEx).number() != 7) break;
            if (a->fieldGet(fCod).text().compare(0, 3, "1.1") != 0) break;
            count += static_cast<long>(a->fieldGet(fReq).number() + a->fieldGet(fPfom).number()) +
                     static_cast<long>(a->fieldGet(fAtrib).text().size());
        }
        benchmark::DoNotOptimize(count);
        table::closeArea(a->number());
        table::selectArea(previous);
    }
}
BENCHMARK(BM_EngineReadsTheSameRecords);

} // namespace
