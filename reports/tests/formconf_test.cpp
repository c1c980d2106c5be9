// The alignment tables 2F and 5F and the factor table 5Fat: the requirement states of an item
// by its comments, the counts, the alignment, the note of a row not all commented, and the
// factors cited by the team report.
#include "reports/dialogotabela.h"
#include "reports/formconf.h"
#include "reports/formpont.h"
#include "reports/formularios.h"
#include "support/ui/printsetup.h"
#include "testsupport/childprocess.h"
#include "testsupport/reports/tabelasfixture.h"
#include "toolkit/impressora.h"
#include "toolkit/janela.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QRegularExpression>
#include <functional>

namespace vorlap::test {
namespace {

// CRITTST whose item 1.2 has four plan-2 topics.
std::vector<RegCrit> critQuatroTopicos() {
    // The CRITTST records are copied, except that the one 1.2-1 record is replaced by four plan-2
    // topics, 1.2-1 to 1.2-4, so that one item can have commented, uncommented and NA-only topics
    // at once.
    std::vector<RegCrit> r;
    for (const RegCrit& x : critTstRegistros()) {
        if (x.cod == "1.2-1") {
            for (int i = 1; i <= 4; ++i)
                r.push_back({3, 2, "1.2-" + std::to_string(i), 0, "Req P/PG",
                             "Topico" + std::to_string(i), "", ""});
            continue;
        }
        r.push_back(x);
    }
    return r;
}

// The fixture reopens the criteria with the four-topic item before each case.
class FormConfTest : public TabelasTest {
protected:
    void SetUp() override {
        TabelasTest::SetUp();
        reabreCom(critQuatroTopicos());
    }
    // The row whose first text begins with the code.
    std::string rowOf(const std::string& code) const {
        for (const auto& t : log.textos)
            if (t.text.rfind(code + " ", 0) == 0 || t.text == code)
                for (double l = 1; l < 80; l += 0.5)
                    if (ty(l) == t.y) return linha(l);
        return {};
    }
    // A team comment is written through lValidaGrava into a freshly opened area, which is always
    // closed again. The result is the new record number, or 0 when validation failed or nothing
    // was written.
    long novoRa(const COMENTARIO& c, bool ignored) {
        const int area = ra().nAbre();
        std::string code, group;
        long rec = 0;
        int field = -1;
        bool written = false;
        const bool ok = ra().lValidaGrava(code, group, "", "", c, ignored, area, rec, field, true,
                                          true, false, written);
        ra().lFecha(area);
        return ok && written ? rec : 0;
    }
};

TEST(FormConfGrade, Lines) {
    EXPECT_EQ(nLinsFormConf(20, 7, true), 60);
    EXPECT_EQ(nLinsFormConf(40, 10, true), 75);
    EXPECT_EQ(nLinsFormFatores(50, 5), 67);
    EXPECT_EQ(nLinsFormFatores(3, 2), 60);
    EXPECT_EQ(NFPONTCONFCOLS(), 100);
}

// The item row reads C, NC and NA counts, then the alignment. Here that is 1 1 1 and 50%, which
// fits one C over one C plus one NC with NA left out, and the asterisk marks an item with a topic
// not yet commented.
TEST_F(FormConfTest, RequirementStatesCountsAndTheNote) {
    // 1.2-1 a strength and an NA: C. 1.2-2 a strength and an opportunity: NC. 1.2-3 only NA:
    // NA. 1.2-4 nothing: not commented.
    ASSERT_GT(grava("1.2", "-1", 1, "Relação com partes interessadas."_w), 0);
    ASSERT_GT(grava("1.2", "-1", 5, "Não se aplica neste caso."_w), 0);
    ASSERT_GT(grava("1.2", "-2", 2, "Relação parcialmente definida."_w), 0);
    ASSERT_GT(grava("1.2", "-2", 3, "Falta sistemática de avaliação."_w), 0);
    ASSERT_GT(grava("1.2", "-3", 5, "Não se aplica à organização."_w), 0);
    grade(100, NFPONTCONFLINS());
    GERAFORM2F(*tabela, kEx, {}, {});
    despeja();
    EXPECT_EQ(rowOf("1.2"), "1.2 Texto do item 1.2 1 1 1 50% *");
    // "Total Geral" sits 1.5 lines above the last line of the grid, and the note about uncommented
    // topics takes the last line, naming level 2 in the plural.
    EXPECT_EQ(linha(NFPONTCONFLINS() - 1.5).substr(0, 11), "Total Geral");
    EXPECT_EQ(linha(NFPONTCONFLINS()), "*: Item ainda não possui todos "_w +
                                           base().oCrit->cNomeNivel(2, -3, true, true) +
                                           " comentados");
    // Everything commented: no mark, no note; only NA: "---".
    ASSERT_GT(grava("1.2", "-4", 5, "Também não se aplica."_w), 0);
    // An NA on 1.2-4 makes NA 2 and leaves the alignment at 50%. With every topic now commented,
    // the asterisk and the note go away.
    grade(100, NFPONTCONFLINS());
    GERAFORM2F(*tabela, kEx, {}, {});
    EXPECT_EQ(rowOf("1.2"), "1.2 Texto do item 1.2 1 1 2 50%");
    EXPECT_EQ(linha(NFPONTCONFLINS()), "");
    grade(100, NFPONTCONFLINS());
    // Examiner 7 has no comments, so the counts are 0 0 0, the alignment is "---" and the item is
    // marked.
    GERAFORM2F(*tabela, 7, {}, {});
    EXPECT_EQ(rowOf("1.2"), "1.2 Texto do item 1.2 0 0 0 --- *");
}

// Three team comments cite factors "ab", "b" and "a", and the second is written as ignored.
TEST_F(FormConfTest, TeamReportSkipsIgnoredCommentsAndFactorsCountThem) {
    ASSERT_GT(novoRa(com("1.2", "-1", 1, "Relação com partes interessadas."_w, 1, "ab"), false), 0);
    ASSERT_GT(novoRa(com("1.2", "-2", 3, "Falta sistemática de avaliação."_w, 1, "b"), true), 0);
    ASSERT_GT(novoRa(com("1.2", "-3", 4, "Falta de indicadores do processo."_w, 1, "a"), false), 0);
    // 5F: the ignored opportunity of 1.2-2 does not count.
    grade(100, NFPONTCONFLINS());
    GERAFORM5F(*tabela, NCANDSIS, {}, {});
    despeja();
    // In 5F the ignored comment on 1.2-2 adds nothing, which leaves counts of 1 1 0 and 50%, with
    // 1.2-4 still uncommented.
    EXPECT_EQ(rowOf("1.2"), "1.2 Texto do item 1.2 1 1 0 50% *");
    // 5Fat counts every comment, a comment citing two factors in both.
    std::vector<int> fortes, oms;
    // Counting by factor for a, b and c: the "ab" comment gives 1 to a and b in fortes, and the
    // "b" and "a" comments give 1 each in oms, the ignored one included.
    F5FATCONTA("1.2", {"a", "b", "c"}, fortes, oms);
    EXPECT_EQ(fortes, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(oms, (std::vector<int>{1, 1, 0}));
}

// Each option dialog is as large as its controls, and every control lies inside it, below the
// one before: the examiner field beside its label once made the dialog grow to the screen.
TEST_F(FormConfTest, OptionDialogsFitTheirControls) {
    struct Caso {
        const char* form;
        std::function<void()> abre;
        std::function<CAIXADIALOGOVORLANE*()> dialogo;
    } casos[] = {
        {"2F", [] { FORM2F(kEx); }, [] { return dialogoTabela("2F"); }},
        {"5F", [] { FORM5F(); }, [] { return dialogoTabela("5F"); }},
        {"2", [] { FORM2(kEx); }, [] { return dialogoFormPont("2"); }},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.form);
        k.abre();
        CAIXADIALOGOVORLANE* dlg = k.dialogo();
        ASSERT_NE(dlg, nullptr);
        QWidget* w = dlg->forma();
        // Upper bounds of 700 by 300 catch a dialog stretched to the screen. Each visible direct
        // child must lie inside the dialog, and each check box must start below the examiner combo
        // when there is one.
        EXPECT_LT(w->width(), 700);
        EXPECT_LT(w->height(), 300);
        const QRect dentro = w->rect();
        for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!c->isVisible()) continue;
            EXPECT_TRUE(dentro.contains(c->geometry())) << c->metaObject()->className();
        }
        if (QComboBox* combo = w->findChild<QComboBox*>()) {
            for (QCheckBox* b : w->findChildren<QCheckBox*>())
                EXPECT_GE(b->geometry().top(), combo->geometry().bottom());
        }
        // Each dialog is closed before the next case opens its own.
        dlg->Fim();
    }
}

