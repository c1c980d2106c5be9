// A dialog of 50 controls built and laid out by the toolkit, beside the same widgets in a
// plain QGridLayout, in the same run.
#include "bench/benchcomum.h"
#include "toolkit/controles.h"
#include "toolkit/janela.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <string>

namespace {

constexpr int kRows = 25; // a label and an edit box per row: 50 controls

void ensureApp() {
    vorlap::bench::garanteAplicacao("bench_toolkit");
}

void BM_ToolkitDialog(benchmark::State& state) {
    ensureApp();
    using namespace vorlap;
    // Each of the 25 edit boxes is bound to one 20-space value. The vector is made outside the
    // loop so the bound values outlive every dialog built.
    std::vector<Value> vars(kRows, Value(std::string(20, ' ')));
    for (auto _ : state) {
        auto* d = (new CAIXADIALOGO)
                      ->Cria("Campos", POS_CENTRO, POS_CENTRO, TAM_MINIMIZA, TAM_AUTO, 0, 0, 2);
        CONTROLE* above = nullptr;
        for (int i = 0; i < kRows; ++i) {
            auto* label =
                (new ROTULO)->Cria("Campo " + std::to_string(i + 1), POS_DIREITA, -8, TAM_AUTO, d);
            auto* edit = (new CAIXAEDICAO)
                             ->Cria(vinculo(vars[static_cast<std::size_t>(i)]), POS_ESQUERDA, 0,
                                    TAM_AUTO, TAM_AUTO, false, false, d);
            // The first label is anchored to the dialog's top. Each later label sits 4 below the
            // previous one, and this chain is what stacks the rows.
            if (above)
                label->InfoPos(POS_ESQUERDA, d, 0, POS_ABAIXO, above, 4);
            else
                label->InfoPos(POS_ESQUERDA, d, 0, POS_TOPO, d, 0);
            // Each edit box is placed 4 after its label at the same top, then stretched to the
            // dialog's border.
            edit->InfoPos(POS_DEPOIS, label, 4, POS_TOPO, label, 0);
            edit->InfoTam(TAM_ATEBORDA, 0, 0, 0);
            above = label;
        }
        // This runs after every control and anchor exists. The resulting nLarg is passed to
        // DoNotOptimize so the layout work is kept.
        d->InicPosTam();
        benchmark::DoNotOptimize(d->nLarg);
        delete d->oC3.data();
    }
}
BENCHMARK(BM_ToolkitDialog)->Unit(benchmark::kMicrosecond);

void BM_QGridLayoutDialog(benchmark::State& state) {
    ensureApp();
    for (auto _ : state) {
        auto* w = new QWidget;
        auto* grid = new QGridLayout(w);
        // The margins and the spacing of 4 mirror the gaps given to the toolkit controls.
        grid->setContentsMargins(2, 2, 2, 2);
        grid->setSpacing(4);
        for (int i = 0; i < kRows; ++i) {
            auto* label = new QLabel(QStringLiteral("Campo %1").arg(i + 1), w);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            auto* edit = new QLineEdit(QString(20, QChar(' ')), w);
            edit->setMaxLength(20);
            grid->addWidget(label, i, 0);
            grid->addWidget(edit, i, 1);
        }
        // Activating, resizing to the size hint and setting the geometry forces a full layout pass
        // inside the timing.
        grid->activate();
        w->resize(w->sizeHint());
        grid->setGeometry(QRect(QPoint(0, 0), w->size()));
        benchmark::DoNotOptimize(w->width());
        // Deleting the parent widget also deletes the labels, edits and layout it owns.
        delete w;
    }
}
BENCHMARK(BM_QGridLayoutDialog)->Unit(benchmark::kMicrosecond);

} // namespace
