// The score tables 2, 5M, 5C and 5V: the grid, the worked evaluation's figures as drawn (played
// into a logging context under fixed text widths) and as printed into a PDF, the page breaks
// of a detailed table, the refusal of 5M, the dialog and its print, and another program copy
// holding an item's record while 5M prints.
#include "data/base/blocos.h"
#include "data/criterios/terminologia.h"
#include "reports/algarismos.h"
#include "reports/dialogotabela.h"
#include "reports/formpont.h"
#include "reports/formularios.h"
#include "scoring/catalogo.h"
#include "support/ui/printsetup.h"
#include "testsupport/reports/tabelasfixture.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/impressora.h"
#include "toolkit/janela.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace vorlap::test {
namespace {

using FormPontTest = TabelasTest;

TEST(FormPontGrade, LinesOfTheGrid) {
    struct Caso {
        int items, criteria;
        bool below, paginated;
        int lines;
    } casos[] = {{20, 7, true, false, 60},  {40, 10, true, false, 80}, {40, 10, true, true, 56},
                 {3, 2, true, false, 60},   {60, 0, false, false, 70}, {45, 9, true, false, 82},
                 {49, 2, false, false, 60}, {51, 1, false, false, 62}};
    for (const Caso& k : casos)
        EXPECT_EQ(nLinsFormPont(k.items, k.criteria, k.below, k.paginated), k.lines)
            << k.items << " items, " << k.criteria << " criteria";
    EXPECT_EQ(NFPONTCOLS(), 100);
}

TEST_F(FormPontTest, GridOfTheOpenCriteria) {
    EXPECT_EQ(NFPONTLINS(1, false), 60);
    EXPECT_EQ(NFPONTLINS(1, true), 56);
    EXPECT_EQ(NLINSF2(true), 56);
    EXPECT_EQ(NLINSF5M(), 60);
    EXPECT_EQ(NLINSF5C(false), 60);
}

// The rows of the worked evaluation: item 1.1, item 1.2, criterion 1's total, item 8.1,
// criterion 8's total, the grand total.
struct Figuras {
    const char* form;
    std::vector<std::string> rows;
};

const std::vector<Figuras>& figuras() {
    static const std::vector<Figuras> f = {
        {"2 ex 12",
         {"1.1 Governança 30.0 72.5% 21.8"_w, "1.2 Texto do item 1.2 20.0 ------ ------",
          "Total 50.0 43.6% 21.8", "8.1 Resultados econômicos 50.0 65.5% * 32.8"_w,
          "Total 50.0 65.6% 32.8", "Total Geral 100.0 54.6% 54.6"}},
        {"2 ex 34",
         {"1.1 Governança 30.0 80.5% 24.2"_w, "1.2 Texto do item 1.2 20.0 40.0% 8.0",
          "Total 50.0 64.4% 32.2", "8.1 Resultados econômicos 50.0 73.5% 36.8"_w,
          "Total 50.0 73.6% 36.8", "Total Geral 100.0 69.0% 69.0"}},
        {"5M",
         {"1.1 Governança 30.0 76.5% 23.0"_w, "1.2 Texto do item 1.2 20.0 ------ ------",
          "Total 50.0 46.0% 23.0", "8.1 Resultados econômicos 50.0 69.5% 34.8"_w,
          "Total 50.0 69.6% 34.8", "Total Geral 100.0 57.8% 57.8"}},
        {"5C",
         {"1.1 Governança 30.0 75.0% 22.5"_w, "1.2 Texto do item 1.2 20.0 33.3% 6.7",
          "Total 50.0 58.4% 29.2", "8.1 Resultados econômicos 50.0 70.0% 35.0"_w,
          "Total 50.0 70.0% 35.0", "Total Geral 100.0 64.2% 64.2"}},
    };
    return f;
}

TEST_F(FormPontTest, TheWorkedFiguresRowByRow) {
    avaliacaoExemplo();
    pontuacao.comDetalhe = false;
    for (const Figuras& k : figuras()) {
        SCOPED_TRACE(k.form);
        grade(100, 60);
        const std::string f = k.form;
        if (f == "2 ex 12") GERAFORM2(*tabela, NCANDSIS, 12, false, " (EXAMINADOR Nº00012)"_w, {});
        if (f == "2 ex 34") GERAFORM2(*tabela, NCANDSIS, 34, false, {}, {});
        if (f == "5M") GERAFORM5M(*tabela, NCANDSIS, 1, {}, {});
        if (f == "5C") GERAFORM5C(*tabela, NCANDSIS, false, {}, {});
        despeja();
        EXPECT_EQ(tabela->nPaginas(), 1);
        // Criterion heads at 8 and 13, items at 9.25 and 10.25, totals at 11.5 and 15.5, 8.1 at
        // 14.25: each rule a quarter line below the line of text above it.
        EXPECT_EQ(linha(8), "1 Liderança"_w);
        EXPECT_EQ(linha(13), "8 Resultados");
        const double linhas[] = {9.25, 10.25, 11.5, 14.25, 15.5, 58.5};
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(linha(linhas[i]), k.rows[i]) << linhas[i];
        // The note only where an item is marked: Form 2 of examiner 12.
        EXPECT_EQ(linha(60), f == "2 ex 12" ? "*: Pontuação alterada após revisão"_w : "");
    }
}

TEST_F(FormPontTest, HeadColumnsAndFoot) {
    avaliacaoExemplo();
    pontuacao.comDetalhe = false;
    grade(100, 60);
    base().oCtrl->NovoValor("CICLO", Value(CCRIPTO("Ciclo 2023")));
    GERAFORM2(*tabela, NCANDSIS, 12, false, " (EXAMINADOR Nº00012)"_w, {});
    despeja();
    EXPECT_EQ(linha(2), "Ciclo 2023 Formulário 2"_w);
    EXPECT_EQ(linha(3.5), "QUADRO-RESUMO DA PONTUAÇÃO INDIVIDUAL (EXAMINADOR Nº00012)"_w);
    EXPECT_EQ(linha(6), "Pontuação "_w + CTRADUZTOKEN("dos itens") + " de Avaliação"_w);
    EXPECT_EQ(linha(5.5), "TotMáx % Pontos"_w);
    EXPECT_EQ(linha(6.5), "(A) (B) (AxB)");
    // Under fixed widths of 10 points a character, a right-aligned text ends where its column
    // ends; the description starts at column 1 and the mark at 92.
    const auto fim = [&](const Registro::Texto* t) {
        return t->x + 10 * static_cast<int>(t->text.size());
    };
    const auto achaT = [&](const std::string& text) -> const Registro::Texto* {
        for (const auto& t : log.textos)
            if (dados::semBrancos(t.text) == text) return &t;
        return nullptr;
    };
    const Registro::Texto* desc = achaT("1.1 Governança"_w);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->x, tx(1));
    const Registro::Texto* a = achaT("30.0");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(fim(a), tx(82));
    const Registro::Texto* b = achaT("65.5%");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(fim(b), tx(92));
    const Registro::Texto* marca = achaT("*");
    ASSERT_NE(marca, nullptr);
    EXPECT_EQ(marca->x, tx(92));
    EXPECT_EQ(marca->y, ty(14.25));
    const Registro::Texto* p = achaT("32.8");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(fim(p), tx(101));
    const Registro::Texto* geral = achaT("Total Geral");
    ASSERT_NE(geral, nullptr);
    EXPECT_EQ(geral->y, ty(58.5));
}

