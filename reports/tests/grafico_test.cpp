// The score chart: its series, symbols, legends, colours and notes on the worked evaluation of
// the score tables, the plot's edges and the note's growth, the drawn page (texts into a
// logging context, pixels of the page file played into a bitmap), a chart without items, the
// dialog, and the print into a landscape PDF.
#include "data/criterios/terminologia.h"
#include "reports/formularios.h"
#include "reports/grafico.h"
#include "support/colour.h"
#include "support/metafile.h"
#include "support/ui/printsetup.h"
#include "testsupport/canvas.h"
#include "testsupport/reports/tabelasfixture.h"
#include "toolkit/dialogos.h"
#include "toolkit/impressora.h"
#include "toolkit/janela.h"
#include "toolkit/recursos.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace vorlap::test {
namespace {

using GraficoTest = TabelasTest;

TEST(GraficoNucleo, ColoursCycleFromRed) {
    // The chart grid is 150 columns by 60 lines.
    EXPECT_EQ(NGPERCCOLS(), 150);
    EXPECT_EQ(NGPERCLINS(), 60);
    // Series colours cycle through 14 standard colours, so series 15 wraps back to colour 1, red.
    for (int k = 1; k <= 30; ++k)
        EXPECT_EQ(nCorSerieGrafico(k), NCORPADRAO(1 + (k - 1) % 14)) << k;
    EXPECT_EQ(nCorSerieGrafico(15), NRGB(255, 0, 0));
    // Series 3 is blue and series 4 yellow, the colours of examiners 12 and 34 in the pixel test.
    EXPECT_EQ(nCorSerieGrafico(3), NRGB(0, 0, 255));
    EXPECT_EQ(nCorSerieGrafico(4), NRGB(255, 255, 0));
}

TEST(GraficoNucleo, NoteLinesOf148Characters) {
    EXPECT_TRUE(acLinhasNotaGrafico("").empty());
    EXPECT_EQ(acLinhasNotaGrafico("OBS: x"), (std::vector<std::string>{"OBS: x"}));
    const std::string l(148, 'a');
    // One character past 148 starts a second line that holds it alone.
    EXPECT_EQ(acLinhasNotaGrafico(l + "b").size(), 2u);
    EXPECT_EQ(acLinhasNotaGrafico(l + "b")[1], "b");
    // Carriage return with line feed, or a carriage return alone, each break the note.
    EXPECT_EQ(acLinhasNotaGrafico("um\r\ndois\rtres"),
              (std::vector<std::string>{"um", "dois", "tres"}));
}

class GraficoDados : public GraficoTest {
protected:
    void SetUp() override {
        GraficoTest::SetUp();
        avaliacaoExemplo();
        // A third examiner who is not counted: it gets no series and is named in the note.
        examinador(56, "EF", false);
        // Examiner 34 is set as the senior, and its legend carries "(Sr)".
        base().oCtrl->NovoValor("NUMEXSR", Value(34.0));
        base().oCtrl->NovoValor("CICLO", Value(CCRIPTO("Ciclo 2023")));
    }
};

TEST_F(GraficoDados, SeriesSymbolsLegendsAndNote) {
    Grafico g = DadosGrafico3(false);
    ASSERT_EQ(g.series.size(), 4u);
    EXPECT_EQ(g.rotulos, (std::vector<std::string>{"1.1", "1.2", "8.1"}));
    struct Serie {
        const char* simbolo;
        const char* legenda;
        std::vector<double> valores;
    } esperadas[] = {{"M", "Média", {76.5, -1, 69.5}},
                     {"©", "Consenso", {75.0, 33.3, 70.0}},
                     {"A", "00012", {72.5, -1, 65.5}},
                     {"B", "00034 (Sr)", {80.5, 40.0, 73.5}}};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(g.series[k].simbolo.cLetra, fromUtf8(esperadas[k].simbolo));
        // Letter symbols carry no colour of their own: -1.
        EXPECT_EQ(g.series[k].simbolo.nCor, -1);
        EXPECT_EQ(g.series[k].cLegenda, fromUtf8(esperadas[k].legenda));
        EXPECT_EQ(g.series[k].nCor, NCORPADRAO(static_cast<int>(k) + 1));
        ASSERT_EQ(g.series[k].valores.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(g.series[k].valores[i], esperadas[k].valores[i], 1e-9) << i;
    }
    EXPECT_EQ(g.cNota, "OBS: Examinador 00056 não considerado"_w);
    EXPECT_EQ(g.cRotuloX, CTRADUZTOKEN("Item"));
    EXPECT_NE(
        g.cTitulo.find("\r\nPONTUAÇÃO POR "_w + CMAIUSCULAS(CTRADUZTOKEN("item")) + " (em %)"),
        std::string::npos)
        << g.cTitulo;
    // The title starts with the cycle, followed by CR LF.
    EXPECT_EQ(g.cTitulo.rfind("Ciclo 2023\r\n", 0), 0u) << g.cTitulo;

    // Coloured symbols: the series colours.
    g = DadosGrafico3(true);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_TRUE(g.series[k].simbolo.cLetra.empty());
        EXPECT_EQ(g.series[k].simbolo.nCor, NCORPADRAO(static_cast<int>(k) + 1));
    }
}

