// Form 16: the check box by pixels, the item's end, the texts of both columns and the print
// into a PDF.
#include "reports/form16.h"
#include "reports/formularios.h"
#include "support/colour.h"
#include "support/ui/printsetup.h"
#include "testsupport/canvas.h"
#include "testsupport/reports/formfixture.h"
#include "toolkit/impressora.h"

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

} // namespace
} // namespace vorlap::test