TEST_F(FormPontTest, AZeroMaximumGivesDashesNotADivision) {
    avaliacaoExemplo();
    pontuacao.comDetalhe = false;
    // Maximum points edited to 0 in the item table.
    OPARMSIS->lEditaPtMax = true;
    for (const char* item : {"1.1", "1.2", "8.1"})
        poeItem(item, {{"PONTOSMAX", 0.0}});
    grade(100, 60);
    GERAFORM5C(*tabela, NCANDSIS, false, {}, {});
    despeja();
    EXPECT_EQ(linha(9.25), "1.1 Governança 0.0 75.0% 0.0"_w);
    EXPECT_EQ(linha(11.5), "Total 0.0 --- 0.0");
    EXPECT_EQ(linha(58.5), "Total Geral 0.0 --- 0.0");
}

// Two criteria of nine items, each item with its macro-factor rows.
std::vector<RegCrit> criteriosAltos() {
    std::vector<RegCrit> r;
    for (int c = 1; c <= 2; ++c) {
        r.push_back({1, 1, std::to_string(c), 0, "", "Crit" + std::to_string(c), "", ""});
        for (int i = 1; i <= 9; ++i)
            r.push_back({2, 1, std::to_string(c) + "." + std::to_string(i), 10, "",
                         "Item" + std::to_string(c) + std::to_string(i), "", ""});
    }
    return r;
}