TEST_F(GraficoDados, TheMedianUntilAConsensusStageIsComplete) {
    // With stages 1 and 2 of 1.2's consensus unset, the second series becomes the median, lettered
    // N.
    poeItem("1.2", {{"PERCC1", -1.0}, {"PERCC2", -1.0}, {"MDNA", 55.0}});
    const Grafico g = DadosGrafico3(false);
    EXPECT_EQ(g.series[1].simbolo.cLetra, "N");
    EXPECT_EQ(g.series[1].cLegenda, "Mediana");
    ASSERT_EQ(g.series[1].valores.size(), 3u);
}

TEST_F(GraficoDados, NotesForNoneOneAndTwoLeftOut) {
    EXPECT_EQ(cNotaGrafico3({}), "");
    // One examiner is named in the singular, and two are joined by "e" in the plural.
    EXPECT_EQ(cNotaGrafico3({56}), "OBS: Examinador 00056 não considerado"_w);
    EXPECT_EQ(cNotaGrafico3({56, 78}),
              "OBS: " + CTRADUZTOKEN("Examinadores") + " 00056 e 00078 não considerados"_w);
    // Registering 78 as not counted makes the chart's own note list both.
    examinador(78, "GH", false);
    EXPECT_EQ(DadosGrafico3(false).cNota,
              "OBS: " + CTRADUZTOKEN("Examinadores") + " 00056 e 00078 não considerados"_w);
}

TEST_F(GraficoDados, ThePlotsEdgesAndTheNotesGrowth) {
    grade(150, 60);
    Grafico g = DadosGrafico3(false);
    GeometriaGrafico geo = GeometriaGrafico3(*tabela, g);
    EXPECT_EQ(geo.yTopo, ty(9));
    EXPECT_EQ(geo.yBase, ty(53) - 1);
    EXPECT_EQ(geo.xEsq, tx(13));
    EXPECT_EQ(geo.xDir, tx(134) - 1);
    // A note of six lines raises the bottom above line 52.
    g.cNota.clear();
    // Six notes of 148 characters, so acLinhasNotaGrafico yields six lines.
    for (int i = 0; i < 6; ++i)
        g.cNota += std::string(148, 'x');
    geo = GeometriaGrafico3(*tabela, g);
    // Six lines need a bottom margin of 9, which lifts the base one line, to 52.
    EXPECT_EQ(geo.nMargInf, 9);
    EXPECT_EQ(geo.yBase, ty(52) - 1);
    // Five lines still fit the margin of 8.
    g.cNota.resize(5 * 148);
    EXPECT_EQ(GeometriaGrafico3(*tabela, g).yBase, ty(53) - 1);
}

