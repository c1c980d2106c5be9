// Form 1B: the filter, the examiner suffix, the pages as drawn (played into a logging context
// under fixed text widths), the mean and median foot, the checks of the print action, the
// dialog, and a printed file.
#include "data/criterios/terminologia.h"
#include "data/examinadores/ponitemdbf.h"
#include "reports/comentariosform.h"
#include "reports/form1b.h"
#include "reports/formularios.h"
#include "reports/preview.h"
#include "support/shellservices.h"
#include "support/tempfolders.h"
#include "support/ui/printsetup.h"
#include "testsupport/reports/formfixture.h"
#include "toolkit/controles.h"
#include "toolkit/impressora.h"
#include "toolkit/janela.h"
#include "toolkit/radio.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <filesystem>
#include <set>

namespace vorlap::test {
namespace {

// Sets up the Form 1B tests and checks filtering, drawing, the print action and the dialog. SetUp
// registers two examiners, AB and CD. escreve stores comments for either examiner through that
// examiner's copy of the tables. depura imports the comments into the depurated copy and sets one
// code's situation. le always sets the filter with LFORM1BFILTRO right before reading with
// LEFORM1B. Tests then draw with GERAF1B (by sign) or GERAF1BREQ (by requirement) into the logging
// canvas and pin texts to lines and columns, or print through IMPFORM1B into a PDF or the preview.
class Form1BTest : public FormTest {
protected:
    // Both examiners exist from SetUp on, so the one-examiner case never arises here.
    static constexpr int kOutro = 7;

