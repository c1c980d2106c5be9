// Form 1A of examiner 12 beside seven colleagues over 600 comments of about 600 characters on
// 40 items of the shipped set "CRITRE", drawn by its generator into its page files to the last
// one, beside a hand-written peer doing the same work in the same run: the engine reading the
// same records, deciphering each text, wrapping it with QTextLayout to its column and drawing
// the pages with QPainter into one QPicture per page.
#include "bench/benchcomum.h"
#include "bench/palcocomentarios.h"
#include "data/base/registros.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/critdbf.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "reports/canvas.h"
#include "reports/form1a.h"
#include "support/archive/recursos.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"

#include <QApplication>
#include <QPainter>
#include <QPicture>
#include <QTextLayout>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

// Times drawing Form 1A for examiner kEx beside seven colleagues into page files, against a
// hand-written peer that reads the same records and draws comparable pages with Qt. The shared
// Stage fills the comment table once: each comment's examiner is kEx + 10 * (i % kExaminadores),
// so the numbers are 12, 22, …, 82. The real form reads with LEFORM1A and draws with GERAFORM1A
// through an IMPRESSORAEMF canvas. The peer sorts the records, wraps each text with QTextLayout,
// and starts a page whenever the item changes or a column is full.
constexpr int kEx = 12;
constexpr int kExaminadores = 8;
constexpr int kComentarios = 600;
constexpr int kItens = 40;
// The page is kW by kH pixels in a grid of kCols by kLines cells, so each cell is 6600 / 200 = 33
// pixels wide and 4800 / 60 = 80 pixels high.
constexpr int kW = 6600, kH = 4800, kCols = 200, kLines = 60;

void ensureApp() {
    vorlap::bench::garanteAplicacao("bench_compare");
}

struct Stage : vorlap::bench::PalcoComentarios {
    Stage()
        : PalcoComentarios("bench_compare", VORLAP_RECURSOS_CIP, kEx, kComentarios, kItens,
                           [](int i) { return kEx + 10 * (i % kExaminadores); }) {}
    std::string pagina(int n) const { return PalcoComentarios::pagina("Form1A", n); }
};

Stage& stage() {
    static Stage s;
    return s;
}

std::vector<int> examinadores() {
    std::vector<int> v;
    for (int k = 0; k < kExaminadores; ++k)
        v.push_back(kEx + 10 * k);
    return v;
}

void BM_Form1A(benchmark::State& state) {
    ensureApp();
    Stage& s = stage();
    int pages = 0;
    for (auto _ : state) {
        IMPRESSORAEMF c;
        // Each iteration makes a fresh canvas that writes page n to the file named by the stage,
        // and closes it with Fim after the last page.
        c.Cria([&s](int n) { return s.pagina(n); }, kW, kH, 2, 0, 0, 0, kCols, kLines, nullptr);
        std::vector<formularios::ComentarioForm> own, others;
        LEFORM1A(kEx, 0, "TODOS", own, others);
        GERAFORM1A(c, own, others, kEx, examinadores(), 0);
        pages = c.nPaginas();
        c.Fim();
    }
    // The counter reports the page count of the last iteration only.
    state.counters["pages"] = pages;
}
BENCHMARK(BM_Form1A)->Unit(benchmark::kMillisecond);

// The peer: the same records, deciphered, wrapped to their column and drawn by hand, the
// examiner's on the left and the colleagues' on the right.
void BM_Form1A_Peer(benchmark::State& state) {
    ensureApp();
    Stage& s = stage();
    const int cw = kW / kCols, ch = kH / kLines;
    const LargurasForm1A larg = LARGURASFORM1A(kExaminadores);
    QFont font("Liberation Sans");
    font.setPixelSize(ch);
    int pages = 0;
    for (auto _ : state) {
        struct Reg {
            std::string item, topic;
            int sign, ex;
            std::string code, text;
        };
        std::vector<Reg> regs;
        const int area = s.base.oComRex->nAbre();
        table::WorkArea* a = table::area(area);
        // Order 0 walks the records in physical order; the sort below supplies the form's order.
        a->setOrder(0);
        for (a->goTop(); !a->eof(); a->skip()) {
            const std::string topic = dados::semBrancosDireita(a->fieldGet("CODCRIT").text());
            // The item is derived from the trimmed point code through cSuperCodCrit, and the text
            // is deciphered here as the form has to.
            regs.push_back({s.base.oCrit->cSuperCodCrit(topic), topic,
                            static_cast<int>(a->fieldGet("PFOM").number()),
                            static_cast<int>(a->fieldGet("NUMEX").number()),
                            a->fieldGet("CODREX").text(), CDECRIPTO(a->fieldGet("TEXTO").text())});
        }
        s.base.oComRex->lFecha(area);
        // The sort key is topic, then sign, then examiner, then code, so all comments on a topic
        // appear together.
        std::sort(regs.begin(), regs.end(), [](const Reg& x, const Reg& y) {
            return std::tie(x.topic, x.sign, x.ex, x.code) <
                   std::tie(y.topic, y.sign, y.ex, y.code);
        });
        std::vector<QPicture> pictures;
        QPainter p;
        // Both columns start at kLines, beyond the 58-line limit, so the first record always opens
        // a page.
        double line[2] = {kLines, kLines};
        std::string item;
        auto newPage = [&] {
            if (p.isActive()) p.end();
            pictures.emplace_back();
            p.begin(&pictures.back());
            p.setFont(font);
            p.drawText(QPointF(0, 6 * ch), QString::fromLatin1(item.c_str()));
            p.drawLine(0, 7 * ch, kCols * cw, 7 * ch);
            p.drawLine(0, 60 * ch, kCols * cw, 60 * ch);
            line[0] = line[1] = 12;
        };
        for (const Reg& r : regs) {
            const int k = r.ex == kEx ? 0 : 1;
            // The examiner's own comments use the left width and the others the right; widths are
            // in cells, e.g. 40 cells gives 40 * 33 = 1320 pixels.
            const double width = (k == 0 ? larg.nEsq : larg.nDir) * cw;
            QTextLayout layout(QString::fromLatin1(r.text.c_str()), font);
            layout.beginLayout();
            std::vector<std::pair<int, int>> spans;
            // createLine returns an invalid line once the text is used up, so spans ends with one
            // entry per wrapped line.
            for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
                l.setLineWidth(width);
                spans.emplace_back(l.textStart(), l.textLength());
            }
            layout.endLayout();
            if (r.item != item || line[k] + static_cast<double>(spans.size()) > 58) {
                item = r.item;
                newPage();
            }
            const double x = (k == 0 ? 2 : larg.nColDir) * cw;
            for (const auto& [start, length] : spans)
                p.drawText(QPointF(x, line[k]++ * ch), layout.text().mid(start, length));
            // Half a line is left blank between comments in the same column.
            line[k] += 0.5;
        }
        if (p.isActive()) p.end();
        pages = static_cast<int>(pictures.size());
        benchmark::DoNotOptimize(pictures.data());
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_Form1A_Peer)->Unit(benchmark::kMillisecond);

} // namespace
