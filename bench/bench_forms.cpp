// Form 1 of one examiner over 600 comments of about 600 characters on 40 items of the shipped
// set "CRITRE", grouped by requirement, drawn by its generator into its page files to the last
// one, beside a hand-written peer doing the same work in the same run: the engine reading the
// same records in the same order, deciphering each text, wrapping it with QTextLayout and
// drawing the pages with QPainter into one QPicture per page.
#include "bench/benchcomum.h"
#include "data/basevorlane.h"
#include "data/comrexdbf.h"
#include "data/critdbf.h"
#include "data/registros.h"
#include "platform/table/workarea.h"
#include "reports/canvas.h"
#include "reports/form1.h"
#include "support/archive/recursos.h"
#include "support/textutil.h"
#include "support/shellservices.h"
#include "support/text1252.h"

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

constexpr int kEx = 12;
constexpr int kComentarios = 600;
constexpr int kItens = 40;
constexpr int kW = 4800, kH = 6600, kCols = 120, kLines = 80;

void ensureApp() { vorlap::bench::garanteAplicacao("bench_forms"); }

std::string comentario(int n) {
    static const char* words[] = {"A", "organização", "demonstra", "práticas", "de", "liderança",
                                  "sistematizadas,", "com", "indicadores", "e", "metas",
                                  "coerentes", "com", "as", "estratégias."};
    std::string s = "Comentário " + std::to_string(n) + ": ";
    for (std::size_t i = static_cast<std::size_t>(n); s.size() < 600; ++i)
        s += fromUtf8(words[i % 15]) + " ";
    s.resize(600);
    return s;
}

struct Stage {
    fs::path dir;
    BASEVORLANE base;
    Stage() {
        dir = fs::temp_directory_path() / ("vorlap_bench_forms_" + std::to_string(::getpid()));
        fs::create_directories(dir / "dados");
        fs::create_directories(dir / "paginas");
        vorlap::bench::preparaPastaPrograma(dir, VORLAP_RECURSOS_CIP);
        base.Cria();
        base.oCrit = std::make_unique<CRITDBF>();
        base.oCrit->Cria(&base, kEx, "CRITRE", "CODCRIT", true);
        OBASESIS = &base;
        // The first 40 items that have topics, with their topics.
        std::map<std::string, std::vector<std::string>> porItem;
        std::vector<std::string> itens;
        for (const auto& t : base.oCrit->acCodCrit(0, -3)) {
            if (t.empty() || t.back() == '*') continue;
            const std::string item = base.oCrit->cSuperCodCrit(t);
            if (item.empty() || item == t) continue;
            if (!porItem.count(item)) {
                if (static_cast<int>(itens.size()) == kItens) continue;
                itens.push_back(item);
            }
            porItem[item].push_back(t);
        }
        base.oComRex = std::make_unique<COMREXDBF>();
        base.oComRex->Cria(&base, fromPath(dir / "dados"), kEx, nullptr);
        const int area = base.oComRex->nAbre(true);
        table::WorkArea* a = table::area(area);
        for (int i = 0; i < kComentarios; ++i) {
            const auto& topicos = porItem[itens[static_cast<std::size_t>(i) % itens.size()]];
            char code[4];
            std::snprintf(code, sizeof code, "%03d", i % 1000);
            a->appendBlank();
            a->fieldPut("NUMCAND", Value(NCANDSIS));
            a->fieldPut("NUMEX", Value(kEx));
            a->fieldPut("CODREX", Value(std::string(code)));
            a->fieldPut("CODCRIT", Value(topicos[static_cast<std::size_t>(i / kItens) % topicos.size()]));
            a->fieldPut("PFOM", Value(1 + i % 5));
            a->fieldPut("INDREQ", Value(1 + i % 3));
            a->fieldPut("TEXTO", Value::memo(CCRIPTO(comentario(i))));
        }
        a->commit();
        base.oComRex->lFecha(area);
    }
    ~Stage() {
        OBASESIS = nullptr;
        base.Fim();
        installShellServices({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string pagina(int n) const {
        return fromPath(dir / "paginas" / ("Form1-" + std::to_string(n) + ".emf"));
    }
};

Stage& stage() {
    static Stage s;
    return s;
}

void BM_Form1(benchmark::State& state) {
    ensureApp();
    Stage& s = stage();
    int pages = 0;
    for (auto _ : state) {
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
        const int area = s.base.oComRex->nAbre();
        table::WorkArea* a = table::area(area);
        a->setOrder(0);
        for (a->goTop(); !a->eof(); a->skip()) {
            if (a->fieldGet("NUMEX").number() != kEx) continue;
            const std::string topic = dados::semBrancosDireita(a->fieldGet("CODCRIT").text());
            regs.push_back({s.base.oCrit->cSuperCodCrit(topic), topic,
                            static_cast<int>(a->fieldGet("INDREQ").number()),
                            static_cast<int>(a->fieldGet("PFOM").number()),
                            a->fieldGet("CODREX").text(), CDECRIPTO(a->fieldGet("TEXTO").text())});
        }
        s.base.oComRex->lFecha(area);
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
                l.setLineWidth(104.0 * cw);
                spans.emplace_back(l.textStart(), l.textLength());
            }
            layout.endLayout();
            if (r.item != item || line + static_cast<int>(spans.size()) > 78) {
                item = r.item;
                newPage();
            }
            p.drawText(QPointF(336 + 11 * cw, line * ch), QString::fromLatin1(r.code.c_str()));
            for (const auto& [start, length] : spans)
                p.drawText(QPointF(336 + 16 * cw, line++ * ch),
                           layout.text().mid(start, length));
        }
        if (p.isActive()) p.end();
        pages = static_cast<int>(pictures.size());
        benchmark::DoNotOptimize(pictures.data());
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_Form1_Peer)->Unit(benchmark::kMillisecond);

} // namespace
