// Wrapping a long message text to 60 % of a 1280-pixel screen: the dialog functions' wrapper
// (binary search on each line's prefix, measured through the toolkit's measurer) beside Qt's
// own line breaking (QTextLayout) in the same font and width, in the same run. The measurer
// keeps the widths it has measured: the cold run gives it an empty one every iteration, as a
// message shown for the first time has; the warm one keeps it, as a message shown again has.
#include "bench/benchcomum.h"
#include "support/textmeasure.h"
#include "toolkit/dialogos.h"

#include <QApplication>
#include <QTextLayout>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

void ensureApp() {
    vorlap::bench::garanteAplicacao("bench_dialogs");
}

constexpr int kWidth = 1280 * 6 / 10;

// About 4000 characters: paragraphs of words separated by CR, one long run without blanks.
std::string message() {
    std::string text;
    const char* words[] = {"avaliação", "critério",    "examinador", "pontuação",
                           "relatório", "organização", "melhoria",   "resultado"};
    for (int p = 0; p < 8; ++p) {
        for (int w = 0; w < 50; ++w) {
            text += words[(p * 7 + w) % 8];
            text += ' ';
        }
        text += '\r';
    }
    text += std::string(400, 'x');
    return text;
}

void BM_WrapToolkit(benchmark::State& state) {
    ensureApp();
    const bool cold = state.range(0) != 0;
    const std::string text = message();
    std::size_t lines = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            vorlap::installTextMeasurer(std::make_shared<vorlap::QtTextMeasurer>());
            state.ResumeTiming();
        }
        int width = kWidth;
        lines = vorlap::ACLINTXTDLG(text, width, nullptr).size();
        benchmark::DoNotOptimize(width);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_WrapToolkit)->Arg(1)->Arg(0)->ArgName("cold")->Unit(benchmark::kMicrosecond);

void BM_WrapQTextLayout(benchmark::State& state) {
    ensureApp();
    QString text = QString::fromLatin1(message()).replace(QChar('\r'), QChar::LineSeparator);
    std::size_t lines = 0;
    for (auto _ : state) {
        QTextLayout layout(text, QFont());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(kWidth);
            ++lines;
        }
        layout.endLayout();
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_WrapQTextLayout)->Unit(benchmark::kMicrosecond);

} // namespace
