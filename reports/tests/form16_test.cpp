// Form 16: the check box by pixels, the item's end, the texts of both columns, the print into a
// PDF and the boxes whole in the printed page and in the preview at their resolutions.
#include "relatorio.h"
#include "reports/form16.h"
#include "reports/formularios.h"
#include "reports/preview.h"
#include "support/colour.h"
#include "support/metafile.h"
#include "support/ui/printsetup.h"
#include "testsupport/canvas.h"
#include "testsupport/reports/formfixture.h"
#include "toolkit/desenhado.h"
#include "toolkit/emf.h"
#include "toolkit/impressora.h"
#include "toolkit/janela.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>

namespace vorlap::test {
namespace {

TEST(Form16Caixa, ShadowOutlineAndWhiteInside) {
    // A cell of 37 x 82 points.
    Canvas bmp(37 * 4, 82 * 4);
    IMPRESSORAEMF c;
    c.Cria({}, 37 * 4, 82 * 4, 0, 0, 0, 0, 4, 4, nullptr);
    c.DesenhaEm(bmp.dc.get());
    c.NovaPagina();
    ASSERT_EQ(c.nXcol(3) - c.nXcol(2), 37);
    ASSERT_EQ(c.nYlin(3) - c.nYlin(2), 82);
    FORM16CAIXA(c, 2, 2);
    c.Fim();
    const int x1 = c.nXcol(2.1), x2 = c.nXcol(2.9), y1 = c.nYlin(2.2), y2 = c.nYlin(2.8);
    const long grey = NRGB(192, 192, 192), black = 0, white = Canvas::kWhite;
    const int xm = (x1 + x2) / 2, ym = (y1 + y2) / 2;
    const std::string dump = bmp.rows(black, 37 * 4, 82 * 4);
    // The row through the middle: outside white, the outline, white inside, the outline, the
    // shadow beyond it, white again.
    EXPECT_EQ(bmp.at(x1 - 1, ym), white) << dump;
    EXPECT_EQ(bmp.at(x1, ym), black) << dump;
    EXPECT_EQ(bmp.at(x1 + 1, ym), white) << dump;
    EXPECT_EQ(bmp.at(xm, ym), white) << dump;
    EXPECT_EQ(bmp.at(x2 + 1, ym), grey) << dump;
    EXPECT_EQ(bmp.at(x2 + 3, ym), white) << dump;
    // The rows: the top outline, the shadow only below the box and to its right.
    EXPECT_EQ(bmp.at(xm, y1), black) << dump;
    EXPECT_EQ(bmp.at(xm, y1 - 1), white) << dump;
    EXPECT_EQ(bmp.at(xm, y2 + 1), grey) << dump;
    EXPECT_EQ(bmp.at(xm, y2 + 3), white) << dump;
    EXPECT_EQ(bmp.at(x2 + 1, y1), white) << dump; // the shadow starts two points down
    EXPECT_EQ(bmp.at(x1, y2 + 1), white) << dump; // and two points right
}

// Where the self-assessment boxes of a page stand, in the units of the page's texts: the column
// of "Minha auto-avaliação..." (column 1), and the top of each box's line with its text at
// column 3. The area of a box holds it and its shadow, away from the texts and the next box.
struct CaixasDaPagina {
    double coluna1 = 0, coluna3 = 0;
    std::vector<double> topos;
    double largura() const { return (coluna3 - coluna1) / 2; }
    double altura() const { return topos.size() > 1 ? topos[1] - topos[0] : 0; }
    QRectF area(std::size_t k) const {
        return QRectF(QPointF(coluna1 - 0.4 * largura(), topos[k] + 0.05 * altura()),
                      QPointF(coluna1 + 1.5 * largura(), topos[k] + 0.95 * altura()));
    }
    template <class Texto>
    static CaixasDaPagina de(const std::vector<Texto>& textos) {
        CaixasDaPagina c;
        for (const char* inicio : {"Análise", "Redação", "Sinalização", "Sistema"})
            for (const Texto& t : textos)
                if (t.texto.rfind(inicio, 0) == 0) {
                    c.topos.push_back(t.y);
                    c.coluna3 = t.x;
                }
        for (const Texto& t : textos)
            if (t.texto.rfind("Minha", 0) == 0) c.coluna1 = t.x;
        return c;
    }
};

// The words of a PDF's first page (UTF-8) with their top-left corners in points.
struct PalavraPdf {
    double x, y;
    std::string texto;
};
std::vector<PalavraPdf> palavrasPdf(const std::string& pdf) {
    std::vector<PalavraPdf> out;
    const QString html = QString::fromStdString(
        poppler("pdftotext", {"-bbox", "-f", "1", "-l", "1", QString::fromStdString(pdf), "-"}));
    static const QRegularExpression word("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                                         "xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">([^<]*)</word>");
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(),
                       m.captured(3).toUtf8().toStdString()});
    }
    return out;
}