TEST_F(FormPontTest, ADetailedTableBreaksBeforeABlockWithContinua) {
    reabreCom(criteriosAltos());
    ASSERT_TRUE(base().oPonItem->lChkRegs(NCANDSIS));
    const int L = NLINSF5C(true);
    ASSERT_EQ(L, 56);
    struct Caso {
        int fatores;
        int paginas;
    } casos[] = {{2, 2}, {10, 3}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.fatores);
        pontuacao.nFatores = k.fatores;
        grade(100, L);
        GERAFORM5C(*tabela, NCANDSIS, true, {}, {});
        despeja();
        if (k.fatores == 2)
            EXPECT_EQ(tabela->nPaginas(), k.paginas);
        else
            EXPECT_GE(tabela->nPaginas(), k.paginas);
        int continua = 0;
        std::size_t iContinua = 0, iCrit2 = 0;
        for (std::size_t i = 0; i < log.textos.size(); ++i) {
            const auto& t = log.textos[i];
            if (t.text == "Continua...") {
                ++continua;
                EXPECT_EQ(t.y, ty(56));
                if (!iContinua) iContinua = i;
            }
            if (t.text == "2 Crit2") iCrit2 = i;
            // Nothing of the body passes line 53: below it only the grand total and the foot.
            if (t.y > ty(53) && t.y < ty(56) && t.text != "Total Geral") {
                EXPECT_TRUE(t.y == ty(54.5)) << t.text << " at " << t.y;
            }
        }
        EXPECT_EQ(continua, tabela->nPaginas() - 1);
        EXPECT_LT(iContinua, iCrit2);
        // Every item of the table is printed once, with its factor rows.
        for (const char* item : {"1.1 Item11", "1.9 Item19", "2.9 Item29"}) {
            int n = 0;
            for (const auto& t : log.textos)
                n += t.text == item;
            EXPECT_EQ(n, 1) << item;
        }
    }
}

TEST_F(FormPontTest, FactorRowsOfTheDetail) {
    avaliacaoExemplo();
    grade(100, 56);
    GERAFORM5C(*tabela, NCANDSIS, true, {}, {});
    despeja();
    // 1.1 at line 9.25, its two factor rows at 10.25 and 10.75 in the small font; half a line,
    // 1.2.
    EXPECT_EQ(linha(9.25), "1.1 Governança 30.0 75.0% 22.5"_w);
    EXPECT_EQ(linha(10.25), CTEXTOFATOR("a", 1) + " 50%");
    EXPECT_EQ(linha(10.75), CTEXTOFATOR("b", 1) + " 60%");
    EXPECT_EQ(linha(11.75), "1.2 Texto do item 1.2 20.0 33.3% 6.7");
}

TEST_F(FormPontTest, Form5MIsRefusedWithoutCountedExaminers) {
    examinador(12, "AB", false);
    const int before = nTemps();
    messages_.clear();
    FORM5M();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].texto,
              "Nenhum Examinador da equipe tem a opção 'Considerar a pontuação individual deste "
              "Examinador' assinalada.\rNão existem médias para a impressão do Formulário 5M."_w);
    EXPECT_EQ(dialogoFormPont("5M"), nullptr);
    EXPECT_EQ(nTemps(), before);
}