    void SetUp() override {
        FormTest::SetUp();
        ASSERT_TRUE(base().oExam->lAtzExam(kEx, -1, "AB", "Ana", "", "", "", true, 0, 0, "", 0));
        ASSERT_TRUE(
            base().oExam->lAtzExam(kOutro, -1, "CD", "Caio", "", "", "", true, 0, 0, "", 0));
    }
    // A comment written by the examiner through his own copy of the tables; its code.
    std::string escreve(int examiner, const std::string& item, const std::string& topic, int sign,
                        const std::string& text, int req = 1, bool vv = false,
                        const std::string& tpv = "") {
        // req picks the requirement, and req 2 shows as "[EV] Req B" in the requirement rows. vv
        // and tpv fill lCVV and cTPV, which the forms show as a VV mark and a "PV:" line.
        COMENTARIO c = com(item, topic, sign, text, req);
        c.lCVV = vv;
        c.cTPV = tpv;
        if (examiner == kEx) {
            std::string code;
            EXPECT_GT(novoRex(c, &code), 0);
            return code;
        }
        Copia outro(folder(), examiner);
        const int a = outro.base.oComRex->nAbre();
        std::string code;
        long rec = 0;
        int field = 0;
        bool written = false;
        EXPECT_TRUE(outro.base.oComRex->lValidaGrava(code, c, a, rec, field, true, true, written));
        outro.base.oComRex->lFecha(a);
        return code;
    }
    // The depurated copy of the comments, with the situation of one code set.
    void depura(const std::string& code, int situation) {
        // ImportaREX runs first, so the depurated copy holds the codes just written.
        dep().ImportaREX();
        dados::AreaPropria a(dep(), 1);
        ASSERT_TRUE(a.ok());
        bool achou = false;
        // Every record carrying the code gets the situation, not only the first.
        for (a->goTop(); !a->eof(); a->skip())
            if (dados::cCampo(*a, "CODREX") == code) {
                ASSERT_TRUE(a->lockRecord());
                a->fieldPut("SITDEP", Value(static_cast<double>(situation)));
                a->commit();
                a->unlockAll();
                achou = true;
            }
        // A code that is never found fails the test.
        ASSERT_TRUE(achou) << code;
    }
    std::vector<formularios::ComentarioForm> le(int grouping, bool depurated, int signs = 1,
                                                std::vector<int> situations = {0, 1, 2},
                                                std::vector<int> examiners = {kEx, kOutro},
                                                const std::string& items = "TODOS",
                                                int levels = 0) {
        // signs is turned into its list of sign numbers by anSinaisForm1B. depurated chooses the
        // depurated copy, where the situations apply, over the comments as written.
        LFORM1BFILTRO(levels, items, anSinaisForm1B(signs), depurated, situations, examiners);
        std::vector<formularios::ComentarioForm> out;
        EXPECT_TRUE(LEFORM1B(grouping, depurated, true, out));
        return out;
    }
    static std::vector<std::string> textos(const std::vector<formularios::ComentarioForm>& v) {
        std::vector<std::string> out;
        for (const auto& c : v)
            out.push_back(c.cTexto);
        return out;
    }
};

TEST_F(Form1BTest, FilterBySignsExaminersLevelsAndItems) {
    // Four comments with signs 1, 3, 5 and 4, by two examiners, on items 1.1, 1.2 and 8.1. Each
    // case below therefore keeps a different set.
    const std::string a = escreve(kEx, "1.1", "-1", 1, "Forte do doze."_w);
    const std::string b = escreve(kOutro, "1.1", "-2", 3, "Fraco do sete."_w);
    const std::string c = escreve(kOutro, "1.2", "-1", 5, "Não aplicável do sete."_w);
    const std::string d = escreve(kEx, "8.1", "-1", 4, "Fraco do doze em resultados."_w);
    // Each case gives a signs choice, an examiner list, an item list and levels, plus the expected
    // texts. Each text ends with the writer's initials and code, e.g. "Forte do doze. (AB-" + code
    // + ")". Signs choice 2 keeps only sign 1 here, choice 3 keeps signs 3 and 4, and levels 2
    // keeps only the item 1.2 comment.
    struct Caso {
        const char* what;
        int signs;
        std::vector<int> examiners;
        std::string items;
        int levels;
        std::vector<std::string> want;
    } casos[] = {
        {"all",
         1,
         {kEx, kOutro},
         "TODOS",
         0,
         {"Forte do doze. (AB-" + a + ")", "Fraco do sete. (CD-" + b + ")",
          "Não aplicável do sete. (CD-"_w + c + ")",
          "Fraco do doze em resultados. (AB-" + d + ")"}},
        {"strengths", 2, {kEx, kOutro}, "TODOS", 0, {"Forte do doze. (AB-" + a + ")"}},
        {"opportunities",
         3,
         {kEx, kOutro},
         "TODOS",
         0,
         {"Fraco do sete. (CD-" + b + ")", "Fraco do doze em resultados. (AB-" + d + ")"}},
        {"one examiner",
         1,
         {kOutro},
         "TODOS",
         0,
         {"Fraco do sete. (CD-" + b + ")", "Não aplicável do sete. (CD-"_w + c + ")"}},
        {"item list", 1, {kEx, kOutro}, "8", 0, {"Fraco do doze em resultados. (AB-" + d + ")"}},
        {"plan 2", 1, {kEx, kOutro}, "TODOS", 2, {"Não aplicável do sete. (CD-"_w + c + ")"}},
        {"nobody", 1, {3}, "TODOS", 0, {}},
    };
    for (const Caso& k : casos) {
        std::vector<std::string> got =
            textos(le(1, false, k.signs, {}, k.examiners, k.items, k.levels));
        std::vector<std::string> want = k.want;
        // Both sides are sorted, since the order read is not part of the check.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << k.what;
    }
}

TEST_F(Form1BTest, DepuratedWithOnlyOkTickedPrintsOnlyOkWithTheSituationInTheSuffix) {
    const std::string a = escreve(kEx, "1.1", "-1", 1, "Forte do doze."_w);
    const std::string b =
        escreve(kOutro, "1.1", "-2", 3, "Fraco do sete."_w, 1, false, "Ver o plano."_w);
    // Never given a situation, this comment is the one situation 0 finds below.
    escreve(kOutro, "1.2", "-1", 1, "Ainda não depurado."_w);
    depura(a, 1);
    depura(b, 1);
    // Depurated and grouped by sign, with only situation 1 ticked. The two comments marked 1 come
    // back, each suffix naming the situation after the code.
    const auto coms = le(2, true, 1, {1});
    ASSERT_EQ(coms.size(), 2u);
    EXPECT_EQ(coms[0].cTexto, "Forte do doze. (AB-" + a + ", Ok)");
    // The examiner's suffix comes before the verification points.
    EXPECT_EQ(coms[1].cTexto, "Fraco do sete. (CD-" + b + ", Ok)\r\nPV: Ver o plano.");
    // The situations ticked decide, not the examiners.
    EXPECT_EQ(le(2, true, 1, {0}, {}).size(), 1u);
    // No comment has situation 2, so nothing is read.
    EXPECT_TRUE(le(2, true, 1, {2}).empty());
}

TEST_F(Form1BTest, BySignPlacesHeadsRowsAndTheMeanAndMedianFoot) {
    escreve(kEx, "1.1", "-1", 1, "Os valores são divulgados."_w, 1, true);
    escreve(kOutro, "1.1", "-2", 3, "Não há gestão de riscos."_w);
    // The item row for NCANDSIS and 1.1 gets MED 72.5 and MDNA 70, which the foot prints as mean
    // and median.
    ASSERT_TRUE(base().oPonItem->lChkRegs(NCANDSIS));
    {
        dados::AreaPropria a(*base().oPonItem, 1);
        ASSERT_TRUE(a.ok());
        // The item is padded to 7 columns, as in the other key lookups.
        ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(NCANDSIS, 4) + "1.1    "));
        ASSERT_TRUE(a->lockRecord());
        a->fieldPut("MED", Value(72.5));
        a->fieldPut("MDNA", Value(70.0));
        a->commit();
        a->unlockAll();
    }
    GERAF1B(canvas, le(2, false), 0, false);
    despeja();
    EXPECT_EQ(canvas.nPaginas(), 1);
    const auto* titulo = acha("COMENTÁRIOS INDIVIDUAIS AGREGADOS"_w);
    ASSERT_NE(titulo, nullptr);
    EXPECT_EQ(titulo->y, y(4));
    const auto* form = acha("Formulário 1B"_w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->y, y(2));
    const auto* item = acha(base().oCrit->cNomeNivel(0, -1) + ": 1.1 Governança"_w);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->y, y(6));
    const auto* pf = acha("PONTOS FORTES");
    ASSERT_NE(pf, nullptr);
    EXPECT_EQ(pf->y, y(8));
    // The head's third column is "VV", the second the deepest level's name cut to four.
    const auto* nivel = acha(base().oCrit->cNomeNivel(0, -3).substr(0, 4));
    ASSERT_NE(nivel, nullptr);
    EXPECT_EQ(nivel->y, y(8));
    const auto* t1 = acha("Os valores são divulgados. (AB-"_w, true);
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1->y, y(10));
    // Comment text starts at column 18 in the by-sign layout.
    EXPECT_EQ(t1->x, x(18));
    // A "VV" comment shows the mark on its own line, in the third column, and takes no extra
    // line: the next sign head stands three lines on.
    int vvs = 0;
    for (const auto& t : log.textos)
        if (t.text == "VV" && t.y == y(10)) ++vvs;
    EXPECT_EQ(vvs, 1);
    const auto* om = acha("OPORTUNIDADES PARA MELHORIA");
    ASSERT_NE(om, nullptr);
    EXPECT_EQ(om->y, y(12));
    const auto* t2 = acha("Não há gestão de riscos. (CD-"_w, true);
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(t2->y, y(14));
    const auto* foot = acha("Média: 72.5%   Mediana: 70.0%"_w);
    ASSERT_NE(foot, nullptr);
    EXPECT_EQ(foot->y, y(80));
}