// The texts a page file draws, at their places in its pixels (as UTF-8).
class TextosDaPagina : public DeviceContext {
public:
    struct Texto {
        int x, y;
        std::string texto;
    };
    std::vector<Texto> textos;
    bool extTextOut(int x, int y, unsigned, const QRect*, std::string_view text) override {
        textos.push_back({x, y, toUtf8(std::string(text))});
        return true;
    }
};

class Form16Test : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        OPARMSIS->cIniRA = "RA";
        OPARMSIS->cIniREX = "REX";
        OPARMSIS->cIniEX = "EX";
        OPARMSIS->cIniRG = "RG";
        ASSERT_TRUE(base().oExam->lAtzExam(kEx, -1, "ABC", "Ana", "", "", "", true, 0, 0, "", 0));
    }
    std::string novoRa(const std::string& item, const std::string& topic, int sign,
                       const std::string& text, bool nulo = false, const std::string& source = "") {
        COMENTARIO c = com(item, topic, sign, text);
        const int area = ra().nAbre();
        std::string code, group;
        long rec = 0;
        int field = -1;
        bool written = false;
        const bool ok = ra().lValidaGrava(code, group, source, "", c, nulo, area, rec, field, true,
                                          true, false, written);
        ra().lFecha(area);
        EXPECT_TRUE(ok && written) << text;
        return code;
    }
    void gera(const std::string& items = "TODOS") {
        std::vector<formularios::ComentarioForm> own, report;
        LEFORM16(NCANDSIS, kEx, 0, items, false, own, report);
        bool nothing = true;
        GERAFORM16(canvas, own, report, kEx, nothing);
        despeja();
    }
    static std::string linhas(int n) {
        std::string t;
        for (int i = 0; i < n; ++i)
            t += "Linha " + std::to_string(i) + "\r\n";
        return t;
    }
};

TEST_F(Form16Test, TheItemEndsOnItsPageWithSevenLinesLeft) {
    // One comment of 63 lines from line 9 leaves the left column at 72: 72 + 7 passes not 79.
    ASSERT_GT(grava("1.1", "-1", 1, linhas(63)), 0);
    gera();
    EXPECT_EQ(canvas.nPaginas(), 1);
    const auto* fim = acha("Minha auto-avaliação. Preciso rever:"_w);
    ASSERT_NE(fim, nullptr);
    EXPECT_EQ(fim->y, y(73));
    const auto* ultima = acha("Sistema de Pontuação"_w);
    ASSERT_NE(ultima, nullptr);
    EXPECT_EQ(ultima->y, y(78));
    EXPECT_EQ(ultima->x, x(3));
    EXPECT_NE(acha("Análise Crítica do RG"_w), nullptr);
}

TEST_F(Form16Test, TheItemEndsOnANewPageWithSixLinesLeft) {
    ASSERT_GT(grava("1.1", "-1", 1, linhas(64)), 0);
    gera();
    EXPECT_EQ(canvas.nPaginas(), 2);
    const auto* fim = acha("Minha auto-avaliação. Preciso rever:"_w);
    ASSERT_NE(fim, nullptr);
    EXPECT_EQ(fim->y, y(9));
    EXPECT_EQ(acha("Continua..."), nullptr);
}

TEST_F(Form16Test, BothColumnsTheCopySourceAndNoNullComment) {
    ASSERT_GT(grava("1.1", "-1", 1, "Meu comentário individual."_w), 0);
    novoRa("1.1", "-1", 2, "Comentário copiado do examinador."_w, false,
           dados::cStrN(kEx, 5) + "001");
    novoRa("1.1", "-2", 3, "Comentário nulo do relatório."_w, true);
    novoRa("1.2", "-1", 4, "Outro item só no relatório."_w);
    gera();
    EXPECT_EQ(canvas.nPaginas(), 2);
    EXPECT_NE(acha("COMENTÁRIOS INDIVIDUAIS VS. DO RA (EXAMINADOR Nº00012)"_w), nullptr);
    const auto* l = acha("(1 ++) Meu comentário individual."_w, true);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->x, x(1));
    EXPECT_EQ(l->y, y(9));
    const auto* r = acha("(1 +) (REX de EX 00012 - ABC) Comentário copiado do examinador."_w, true);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->x, x(82));
    EXPECT_EQ(r->y, y(9));
    EXPECT_EQ(acha("Comentário nulo do relatório."_w, true), nullptr);
    const auto* pontos = acha("Pontuação Individual: "_w, true);
    ASSERT_NE(pontos, nullptr);
    EXPECT_EQ(pontos->y, y(6));
    EXPECT_NE(pontos->text.find("  Média: -----  Consenso: "_w), std::string::npos) << pontos->text;
    EXPECT_NE(acha("Outro item só no relatório."_w, true), nullptr);
}

