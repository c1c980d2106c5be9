// The percentage tables 3, 3M, 3C and 3V: the columns, the worked evaluation's rows and totals
// in points as drawn and as printed into a PDF, the examiners' placement, and the refusals.
#include "data/criterios/terminologia.h"
#include "platform/expr/expr.h"
#include "reports/dialogotabela.h"
#include "reports/form3r.h"
#include "reports/formperc.h"
#include "reports/formularios.h"
#include "support/ui/printsetup.h"
#include "testsupport/reports/tabelasfixture.h"
#include "toolkit/impressora.h"

namespace vorlap::test {
namespace {

using FormPercTest = TabelasTest;

// Examiner columns are 12 wide and end where the statistics begin: with five examiners they start
// at x = 110, and the fifth ends at 158 + 12 = 170, the first statistic. The last statistic ends
// at the page width, 179 + 6 = 185.
TEST(FormPercGrade, ColumnsAndLines) {
    const ColunasPerc c5 = colunasPerc(185, 5, {6, 6});
    EXPECT_EQ(c5.x, 110);
    EXPECT_EQ(c5.examinadores, (std::vector<double>{110, 122, 134, 146, 158}));
    EXPECT_EQ(c5.estatisticas, (std::vector<double>{170, 179}));
    const ColunasPerc c2 = colunasPerc(185, 2, {7});
    EXPECT_EQ(c2.estatisticas.back() + 7, 185);
    EXPECT_EQ(c2.examinadores.back() + 12, c2.estatisticas.front());
    // Up to twelve examiners the grid keeps 185 columns. Fourteen examiners give 209, which is 24
    // more for the two extra, 12 each.
    EXPECT_EQ(NFPERCCOLS({}), 185);
    EXPECT_EQ(NFPERCCOLS(std::vector<int>(12, 1)), 185);
    EXPECT_EQ(NFPERCCOLS(std::vector<int>(14, 1)), 209);
    // Lines per page depend on the item and criterion counts, the criteria-below flag and the
    // detail flag. Three items stay at the 60-line floor, 40 items grow to 80, and the same 40
    // with detail keep 60.
    struct Caso {
        int items, criteria;
        bool below, detail;
        int lines;
    } casos[] = {{3, 2, true, false, 60},
                 {40, 10, true, false, 80},
                 {40, 10, true, true, 60},
                 {60, 0, false, false, 70},
                 {51, 1, false, false, 61}};
    for (const Caso& k : casos)
        EXPECT_EQ(nLinsFormPerc(k.items, k.criteria, k.below, k.detail), k.lines) << k.items;
}

TEST_F(FormPercTest, Form3RowsTotalsAndTheBoxedExaminer) {
    avaliacaoExemplo();
    // Without detail no factor rows are drawn, so items fall on the quarter lines checked below.
    pontuacao.comDetalhe = false;
    // The grid is the default width of NFPERCCOLS for two examiners, 185 columns by 60 lines.
    grade(185, 60);
    GERAFORM3(*tabela, NCANDSIS, 1, {34, 12}, false, {}, {});
    despeja();
    EXPECT_EQ(tabela->nPaginas(), 1);
    // The evaluation's examiner (12) first.
    EXPECT_EQ(linha(5.5), "A 1 A 2 Mdna. Média"_w);
    EXPECT_EQ(linha(6.5), "Pontuação "_w + CTRADUZTOKEN("dos itens") + " de Avaliação AB CD"_w);
    // The examiner numbers come out as 12 then 34, although they were passed as {34, 12}.
    EXPECT_EQ(linha(7.5), "00012 00034");
    EXPECT_EQ(linha(9.25), "1.1 Governança 72.5% 80.5% 76.5% 76.5%"_w);
    // Examiner 12 has no score for 1.2, so its column and both statistics show dashes.
    EXPECT_EQ(linha(10.25), "1.2 Texto do item 1.2 ------ 40.0% ------ ------");
    // Subtotals are the percentages applied to the items' maxima of 30 and 20 points. Column 2:
    // 80.5% of 30 = 24.15, plus 40.0% of 20 = 8.0, gives 32.2. Column 1 has only 72.5% of 30 =
    // 21.8.
    EXPECT_EQ(linha(11.5), "Subtotais em pontos 21.8 32.2 23.0 23.0");
    EXPECT_EQ(linha(14.25), "8.1 Resultados econômicos 65.5% * 73.5% 69.5% 69.5%"_w);
    // Examiner 12: 21.8 from criterion 1 plus 65.5% of 50 = 32.8 from criterion 8 gives 54.6.
    EXPECT_EQ(linha(58.5), "Totais em pontos 54.6 69.0 57.8 57.8");
    EXPECT_EQ(linha(60), "*: Pontuação alterada após revisão"_w);
    const Registro::Texto* n12 = acha("00012");
    ASSERT_NE(n12, nullptr);
    EXPECT_EQ(n12->x + 50, tx(146 + 9)); // two examiners: X = 185 - 18 - 3 - 18
}

// Form 3's median and mean have no detail: in the factor rows below an item their columns stay
// blank, while each examiner's column shows its sub-percentages.
TEST_F(FormPercTest, Form3FactorRowsLeaveTheStatisticsBlank) {
    avaliacaoExemplo();
    grade(185, 60);
    GERAFORM3(*tabela, NCANDSIS, 1, {34, 12}, true, {}, {});
    despeja();
    // The same column split as the form, used to tell an examiner's text from a statistic's by its
    // x.
    const ColunasPerc cols = colunasPerc(185, 2, {6, 6});
    // Item 1.1 on line 9.25, its two factor rows on 10.25 and 10.75.
    EXPECT_EQ(linha(9.25).substr(0, 4), "1.1 ");
    for (const double l : {10.25, 10.75}) {
        int examinadores = 0, estatisticas = 0;
        for (const auto& r : log.textos) {
            if (r.y != ty(l)) continue;
            // Texts left of the first examiner column, such as the factor's description, are
            // counted in neither group.
            if (r.x >= tx(cols.estatisticas.front()))
                ++estatisticas;
            else if (r.x >= tx(cols.examinadores.front()))
                ++examinadores;
        }
        // Each of the two examiners shows one sub-percentage on each factor row.
        EXPECT_EQ(examinadores, 2) << l << ": " << linha(l);
        EXPECT_EQ(estatisticas, 0) << l << ": " << linha(l);
    }
}

TEST_F(FormPercTest, ConsensusTablesPlaceTheSeniorLast) {
    avaliacaoExemplo();
    pontuacao.comDetalhe = false;
    grade(185, 60);
    // Examiner 12 is passed as the senior and is drawn last, after 34, followed by the consensus.
    GERAFORM3C(*tabela, NCANDSIS, {12, 34}, 12, false, {}, {});
    despeja();
    EXPECT_EQ(linha(5.5), "A 1 SR Cons.");
    EXPECT_EQ(linha(7.5), "00034 00012");
    EXPECT_EQ(linha(9.25), "1.1 Governança 80.5% 72.5% 75.0%"_w);
    // The consensus total is 22.5 + 6.7 + 35.0 = 64.2 points, the same figures Form 5C prints.
    EXPECT_EQ(linha(58.5), "Totais em pontos 69.0 54.6 64.2");
    // Form 3V marks the item whose consensus changed at the visit.
    poeItem("8.1", {{"PERCC2", 80.0}, {"DHATZ2", Value(std::string("20231010101010"))}});
    grade(185, 60);
    GERAFORM3V(*tabela, NCANDSIS, {12, 34}, 0, false, {}, {});
    despeja();
    EXPECT_EQ(linha(5.5), "A 1 A 2 Visita");
    // Items without a post-visit value keep the consensus: 22.5 + 6.7 + 80.0% of 50 = 40.0 gives
    // 69.2.
    EXPECT_EQ(linha(58.5), "Totais em pontos 54.6 69.0 69.2");
}

TEST_F(FormPercTest, RefusedWithoutCountedExaminers) {
    // The only examiner is registered as not counted.
    examinador(12, "AB", false);
    // The temporaries count is compared at the end: a refused form must leave none behind.
    const int before = nTemps();
    for (const char* code : {"3", "3M", "3C", "3V"}) {
        // Cleared for each form, so each refusal must raise exactly one message.
        messages_.clear();
        const std::string c = code;
        if (c == "3") FORM3();
        if (c == "3M") FORM3M();
        if (c == "3C") FORM3C();
        if (c == "3V") FORM3V();
        ASSERT_EQ(messages_.size(), 1u) << code;
        EXPECT_EQ(
            messages_[0].texto,
            "Nenhum Examinador da equipe tem a opção 'Considerar a pontuação individual deste "
            "Examinador' assinalada.\rNão existem pontuações para a impressão do Formulário "_w +
                c + ".");
        // A refused form opens no dialog.
        EXPECT_EQ(dialogoTabela(c), nullptr);
    }
    EXPECT_EQ(nTemps(), before);
}

TEST_F(FormPercTest, PrintedIntoPdfs) {
    avaliacaoExemplo();
    pontuacao.comDetalhe = false;
    installTextMeasurer(nullptr);
    struct Caso {
        const char* form;
        std::function<bool()> imprime;
        const char* total;
    } casos[] = {
        {"3",
         [] {
             return IMPFORM3({12, 34}, false, false, nullptr);
         },
         "Totais em pontos 54.6 69.0 57.8 57.8"},
        {"3M",
         [] {
             return IMPFORM3M({12, 34}, false, false, nullptr);
         },
         "Totais em pontos 54.6 69.0 57.8 57.8"},
        {"3C",
         [] {
             return IMPFORM3C({12, 34}, false, false, nullptr);
         },
         "Totais em pontos 54.6 69.0 64.2"},
        // No post-visit consensus in the example: only the frame of the totals is checked.
        {"3V",
         [] {
             return IMPFORM3V({12, 34}, false, false, nullptr);
         },
         nullptr},
        {"3R",
         [] {
             return IMPFORM3R({12, 34}, 2, false, false, nullptr);
         },
         "8.1 Resultados econômicos 65.5%* 73.5% 70.0% 69.5 8.0 50.0 15.0"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.form);
        const std::string pdf = (dir_.path() / (std::string("f") + k.form + ".pdf")).string();
        // The second usePdfPrinter and INFOIMP pair restores the printer, and no print may stay
        // counted as running.
        usePdfPrinter(pdf);
        INFOIMP(true);
        EXPECT_TRUE(k.imprime());
        usePdfPrinter("");
        INFOIMP(true);
        EXPECT_EQ(nImpressoesEmCurso(), 0);
        const QString info = saida("pdfinfo", pdf);
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\b"))) << info.toStdString();
        const QString t = saida("pdftotext", pdf);
        if (k.total)
            EXPECT_TRUE(linhasPdf(t).contains(QString::fromUtf8(k.total))) << t.toStdString();
        else
            EXPECT_TRUE(t.contains("Totais em pontos")) << t.toStdString();
        EXPECT_TRUE(t.contains(QString::fromUtf8("Formulário ") + k.form)) << t.toStdString();
    }
}

TEST(Form3RGrade, ColumnsOfEachOrdering) {
    // In ordering 1 the statistic columns are, by index, 0, 1, 3, 4, 2. The ranking column (index
    // 2, 1-based 3) stands rightmost at 205, and its arrow is centred at 208.
    const ColunasF3R a = colunasF3R(210, 2, 1);
    EXPECT_EQ(a.estat[0], 168);
    EXPECT_EQ(a.estat[1], 178);
    EXPECT_EQ(a.estat[3], 187);
    EXPECT_EQ(a.estat[4], 196);
    EXPECT_EQ(a.estat[2], 205);
    EXPECT_EQ(a.ranking, 3);
    EXPECT_EQ(a.estat[a.ranking - 1] + 3, 208); // the arrow's centre
    // The two examiners sit 12 apart, and the description takes 141 columns.
    EXPECT_EQ(a.examinadores, (std::vector<double>{144, 156}));
    EXPECT_EQ(a.largDesc, 141);
    // Ordering 2 moves column 4 (1-based ranking 4) to the right edge, and index 2 takes its place
    // at 187.
    const ColunasF3R p = colunasF3R(210, 2, 2);
    EXPECT_EQ(p.ranking, 4);
    EXPECT_EQ(p.estat[3], 205);
    EXPECT_EQ(p.estat[4], 196);
    EXPECT_EQ(p.estat[2], 187);
    const ColunasF3R c = colunasF3R(210, 2, 3);
    EXPECT_EQ(c.estat[4], 205);
    EXPECT_EQ(c.estat[3], 196);
    EXPECT_EQ(NCOLSF3R(std::vector<int>(12, 1)), 210);
    // Each examiner beyond twelve adds 12 columns: 210 + 12 = 222.
    EXPECT_EQ(NCOLSF3R(std::vector<int>(13, 1)), 222);
    EXPECT_EQ(nLinsForm3R(3, false), 60);
    EXPECT_EQ(nLinsForm3R(40, false), 71);
    EXPECT_EQ(nLinsForm3R(40, true), 60);
}

TEST_F(FormPercTest, Form3ROrders) {
    avaliacaoExemplo();
    pontuacao.comDetalhe = false;
    struct Caso {
        int ordem;
        std::vector<std::string> primeiros;
        std::vector<std::string> ultimos;
        const char* subtitulo;
    } casos[] = {
        {1, {"1.1", "8.1", "1.2"}, {"8.0", "8.0", "-----"}, "RANKING PELA MAIOR AMPLITUDE"},
        {2, {"8.1", "1.2", "1.1"}, {"15.0", "13.3", "7.5"}, "RANKING POR PERDA DE PONTOS"},
        {3, {"1.1", "1.2", "8.1"}, {"30.0", "20.0", "50.0"}, ""},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.ordem);
        grade(210, 60);
        GERAFORM3R(*tabela, NCANDSIS, {12, 34}, 0, k.ordem, false, {}, {}, {});
        despeja();
        EXPECT_EQ(tabela->nPaginas(), 1);
        // Ordering 3 prints no subtitle.
        EXPECT_EQ(linha(4.5), k.subtitulo);
        const double linhas[] = {10, 11.5, 13};
        for (int i = 0; i < 3; ++i) {
            const std::string l = linha(linhas[i]);
            EXPECT_EQ(l.substr(0, 3), k.primeiros[static_cast<std::size_t>(i)]) << l;
            // The last figure tells the ordering. In ordering 1 it is the spread, 80.5 - 72.5 =
            // 8.0 for 1.1; 1.2 has one examiner, so it shows dashes. In ordering 2 it is the
            // points lost, 30 × (1 - 0.75) = 7.5 for 1.1. In ordering 3 it is each item's maximum,
            // in item order.
            EXPECT_EQ(l.substr(l.rfind(' ') + 1), k.ultimos[static_cast<std::size_t>(i)]) << l;
        }
        EXPECT_EQ(linha(60), "*: Pontuação alterada na revisão"_w);
    }
    // The points lost of the evaluator's function, as the item table gives them.
    registraCPerda();
    dados::AreaPropria a(*base().oPonItem, 1);
    // The key is the candidate number in 4 characters followed by the item padded to 7.
    ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(NCANDSIS, 4) + dados::cPad("1.2", 7)));
    const Result<Value> r = expr::evaluateText("cPerda(PERCC3)", &*a);
    ASSERT_TRUE(r);
    // 20 × (1 - 0.333) = 13.3, the figure ordering 2 shows for 1.2, padded on the left.
    EXPECT_EQ(r->text(), " 13.3");
}

TEST_F(FormPercTest, Form3RRefusedWithoutCountedExaminers) {
    examinador(12, "AB", false);
    messages_.clear();
    FORM3R();
    ASSERT_EQ(messages_.size(), 1u);
    // Only the text after the first carriage return is compared: 3R speaks of means, not scores.
    EXPECT_EQ(messages_[0].texto.substr(messages_[0].texto.find('\r') + 1),
              "Não existem médias para a impressão do Formulário 3R."_w);
    EXPECT_EQ(dialogoTabela("3R"), nullptr);
}

} // namespace
} // namespace vorlap::test