TEST_F(FormPontTest, AllFourPrintedIntoPdfs) {
    avaliacaoExemplo();
    pontuacao.comDetalhe = false;
    base().oCtrl->NovoValor("CICLO", Value(CCRIPTO("Ciclo 2023")));
    installTextMeasurer(nullptr);
    struct Caso {
        const char* form;
        std::function<bool()> imprime;
        const char* titulo;
    } casos[] = {
        {"2 ex 12", [] { return IMPFORM2(12, false, false, nullptr); },
         "QUADRO-RESUMO DA PONTUAÇÃO INDIVIDUAL (EXAMINADOR Nº00012)"},
        {"2 ex 34", [] { return IMPFORM2(34, false, false, nullptr); },
         "QUADRO-RESUMO DA PONTUAÇÃO INDIVIDUAL (EXAMINADOR Nº00034)"},
        {"5M", [] { return IMPFORM5M(false, nullptr); },
         "QUADRO-RESUMO DAS PONTUAÇÕES MÉDIAS (EXAMINADOR Nº00012)"},
        {"5C", [] { return IMPFORM5C(false, false, nullptr); },
         "QUADRO-RESUMO DAS PONTUAÇÕES DE CONSENSO (SUPERVISOR Nº"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.form);
        const std::string pdf =
            (dir_.path() / (std::string("f") + k.form[0] + k.form[1] + ".pdf")).string();
        usePdfPrinter(pdf);
        INFOIMP(true);
        EXPECT_TRUE(k.imprime());
        usePdfPrinter("");
        INFOIMP(true);
        EXPECT_EQ(nImpressoesEmCurso(), 0);
        const QString info = saida("pdfinfo", pdf);
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\b"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+\\d"))) << info.toStdString();
        const QString t = saida("pdftotext", pdf);
        const QStringList rows = linhasPdf(t);
        EXPECT_TRUE(t.contains(QString::fromUtf8(k.titulo))) << t.toStdString();
        EXPECT_TRUE(t.contains("Ciclo 2023")) << t.toStdString();
        for (const Figuras& f : figuras()) {
            if (f.form != std::string(k.form)) continue;
            for (std::string row : f.rows) {
                // The mark stands right after the percentage.
                const auto m = row.find(" * ");
                if (m != std::string::npos) row.erase(m, 1);
                EXPECT_TRUE(rows.contains(toQString(row))) << row << "\n" << t.toStdString();
            }
        }
        const bool nota = t.contains(QString::fromUtf8("*: Pontuação alterada após revisão"));
        EXPECT_EQ(nota, std::string(k.form) == "2 ex 12") << t.toStdString();
    }
}

TEST_F(FormPontTest, TheDialogIsRetargetedClosesAtItsCanvasAndHoldsTheCountUntilTheEnd) {
    avaliacaoExemplo();
    pontuacao.comDetalhe = false;
    FORM2();
    CAIXADIALOGOVORLANE* dlg = dialogoFormPont("2");
    ASSERT_NE(dlg, nullptr);
    QComboBox* combo = dlg->forma()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->currentText().startsWith("00012")) << combo->currentText().toStdString();
    FORM2(34);
    EXPECT_EQ(dialogoFormPont("2"), dlg);
    EXPECT_TRUE(combo->currentText().startsWith("00034")) << combo->currentText().toStdString();
    // Untick the preview and print into a PDF: while the pages are drawn, the dialog is
    // already closed and the print is counted.
    for (QCheckBox* b : dlg->forma()->findChildren<QCheckBox*>())
        if (b->text().startsWith("Visualizar")) QTest::mouseClick(b, Qt::LeftButton);
    installTextMeasurer(nullptr);
    const std::string pdf = (dir_.path() / "dialogo2.pdf").string();
    usePdfPrinter(pdf);
    INFOIMP(true);
    std::vector<std::pair<bool, int>> vistos;
    pontuacao.aoRedigir = [&] {
        vistos.push_back({dialogoFormPont("2") != nullptr, nImpressoesEmCurso()});
    };
    QPushButton* imprimir = nullptr;
    for (QPushButton* b : dlg->forma()->findChildren<QPushButton*>())
        if (b->text() == "Imprimir") imprimir = b;
    ASSERT_NE(imprimir, nullptr);
    QTest::mouseClick(imprimir, Qt::LeftButton);
    pontuacao.aoRedigir = nullptr;
    usePdfPrinter("");
    INFOIMP(true);
    ASSERT_FALSE(vistos.empty());
    for (const auto& [aberto, emCurso] : vistos) {
        EXPECT_FALSE(aberto);
        EXPECT_EQ(emCurso, 1);
    }
    EXPECT_EQ(dialogoFormPont("2"), nullptr);
    EXPECT_EQ(nImpressoesEmCurso(), 0);
    const QString t = saida("pdftotext", pdf);
    EXPECT_TRUE(t.contains(QString::fromUtf8("(EXAMINADOR Nº00034)"))) << t.toStdString();
    EXPECT_TRUE(linhasPdf(t).contains(toQString("Total Geral 100.0 69.0% 69.0")))
        << t.toStdString();
}

