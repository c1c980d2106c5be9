// The list used during the visit: the visit-observation window over 5,000 verification points
// related to 2,000 team-report comments (each row shows the point and its comment's examiner,
// code, sign and text), over the criteria set "CRITRE" of the built archive, paged from the
// first row to the last with a paint of each page into the grid's image. Beside it, in the
// same run:
//  - the same browser over the same points without the relation to the comments;
//  - a QTableView over the joined rows held in memory, paged and painted the same way.
#include "bench/benchcomum.h"
#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comradbf.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/examdbf.h"
#include "data/navegador/swbrowser.h"
#include "data/tabelas/basevorlane.h"
#include "data/visita/ponver.h"
#include "editors/janelas.h"
#include "editors/visita.h"
#include "platform/table/workarea.h"
#include "support/archive/recursos.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabela.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QTableView>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

// The grid and the QTableView peer are both given 1000 × 700 pixels so their pages hold comparable
// rows.
constexpr int kComentarios = 2000;
constexpr int kPontos = 5000;
constexpr int kEx = 7;
constexpr int kWidth = 1000, kHeight = 700;

void ensureApp() {
    vorlap::bench::garanteAplicacao("bench_visita_ovs");
}

// Both texts are rebuilt from i alone, so the in-memory joined rows can repeat exactly what was
// written to the tables.
std::string textoComentario(int i) {
    return "Comentário "_w + std::to_string(i) +
           ": a organização acompanha seus indicadores com metas anuais e análise crítica."_w;
}
std::string textoPonto(int i) {
    return "Verificar os registros do procedimento "_w + std::to_string(i % 997) +
           " e as evidências de sua aplicação."_w;
}

