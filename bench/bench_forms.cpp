// Form 1 of one examiner over 600 comments of about 600 characters on 40 items of the shipped
// set "CRITRE", grouped by requirement, drawn by its generator into its page files to the last
// one, beside a hand-written peer doing the same work in the same run: the engine reading the
// same records in the same order, deciphering each text, wrapping it with QTextLayout and
// drawing the pages with QPainter into one QPicture per page.
#include "bench/benchcomum.h"
#include "bench/palcocomentarios.h"
#include "data/base/registros.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/critdbf.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "reports/canvas.h"
#include "reports/form1.h"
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

// The examiner whose comments are both drawn by the generator and filtered by the peer.
constexpr int kEx = 12;
constexpr int kComentarios = 600;
constexpr int kItens = 40;
// Page size in units and the text grid. The peer derives its cell from these: (4800 − 336) / 120 =
// 37 wide and 6600 / 80 = 82 high.
constexpr int kW = 4800, kH = 6600, kCols = 120, kLines = 80;

void ensureApp() {
    vorlap::bench::garanteAplicacao("bench_forms");
}

// The stage's comments all belong to examiner kEx: the lambda returns kEx for any argument.
// pagina(n) gives the file of page n under the name "Form1".
struct Stage : vorlap::bench::PalcoComentarios {
    Stage()
        : PalcoComentarios("bench_forms", VORLAP_RECURSOS_CIP, kEx, kComentarios, kItens,
                           [](int) { return kEx; }) {}
    std::string pagina(int n) const { return PalcoComentarios::pagina("Form1", n); }
};

// Built once per run and shared, so the stage's setup is not timed.
Stage& stage() {
    static Stage s;
    return s;
}

void BM_Form1(benchmark::State& state) {
    ensureApp();
    Stage& s = stage();
    int pages = 0;
    for (auto _ : state) {
        // A fresh canvas each round, ended with Fim. The "pages" counter keeps the count from the
        // last round.
        IMPRESSORAEMF c;
        c.Cria([&s](int n) { return s.pagina(n); }, kW, kH, 7, 0, 0, 0, kCols, kLines, nullptr);
        bool nothing = false;
        GERAF1REQ(c, "TODOS", NCANDSIS, kEx, 0, true, false, nothing);
        pages = c.nPaginas();
        c.Fim();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_Form1)->Unit(benchmark::kMillisecond);

// The peer: the same records in the same order, deciphered, wrapped and drawn by hand.
void BM_Form1_Peer(benchmark::State& state) {
    ensureApp();
    Stage& s = stage();
    const int cw = (kW - 336) / kCols, ch = kH / kLines;
    QFont font("Liberation Sans");
    font.setPixelSize(ch);
    int pages = 0;
    for (auto _ : state) {
        struct Reg {
            std::string item, topic;
            int req, sign;
            std::string code, text;
        };
        std::vector<Reg> regs;
        // The peer opens the comment table itself and scans every record, skipping those of other
        // examiners.
        const int area = s.base.oComRex->nAbre();
        table::WorkArea* a = table::area(area);
        a->setOrder(0);
        for (a->goTop(); !a->eof(); a->skip()) {
            if (a->fieldGet("NUMEX").number() != kEx) continue;
            const std::string topic = dados::semBrancosDireita(a->fieldGet("CODCRIT").text());
            // item is the parent code that oCrit gives for the topic. The text is deciphered as it
            // is read, as the generator must do.
            regs.push_back({s.base.oCrit->cSuperCodCrit(topic), topic,
                            static_cast<int>(a->fieldGet("INDREQ").number()),
                            static_cast<int>(a->fieldGet("PFOM").number()),
                            a->fieldGet("CODREX").text(), CDECRIPTO(a->fieldGet("TEXTO").text())});
        }
        s.base.oComRex->lFecha(area);
        // Sorts into the order the pages are drawn in: item, topic, requirement, sign, then code.
        std::sort(regs.begin(), regs.end(), [](const Reg& x, const Reg& y) {
            return std::tie(x.item, x.topic, x.req, x.sign, x.code) <
                   std::tie(y.item, y.topic, y.req, y.sign, y.code);
        });
        std::vector<QPicture> pictures;
        QPainter p;
        int line = kLines;
        std::string item;
        auto newPage = [&] {
            if (p.isActive()) p.end();
            pictures.emplace_back();
            p.begin(&pictures.back());
            p.setFont(font);
            p.drawText(QPointF(336, ch), QString::fromLatin1(item.c_str()));
            p.drawLine(336, 7 * ch, 336 + kCols * cw, 7 * ch);
            line = 8;
        };
        for (const Reg& r : regs) {
            QTextLayout layout(QString::fromLatin1(r.text.c_str()), font);
            layout.beginLayout();
            std::vector<std::pair<int, int>> spans;
            for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
                // The wrap width is 104 cells: 104 × 37 = 3848 units.
                l.setLineWidth(104.0 * cw);
                spans.emplace_back(l.textStart(), l.textLength());
            }
            layout.endLayout();
            if (r.item != item || line + static_cast<int>(spans.size()) > 78) {
                item = r.item;
                newPage();
            }
            // The code goes at column 11 and the text at column 16. 16 + 104 = 120 columns, the
            // full width.
            p.drawText(QPointF(336 + 11 * cw, line * ch), QString::fromLatin1(r.code.c_str()));
            for (const auto& [start, length] : spans)
                p.drawText(QPointF(336 + 16 * cw, line++ * ch), layout.text().mid(start, length));
        }
        if (p.isActive()) p.end();
        pages = static_cast<int>(pictures.size());
        benchmark::DoNotOptimize(pictures.data());
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_Form1_Peer)->Unit(benchmark::kMillisecond);

} // namespace
