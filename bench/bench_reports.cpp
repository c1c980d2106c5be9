// The report canvas: a Form-1-like page (80 wrapped lines of 103 columns, rules and boxes)
// drawn through IMPRESSORAEMF into a page file, beside the same calls with QPainter into a
// QPicture; and the line breaker on a 4,000-character comment beside QTextLayout, in one run.
#include "bench/benchcomum.h"
#include "reports/canvas.h"
#include "support/text1252.h"
#include "toolkit/recursos.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPicture>
#include <QTextLayout>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <vector>

using namespace vorlap;

namespace {

void ensureApp() {
    vorlap::bench::garanteAplicacao("bench_reports");
}

// Repeatable text of exactly length bytes, cycling the 15 words from the first and cutting the
// last one short.
std::string comentario(std::size_t length) {
    static const char* words[] = {"A",           "organização", "demonstra",       "práticas",
                                  "de",          "liderança",   "sistematizadas,", "com",
                                  "indicadores", "e",           "metas",           "coerentes",
                                  "com",         "as",          "estratégias."};
    std::string s;
    for (std::size_t i = 0; s.size() < length; ++i)
        s += fromUtf8(words[i % 15]) + " ";
    s.resize(length);
    return s;
}

// Same page size as the Form 9 bench, on a 120-by-80 grid.
constexpr int kW = 4800, kH = 6600, kCols = 120, kLines = 80;

// 80 lines of a comment wrapped at 103 columns by the canvas, made once for both sides.
const std::vector<std::string>& linhas() {
    // Built once, on first call, by a canvas of its own. Wraps 80 * 110 = 8,800 bytes at 103
    // columns and keeps the first 80 lines. resize pads with empty lines if the wrap gave fewer.
    static const std::vector<std::string> l = [] {
        IMPRESSORAEMF c;
        c.Cria({}, kW, kH, 7, 0, 0, 0, kCols, kLines, nullptr);
        double width = 103;
        auto all = c.acLinTexto(comentario(80 * 110), width);
        all.resize(kLines);
        c.Fim();
        return all;
    }();
    return l;
}

void BM_CanvasPage(benchmark::State& state) {
    ensureApp();
    // Called before the loop so the one-time wrap is not timed in the first iteration.
    linhas();
    const std::string file =
        (std::filesystem::temp_directory_path() / "bench_reports_page.emf").string();
    for (auto _ : state) {
        IMPRESSORAEMF c;
        // Every page goes to the same file, rewritten each iteration and removed after the loop.
        c.Cria([&](int) { return file; }, kW, kH, 7, 0, 0, 0, kCols, kLines, nullptr);
        c.NovaPagina();
        c.Caixa(1, 1, kLines, IMPRESSORAEMF::kUltimo);
        for (int l = 1; l <= kLines; ++l) {
            c.Texto(l, 10, linhas()[static_cast<std::size_t>(l - 1)]);
            // A rule under every tenth line and a filled box over columns 1 to 9 on every
            // twentieth, giving 8 rules and 4 boxes a page.
            if (l % 10 == 0) c.LinhaHor(l + 1);
            if (l % 20 == 0) c.CaixaCheia(l, 1, l + 1, 9);
        }
        c.Fim();
    }
    std::filesystem::remove(file);
}

void BM_QPicturePage(benchmark::State& state) {
    ensureApp();
    // Cell for the QPicture side: (4800 - 336) / 120 = 37 wide, 6600 / 80 = 82 high. Column 1
    // starts 336 units in.
    const int cw = (kW - 336) / kCols, ch = kH / kLines;
    std::vector<QString> texts;
    for (const std::string& l : linhas())
        texts.push_back(QString::fromLatin1(l.c_str()));
    for (auto _ : state) {
        QPicture picture;
        QPainter p(&picture);
        QFont font("Liberation Sans");
        font.setPixelSize(ch);
        p.setFont(font);
        p.setPen(QPen(Qt::white, 0));
        p.drawRect(0, 0, kW - 1, kH - 1);
        p.setPen(QPen(Qt::black, 0));
        p.drawRect(336, 0, kCols * cw, (kLines - 1) * ch);
        for (int l = 1; l <= kLines; ++l) {
            // Column 10 is 336 + 9 * 37 units in; the text sits 0.9 of a line below the line's
            // top.
            p.drawText(QPointF(336 + 9 * cw, (l - 1) * ch + 0.9 * ch),
                       texts[static_cast<std::size_t>(l - 1)]);
            if (l % 10 == 0) p.drawLine(336, l * ch, 336 + kCols * cw - 1, l * ch);
            if (l % 20 == 0) p.fillRect(336, (l - 1) * ch, 8 * cw, ch, QColor(224, 224, 224));
        }
        p.end();
        benchmark::DoNotOptimize(picture.size());
    }
}

void BM_acLinTexto(benchmark::State& state) {
    ensureApp();
    IMPRESSORAEMF c;
    c.Cria({}, kW, kH, 7, 0, 0, 0, kCols, kLines, nullptr);
    const std::string text = comentario(4000);
    for (auto _ : state) {
        double width = 103;
        auto lines = c.acLinTexto(text, width);
        benchmark::DoNotOptimize(lines.data());
    }
    c.Fim();
}

void BM_QTextLayout(benchmark::State& state) {
    ensureApp();
    QFont font("Liberation Sans");
    // 82 is the same line height, and 103.0 * 37 = 3,811 is the same 103-column width that
    // acLinTexto is given.
    font.setPixelSize(82);
    const QString text = QString::fromLatin1(comentario(4000).c_str());
    const double width = 103.0 * 37;
    for (auto _ : state) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        int n = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++n;
        }
        layout.endLayout();
        benchmark::DoNotOptimize(n);
    }
}

} // namespace

BENCHMARK(BM_CanvasPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPicturePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_acLinTexto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QTextLayout)->Unit(benchmark::kMicrosecond);