// The evaluation: the register, 2,000 team-report comments of one examiner on the topics of
// the criteria set, and 5,000 points, each on one of them.
struct Stage {
    fs::path dir;
    BASEVORLANE base;
    PONVERDBF* pontos = nullptr;
    std::vector<std::array<QString, 8>> juntas; // the joined rows, in the list's order
    Stage() {
        ensureApp();
        dir = fs::temp_directory_path() / ("vorlap_bench_visita_ovs_" + std::to_string(::getpid()));
        fs::create_directories(dir / "dados");
        vorlap::bench::preparaPastaPrograma(dir, VORLAP_RECURSOS_CIP);
        // The sink answers 1 to every message, so no message stops the setup.
        installMessageSink([](const Mensagem&) { return 1; });
        OPARMSIS = std::make_unique<PARMSISTEMA>();
        OPARMSIS->Cria(4001);
        NEXSIS = kEx;
        const std::string dados = fromPath(dir / "dados");
        base.Cria();
        base.oCtrl = std::make_unique<CTRLDBF>();
        base.oCtrl->Cria(dados);
        base.oCrit = std::make_unique<CRITDBF>();
        base.oCrit->Cria(&base, kEx, "CRITRE", "CODCRIT", true);
        base.oExam = std::make_unique<EXAMDBF>();
        base.oExam->Cria(&base, dados, kEx);
        // The examiner is registered under the initials "AB", which the joined rows repeat in
        // their fifth column.
        base.oExam->lAtzExam(kEx, -1, "AB", "Ana Beatriz", "", "", "", true);
        base.oComRa = std::make_unique<COMRADBF>();
        base.oComRa->Cria(&base, dados, kEx, nullptr);
        auto pv = std::make_unique<PONVERDBF>();
        pv->Cria(&base, dados, kEx);
        pontos = pv.get();
        base.oPonVer = std::move(pv);
        OBASESIS = &base;

        std::vector<std::string> topicos;
        // Each topic code is the item code followed by one of its sub-codes.
        for (const std::string& item : base.oCrit->acCodCrit(0, -1))
            for (const std::string& t : base.oCrit->acSubCodCrit(item, 0, -3))
                topicos.push_back(item + t);
        {
            dados::AreaPropria a(*base.oComRa, 0);
            for (int i = 0; i < kComentarios; ++i) {
                a->appendBlank();
                a->fieldPut("NUMCAND", Value(-1));
                a->fieldPut("NUMEX", Value(kEx));
                // The code cycles 1..999 and the group code counts the cycles. For example,
                // comment 1000 gets code cStrN(2, 3) in group cStrN(1, 3).
                a->fieldPut("CODRA", Value(dados::cStrN(i % 999 + 1, 3)));
                a->fieldPut("CODGRUPORA", Value(dados::cStrN(i / 999, 3)));
                a->fieldPut("CODCRIT",
                            Value(topicos[static_cast<std::size_t>(i) % topicos.size()]));
                a->fieldPut("PFOM", Value(1 + i % 4));
                dados::GravaCripto(*a, "TEXTO", textoComentario(i));
                a->unlockRecord(a->recNo());
            }
            a->commit();
        }
        {
            dados::AreaPropria a(*pontos, 0);
            for (int i = 0; i < kPontos; ++i) {
                // Point i belongs to comment i mod 2000. Comments 0..999 each get three points (i,
                // i+2000, i+4000), and comments 1000..1999 get two.
                const int c = i % kComentarios;
                a->appendBlank();
                a->fieldPut("NUMCAND", Value(-1));
                a->fieldPut("NUMEX", Value(kEx));
                a->fieldPut("CODPV", Value(dados::cStrN(i % 999 + 1, 3)));
                a->fieldPut("CODGRUPOPV",
                            Value("000" + dados::cStrN(kEx, 2) + dados::cStrN(i / 5 % 999 + 1, 3)));
                // This relation key joins the examiner at width 5 with the same code formula given
                // to comment c's CODRA.
                a->fieldPut("NUMCODRA", Value(dados::cStrN(kEx, 5) + dados::cStrN(c % 999 + 1, 3)));
                // Topic and sign are copied from comment c, so the point agrees with the comment
                // it is related to.
                a->fieldPut("CODCRIT",
                            Value(topicos[static_cast<std::size_t>(c) % topicos.size()]));
                a->fieldPut("PFOM", Value(1 + c % 4));
                dados::GravaCripto(*a, "TEXTO", textoPonto(i));
                dados::GravaCripto(*a, "LOCAL", "Sala " + std::to_string(i % 37));
                dados::GravaCripto(*a, "CARGO", "Gerente " + std::to_string(i % 7));
                dados::GravaCripto(*a, "CONTATO", "Contato " + std::to_string(i % 11));
                a->unlockRecord(a->recNo());
                // This joined row holds point code, text, place, role, initials, comment code,
                // sign and comment text. It is pushed in insertion order and carries no contact.
                juntas.push_back({QString::number(i % 999 + 1), toQString(textoPonto(i)),
                                  toQString("Sala " + std::to_string(i % 37)),
                                  toQString("Gerente " + std::to_string(i % 7)),
                                  QStringLiteral("AB"), QString::number(c % 999 + 1),
                                  QString::number(1 + c % 4), toQString(textoComentario(c))});
            }
            a->commit();
        }
    }
    ~Stage() {
        base.Fim();
        OBASESIS = nullptr;
        OPARMSIS.reset();
        installShellServices({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Made once and never destroyed (its table objects would close after Qt's teardown), but its
// folder goes at exit.
Stage& stage() {
    // The lambda runs once. The folder path is copied into its own static so the exit handler can
    // remove it without touching the never-deleted Stage.
    static Stage* s = [] {
        auto* made = new Stage;
        static const fs::path folder = made->dir;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(folder, ec);
        });
        return made;
    }();
    return *s;
}

// Pages the grid from the first row to the last, one page per iteration, back to the top
// (outside the timing) at the end.
void pagina(benchmark::State& state, TABELA* g) {
    // The grid gets the same size as the peer view. The key sent before the loop starts it at the
    // first row.
    g->PosTam(0, 0, kWidth, kHeight);
    g->TrataTecla(36);
    long pages = 0;
    for (auto _ : state) {
        // When the current row has passed the last row, the return to the top is done with timing
        // paused.
        if (g->nLinAtual >= g->nLinhas) {
            state.PauseTiming();
            g->TrataTecla(36);
            state.ResumeTiming();
        }
        g->TrataTecla(34); // paints the page into the grid's image
        ++pages;
    }
    // Rows per page is read after paging, from the grid's own count.
    state.counters["rows_per_page"] = g->nLinsTela;
    state.SetItemsProcessed(pages);
}

void BM_OVs_Window(benchmark::State& state) {
    stage();
    REGPVSOVS(2420);
    SWBROWSER* b = oBrowserPVsOVs();
    if (!b) {
        state.SkipWithError("the observation window did not open");
        return;
    }
    // Paging runs on the window's grid. The window is then ended and pending events processed
    // before the next benchmark.
    pagina(state, b->oDlb);
    if (JANELA* w = oJanelaPVsOVs()) w->lFim();
    QApplication::processEvents();
}
BENCHMARK(BM_OVs_Window)->Unit(benchmark::kMicrosecond);

void BM_OVs_BrowserWithoutRelation(benchmark::State& state) {
    Stage& s = stage();
    PONVERDBF& pv = *s.pontos;
    const int area = pv.nAbre();
    // This dialog parents the browser and is deleted at the end, the same way the toolkit
    // benchmark frees its dialogs.
    auto* dlg = (new CAIXADIALOGO)->Cria("Bench", 0, 0, TAM_MINIMIZA, TAM_AUTO, 0, 0, 1);
    SWBROWSER* b =
        (new SWBROWSER)
            ->Cria("Bench", &pv, area,
                   pv.anIndCampo({"SIT", "CRITE", "CRITD", "INIEX", "CODPV", "CODGRUPOPV", "TEXTO",
                                  "CARGO", "CONTATO", "LOCAL", "OBS", "GRUPO", "DTCONT", "DHATZ"}),
                   -40, -10, std::nullopt, {}, {}, BRW_BUSCA, {}, {}, 1, {1, 2, 3, 4}, std::nullopt,
                   {}, {}, {}, {}, dlg);
    // Two lines per row match the 34-pixel rows of the QTableView peer.
    b->oDlb->DefineAltLinha(2);
    pagina(state, b->oDlb);
    // The browser is suspended before its area is closed and its dialog deleted.
    b->Suspende();
    pv.lFecha(area);
    delete dlg->oC3.data();
}
BENCHMARK(BM_OVs_BrowserWithoutRelation)->Unit(benchmark::kMicrosecond);

// Serves the joined rows to the view. Only the display role returns data; every other role gets an
// empty QVariant.
class Juntas : public QAbstractTableModel {
public:
    explicit Juntas(const std::vector<std::array<QString, 8>>& rows) : rows_(rows) {}
    int rowCount(const QModelIndex&) const override { return static_cast<int>(rows_.size()); }
    int columnCount(const QModelIndex&) const override { return 8; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return rows_[static_cast<std::size_t>(i.row())][static_cast<std::size_t>(i.column())];
    }

private:
    // This holds a reference to the Stage's vector, so the model is valid only while that Stage
    // lives.
    const std::vector<std::array<QString, 8>>& rows_;
};

void BM_OVs_PeerTableView(benchmark::State& state) {
    Stage& s = stage();
    Juntas model(s.juntas);
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->setDefaultSectionSize(34); // two lines a row, as the window
    view.verticalHeader()->hide();
    view.setWordWrap(true);
    view.resize(kWidth, kHeight);
    // The current row starts at the top. When it reaches the last point, it is reset with timing
    // paused.
    view.setCurrentIndex(model.index(0, 0));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    long pages = 0;
    for (auto _ : state) {
        if (view.currentIndex().row() >= kPontos - 1) {
            state.PauseTiming();
            view.setCurrentIndex(model.index(0, 0));
            state.ResumeTiming();
        }
        // A sent PageDown key moves one page, then the whole view is rendered into the image,
        // matching the grid's paint of each page.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(&view, &key);
        view.render(&image);
        ++pages;
    }
    // The items processed are the pages turned, so per-item time is time per page.
    state.SetItemsProcessed(pages);
}
BENCHMARK(BM_OVs_PeerTableView)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
