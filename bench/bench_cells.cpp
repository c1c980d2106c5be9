// The comment edit cell following a list of 1,000 comments of about 600 characters, over the
// criteria set "CRITRE" of the built archive and the excellence-model scoring object, beside
// plain Qt widgets doing the same work in the same run:
//  - the cell: Conteudo of each next record (the save of the unchanged comment shown, the
//    lock, the seek, deciphering the text, the item, topic and sign lists refilled, the factor
//    boxes of the topic, the requirement list);
//  - the peer: three QComboBox filled with the same item, topic and sign choices and a
//    QPlainTextEdit given the same text.
#include "bench/benchcomum.h"
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "editors/celulacom.h"
#include "platform/table/workarea.h"
#include "scoring/instalacao.h"
#include "support/archive/recursos.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

// Times moving the comment edit cell from record to record against refilling plain Qt widgets with
// the same data. One Stage, built on first use and destroyed at program exit, makes a private data
// folder, the criteria tree, a scoring object and a comment table of kComentarios enciphered
// records. It keeps each record's item, topic, sign and text in linhas so the Qt peer can show the
// same values without reading the table. The cell benchmark calls Conteudo on records 1 to
// kComentarios in turn, and the peer refills three combo boxes and a text box while cycling
// through linhas.
constexpr int kComentarios = 1000;
// Examiner number given to the system through NEXSIS, to the criteria and comment tables, and to
// every stored record's NUMEX.
constexpr int kEx = 7;

void ensureApp() {
    vorlap::bench::garanteAplicacao("bench_cells");
}

using vorlap::bench::comentario;

// Plain copy of what one stored record holds, so the peer needs neither the engine nor
// deciphering.
struct Linha {
    std::string item, topico, texto;
    int sinal = 0;
};