TEST_F(FormConfTest, AllThreePrintedIntoPdfs) {
    // The 2F row counts only the examiner's own comments, giving 1 1 0. The 5F row counts only the
    // team comment on 1.2-1, giving 1 0 0.
    ASSERT_GT(grava("1.2", "-1", 1, "Relação com partes interessadas."_w), 0);
    ASSERT_GT(grava("1.2", "-2", 3, "Falta sistemática de avaliação."_w), 0);
    ASSERT_GT(novoRa(com("1.2", "-1", 1, "Relação com partes interessadas."_w, 1, "ab"), false), 0);
    installTextMeasurer(nullptr);
    struct Caso {
        const char* form;
        std::function<bool()> imprime;
        const char* titulo;
        const char* linha;
    } casos[] = {
        {"2F", [] { return IMPFORM2F(kEx, false, nullptr); },
         "QUADRO-RESUMO DOS PERCENTUAIS INDIVIDUAIS DE ALINHAMENTO", "1.2 Texto do item 1.2 1 1 0"},
        {"5F", [] { return IMPFORM5F(false, nullptr); },
         "QUADRO-RESUMO DOS PERCENTUAIS DE ALINHAMENTO", "1.2 Texto do item 1.2 1 0 0"},
        {"5Fat", [] { return IMPFORM5FAT(false, nullptr); },
         "QUADRO-RESUMO DE FATORES DE PONTUAÇÃO POR", nullptr},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.form);
        const std::string pdf = (dir_.path() / (std::string("f") + k.form + ".pdf")).string();
        usePdfPrinter(pdf);
        INFOIMP(true);
        EXPECT_TRUE(k.imprime());
        usePdfPrinter("");
        INFOIMP(true);
        EXPECT_EQ(nImpressoesEmCurso(), 0);
        // pdfinfo must report one page for each print, waiting up to 60 seconds.
        vorlap::test::ChildProcess info;
        info.start("pdfinfo", {QString::fromStdString(pdf)});
        ASSERT_TRUE(info.waitForFinished(60000));
        const QString i = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(i.contains(QRegularExpression("Pages:\\s+1\\b"))) << i.toStdString();
        vorlap::test::ChildProcess text;
        // With -layout, each grid row stays on one text line, so linhasPdf lines can be matched by
        // their start. 5Fat has no row to check, only its title.
        text.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QString t = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(t.contains(QString::fromUtf8(k.titulo))) << t.toStdString();
        if (k.linha) {
            bool achou = false;
            for (const QString& l : linhasPdf(t))
                achou |= l.startsWith(QString::fromUtf8(k.linha));
            EXPECT_TRUE(achou) << t.toStdString();
        }
    }
}

} // namespace
} // namespace vorlap::test