// Every page of the form explains, under its score line, the figures it puts in parentheses
// (a figure no person saved at its stage), in the words of the post-visit grid.
TEST_F(Form16Test, EveryPageExplainsTheParenthesesUnderItsScoreLine) {
    ASSERT_GT(grava("1.1", "-1", 1, linhas(80)), 0); // two pages of its own
    ASSERT_GT(grava("1.2", "-1", 1, "Outro item."), 0);
    gera();
    ASSERT_EQ(canvas.nPaginas(), 3);
    const std::string legenda = "Entre parênteses: percentual ainda não gravado nesta etapa "
                                "(segue o Consenso ou a proposta automática)"_w;
    std::vector<const Registro::Texto*> pontos, legendas;
    for (const auto& t : log.textos) {
        if (t.text.rfind("Pontuação Individual: "_w, 0) == 0) pontos.push_back(&t);
        if (t.text == legenda) legendas.push_back(&t);
    }
    ASSERT_EQ(pontos.size(), 3u);
    ASSERT_EQ(legendas.size(), 3u);
    for (std::size_t i = 0; i < legendas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pontos[i]->y, y(6));
        EXPECT_EQ(legendas[i]->y, y(7));
        // Right-aligned as the score line: both end at the page's right edge.
        EXPECT_EQ(legendas[i]->x + 10 * static_cast<int>(legenda.size()),
                  pontos[i]->x + 10 * static_cast<int>(pontos[i]->text.size()));
    }
    // The columns start below it.
    const auto* primeira = acha("(1 ++) Linha 0", true);
    ASSERT_NE(primeira, nullptr);
    EXPECT_GT(primeira->y, y(7));
}

TEST_F(Form16Test, PrintedIntoAPdf) {
    ASSERT_GT(grava("1.1", "-1", 1, "Meu comentário individual."_w), 0);
    novoRa("1.1", "-1", 2, "Comentário copiado do examinador."_w, false,
           dados::cStrN(kEx, 5) + "001");
    novoRa("1.1", "-2", 3, "Comentário nulo do relatório."_w, true);
    installTextMeasurer(nullptr);
    const std::string pdf = (dir_.path() / "form16.pdf").string();
    usePdfPrinter(pdf);
    INFOIMP(true);
    OpcoesForm16 o;
    o.nExaminador = kEx;
    o.lVisualiza = false;
    EXPECT_TRUE(IMPFORM16(o));
    usePdfPrinter("");
    INFOIMP(true);
    const QString t = saida("pdftotext", pdf);
    for (const char* want :
         {"Formulário 16", "Meu comentário individual.", "(REX de EX 00012 - ABC)",
          "Minha auto-avaliação. Preciso rever:", "Redação de Comentários",
          "Entre parênteses: percentual ainda não gravado nesta etapa (segue o Consenso ou a "
          "proposta automática)"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(want))) << want << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QString::fromUtf8("Comentário nulo do relatório."))) << t.toStdString();
    EXPECT_EQ(nImpressoesEmCurso(), 0);
}