TEST_F(Form1BTest, ByRequirementRowsAndTheFootWithoutScores) {
    escreve(kEx, "1.1", "-1", 1, "Valores bem definidos."_w, 2, true);
    // The true last argument gives the DEPURADOS title, where GERAF1B above passed false and got
    // AGREGADOS.
    GERAF1BREQ(canvas, le(1, false), 0, true);
    despeja();
    EXPECT_NE(acha("COMENTÁRIOS INDIVIDUAIS DEPURADOS"_w), nullptr);
    const auto* top = acha(CTRADUZTOKEN("Topico") + ": 1.1-1 Valores");
    ASSERT_NE(top, nullptr);
    // Topic at 7.5, requirement at 9, text at 10.5: one and a half lines apart.
    EXPECT_EQ(top->y, y(7.5));
    const auto* req = acha("[EV] Req B");
    ASSERT_NE(req, nullptr);
    EXPECT_EQ(req->y, y(9));
    const auto* texto = acha("Valores bem definidos. (AB-"_w, true);
    ASSERT_NE(texto, nullptr);
    EXPECT_EQ(texto->y, y(10.5));
    EXPECT_EQ(texto->x, x(12));
    const auto* vv = acha("VV");
    ASSERT_NE(vv, nullptr);
    EXPECT_EQ(vv->y, y(10.5));
    // The VV mark lies between columns 8 and 11, left of the text at 12.
    EXPECT_GT(vv->x, x(8));
    EXPECT_LT(vv->x, x(11));
    // No item score row: both figures are "---".
    EXPECT_NE(acha("Média: ---   Mediana: ---"_w), nullptr);
}