// Shared fixture for both benchmarks; building it writes every record, so it is made once and
// reused rather than per benchmark.
struct Stage {
    fs::path dir;
    BASEVORLANE base;
    std::unique_ptr<SISPON> sispon;
    std::vector<Linha> linhas;
    std::vector<std::string> itens;
    int area = 0;
    // The dialog and the cell are created with new and released only through lFim and Fim in the
    // destructor.
    CAIXADIALOGO* dlg = nullptr;
    CELULACOMREX* cel = nullptr;
    Stage() {
        ensureApp();
        // The process id in the folder name keeps simultaneous runs from sharing or deleting each
        // other's files.
        dir = fs::temp_directory_path() / ("vorlap_bench_cells_" + std::to_string(::getpid()));
        fs::create_directories(dir / "dados");
        vorlap::bench::preparaPastaPrograma(dir, VORLAP_RECURSOS_CIP);
        installMessageSink([](const Mensagem&) { return 1; });
        installScoring();
        // System parameters and NEXSIS are set before the base and its tables are created.
        OPARMSIS = std::make_unique<PARMSISTEMA>();
        OPARMSIS->nClasseAval = 1;
        OPARMSIS->lUsaDestaque = true;
        OPARMSIS->cIniREX = "REX";
        NEXSIS = kEx;
        base.Cria();
        base.oCtrl = std::make_unique<CTRLDBF>();
        base.oCtrl->Cria(fromPath(dir / "dados"));
        base.oCrit = std::make_unique<CRITDBF>();
        base.oCrit->Cria(&base, kEx, "CRITRE", "CODCRIT", true);
        // OBASESIS is published before the scoring object and the comment table are created.
        OBASESIS = &base;
        sispon = OCRIASISPON(4, base.oCrit.get());
        base.oComRex = std::make_unique<COMREXDBF>();
        base.oComRex->Cria(&base, fromPath(dir / "dados"), kEx, sispon.get());
        itens = base.oCrit->acCodCrit(0, -1);
        area = base.oComRex->nAbre();
        table::WorkArea* a = table::area(area);
        for (int i = 0; i < kComentarios; ++i) {
            Linha l;
            // Items cycle through the level-0 codes, and the topic index (i / 7) % subs.size()
            // changes only every seven records; for example i = 15 picks subs[2] when there are at
            // least three subcodes.
            l.item = itens[static_cast<std::size_t>(i) % itens.size()];
            const auto subs = base.oCrit->acSubCodCrit(l.item, 0, -3);
            l.topico =
                subs.empty() ? std::string() : subs[static_cast<std::size_t>(i / 7) % subs.size()];
            l.sinal = 1 + i % 4;
            l.texto = comentario(i);
            // nNovoRegistro leaves the area on the new record r, so the fieldPut calls below write
            // into it.
            const long r = base.oComRex->nNovoRegistro(area);
            a->fieldPut("NUMCAND", Value(-1));
            a->fieldPut("NUMEX", Value(kEx));
            a->fieldPut("CODREX", Value(dados::cStrN(i % 999 + 1, 3)));
            a->fieldPut("CODCRIT", Value(l.item + l.topico));
            a->fieldPut("PFOM", Value(l.sinal));
            std::vector<int> classes;
            std::vector<std::string> reqs;
            // INDREQ is 1 only when InfoReqsCrit returns at least one requirement for the stored
            // code.
            base.oCrit->InfoReqsCrit(l.item + l.topico, classes, reqs);
            a->fieldPut("INDREQ", Value(reqs.empty() ? 0 : 1));
            dados::GravaCripto(*a, "TEXTO", l.texto);
            // After the commit, both the engine's record lock and the table's own lock (nDestrava)
            // are released, so the cell can lock the record when it moves there.
            a->commit();
            a->unlockRecord(r);
            base.oComRex->nDestrava(r);
            linhas.push_back(std::move(l));
        }
        dlg = (new CAIXADIALOGO)
                  ->Cria("Celula", POS_CENTRO, POS_CENTRO, TAM_MINIMIZA, TAM_AUTO, 0, 0, 2);
        // The cell is bound to the same open area that was filled above.
        cel = (new CELULACOMREX)->Cria(dlg, nullptr, base.oComRex.get(), area, true);
        dlg->Abre(false);
    }
    // Teardown runs roughly in reverse of construction: the widgets first, then the area and the
    // base, then the scoring object, and only then the globals and the folder.
    ~Stage() {
        cel->Fim();
        dlg->lFim();
        base.oComRex->lFecha(area);
        base.Fim();
        sispon.reset();
        OBASESIS = nullptr;
        OPARMSIS.reset();
        installShellServices({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Stage& stage() {
    static Stage s;
    return s;
}

void BM_CelulaConteudo(benchmark::State& state) {
    Stage& s = stage();
    long record = 0;
    for (auto _ : state) {
        // Cycles the record through 1..kComentarios: 0 gives 1, 999 gives 1000 and 1000 wraps back
        // to 1.
        record = record % kComentarios + 1;
        // A false return from Conteudo ends the run with an error instead of timing a cell that
        // stayed put.
        if (!s.cel->Conteudo(record)) {
            state.SkipWithError("the cell refused to move");
            break;
        }
        benchmark::DoNotOptimize(s.cel->nReg);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CelulaConteudo)->Unit(benchmark::kMicrosecond);

void BM_QtCombosEPlainText(benchmark::State& state) {
    Stage& s = stage();
    // The widgets are parented to w and shown, so the work includes what visible widgets do on
    // each change.
    QWidget w;
    QComboBox item(&w), topic(&w), sign(&w);
    QPlainTextEdit text(&w);
    text.resize(600, 80);
    w.show();
    // The item list is converted once, outside the timed loop, just as the cell's item codes exist
    // before it runs.
    QStringList items;
    for (const auto& i : s.itens)
        items << toQString(i);
    std::size_t n = 0;
    for (auto _ : state) {
        const Linha& l = s.linhas[n++ % s.linhas.size()];
        item.clear();
        item.addItems(items);
        item.setCurrentText(toQString(l.item));
        topic.clear();
        for (const auto& t : s.base.oCrit->acSubCodCrit(l.item, 0, -3))
            topic.addItem(toQString(t));
        topic.setCurrentText(toQString(l.topico));
        sign.clear();
        // The sign combo always gets five choices, and sinal, which ranges from 1 to 4, maps to
        // indices 0 to 3.
        for (int k = 1; k <= 5; ++k)
            sign.addItem(toQString(CPFOMPARAC(k)));
        sign.setCurrentIndex(l.sinal - 1);
        text.setPlainText(toQString(l.texto));
        benchmark::DoNotOptimize(text.document()->characterCount());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QtCombosEPlainText)->Unit(benchmark::kMicrosecond);

} // namespace
