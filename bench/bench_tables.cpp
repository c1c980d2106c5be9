// Form 3C with the composition of the percentages over the shipped set "CRITRE" of the built
// archive, 16 examiners and 4 macro-factors per item, drawn by its generator into its page
// files to the last one, beside a peer placing the same strings at the same points with
// QPainter into one QPicture per page.
#include "bench/benchcomum.h"
#include "data/base/configdbf.h"
#include "data/base/registros.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/ponexdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "reports/canvas.h"
#include "reports/formperc.h"
#include "scoring/percentuais.h"
#include "support/archive/recursos.h"
#include "support/devicecontext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"

#include <QApplication>
#include <QPainter>
#include <QPicture>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

// Passed as the same argument to the Cria of the criteria, examiner and both score tables, so all
// four are opened with one value.
constexpr int kEx = 12;
// Each examiner e from 1 to 16 gets the number 10 + e, so the form is drawn for examiners 11
// through 26.
constexpr int kExaminadores = 16;
// The page size handed to the printer; the peer divides kH by NLINSF3C(true) to get its font's
// pixel size.
constexpr int kW = 4800, kH = 6600;

void ensureApp() {
    vorlap::bench::garanteAplicacao("bench_tables");
}

// Percentages detailed by four macro-factors, worded as the excellence model words them.
class Pontuacao4 : public SISPON {
public:
    std::string cIDgetPerc(int) override { return "MacFat"; }
    // One -1 per factor, four in all, matching nTipoDetPon and the four ids of acIdFator.
    std::string cDetPonVazio(int, const std::string&) override { return "{-1,-1,-1,-1}"; }
    std::string cTxtPerc(int, const std::string&, double score, const std::string&,
                         bool simple) override {
        // The score is turned into tenths by paraDecimos before cTxtPercExc words it.
        return cTxtPercExc(paraDecimos(score), simple);
    }
    std::string cTxtPercDet(int, const std::string&, double, const std::string&) override {
        return {};
    }
    EDITORPON* oGetPon(int, JANELA*, const std::string&, double, const std::string&, int,
                       int) override {
        return nullptr;
    }
    std::vector<std::string> acTstPonREX(int, const std::string&, double, const std::string&,
                                         bool& g) override {
        g = false;
        return {};
    }
    std::vector<std::string> acTstPonItem(int, const std::string&, double, const std::string&,
                                          bool& g) override {
        g = false;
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
    int nConjFatores() override { return 1; }
    int nTipoDetPon(int) override { return 4; }
    bool lUsaSubPerc(int) override { return true; }
    std::vector<std::string> acIdFator(int) override { return {"a", "b", "c", "d"}; }
    std::vector<std::string> acTxtSubPerc(int, const std::string&,
                                          const std::string& detail) override {
        // The stored detail is read as four parts, one per macro-factor, the shape preenche writes
        // below.
        return acTxtPartes(anLeDetalhe(detail, 4));
    }
};

// Every text drawn, with its point; a page begins at each form name.
class Textos : public DeviceContext {
public:
    struct T {
        int x, y;
        std::string text;
    };
    // One inner vector per page, in drawing order.
    std::vector<std::vector<T>> paginas;
    bool extTextOut(int x, int y, unsigned, const QRect*, std::string_view text) override {
        // The page head writes the evaluation's name, then the form's name.
        if (paginas.empty() || (text == "Formulário 3C"_w && paginas.back().size() > 1))
            paginas.emplace_back();
        paginas.back().push_back({x, y, std::string(text)});
        return true;
    }
};

// Builds one evaluation in a temporary folder named by the process id: the data and page folders,
// the program's resources, the four tables, sixteen examiners with their score records, then a
// percentage and a four-part detail in every score record.
struct Stage {
    fs::path dir;
    BASEVORLANE base;
    Pontuacao4 pontuacao;
    std::vector<int> examinadores;
    Stage() {
        dir = fs::temp_directory_path() / ("vorlap_bench_tables_" + std::to_string(::getpid()));
        fs::create_directories(dir / "dados");
        fs::create_directories(dir / "paginas");
        vorlap::bench::preparaPastaPrograma(dir, VORLAP_RECURSOS_CIP);
        const std::string dados = fromPath(dir / "dados");
        base.Cria();
        base.oCtrl = std::make_unique<CTRLDBF>();
        base.oCtrl->Cria(dados);
        base.oCrit = std::make_unique<CRITDBF>();
        base.oCrit->Cria(&base, kEx, "CRITRE", "CODCRIT", true);
        base.oExam = std::make_unique<EXAMDBF>();
        base.oExam->Cria(&base, dados, kEx);
        base.oPonEx = std::make_unique<PONEXDBF>();
        base.oPonEx->Cria(&base, dados, kEx, &pontuacao);
        base.oPonItem = std::make_unique<PONITEMDBF>();
        base.oPonItem->Cria(&base, dados, kEx, &pontuacao);
        // Points the global base at this one for as long as the stage lives; the destructor clears
        // it before the base ends.
        OBASESIS = &base;
        OSISPON.reset();
        for (int e = 1; e <= kExaminadores; ++e) {
            const int n = 10 + e;
            examinadores.push_back(n);
            base.oExam->lAtzExam(n, NCANDSIS, "E" + std::to_string(e), "Nome", "", "", "", true, 0,
                                 0, "", 0);
            base.oPonEx->lChkRegsEx(NCANDSIS, n);
        }
        base.oPonItem->lChkRegs(NCANDSIS);
        // Shared by both calls of preenche, so the numbering runs on from the examiner scores into
        // the item scores.
        int k = 0;
        auto preenche = [&k](SHAREDDBF& t, const char* perc, const char* det) {
            const int area = t.nAbre(true);
            table::WorkArea* a = table::area(area);
            for (a->goTop(); !a->eof(); a->skip()) {
                ++k;
                // p stays between 40 and 94; for k = 1, p is 41, the percentage 41.5 and the
                // detail "{41,46,36,41}".
                const int p = 40 + k % 55;
                a->fieldPut(perc, Value(static_cast<double>(p) + 0.5));
                a->fieldPut(det, Value("{" + std::to_string(p) + "," + std::to_string(p + 5) + "," +
                                       std::to_string(p - 5) + "," + std::to_string(p) + "}"));
            }
            // Written once after the whole pass, then the area opened by nAbre is closed.
            a->commit();
            t.lFecha(area);
        };
        preenche(*base.oPonEx, "PERC2", "DETPON2");
        preenche(*base.oPonItem, "PERCC1", "DETPONC1");
    }
    // Clears the global base before finishing this one, and removes the folder with an error code
    // so a failed removal does not throw from a destructor.
    ~Stage() {
        OBASESIS = nullptr;
        base.Fim();
        installShellServices({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The file of page n; BM_Form3C gives this to the printer as its page callback.
    std::string pagina(int n) const {
        return fromPath(dir / "paginas" / ("Form3C-" + std::to_string(n) + ".emf"));
    }
};

// Built on the first call, before either benchmark's timed loop, and shared by both.
Stage& stage() {
    static Stage s;
    return s;
}

void BM_Form3C(benchmark::State& state) {
    ensureApp();
    Stage& s = stage();
    int pages = 0;
    for (auto _ : state) {
        // A fresh printer each iteration, so every run writes all its page files anew.
        IMPRESSORAEMF c;
        c.Cria([&s](int n) { return s.pagina(n); }, kW, kH, 7, 0, 0, 0, NFPERCCOLS(s.examinadores),
               NLINSF3C(true), nullptr);
        GERAFORM3C(c, NCANDSIS, s.examinadores, 0, true, {}, {});
        pages = c.nPaginas();
        c.Fim();
    }
    // The page count of the last run.
    state.counters["pages"] = pages;
}
BENCHMARK(BM_Form3C)->Unit(benchmark::kMillisecond);

// The peer: the tables the form prints (the examiners, their scores, the consensus scores and
// the criteria) read with plain reads of their files and every field of every record taken out,
// then the strings the form draws, at the same points, one QPicture per page.
void BM_Form3C_Peer(benchmark::State& state) {
    ensureApp();
    Stage& s = stage();
    // Filled once by running the real generator into a text recorder, so later runs of the peer
    // draw exactly the texts and points the form draws.
    static Textos textos;
    if (textos.paginas.empty()) {
        IMPRESSORAEMF c;
        // No page callback: the drawing goes to textos through DesenhaEm, not to files.
        c.Cria({}, kW, kH, 7, 0, 0, 0, NFPERCCOLS(s.examinadores), NLINSF3C(true), nullptr);
        c.DesenhaEm(&textos);
        GERAFORM3C(c, NCANDSIS, s.examinadores, 0, true, {}, {});
        c.Fim();
    }
    QFont font("Liberation Sans");
    // One row of the form's page height per line.
    font.setPixelSize(kH / NLINSF3C(true));
    std::vector<std::string> tabelas;
    for (const char* t : {"EXAM", "PONEX", "PONITEM"})
        tabelas.push_back(table::tableFileName(fromPath(s.dir / "dados" / t)));
    // The criteria table is read from the program's resources, not the data folder.
    tabelas.push_back(table::tableFileName(fromPath(s.dir / "Recursos" / "CRITRE")));
    for (auto _ : state) {
        std::size_t campos = 0;
        for (const std::string& t : tabelas) {
            bench::TabelaLida lida;
            // A table that cannot be read ends the benchmark instead of timing a partial peer.
            if (!lida.le(t)) {
                state.SkipWithError("a table could not be read");
                return;
            }
            for (long r = 0; r < lida.nRegistros; ++r)
                for (std::size_t c = 0; c < lida.campos.size(); ++c) {
                    std::string valor(lida.valor(r, static_cast<int>(c)));
                    // Summing the sizes keeps every value read in use.
                    campos += valor.size();
                    benchmark::DoNotOptimize(valor.data());
                }
        }
        benchmark::DoNotOptimize(campos);
        // New pictures each iteration, so every page is recorded from empty.
        std::vector<QPicture> pictures(textos.paginas.size());
        for (std::size_t p = 0; p < textos.paginas.size(); ++p) {
            QPainter painter(&pictures[p]);
            painter.setFont(font);
            for (const auto& t : textos.paginas[p])
                painter.drawText(QPointF(t.x, t.y), QString::fromLatin1(t.text.c_str()));
        }
        benchmark::DoNotOptimize(pictures.data());
    }
    // Counts the pages the recorder split the texts into.
    state.counters["pages"] = static_cast<double>(textos.paginas.size());
}
BENCHMARK(BM_Form3C_Peer)->Unit(benchmark::kMillisecond);

} // namespace