TEST_F(Form1BTest, FootFiguresAndItemChoice) {
    struct Foot {
        double mean, median;
        const char* want;
    } feet[] = {{72.5, 70, "Média: 72.5%   Mediana: 70.0%"},
                {-1, -1, "Média: ---   Mediana: ---"},
                {100, 0, "Média: 100.0%   Mediana: 0.0%"},
                {33.3, -1, "Média: 33.3%   Mediana: ---"}};
    // A negative figure prints as ---, and any other gets one decimal and a % sign. So 0 prints as
    // 0.0% and 100 as 100.0%.
    for (const Foot& f : feet)
        EXPECT_EQ(cRodapeForm1B(f.mean, f.median), fromUtf8(f.want));
    struct Escolha {
        bool given;
        const char* designated;
        const char* divergent;
        int want;
    } escolhas[] = {{true, "1.1", "1.2", 3},
                    {false, "1.1", "1.2", 1},
                    {false, "", "1.2", 2},
                    {false, "  ", "", 3}};
    // A given list always yields 3, the free choice, even when designated and divergent items
    // exist. Without one, a designated item yields 1, otherwise a divergent one yields 2. A
    // designated field of blanks counts as none, so all-blank falls back to 3.
    for (const Escolha& e : escolhas)
        EXPECT_EQ(nEscolhaItensForm1B(e.given, e.designated, e.divergent), e.want)
            << e.designated << "/" << e.divergent;
    // Choice 1 is all five signs, choice 2 the strengths 1 and 2, and choice 3 the opportunities 3
    // and 4.
    EXPECT_EQ(anSinaisForm1B(1), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(anSinaisForm1B(2), (std::vector<int>{1, 2}));
    EXPECT_EQ(anSinaisForm1B(3), (std::vector<int>{3, 4}));
}

TEST_F(Form1BTest, PrintActionRefusalsLeaveNoFolder) {
    escreve(kEx, "1.1", "-1", 1, "Os valores são divulgados."_w);
    // Counts the temporary folders first, so each refusal can be shown to leave none behind.
    const int before = nTemps();
    OpcoesForm1B semSit;
    semSit.lDepurados = true;
    OpcoesForm1B semEx;
    semEx.lDepurados = false;
    OpcoesForm1B nada;
    nada.anExaminadores = {kOutro};
    OpcoesForm1B semNiveis;
    semNiveis.lNivel1 = semNiveis.lNivel2 = false;
    semNiveis.anExaminadores = {kEx};
    struct Caso {
        const char* what;
        OpcoesForm1B o;
        Mensagem::Tipo tipo;
        std::string message;
    } casos[] = {
        {"no level", semNiveis, Mensagem::Tipo::Informacao,
         "Você não indicou nenhum tipo de comentário."_w},
        {"no situation", semSit, Mensagem::Tipo::Alerta,
         "Selecione pelo menos uma situação de depuração para gerar o formulário."_w},
        {"no examiner", semEx, Mensagem::Tipo::Alerta,
         "Selecione pelo menos um Examinador para gerar o formulário."_w},
        {"nothing selectable", nada, Mensagem::Tipo::Informacao,
         "Nenhum comentário é selecionável para o formulário."_w},
    };
    // Messages are cleared each round, so the single expected message belongs to this case.
    for (const Caso& k : casos) {
        messages_.clear();
        EXPECT_FALSE(IMPFORM1B(k.o)) << k.what;
        despeja();
        const std::vector<std::string> m = shown(k.tipo);
        EXPECT_EQ(std::count(m.begin(), m.end(), k.message), 1) << k.what;
        EXPECT_EQ(nTemps(), before) << k.what;
    }
    // No refusal leaves a print counted as in progress.
    EXPECT_EQ(nImpressoesEmCurso(), 0);
}

TEST_F(Form1BTest, TheDialogOpensOnceIsRetargetedAndSwitchesSituationsAndExaminers) {
    // With depuration on, the dialog starts on depurated comments.
    OPARMSIS->lDepuraREX = true;
    struct Caso {
        const char* what;
        int blocked;
        bool opens;
    } casos[] = {
        {"form blocked", 2720, false}, {"printing blocked", 300, false}, {"open", 0, true}};
    for (const Caso& k : casos) {
        ShellServices s = shellServices();
        const int bloqueada = k.blocked;
        // The gate answers true only for the one code a case blocks. Either blocked code keeps the
        // dialog shut, and it opens only when nothing is blocked.
        s.updateGate = [bloqueada](int a) { return a == bloqueada; };
        installShellServices(s);
        FORM1B();
        EXPECT_EQ(dialogoForm1B() != nullptr, k.opens) << k.what;
        // The gate is removed after each case so it does not reach the next case or other tests.
        s.updateGate = nullptr;
        installShellServices(s);
    }
    CAIXADIALOGOVORLANE* dlg = dialogoForm1B();
    ASSERT_NE(dlg, nullptr);
    // No designated nor divergent items: a free choice of "TODOS".
    ASSERT_NE(F1BRADITENS(), nullptr);
    // 3 is the free choice, matching nEscolhaItensForm1B with neither designated nor divergent
    // items.
    EXPECT_EQ(F1BRADITENS()->uValor().number(), 3);
    // Depurated at first: the situations shown, the examiners hidden.
    ASSERT_NE(OF1BCKBSITDEP(1), nullptr);
    ASSERT_NE(OF1BCKBEXAM(kEx), nullptr);
    EXPECT_TRUE(OF1BCKBSITDEP(1)->lVisivel());
    EXPECT_FALSE(OF1BCKBEXAM(kEx)->lVisivel());
    // Hidden yet ticked: the examiner boxes start checked.
    EXPECT_TRUE(OF1BCKBEXAM(kEx)->lValor());
    int clicados = 0;
    for (QCheckBox* b : dlg->forma()->findChildren<QCheckBox*>())
        if (b->text() == QString::fromUtf8("Utilizar comentários depurados")) {
            // Unticking the depurated box swaps the groups: situations hidden, examiners shown.
            b->click();
            ++clicados;
        }
    EXPECT_EQ(clicados, 1);
    EXPECT_FALSE(OF1BCKBSITDEP(1)->lVisivel());
    EXPECT_TRUE(OF1BCKBEXAM(kEx)->lVisivel());
    // The designated choice writes "NENHUM" and locks the field; a second call with a list
    // goes back to the free choice with that list.
    // The sign choices, worded as the examiner reads them.
    QStringList sinais;
    for (QRadioButton* r : dlg->forma()->findChildren<QRadioButton*>())
        if (r->text().startsWith("...")) sinais << r->text();
    for (const char* t :
         {"... comentários com qualquer sinalização", "... somente comentários de Pontos Fortes",
          "... somente comentários de Oportunidades para Melhoria"})
        EXPECT_TRUE(sinais.contains(QString::fromUtf8(t)))
            << t << " in " << sinais.join("|").toStdString();
    QLineEdit* field = nullptr;
    for (QLineEdit* e : dlg->forma()->findChildren<QLineEdit*>())
        if (e->text().startsWith("TODOS")) field = e;
    ASSERT_NE(field, nullptr);
    // The item field is padded to 80 characters.
    EXPECT_EQ(field->text().size(), 80);
    EXPECT_TRUE(field->isEnabled());
    for (QRadioButton* r : dlg->forma()->findChildren<QRadioButton*>())
        if (r->text().startsWith("Somente os indicados")) r->click();
    // Choosing the designated items sets the radio to 1.
    EXPECT_EQ(F1BRADITENS()->uValor().number(), 1);
    EXPECT_TRUE(field->text().startsWith("NENHUM")) << field->text().toStdString();
    EXPECT_FALSE(field->isEnabled());
    // A second FORM1B with a list reuses the open dialog and goes back to the free choice with
    // that list.
    FORM1B("8.1");
    EXPECT_EQ(dialogoForm1B(), dlg);
    EXPECT_EQ(F1BRADITENS()->uValor().number(), 3);
    EXPECT_TRUE(field->text().startsWith("8.1"));
    EXPECT_EQ(field->text().size(), 80);
    EXPECT_TRUE(field->isEnabled());
    // "Imprimir" with nothing to print: told so, the dialog stays open with the list typed.
    messages_.clear();
    int imprimir = 0;
    for (QPushButton* b : dlg->forma()->findChildren<QPushButton*>())
        if (QString(b->text()).remove(QChar(0x26)) == "Imprimir") {
            b->click();
            ++imprimir;
        }
    EXPECT_EQ(imprimir, 1);
    const std::vector<std::string> info = shown(Mensagem::Tipo::Informacao);
    // Nothing passes the filter for item 8.1, so exactly this one message is shown.
    EXPECT_EQ(std::count(info.begin(), info.end(), cMsgNenhumComentario()), 1);
    EXPECT_EQ(dialogoForm1B(), dlg);
    EXPECT_TRUE(field->text().startsWith("8.1"));
    dlg->lFim();
    EXPECT_EQ(dialogoForm1B(), nullptr);
}

// The situations (depurated comments) and the examiners (comments as written) take turns in
// one place: the grouping stands right below whichever shows, and the dialog is as high as
// that leaves it, both ways; its controls keep the comment forms' blank at its sides.
TEST_F(Form1BTest, TheSituationsAndTheExaminersTakeTurnsInOnePlace) {
    OPARMSIS->lDepuraREX = true;
    // Five examiners: three rows, higher than the one row of situations.
    for (int ex : {11, 12, 13})
        ASSERT_TRUE(base().oExam->lAtzExam(ex, -1, "E" + std::to_string(ex), "Ex", "", "", "", true,
                                           0, 0, "", 0));
    // Two examiners from SetUp plus these three fill the examiner group.
    FORM1B();
    CAIXADIALOGOVORLANE* dlg = dialogoForm1B();
    ASSERT_NE(dlg, nullptr);
    QWidget* form = dlg->forma();
    const auto grupo = [form](const std::string& title) -> QWidget* {
        for (QGroupBox* g : form->findChildren<QGroupBox*>())
            if (fromQString(g->title()) == title) return g;
        return nullptr;
    };
    QWidget* sit = grupo("Situações de depuração"_w);
    QWidget* exam = grupo(CTRADUZTOKEN("Examinadores"));
    QWidget* agrupa = grupo("Agrupar comentários..."_w);
    ASSERT_TRUE(sit && exam && agrupa);
    QCheckBox* depurados = nullptr;
    for (QCheckBox* b : form->findChildren<QCheckBox*>())
        if (b->text() == QString::fromUtf8("Utilizar comentários depurados")) depurados = b;
    ASSERT_NE(depurados, nullptr);
    // Every visible direct child must keep kMargemLateralForm free on both sides. QRect::right()
    // is left + width - 1, hence the extra 1 on the right-hand bound.
    const auto margens = [form] {
        for (QWidget* c : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!c->isVisibleTo(form) || c->isWindow()) continue;
            SCOPED_TRACE(c->metaObject()->className() + std::string(" ") +
                         c->property("text").toString().toStdString() +
                         c->property("title").toString().toStdString());
            EXPECT_GE(c->geometry().left(), formularios::kMargemLateralForm);
            EXPECT_LE(c->geometry().right(), form->width() - 1 - formularios::kMargemLateralForm);
        }
    };
    margens();
    ASSERT_TRUE(sit->isVisible());
    ASSERT_FALSE(exam->isVisible());
    const int top = sit->y();
    // The grouping box starts 8 pixels below the shown group's last row.
    EXPECT_EQ(agrupa->y(), sit->geometry().bottom() + 1 + 8);
    const int height = form->height();
    depurados->click();
    ASSERT_FALSE(sit->isVisible());
    ASSERT_TRUE(exam->isVisible());
    // The examiners take the situations' place at the same top.
    EXPECT_EQ(exam->y(), top);
    EXPECT_GT(exam->height(), sit->height());
    EXPECT_EQ(agrupa->y(), exam->geometry().bottom() + 1 + 8);
    // The form grows by exactly the difference in the two groups' heights, and after the second
    // click it returns to its first height.
    EXPECT_EQ(form->height(), height + exam->height() - sit->height());
    margens();
    depurados->click();
    ASSERT_TRUE(sit->isVisible());
    EXPECT_EQ(agrupa->y(), sit->geometry().bottom() + 1 + 8);
    EXPECT_EQ(form->height(), height);
    dlg->lFim();
}