// The self-assessment boxes print and show whole: each of their four edges is drawn in the
// pixels of the printed page (a PDF looked at from a coarse screen to a fine printer's
// resolution) and of the preview at its zooms (the one it opens with, the menu's and the bar's),
// though their white inside stands only one of the page's points inside the outline.
TEST_F(Form16Test, TheBoxesAreWholeInThePrintAndInThePreview) {
    ASSERT_GT(grava("1.1", "-1", 1, "Meu comentário individual."_w), 0);
    installTextMeasurer(nullptr);
    const std::string pdf = (dir_.path() / "caixas.pdf").string();
    usePdfPrinter(pdf);
    INFOIMP(true);
    OpcoesForm16 o;
    o.nExaminador = kEx;
    o.lVisualiza = false;
    ASSERT_TRUE(IMPFORM16(o));

    // The printed page.
    const CaixasDaPagina impressa = CaixasDaPagina::de(palavrasPdf(pdf));
    ASSERT_EQ(impressa.topos.size(), 4u);
    ASSERT_GT(impressa.largura(), 0);
    ASSERT_GT(impressa.altura(), 0);
    const QRectF todas = impressa.area(0).united(impressa.area(3));
    for (int dpi : {96, 150, 200, 300, 600, 1200}) {
        SCOPED_TRACE("PDF a " + std::to_string(dpi) + " dpi");
        const double k = dpi / 72.0;
        const QRect corte(
            QPoint(static_cast<int>(todas.left() * k) - 4, static_cast<int>(todas.top() * k) - 4),
            QPoint(static_cast<int>(todas.right() * k) + 4,
                   static_cast<int>(todas.bottom() * k) + 4));
        const std::string png = (dir_.path() / ("caixas-" + std::to_string(dpi))).string();
        poppler("pdftoppm",
                {"-r", QString::number(dpi), "-gray", "-png", "-singlefile", "-f", "1", "-l", "1",
                 "-x", QString::number(corte.x()), "-y", QString::number(corte.y()), "-W",
                 QString::number(corte.width()), "-H", QString::number(corte.height()),
                 QString::fromStdString(pdf), QString::fromStdString(png)});
        const QImage image(QString::fromStdString(png + ".png"));
        ASSERT_FALSE(image.isNull());
        for (std::size_t b = 0; b < 4; ++b) {
            const QRectF a = impressa.area(b);
            const QRect area(
                QPoint(static_cast<int>(a.left() * k), static_cast<int>(a.top() * k)),
                QPoint(static_cast<int>(a.right() * k), static_cast<int>(a.bottom() * k)));
            EXPECT_EQ(bordasQueFaltam(image, area.translated(-corte.topLeft())), "")
                << "caixa " << b + 1;
        }
    }

    // The preview, on the same page.
    if (!JANELAAPLICATIVO::principal())
        (new JANELAAPLICATIVO)->Cria("Principal", 0, 0, 200, 100, 200, 100);
    o.lVisualiza = true;
    ASSERT_TRUE(IMPFORM16(o));
    JANELAAPLICATIVO* janela = janelaVisualizacao();
    ASSERT_NE(janela, nullptr);
    EXIBEEMF* visor = nullptr;
    for (QWidget* w : janela->oC3->findChildren<QWidget*>())
        if (auto* a = dynamic_cast<ADAPTADORC3*>(w))
            if (auto* v = dynamic_cast<EXIBEEMF*>(a->oMestre)) visor = v;
    ASSERT_NE(visor, nullptr);
    ASSERT_NE(visor->hMeta, 0u);
    // A window tall enough to show a box whole at the largest zoom.
    janela->oC3->resize(1000, 900);
    QApplication::processEvents();
    ASSERT_GT(visor->nAltView, 600);
    TextosDaPagina textos;
    W32_PLAYENHMETAFILE(&textos, visor->hMeta, 0, 0, visor->nLargIni - 1, visor->nAltIni - 1);
    const CaixasDaPagina pagina = CaixasDaPagina::de(textos.textos);
    ASSERT_EQ(pagina.topos.size(), 4u);
    const int aberto = visor->nZoomAtual; // the width of the page, as the preview opens
    for (int zoom : {aberto, 10, 15, 25, 50, 75, 100, 150, 200, 250}) {
        SCOPED_TRACE("zoom de " + std::to_string(zoom) + "%");
        VISIMPZOOM(zoom, visor, nullptr, nullptr);
        ASSERT_EQ(visor->nZoomAtual, zoom);
        // A page point's pixel in the viewer, as it lays the page out.
        const auto px = [visor](double p, bool horizontal) {
            const int total = horizontal ? visor->nLargTotal : visor->nAltTotal;
            const int view = horizontal ? visor->nLargView : visor->nAltView;
            const int scroll = horizontal ? visor->nXscroll : visor->nYscroll;
            const int ini = horizontal ? visor->nLargIni : visor->nAltIni;
            const int centro = total < view ? (view - total) / 2 : 0;
            return 2 + centro - scroll + p * (total - 2) / ini;
        };
        for (std::size_t b = 0; b < 4; ++b) {
            const QRectF a = pagina.area(b);
            // The box in the middle of the view.
            visor->ScrollHor(static_cast<int>(px(a.center().x(), true)) + visor->nXscroll -
                             visor->nLargView / 2);
            visor->ScrollVer(static_cast<int>(px(a.center().y(), false)) + visor->nYscroll -
                             visor->nAltView / 2);
            const QImage image = visor->oC3->grab().toImage();
            const QRect area(
                QPoint(static_cast<int>(px(a.left(), true)), static_cast<int>(px(a.top(), false))),
                QPoint(static_cast<int>(px(a.right(), true)),
                       static_cast<int>(px(a.bottom(), false))));
            EXPECT_EQ(bordasQueFaltam(image, area), "") << "caixa " << b + 1;
        }
    }
    janela->bTesteFim([] { return true; });
    janela->lFim();
    QApplication::processEvents();
    usePdfPrinter("");
    INFOIMP(true);
}

} // namespace
} // namespace vorlap::test
