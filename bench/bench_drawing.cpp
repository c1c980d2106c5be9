// A typical report page (a table of a few hundred texts and rules, in printer points of a
// 600-dpi page) played from its page file into a 96-dpi and a 300-dpi image, beside drawing
// the same page directly with QPainter, in the same run.
#include "support/metafile.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

constexpr int kW = 4800; // points of the page (8 x 11 inches at 600 dpi)
constexpr int kH = 6600;
constexpr int kRows = 70;
constexpr int kCols = 4;
constexpr int kCellW = 37; // one grid cell, as the report canvas makes them
constexpr int kCellH = 82;

void ensureApp() {
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_drawing";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

std::string cellText(int row, int col) {
    static const char* words[] = {"Liderança", "Estratégias e planos", "Clientes", "Resultados"};
    return std::string(words[col]) + " " + std::to_string(row * 10 + col);
}

int colX(int col) {
    return 336 + col * 30 * kCellW;
}
int rowY(int row) {
    return 200 + row * kCellH;
}

// The page as the report canvas draws it: outline, rules, texts in its default font.
void drawWithContext(vorlap::DeviceContext& dc) {
    using namespace vorlap;
    dc.setBkMode(kTransparent);
    const HGDIOBJ white = W32_CREATEPEN(0, 0, 0xFFFFFF);
    const HGDIOBJ black = W32_CREATEPEN(0, 0, 0);
    const HGDIOBJ font =
        W32_CREATEFONT(-kCellH, -kCellW, 0, 0, 0, false, false, false, 0, 0, 0, 2, 0, "Arial");
    dc.selectObject(white);
    dc.moveTo(0, 0);
    dc.lineTo(kW - 1, 0);
    dc.lineTo(kW - 1, kH - 1);
    dc.lineTo(0, kH - 1);
    dc.lineTo(0, 0);
    dc.selectObject(black);
    dc.selectObject(font);
    for (int r = 0; r < kRows; ++r) {
        dc.moveTo(colX(0), rowY(r));
        dc.lineTo(colX(kCols), rowY(r));
        for (int c = 0; c < kCols; ++c)
            dc.textOut(colX(c) + 20, rowY(r) + 2, cellText(r, c));
    }
    for (int c = 0; c <= kCols; ++c) {
        dc.moveTo(colX(c), rowY(0));
        dc.lineTo(colX(c), rowY(kRows));
    }
    dc.selectObject(stockObject(7));
    dc.selectObject(stockObject(17));
    W32_DELETEOBJECT(white);
    W32_DELETEOBJECT(black);
    W32_DELETEOBJECT(font);
}

// The same page with QPainter alone, scaled to the image.
void drawDirect(QImage& image) {
    QPainter p(&image);
    p.scale(double(image.width()) / kW, double(image.height()) / kH);
    QFont font("Liberation Sans");
    font.setPixelSize(kCellH);
    p.setFont(font);
    p.setPen(QPen(Qt::white, 0));
    p.drawRect(0, 0, kW - 1, kH - 1);
    p.setPen(QPen(Qt::black, 0));
    for (int r = 0; r < kRows; ++r) {
        p.drawLine(colX(0), rowY(r), colX(kCols), rowY(r));
        for (int c = 0; c < kCols; ++c)
            p.drawText(QPointF(colX(c) + 20, rowY(r) + 2 + 0.9 * kCellH),
                       QString::fromLatin1(cellText(r, c).c_str()));
    }
    for (int c = 0; c <= kCols; ++c)
        p.drawLine(colX(c), rowY(0), colX(c), rowY(kRows));
}

const std::string& pageBytes() {
    static const std::string bytes = [] {
        vorlap::EnhMetaFileRecorder rec("/dev/null", QRect(), 96, 96, "Descricao");
        drawWithContext(rec);
        rec.close();
        return rec.bytes();
    }();
    return bytes;
}

QImage pageImage(int dpi) {
    QImage image(kW * dpi / 600, kH * dpi / 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

void BM_PlayPage(benchmark::State& state) {
    ensureApp();
    const std::string& bytes = pageBytes();
    QImage image = pageImage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        vorlap::DeviceContext dc(&image);
        vorlap::playEnhMetaFile(dc, bytes, QRect(0, 0, image.width() - 1, image.height() - 1));
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_QPainterPage(benchmark::State& state) {
    ensureApp();
    QImage image = pageImage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        drawDirect(image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(BM_PlayPage)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPage)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);