TEST(ImpressaoEmCursoTest, TheEvaluationWaitsForAPrintInProgress) {
    std::vector<std::string> ditas;
    // Messages are captured instead of shown. The previous sink is kept to restore at the end.
    MessageSink antes = installMessageSink([&ditas](const Mensagem& m) {
        ditas.push_back(m.texto);
        return 1;
    });
    EXPECT_TRUE(lPodeFecharAvaliacao());
    {
        // Each ImpressaoEmCurso counts one print for as long as it lives, so two give two.
        ImpressaoEmCurso uma;
        ImpressaoEmCurso outra;
        EXPECT_EQ(nImpressoesEmCurso(), 2);
        // While any print is counted, closing the evaluation is refused with the wait message.
        EXPECT_FALSE(lPodeFecharAvaliacao());
    }
    EXPECT_EQ(nImpressoesEmCurso(), 0);
    EXPECT_TRUE(lPodeFecharAvaliacao());
    installMessageSink(std::move(antes));
    // Three calls but one message: only the refused call speaks.
    EXPECT_EQ(ditas, std::vector<std::string>{"Aguarde o fim da impressão em andamento."_w});
}

TEST_F(Form1BTest, PrintedAtOnceIntoAPdf) {
    escreve(kEx, "1.1", "-1", 1, "Os valores da organização são divulgados."_w, 1, true,
            "Ver a ata da reunião."_w);
    const std::string b = escreve(kOutro, "8.1", "-2", 3, "Lucro sem meta definida."_w);
    // Gives the control table a cycle name for the printed header to show.
    base().oCtrl->NovoValor("CICLO", Value(CCRIPTO("Ciclo 2023")));
    // Fixed text widths are dropped so the print measures real text.
    installTextMeasurer(nullptr);
    const std::string pdf = (dir_.path() / "form1b.pdf").string();
    usePdfPrinter(pdf);
    INFOIMP(true);
    OpcoesForm1B o;
    o.anExaminadores = {kEx, kOutro};
    o.nAgrupa = 2;
    o.lVisualiza = false;
    EXPECT_TRUE(IMPFORM1B(o));
    usePdfPrinter("");
    INFOIMP(true);
    despeja();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // Setting FORM1B_PDF keeps a copy of the PDF to look at by hand.
    if (const char* keep = getenv("FORM1B_PDF"))
        std::filesystem::copy_file(pdf, keep, std::filesystem::copy_options::overwrite_existing);
    const QString i = saida("pdfinfo", pdf);
    // The two comments are on different items, and the print runs to two pages.
    EXPECT_TRUE(i.contains(QRegularExpression("Pages:\\s+2\\b"))) << i.toStdString();
    const QString t = saida("pdftotext", pdf);
    const std::string sufixo = "(CD-" + b + ")";
    for (const char* want : {"Formulário 1B", "Ciclo 2023", "COMENTÁRIOS INDIVIDUAIS AGREGADOS",
                             "Os valores da organização são divulgados. (AB-",
                             "PV: Ver a ata da reunião.", "Média: ---", "Mediana: ---",
                             "PONTOS FORTES", "OPORTUNIDADES PARA MELHORIA", sufixo.c_str()})
        EXPECT_TRUE(t.contains(QString::fromUtf8(want)))
            << want << "\n"
            << t.toStdString(); // The texts are printed deciphered, never as stored.
    EXPECT_FALSE(t.contains(toQString(CCRIPTO("Lucro sem meta definida."_w))))
        << t.toStdString(); // With the preview ticked the pages open in the preview window instead.
    o.lVisualiza = true;
    EXPECT_TRUE(IMPFORM1B(o));
    // The preview window's title names the form and its page count.
    JANELAAPLICATIVO* w = janelaVisualizacao();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->cTexto().find("Formulário 1B"_w), std::string::npos) << w->cTexto();
    EXPECT_NE(w->cTexto().find(" - 2 páginas"_w), std::string::npos) << w->cTexto();
    EXPECT_TRUE(w->lFim());
    // Lets the closed window be destroyed, so janelaVisualizacao no longer finds it.
    QApplication::processEvents();
    EXPECT_EQ(janelaVisualizacao(), nullptr);
}

