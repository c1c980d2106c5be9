// The comment tables beside the raw engine doing the same work in the same run:
// saving a 600-character comment into a table of 10,000 (COMREXDBF::lValidaGrava: validation,
// the slot in the lock file, the engine lock, the ten fields with three enciphered memo texts
// to fresh blocks, commit, release, notification) beside a loop that writes the same ten
// fields under the engine's record lock and commits; and ImportaREX of 10,000 individual
// comments into an empty table of depurated comments beside the engine's appendFrom.
#include "data/criterios/critdbf.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "support/textutil.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

constexpr int kComentarios = 10000;
constexpr int kEx = 12;

struct Folder {
    fs::path path;
    Folder() {
        char name[] = "/tmp/vorlap-bench-com-XXXXXX";
        path = ::mkdtemp(name) ? fs::path(name) : fs::temp_directory_path();
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

class Pontuacao : public SISPON {
public:
    std::string cIDgetPerc(int) override { return "MacFat"; }
    std::string cDetPonVazio(int, const std::string&) override { return {}; }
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

std::string code3(int n) {
    std::string s = std::to_string(n % 1000);
    return std::string(3 - s.size(), '0') + s;
}

struct Avaliacao {
    Folder folder;
    BASEVORLANE base;
    Pontuacao pontuacao;
    std::string texto = std::string(590, 'x') + " avaliação"; // 600 characters

    Avaliacao() {
        base.Cria();
        auto crit = std::make_unique<CRITDBF>();
        crit->nNivPont = 2;
        crit->nNivMax = 3;
        crit->anTamCod = {1, 3, 5};
        crit->aaCodCrit = {{"1"}, {"1.1"}, {"1.1-1"}};
        crit->aaFlagsPlano = {{1}, {1}, {1}};
        base.oCrit = std::move(crit);
        base.oComRex = std::make_unique<COMREXDBF>();
        base.oComRex->Cria(&base, folder.path.string(), kEx, &pontuacao);
        base.oComDep = std::make_unique<COMDEPDBF>();
        base.oComDep->Cria(&base, folder.path.string(), kEx, &pontuacao);
        // 10,000 comments of ten examiners written straight through the engine.
        const int area = base.oComRex->nAbre(true);
        table::WorkArea* a = table::area(area);
        for (int i = 0; i < kComentarios; ++i) {
            a->appendBlank();
            a->fieldPut("NUMCAND", Value(-1));
            a->fieldPut("NUMEX", Value(kEx + i / 1000));
            a->fieldPut("CODREX", Value(code3(i % 1000)));
            a->fieldPut("CODCRIT", Value(std::string("1.1-1")));
            a->fieldPut("PFOM", Value(1 + i % 4));
            a->fieldPut("TEXTO", Value::memo(CCRIPTO(texto)));
            a->fieldPut("DHATZ", Value(std::string("20260101120000")));
        }
        a->commit();
        base.oComRex->lFecha(area);
    }
    ~Avaliacao() { base.Fim(); }
};

COMENTARIO comentario(const std::string& texto, int i) {
    COMENTARIO c;
    c.cItem = "1.1";
    c.cTopico = "-1";
    c.nPFOM = 1 + i % 4;
    c.nIndReq = 0;
    c.cTexto = texto;
    c.cAtrib = "ab";
    c.cAssist = "";
    c.cTPV = "nota";
    return c;
}

void BM_Comentario_lValidaGrava(benchmark::State& state) {
    Avaliacao av;
    const int area = av.base.oComRex->nAbre();
    int i = 0;
    for (auto _ : state) {
        std::string code;
        long rec = 1 + (i * 7919) % 1000; // examiner 12's comments
        int field = 0;
        bool written = false;
        benchmark::DoNotOptimize(av.base.oComRex->lValidaGrava(code, comentario(av.texto, i), area,
                                                               rec, field, true, true, written));
        ++i;
    }
    av.base.oComRex->lFecha(area);
}
BENCHMARK(BM_Comentario_lValidaGrava)->Unit(benchmark::kMicrosecond);

void BM_Comentario_RawEngine(benchmark::State& state) {
    Avaliacao av;
    const int area = av.base.oComRex->nAbre();
    table::WorkArea* a = table::area(area);
    int i = 0;
    for (auto _ : state) {
        const long rec = 1 + (i * 7919) % 1000;
        const COMENTARIO c = comentario(av.texto, i);
        a->goTo(rec);
        a->lockRecord(rec);
        a->fieldPut("CODCRIT", Value(std::string("1.1-1")));
        a->fieldPut("PFOM", Value(c.nPFOM));
        a->fieldPut("INDREQ", Value(c.nIndReq));
        a->fieldPut("TEXTO", Value::memo(CCRIPTO(c.cTexto)));
        a->fieldPut("ATRIB", Value(c.cAtrib));
        a->fieldPut("ASSIST", Value::memo(CCRIPTO(c.cAssist)));
        a->fieldPut("CVV", Value(c.lCVV));
        a->fieldPut("TPV", Value::memo(CCRIPTO(c.cTPV)));
        a->fieldPut("DESTAQUE", Value(c.lDestaque));
        a->fieldPut("DHATZ", Value(std::string("20260101120000")));
        benchmark::DoNotOptimize(a->commit());
        a->unlockRecord(rec);
        ++i;
    }
    av.base.oComRex->lFecha(area);
}
BENCHMARK(BM_Comentario_RawEngine)->Unit(benchmark::kMicrosecond);

void BM_ImportaREX(benchmark::State& state) {
    Avaliacao av;
    for (auto _ : state) {
        state.PauseTiming();
        av.base.oComDep->lZap();
        state.ResumeTiming();
        av.base.oComDep->ImportaREX();
    }
}
BENCHMARK(BM_ImportaREX)->Unit(benchmark::kMillisecond);

void BM_ImportaREX_AppendFrom(benchmark::State& state) {
    Avaliacao av;
    for (auto _ : state) {
        state.PauseTiming();
        av.base.oComDep->lZap();
        state.ResumeTiming();
        const int d = av.base.oComDep->nAbre();
        benchmark::DoNotOptimize(table::area(d)->appendFrom(av.base.oComRex->cArqTabela()));
        av.base.oComDep->lFecha(d);
    }
}
BENCHMARK(BM_ImportaREX_AppendFrom)->Unit(benchmark::kMillisecond);

} // namespace