TEST_F(GraficoDados, TheDrawnPage) {
    grade(150, 60);
    GRAFPERCS(*tabela, DadosGrafico3(false));
    for (const char* s : {"Legenda", "Pontuação", "  0%", " 50%", "100%", "1.1", "1.2", "8.1",
                          "Média", "Consenso", "00012", "00034 (Sr)", "M", "©", "A", "B"}) {
        bool achou = false;
        for (const auto& t : log.textos)
            achou = achou || t.text == fromUtf8(s);
        EXPECT_TRUE(achou) << s;
    }
    auto conta = [&](const std::string& s) {
        int n = 0;
        for (const auto& t : log.textos)
            n += t.text == s;
        return n;
    };
    // Examiner 12 has no 1.2: two symbols in the plot and one in the legend.
    EXPECT_EQ(conta("A"), 3);
    // Examiner 34 has all three items, plus its legend sample, 4.
    EXPECT_EQ(conta("B"), 4);
    EXPECT_EQ(conta("OBS: Examinador 00056 não considerado"_w), 1);
    EXPECT_EQ(conta(CTRADUZTOKEN("Item")), 1);
}

TEST_F(GraficoDados, AChartWithoutItemsHasAxesLegendAndNote) {
    grade(150, 60);
    Grafico g = DadosGrafico3(false);
    g.rotulos.clear();
    for (SerieGrafico& s : g.series)
        s.valores.clear();
    GRAFPERCS(*tabela, g);
    bool legenda = false, nota = false, eixo = false;
    int simbolosA = 0;
    for (const auto& t : log.textos) {
        legenda = legenda || t.text == "Legenda";
        nota = nota || t.text.rfind("OBS:", 0) == 0;
        eixo = eixo || t.text == "100%";
        simbolosA += t.text == "A";
        EXPECT_NE(t.text, "1.1");
    }
    EXPECT_TRUE(legenda && nota && eixo);
    // With no items, the only A drawn is the legend's sample.
    EXPECT_EQ(simbolosA, 1); // the legend's only
    EXPECT_EQ(tabela->nPaginas(), 1);
}

// The page file played into a bitmap: examiner 12's blue line is only its two symbols (no
// segment to or from the missing 1.2); examiner 34's yellow line joins the slots.
TEST_F(GraficoDados, ThePixelsOfTheGaps) {
    installTextMeasurer(nullptr);
    // The bitmap is as large as the page file's canvas, so the geometry's coordinates index it
    // directly.
    const int W = 1500, H = 1060;
    const std::string pagina = fromPath(dir_.path() / "graf.emf");
    IMPRESSORAEMF c;
    c.Cria([&](int) { return pagina; }, W, H, 0, 0, 0, 0, 150, 60, nullptr);
    // Coloured symbols make each series' pixels its own colour, with no letter drawn over them.
    const Grafico g = DadosGrafico3(true);
    const GeometriaGrafico geo = GeometriaGrafico3(c, g);
    GRAFPERCS(c, g);
    c.Fim();
    Canvas bmp(W, H);
    const HENHMETAFILE h = W32_GETENHMETAFILE(pagina);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(W32_PLAYENHMETAFILE(bmp.dc.get(), h, 0, 0, W - 1, H - 1));
    W32_DELETEENHMETAFILE(h);
    const long azul = NCORPADRAO(3), amarelo = NCORPADRAO(4);
    // Tolerance around a symbol's centre: 0.4 of a cell's width each way.
    const int meio = static_cast<int>(0.4 * geo.nLargCel);
    auto noQuadrado = [&](int x, int y, int i, double v) {
        // Series 3 is examiner 12's, the third, whose colour NCORPADRAO(3) is blue.
        const int px = static_cast<int>(std::lround(geo.x(i, 3)));
        const int py = static_cast<int>(std::lround(geo.y(v)));
        return std::abs(x - px) <= meio && std::abs(y - py) <= meio;
    };
    int azuis = 0, fora = 0;
    for (int y = geo.yTopo; y <= geo.yBase; ++y)
        for (int x = geo.xEsq; x <= geo.xDir; ++x) {
            if (bmp.at(x, y) != azul) continue;
            ++azuis;
            // A blue pixel outside the squares at 72.5 on item 0 and 65.5 on item 2 would be a
            // line segment; none is allowed.
            if (!noQuadrado(x, y, 0, 72.5) && !noQuadrado(x, y, 2, 65.5)) ++fora;
        }
    EXPECT_GT(azuis, 0);
    EXPECT_EQ(fora, 0);
    // Between the slots of 1.1 and 1.2, halfway, the yellow segment crosses the column.
    const int xm = static_cast<int>(std::lround((geo.x(0, 4) + geo.x(1, 4)) / 2));
    int amarelos = 0;
    for (int y = geo.yTopo; y <= geo.yBase; ++y)
        amarelos += bmp.at(xm, y) == amarelo;
    EXPECT_GT(amarelos, 0);
    // The legend's yellow sample lies right of the plot.
    int legenda = 0;
    for (int y = 0; y < H; ++y)
        for (int x = geo.xDir + 1; x < W; ++x)
            legenda += bmp.at(x, y) == amarelo;
    EXPECT_GT(legenda, 0);
}