#ifndef _WIN32
// Another copy rewrites the examiners' comments and adds new ones while this one prints them
// again and again: every printed comment is one whole text, the old or the new; and a row of
// the item scores the other copy holds keeps its stored mean while the print goes on.
TEST_F(Form1BTest, AnotherCopySavingCommentsMeanwhile) {
    std::vector<std::string> codes;
    auto velho = [](int i) {
        return "Texto antigo do comentário número "_w + std::to_string(i) + ".";
    };
    auto novo = [](int i) {
        return "Texto novo, bem mais longo, que substitui o do comentário número "_w +
               std::to_string(i) + " por inteiro.";
    };
    // Twenty comments by kEx with the old text; their codes let the other copy rewrite them.
    for (int i = 0; i < 20; ++i)
        codes.push_back(escreve(kEx, "1.1", "-1", 1, velho(i)));
    ASSERT_TRUE(base().oPonItem->lChkRegs(NCANDSIS));
    long linha = 0;
    {
        dados::AreaPropria a(*base().oPonItem, 1);
        ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(NCANDSIS, 4) + "1.1    "));
        // Keeps the item row's record number so the child process can lock that row.
        linha = a->recNo();
        ASSERT_TRUE(a->lockRecord());
        a->fieldPut("MED", Value(55.5));
        a->commit();
        a->unlockAll();
    }
    const auto held = dir_.path() / "held";
    const auto done = dir_.path() / "done";
    // Runs in a child process with its own copy of the tables. It locks the item row, signals
    // held, and rewrites the twenty comments in three rounds (new, old, new). It also adds one
    // comment per rewrite, then keeps the lock until done appears.
    const pid_t child = spawn([&] {
        Copia c(folder(), kEx);
        if (!c.base.oPonItem->lTrava(linha)) return false;
        writeFileBytes(held, "1");
        const int area = c.base.oComRex->nAbre();
        bool ok = true;
        for (int round = 0; round < 3 && ok; ++round)
            for (int i = 0; i < 20 && ok; ++i) {
                std::string code = codes[static_cast<std::size_t>(i)];
                long rec = i + 1;
                int field = 0;
                bool written = false;
                ok = c.base.oComRex->lValidaGrava(
                    code, com("1.1", "-1", 1, round % 2 ? velho(i) : novo(i)), area, rec, field,
                    true, true, written);
                // An empty code and record 0 each time, so every pass adds a comment under topic
                // -2 with sign 3.
                std::string outro;
                long r0 = 0;
                ok = ok && c.base.oComRex->lValidaGrava(outro, com("1.1", "-2", 3, novo(100 + i)),
                                                        area, r0, field, true, true, written);
            }
        c.base.oComRex->lFecha(area);
        waitForFile(done);
        c.base.oPonItem->nDestrava(linha);
        return ok;
    });
    // Reading starts only once the child holds the lock and is writing.
    waitForFile(held);
    std::set<std::string> inteiros;
    // Every whole text that may be read: old and new for each of the twenty, and the added ones.
    for (int i = 0; i < 20; ++i) {
        inteiros.insert(velho(i));
        inteiros.insert(novo(i));
    }
    for (int i = 100; i < 120; ++i)
        inteiros.insert(novo(i));
    for (int vez = 0; vez < 10; ++vez) {
        // Only the last drawing stays in the log, and the mean check below looks at that one.
        log.textos.clear();
        // Refreshes the item rows while the child still holds one of them locked.
        base().oPonItem->lAtualiza(NCANDSIS);
        const auto coms = le(2, false);
        EXPECT_GE(coms.size(), 20u);
        for (const auto& c : coms) {
            // Keeps the text before the " (AB-" suffix. A mix of old and new, or a cut text, would
            // not be in the set.
            const std::string texto = c.cTexto.substr(0, c.cTexto.rfind(" (AB-"));
            EXPECT_TRUE(inteiros.count(texto)) << texto;
        }
        GERAF1B(canvas, coms, 0, false);
    }
    // The held row kept its mean.
    const auto* foot = acha("Média: 55.5%"_w, true);
    EXPECT_NE(foot, nullptr);
    // Releases the child, which then unlocks the row and exits with its result.
    writeFileBytes(done, "1");
    ASSERT_TRUE(succeeded(child));
}
#endif

} // namespace
} // namespace vorlap::test