TEST_F(FormPontTest, AnotherCopyHoldingAnItemPrintsItsStoredMean) {
    avaliacaoExemplo();
    pontuacao.comDetalhe = false;
    // A stale mean stored in 8.1's record, which the other copy holds while 5M prints.
    poeItem("8.1", {{"MED", 50.0}});
    const auto done = dir_.path() / "fim";
    const int child = outraCopiaSegura("8.1", done);
    grade(100, 60);
    messages_.clear();
    GERAFORM5M(*tabela, NCANDSIS, 1, {}, {});
    writeFileBytes(done, "1");
    EXPECT_TRUE(succeeded(child));
    despeja();
    EXPECT_EQ(linha(9.25), "1.1 Governança 30.0 76.5% 23.0"_w);
    EXPECT_EQ(linha(14.25), "8.1 Resultados econômicos 50.0 50.0% 25.0"_w);
    EXPECT_EQ(tabela->nPaginas(), 1);
}

// The post-visit grid and Form 5V tell the same story. Stage 1 saved by the team (1.1 at 62.5,
// 8.1 at 70.0) and the copy's proposal: nothing is marked as changed after the visit, and the
// grid shows the values Form 5V counts, in parentheses while stage 2 is not saved. A post-visit
// save of 1.1 at another value is marked in both.
TEST_F(FormPontTest, ThePostVisitGridShowsWhatForm5VCountsAndMarksOnlyPostVisitSaves) {
    avaliacaoExemplo();
    pontuacao.comDetalhe = false;
    const Value dh(std::string("20261213101500"));
    poeItem("1.1", {{"PERCC1", 62.5}, {"PERCC2", 62.5}, {"PERCC3", 62.5}, {"DHATZ1", dh}});
    poeItem("8.1", {{"DHATZ1", dh}});
    base().oPonItem->AutoCalcArray(NCANDSIS, {"1.1", "8.1"}, true);
    PONITEMDBF& t = *base().oPonItem;
    auto celula = [&t](const std::string& item) {
        const int area = t.nAbre();
        dados::lBusca(*table::area(area), dados::cStrN(NCANDSIS, 4) + dados::cPad(item, 7));
        table::selectArea(area);
        const std::string shown = UEVALBLOCO(t.nBlocoPC2).text();
        const std::string own = dados::semBrancos(t.cTextoPerc(area, 2, false));
        t.lFecha(area);
        return std::pair{shown, own};
    };
    auto form5v = [this] {
        grade(100, 60);
        GERAFORM5V(*tabela, NCANDSIS, false, {}, {});
        despeja();
    };
    form5v();
    EXPECT_EQ(linha(9.25), "1.1 Governança 30.0 62.5% 18.8"_w);
    EXPECT_EQ(linha(14.25), "8.1 Resultados econômicos 50.0 70.0% 35.0"_w);
    EXPECT_EQ(linha(60), "");
    EXPECT_EQ(celula("1.1"), std::pair(std::string("(62.5%)"), std::string("62.5%")));
    EXPECT_EQ(celula("8.1"), std::pair(std::string("(70.0%)"), std::string("70.0%")));

    // The post-visit meeting gives 1.1 another score: a person's save, marked.
    poeItem("1.1", {{"PERCC2", 70.0}, {"PERCC3", 70.0}, {"DHATZ2", dh}});
    form5v();
    EXPECT_EQ(linha(9.25), "1.1 Governança 30.0 70.0% * 21.0"_w);
    EXPECT_EQ(linha(60), "*: Pontuação alterada após visita"_w);
    const auto [shown, own] = celula("1.1");
    EXPECT_EQ(dados::semBrancos(shown), own);
    EXPECT_EQ(own, "70.0%");
}

} // namespace
} // namespace vorlap::test