// A colour symbol, drawn on a printer's page of fine points, keeps its whole outline wherever the
// page is played coarser (the preview's zooms, a PDF looked at on the screen): its colour stands
// only one point inside the outline.
TEST(GraficoNucleo, AColourSymbolKeepsItsOutlineOnACoarserDevice) {
    TempDir dir;
    const std::string pagina = fromPath(dir.path() / "simbolo.emf");
    const int W = 600, H = 600;
    IMPRESSORAEMF c;
    // A 600 by 600 page of 6 columns by 3 lines; the symbol is drawn at (300, 300) in a 170 by 85
    // cell.
    c.Cria([&](int) { return pagina; }, W, H, 0, 0, 0, 0, 6, 3, nullptr);
    c.NovaPagina();
    // A cell of a landscape page of 1200 dpi, 150 columns by 60 lines.
    GRAFPSIMBOLO(c, CANETAWIN32::Cria(kPenSolid, 0, 0, true), 300, 300, 170, 85,
                 SimboloGrafico{"", NRGB(255, 255, 0)});
    c.Fim();
    // The same page file is played at full size and at down to a tenth of it.
    for (const int d : {1, 2, 3, 4, 6, 8, 10}) {
        SCOPED_TRACE("1/" + std::to_string(d));
        Canvas bmp(W / d, H / d);
        const HENHMETAFILE h = W32_GETENHMETAFILE(pagina);
        ASSERT_NE(h, 0u);
        ASSERT_TRUE(W32_PLAYENHMETAFILE(bmp.dc.get(), h, 0, 0, W / d - 1, H / d - 1));
        W32_DELETEENHMETAFILE(h);
        // bordasQueFaltam returns an empty string when the symbol's whole outline is found.
        EXPECT_EQ(bordasQueFaltam(*bmp.dc->image(), QRect(0, 0, W / d, H / d)), "");
    }
}

// Another program copy holds 8.1's record while the chart recomputes the statistics: that item
// keeps its stored mean, the others are made current, and the chart draws.
TEST_F(GraficoDados, AnotherCopyHoldingAnItemKeepsItsStoredMean) {
    // Stale stored means: 1.1's is recomputed to 76.5, while 8.1's stays 50 because the other copy
    // holds that record.
    poeItem("8.1", {{"MED", 50.0}});
    poeItem("1.1", {{"MED", 10.0}});
    const auto done = dir_.path() / "fim";
    // The child holds 8.1 until the file done is written.
    const int child = outraCopiaSegura("8.1", done);
    grade(150, 60);
    messages_.clear();
    const Grafico g = DadosGrafico3(false);
    GRAFPERCS(*tabela, g);
    // Released only after the chart is drawn, so the record stays held through both the data and
    // the drawing.
    writeFileBytes(done, "1");
    EXPECT_TRUE(succeeded(child));
    ASSERT_EQ(g.series[0].valores.size(), 3u);
    EXPECT_NEAR(g.series[0].valores[0], 76.5, 1e-9);
    EXPECT_NEAR(g.series[0].valores[2], 50.0, 1e-9);
    EXPECT_EQ(tabela->nPaginas(), 1);
}

