// The aggregated list of individual comments (activity 1920) over 1,000 and over 10,000 comments
// of about 600 characters of 8 examiners on one item of the criteria set "CRITRE" of the built
// archive: the down arrow from the first row to the last, through every row of the list (the
// grid repainted, the cell loading the row's comment, the score caption; deep in the longer
// list the index's pages lie far from the first ones), beside a QTableView over the same rows
// held in memory that sets a QPlainTextEdit to the row's text on every move, in the same run;
// and the list without its cell, to tell the two apart. The argument is the number of rows; the
// time per arrow ("row") compares the two sizes.
#include "bench/benchcomum.h"
#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comrexdbf.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/ponexdbf.h"
#include "data/navegador/swbrowser.h"
#include "data/tabelas/basevorlane.h"
#include "editors/listacom.h"
#include "platform/table/workarea.h"
#include "support/archive/recursos.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabela.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

// Records written between two commits while the table is filled.
constexpr int kPorCommit = 250;
constexpr int kExaminadores = 8;
constexpr int kEx = 1;

void ensureApp() {
    vorlap::bench::garanteAplicacao("bench_listacom");
}

using vorlap::bench::comentario;

void seta(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

struct Stage {
    fs::path dir;
    std::string folder;
    BASEVORLANE base;
    CONFIGDBF config;
    std::string item, topic;
    std::vector<std::string> textos;
    int linhas = 0;
    explicit Stage(int rows) : linhas(rows) {
        ensureApp();
        dir = fs::temp_directory_path() / ("vorlap_bench_listacom_" + std::to_string(::getpid()));
        fs::create_directories(dir / "dados");
        fs::copy_file(VORLAP_RECURSOS_CIP, dir / "Recursos.cip",
                      fs::copy_options::overwrite_existing);
        ShellServices s;
        const std::string program = fromPath(dir);
        s.programFolder = [program] { return program; };
        installShellServices(s);
        setResourceFolder(fromPath(dir / "Recursos"));
        installMessageSink([](const Mensagem&) { return 1; });
        OPARMSIS = std::make_unique<PARMSISTEMA>();
        OPARMSIS->nClasseAval = 1;
        OPARMSIS->cNomeEX = "Examinador";
        NEXSIS = kEx;
        folder = fromPath(dir / "dados");
        config.Cria("Config", folder);
        config.NovoValor("UsaTabForm", false);
        OCONFIG = &config;
        base.Cria();
        base.oCtrl = std::make_unique<CTRLDBF>();
        base.oCtrl->Cria(folder);
        base.oCrit = std::make_unique<CRITDBF>();
        base.oCrit->Cria(&base, kEx, "CRITRE", "CODCRIT", true);
        base.oExam = std::make_unique<EXAMDBF>();
        base.oExam->Cria(&base, folder, kEx);
        base.oComRex = std::make_unique<COMREXDBF>();
        base.oComRex->Cria(&base, folder, kEx, nullptr);
        base.oPonEx = std::make_unique<PONEXDBF>();
        base.oPonEx->Cria(&base, folder, kEx, nullptr);
        OBASESIS = &base;
        item = base.oCrit->acCodCrit(0, -1).front();
        topic = item + base.oCrit->acSubCodCrit(item, 0, -3).front();
        for (int i = 0; i < linhas; ++i)
            textos.push_back(comentario(i));
        preenche();
    }
    ~Stage() {
        if (JANELALISTACOM* w = listaComInd()) w->oDlg->lFim();
        QApplication::processEvents();
        base.Fim();
        OBASESIS = nullptr;
        OCONFIG = nullptr;
        config.Fim();
        OPARMSIS.reset();
        installShellServices({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void preenche() {
        const int area = base.oComRex->nAbre();
        table::WorkArea* a = table::area(area);
        for (int i = 0; i < linhas; ++i) {
            const long r = base.oComRex->nNovoRegistro(area);
            a->fieldPut("NUMCAND", Value(-1));
            a->fieldPut("NUMEX", Value(1 + i % kExaminadores));
            a->fieldPut("CODREX", Value(dados::cStrN(1 + i / kExaminadores, 3)));
            a->fieldPut("CODCRIT", Value(topic));
            a->fieldPut("PFOM", Value(1 + i % 4));
            a->fieldPut("INDREQ", Value(1));
            dados::GravaCripto(*a, "TEXTO", textos[static_cast<std::size_t>(i)]);
            dados::GravaCripto(*a, "ASSIST", "");
            dados::GravaCripto(*a, "TPV", "");
            if ((i + 1) % kPorCommit == 0) a->commit();
            a->unlockRecord(r);
            base.oComRex->nDestrava(r);
        }
        a->commit();
        base.oComRex->lFecha(area);
    }
};

// The stage lives from its first use to the end of main, not to the exit's destructors: its
// end runs the event loop, which needs the toolkit's thread data still there. There is one
// stage at a time (its tables are the program's globals): another number of rows ends it and
// builds the next.
std::unique_ptr<Stage>& palco() {
    static std::unique_ptr<Stage> s;
    return s;
}

Stage& stage(int rows) {
    if (palco() && palco()->linhas != rows) palco().reset();
    if (!palco()) palco() = std::make_unique<Stage>(rows);
    return *palco();
}

// With `cell` false the list runs without its edit cell: the browser and the caption alone.
void setaLista(benchmark::State& state, bool cell) {
    const int linhas = static_cast<int>(state.range(0));
    const int setas = linhas;
    stage(linhas);
    if (JANELALISTACOM* w = listaComInd()) w->oDlg->lFim();
    const FabricaCelula keep = fabricasCelula().rex;
    if (!cell) fabricasCelula().rex = {};
    JANELA* opened = OJANCOMIND(1920, {});
    fabricasCelula().rex = keep;
    if (!opened) {
        state.SkipWithError("the list did not open");
        return;
    }
    JANELALISTACOM* w = listaComInd();
    TABELA* g = w->oBrw->oDlb;
    g->oC3->resize(1100, 600);
    g->PosTam(g->nX, g->nY, 1100, 600);
    if (w->oBrw->nLinhas != linhas) {
        state.SkipWithError("the list does not show every comment");
        return;
    }
    long rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g->AtzConteudo(linhas, 1, 1);
        state.ResumeTiming();
        for (int i = 1; i < setas; ++i) {
            seta(g->oC3.data());
            g->oC3->repaint();
        }
        rows += setas - 1;
        if (g->nLinAtual != setas) {
            state.SkipWithError("the arrow did not reach the row it aims at");
            break;
        }
    }
    state.counters["row"] = benchmark::Counter(
        static_cast<double>(rows), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Closed here, while the toolkit's own statics live (the stage ends after them).
    if (JANELALISTACOM* open = listaComInd()) open->oDlg->lFim();
}
void BM_ListaAgregadaSeta(benchmark::State& state) {
    setaLista(state, true);
}
BENCHMARK(BM_ListaAgregadaSeta)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ListaAgregadaSetaSemCelula(benchmark::State& state) {
    setaLista(state, false);
}
BENCHMARK(BM_ListaAgregadaSetaSemCelula)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The peer: the same rows in memory in a QTableView, the row's text set into a
// QPlainTextEdit on every move.
void BM_QTableViewSeta(benchmark::State& state) {
    const int linhas = static_cast<int>(state.range(0));
    const int setas = linhas;
    Stage& s = stage(linhas);
    QStandardItemModel model(linhas, 6);
    for (int i = 0; i < linhas; ++i) {
        model.setItem(i, 0, new QStandardItem(QString::number(1 + i % kExaminadores)));
        model.setItem(i, 1, new QStandardItem(QString::number(1 + i / kExaminadores)));
        model.setItem(i, 2, new QStandardItem(toQString(s.topic)));
        model.setItem(i, 3, new QStandardItem(QString::number(1 + i % 4)));
        model.setItem(i, 4, new QStandardItem(toQString(s.textos[static_cast<std::size_t>(i)])));
        model.setItem(i, 5, new QStandardItem(QString()));
    }
    QWidget top;
    auto* layout = new QVBoxLayout(&top);
    auto* view = new QTableView;
    auto* edit = new QPlainTextEdit;
    layout->addWidget(view);
    layout->addWidget(edit);
    view->setModel(&model);
    top.resize(1100, 900);
    top.show();
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     [&](const QModelIndex& now, const QModelIndex&) {
                         edit->setPlainText(model.item(now.row(), 4)->text());
                     });
    long rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view->setCurrentIndex(model.index(0, 0));
        state.ResumeTiming();
        for (int i = 1; i < setas; ++i) {
            seta(view);
            view->viewport()->repaint();
            edit->viewport()->repaint();
        }
        rows += setas - 1;
        if (view->currentIndex().row() != setas - 1) {
            state.SkipWithError("the arrow did not reach the row it aims at");
            break;
        }
    }
    state.counters["row"] = benchmark::Counter(
        static_cast<double>(rows), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QTableViewSeta)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    palco().reset();
    return 0;
}
