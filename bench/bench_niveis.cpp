// The results score editor and its rules: a stored detail read, its four factors ruled and the
// detail written again, beside hand-written C++ parsing and printing the same text; the
// editor built and laid out in a dialog, beside the same labels, fields and buttons in a plain
// QGridLayout.
#include "bench/benchcomum.h"
#include "scoring/estatro.h"
#include "scoring/getponestatro.h"
#include "support/valuetext.h"
#include "toolkit/janela.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Four factors, each written as {"id",percent,{quantities}}, with 5, 8, 6 and 4 quantities. The
// hand parser below relies on every id being a single quoted character.
const char* kDetalhe = R"({{"m",100,{10,6,-1,4,3}},{"j",80,{10,4,-1,5,1,-1,0,-1}},)"
                       R"({"l",60,{8,2,-1,3,0,-1}},{"n",80,{5,2,3,0}}})";
// The factor ids in the same order as they appear in kDetalhe.
const std::vector<std::string> kFatores{"m", "j", "l", "n"};

// Called at the start of each widget benchmark, before any widget is created.
void ensureApp() {
    vorlap::bench::garanteAplicacao("bench_niveis");
}

void BM_DetalheRegras(benchmark::State& state) {
    using namespace vorlap;
    for (auto _ : state) {
        // Each iteration makes the full round trip: it parses the text into entries, replaces each
        // entry's nPerc with regraEstatRo's result at 500 points from its id and quantities, and
        // writes the entries back to text.
        std::vector<EntradaEstat> e = aeLeDetalheEstat(UVALOREXP(kDetalhe), kFatores);
        for (EntradaEstat& x : e)
            x.nPerc = regraEstatRo(x.cId, 500, x.anQtd).nPerc;
        std::string out = cGravaDetalheEstat(e);
        // Keeps the written text live so the round trip is not optimised away.
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_DetalheRegras);

// The peer: the same text parsed by hand with strtol, a min of two bands per factor, printed
// with snprintf.
void BM_DetalheAMao(benchmark::State& state) {
    for (auto _ : state) {
        struct E {
            char id;
            int perc;
            int n;
            int q[8];
        } es[4];
        int k = 0;
        const char* p = kDetalhe;
        while (*p && k < 4) {
            // Jumps to the quote that opens the next factor id. After the last factor no quote is
            // left, and the loop stops.
            p = std::strchr(p, '"');
            if (!p) break;
            E& e = es[k++];
            e.id = p[1];
            // Skips the quote, the id and the closing quote, so p lands on the comma before the
            // percent.
            p += 3;
            // For `"m",100,` strtol starts after the comma, reads 100 and leaves p on the next
            // comma.
            e.perc = static_cast<int>(std::strtol(p + 1, const_cast<char**>(&p), 10));
            p = std::strchr(p, '{') + 1;
            e.n = 0;
            // Reads up to 8 quantities until the list's closing brace, stepping over each comma.
            while (*p != '}' && e.n < 8) {
                e.q[e.n++] = static_cast<int>(std::strtol(p, const_cast<char**>(&p), 10));
                if (*p == ',') ++p;
            }
            // Steps over the "}}" that closes the quantity list and the factor.
            p += 2;
            // The first band comes from the ratio of the second quantity to the first. For "m",
            // 100*6/10 gives 60, so the band is 100. For "l", 100*2/8 gives 25, so the band is 20.
            const int a = e.q[0] > 0 ? 100 * e.q[1] / e.q[0] : 0;
            // The second band is 100 when the last quantity exceeds 1, else 80. The results are:
            // "m" (last 3) min(100,100)=100; "j" min(60,80)=60; "l" min(20,80)=20; "n" (last 0)
            // min(60,80)=60.
            e.perc = std::min(a >= 50 ? 100 : a >= 30 ? 60 : 20, e.q[e.n - 1] > 1 ? 100 : 80);
        }
        char buf[256];
        int at = std::snprintf(buf, sizeof buf, "{");
        for (int i = 0; i < k; ++i) {
            // Each snprintf returns the characters it wrote, which move `at` forward for the next
            // append into buf.
            at += std::snprintf(buf + at, sizeof buf - static_cast<std::size_t>(at),
                                "%s{\"%c\",%d,{", i ? "," : "", es[i].id, es[i].perc);
            for (int j = 0; j < es[i].n; ++j)
                at += std::snprintf(buf + at, sizeof buf - static_cast<std::size_t>(at), "%s%d",
                                    j ? "," : "", es[i].q[j]);
            at += std::snprintf(buf + at, sizeof buf - static_cast<std::size_t>(at), "}}");
        }
        std::snprintf(buf + at, sizeof buf - static_cast<std::size_t>(at), "}");
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(BM_DetalheAMao);

void BM_EditorResultados(benchmark::State& state) {
    ensureApp();
    using namespace vorlap;
    for (auto _ : state) {
        // The dialog and the editor are rebuilt from nothing on every iteration.
        auto* d = (new CAIXADIALOGO)
                      ->Cria("Pontuação", POS_CENTRO, POS_CENTRO, TAM_MINIMIZA, TAM_AUTO, 0, 0, 2);
        // The editor for item "7.1" is built from the same detail text and factors as
        // BM_DetalheRegras, at 500 points.
        auto* e = (new GETPONESTATRO)->Cria(d, "7.1", -1, kDetalhe, kFatores, 500, "item");
        e->InfoPos(POS_CENTRO, d, 0, POS_TOPO, d, 0);
        // Computes positions and sizes for the whole dialog. nLarg is read afterwards so the
        // layout work stays measured.
        d->InicPosTam();
        benchmark::DoNotOptimize(d->nLarg);
        delete d->oC3.data();
    }
}
BENCHMARK(BM_EditorResultados)->Unit(benchmark::kMicrosecond);

void BM_QGridLayoutResultados(benchmark::State& state) {
    ensureApp();
    for (auto _ : state) {
        auto* w = new QWidget;
        auto* top = new QVBoxLayout(w);
        top->addWidget(new QLabel(QStringLiteral("Entrar estatísticas de indicadores de:")));
        auto* buttons = new QHBoxLayout;
        // One button per factor across the top, as in the editor.
        for (const char* b :
             {"  Evolução  ", "  Competitividade  ", "  Compromisso  ", "  Potencial  "})
            buttons->addWidget(new QPushButton(QString::fromUtf8(b)));
        top->addLayout(buttons);
        const int perFactor[] = {4, 5, 4, 4}; // the statistics asked at 500 points
        // One grid per factor. Each holds a heading, a label with a 3-character field for each
        // statistic, and a result label spanning both columns.
        for (int f = 0; f < 4; ++f) {
            auto* g = new QWidget;
            auto* grid = new QGridLayout(g);
            grid->addWidget(new QLabel(QStringLiteral("Estatísticas de indicadores de:")), 0, 0);
            for (int i = 0; i < perFactor[f]; ++i) {
                grid->addWidget(new QLabel(QStringLiteral("IX = Indicadores estratégicos")), i + 1,
                                0);
                auto* edit = new QLineEdit(QStringLiteral(" 10"));
                edit->setMaxLength(3);
                grid->addWidget(edit, i + 1, 1);
            }
            grid->addWidget(new QLabel(QStringLiteral("Percentual resultante: 100%")),
                            perFactor[f] + 1, 0, 1, 2);
            // Only the first factor's grid is shown, as one factor is edited at a time.
            g->setVisible(f == 0);
            top->addWidget(g);
        }
        top->addWidget(new QLabel(QStringLiteral("Percentual resultante para item 7.1:  80.0%")));
        // Computes the layout. Its width is read so the work is kept.
        w->adjustSize();
        benchmark::DoNotOptimize(w->width());
        // Deleting the top widget also deletes the child widgets and layouts made in this
        // iteration.
        delete w;
    }
}
BENCHMARK(BM_QGridLayoutResultados)->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies main for this benchmark program.
BENCHMARK_MAIN();