TEST_F(GraficoTest, NoCountedExaminerNoDialog) {
    // The base fixture has no counted examiner, so the chart is refused with a message and no
    // dialog.
    GRAFICO3();
    EXPECT_EQ(dialogoGrafico3(), nullptr);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].texto.find("Não existem pontuações para a impressão do Gráfico 3."_w),
              std::string::npos);
}

TEST_F(GraficoDados, TheDialogAndTheLandscapePdf) {
    GRAFICO3();
    CAIXADIALOGOVORLANE* dlg = dialogoGrafico3();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->forma()->windowTitle(),
              QString::fromUtf8("Impressão do Gráfico de Pontuações da Candidata"));
    // A second call brings back the same dialog rather than opening another.
    GRAFICO3();
    EXPECT_EQ(dialogoGrafico3(), dlg);
    QStringList caixas;
    for (QCheckBox* b : dlg->forma()->findChildren<QCheckBox*>()) {
        caixas << b->text();
        // Both options start ticked. Unticking the preview sends the print straight to the PDF.
        EXPECT_TRUE(b->isChecked());
        if (b->text().startsWith("Visualizar")) QTest::mouseClick(b, Qt::LeftButton);
    }
    // Saves a picture of the dialog when that variable is set.
    if (const char* png = getenv("GRAFICO_COPIA_PNG")) dlg->forma()->grab().save(png);
    EXPECT_TRUE(caixas.contains(QString::fromUtf8("Utilizar símbolos coloridos")));
    EXPECT_TRUE(caixas.contains(QString::fromUtf8("Visualizar gráfico antes de imprimi-lo")));
    installTextMeasurer(nullptr);
    const std::string pdf = (dir_.path() / "grafico.pdf").string();
    usePdfPrinter(pdf);
    INFOIMP(true);
    std::vector<std::pair<bool, int>> vistos;
    // A zero timer fires from the event loop during the print. It records that the dialog is
    // already closed and that one print is counted.
    QTimer::singleShot(0, [&] {
        vistos.push_back({dialogoGrafico3() != nullptr, nImpressoesEmCurso()});
    });
    QPushButton* imprimir = nullptr;
    for (QPushButton* b : dlg->forma()->findChildren<QPushButton*>())
        if (b->text() == "Imprimir") imprimir = b;
    ASSERT_NE(imprimir, nullptr);
    QTest::mouseClick(imprimir, Qt::LeftButton);
    usePdfPrinter("");
    INFOIMP(true);
    ASSERT_FALSE(vistos.empty());
    EXPECT_FALSE(vistos[0].first);
    EXPECT_EQ(vistos[0].second, 1);
    EXPECT_EQ(nImpressoesEmCurso(), 0);
    EXPECT_EQ(dialogoGrafico3(), nullptr);
    // A copy of the page to look at, when asked.
    if (const char* copia = getenv("GRAFICO_COPIA_PDF"))
        std::filesystem::copy_file(pdf, copia, std::filesystem::copy_options::overwrite_existing);
    const QString info = saida("pdfinfo", pdf);
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\b"))) << info.toStdString();
    // 842 by 595 points is A4 in landscape.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+842 x 595"))) << info.toStdString();
    const QString t = saida("pdftotext", pdf);
    for (const char* s : {"Legenda", "Média", "00012", "00034 (Sr)", "Pontuação", "100%",
                          "OBS: Examinador 00056 não considerado", "(em %)"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
}

} // namespace
} // namespace vorlap::test
