// The score grid and the totals over a real evaluation's tables, offscreen: the activity
// check, one grid at a time (the same activity repositions, another replaces it), the form
// buttons of each grid, a grid that refuses to be replaced, the notice of a score saved
// outside an item grid, and the totals' figures and dialog.

#include "data/navegador/swbrowser.h"
#include "scoring/qdpont.h"
#include "scoring/totaisgerais.h"
#include "support/qtext.h"
#include "testsupport/data/comentarios_fixture.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

using namespace vorlap;
using namespace vorlap::test;

namespace {

// Used only for the GUI setup and dialog helper of GuiTest; it has no test body of its own.
struct Janelas : GuiTest {
    void TestBody() override {}
};

// A score editor that answers a fixed complete score.
class EditorFixo : public EDITORPON {
public:
    // The label it returns as its control is made in the dialog it is built for.
    explicit EditorFixo(JANELA* dlg)
        : rotulo_(SWROTULO("70%", POS_CENTRO, TAM_AUTO, TAM_AUTO, dlg)) {}
    // Always verifies and answers 70 with an empty detail, so saving needs no input.
    bool lVerifica() override { return true; }
    double nValPerc() override { return 70; }
    std::string cValDetPon() override { return ""; }
    CONTROLE* oControle() override { return rotulo_; }

private:
    ROTULO* rotulo_;
};

class PontuacaoComEditor : public PontuacaoContaOM {
public:
    // Each call makes a new editor and keeps it in `editor`, replacing and freeing the one before.
    EDITORPON* oGetPon(int, JANELA* dlg, const std::string&, double, const std::string&, int,
                       int) override {
        editor = std::make_unique<EditorFixo>(dlg);
        return editor.get();
    }
    std::unique_ptr<EditorFixo> editor;
};

// Presses the button of the given caption in the modal window once it is shown.
void clicaNoModal(const QString& caption, std::string* title = nullptr,
                  std::string* labels = nullptr, QRect* dialog = nullptr, QRect* frame = nullptr,
                  QRect* button = nullptr) {
    // Posts a zero-delay timer so the click happens inside the blocking call that shows the
    // dialog. If no modal is up yet, the helper schedules itself again.
    QTimer::singleShot(0, [caption, title, labels, dialog, frame, button] {
        QWidget* dlg = QApplication::activeModalWidget();
        if (!dlg) {
            clicaNoModal(caption, title, labels, dialog, frame, button);
            return;
        }
        // Each output is filled only when its pointer is given.
        if (title) *title = fromQString(dlg->windowTitle());
        if (labels)
            for (QLabel* l : dlg->findChildren<QLabel*>())
                *labels += fromQString(l->text()) + "\n";
        if (dialog) *dialog = dlg->geometry();
        if (frame)
            if (QFrame* f = dlg->findChild<QFrame*>()) *frame = f->geometry();
        for (QAbstractButton* b : dlg->findChildren<QAbstractButton*>())
            if (b->text() == caption) {
                if (button) *button = b->geometry();
                b->click();
                return;
            }
        // Closes the dialog when the button is missing, so the blocking call still returns and the
        // test ends.
        ADD_FAILURE() << "no button " << caption.toStdString();
        dlg->close();
    });
}

class Grade : public ComentariosTest {
protected:
    // System parameters are set before any window is made; the examiner name shows up in the grid
    // titles.
    void SetUp() override {
        ComentariosTest::SetUp();
        OPARMSIS = std::make_unique<PARMSISTEMA>();
        OPARMSIS->cNomeEX = "Examinador";
        OPARMSIS->cIniREX = "REX";
        OPARMSIS->cIniRA = "RA";
        gui = std::make_unique<Janelas>();
    }
    void TearDown() override {
        // The grid is closed and pending events handled before the GUI and parameters are reset,
        // so the window's teardown still finds them.
        if (JANELA* g = oQdPontJanela()) g->lFim();
        QApplication::processEvents();
        gui.reset();
        OPARMSIS.reset();
        ComentariosTest::TearDown();
    }
    // The captions of the grid window's buttons, in creation order.
    std::vector<std::string> botoes() {
        std::vector<std::string> out;
        JANELA* g = oQdPontJanela();
        if (!g) return out;
        for (QAbstractButton* b : g->oC3->findChildren<QAbstractButton*>())
            if (!b->text().isEmpty()) out.push_back(fromQString(b->text()));
        return out;
    }
    std::string titulo() {
        JANELA* g = oQdPontJanela();
        return g ? fromQString(g->oC3->windowTitle()) : std::string();
    }
    std::unique_ptr<Janelas> gui;
};

// An activity that is not one of the five opens no grid and shows an error.
TEST_F(Grade, AnActivityOutsideTheFiveIsACallerError) {
    QDPONT(9999);
    EXPECT_EQ(nQdPontAtividade(), 0);
    EXPECT_EQ(shown(Mensagem::Tipo::Erro),
              std::vector<std::string>{"Atividade invalida para procedimento QdPont()"});
}

TEST_F(Grade, OneGridAtATime) {
    QDPONT(2200);
    ASSERT_EQ(nQdPontAtividade(), 2200);
    EXPECT_EQ(titulo(), "Pontuações do Examinador"_w);
    ASSERT_NE(oQdPontBrowser(), nullptr);
    // The browser filters to this examiner's records.
    EXPECT_EQ(oQdPontBrowser()->cExpPreFiltro, "NUMEX==12");
    JANELA* first = oQdPontJanela();
    // The same activity brings it forward: no second window.
    QDPONT(2200);
    EXPECT_EQ(oQdPontJanela(), first);
    // Another activity replaces it.
    QDPONT(2230, "1.1");
    EXPECT_EQ(nQdPontAtividade(), 2230);
    EXPECT_NE(oQdPontJanela(), first);
    EXPECT_EQ(titulo(), "Pontuações de Consenso"_w);
    // Replacing a grid that agrees to close shows no notice asking to close it.
    for (const auto& m : shown(Mensagem::Tipo::Informacao))
        EXPECT_EQ(m.find("Feche essa janela"), std::string::npos);
    // Closing forgets it.
    oQdPontJanela()->lFim();
    EXPECT_EQ(nQdPontAtividade(), 0);
}

TEST_F(Grade, AGridThatRefusesToCloseIsNotReplaced) {
    QDPONT(2200);
    ASSERT_EQ(nQdPontAtividade(), 2200);
    bool podeFechar = false;
    // A dialog owned by the grid whose close check answers podeFechar; while it is false, the grid
    // cannot be replaced.
    CAIXADIALOGO* dono = gui->dialog(1, oQdPontJanela(), [&podeFechar] { return podeFechar; });
    ASSERT_NE(dono, nullptr);
    QDPONT(2230, "1.1");
    EXPECT_EQ(nQdPontAtividade(), 2200);
    EXPECT_EQ(shown(Mensagem::Tipo::Informacao),
              std::vector<std::string>{
                  "Feche essa janela de pontuações para poder acionar a função desejada."_w});
    // Once it agrees, the other grid takes its place.
    podeFechar = true;
    QDPONT(2230, "1.1");
    EXPECT_EQ(nQdPontAtividade(), 2230);
}

TEST_F(Grade, AScoreSavedOutsideTheGridAsksToReopenAnItemGrid) {
    // The examiner records must exist before a score can be saved.
    ASSERT_TRUE(base().oPonEx->lChkRegsEx(NCANDSIS, kEx));
    PontuacaoComEditor pontuacao;
    pontuacao.base = &base();
    SISPON* before = base().oPonEx->oSisPon;
    // The system is swapped for one whose editor always verifies; the original is restored at the
    // end.
    base().oPonEx->oSisPon = &pontuacao;
    struct Caso {
        int activity; // 0: no grid open
        std::string notice;
    };
    const std::string reabre = " precisa ser fechado e reaberto para refletir essa alteração."_w;
    // Only the aggregated, Consenso and Consenso Pós-Visita grids ask to be reopened after a
    // change.
    const std::vector<Caso> casos = {
        {0, ""},
        {2200, ""},
        {2210, ""},
        {2220, "O quadro de pontuações agregadas"_w + reabre},
        {2230, "O quadro de pontuações de Consenso"_w + reabre},
        {2250, "O quadro de pontuações de Consenso Pós-Visita"_w + reabre},
    };
    for (const Caso& c : casos) {
        if (JANELA* g = oQdPontJanela()) g->lFim();
        if (c.activity) QDPONT(c.activity);
        ASSERT_EQ(nQdPontAtividade(), c.activity);
        messages_.clear();
        // Armed before the blocking call, so "Ok" is clicked once its dialog appears.
        clicaNoModal("Ok");
        EXPECT_TRUE(LQDPONTATZPERC(kEx, "1.1", false, nullptr)) << c.activity;
        const auto notices = shown(Mensagem::Tipo::Informacao);
        if (c.notice.empty())
            EXPECT_TRUE(notices.empty()) << c.activity << ": " << notices.front();
        else
            EXPECT_EQ(notices, std::vector<std::string>{c.notice}) << c.activity;
    }
    // Nothing saved (cancelled): no notice, with the grid still open.
    messages_.clear();
    clicaNoModal("Cancelar");
    EXPECT_FALSE(LQDPONTATZPERC(kEx, "1.1", false, nullptr));
    EXPECT_TRUE(shown(Mensagem::Tipo::Informacao).empty());
    if (JANELA* g = oQdPontJanela()) g->lFim();
    // Put back before teardown, since the local system dies with this test.
    base().oPonEx->oSisPon = before;
}

TEST_F(Grade, AScoringSystemWithoutAScoreEditorSaysSoOnOk) {
    ASSERT_TRUE(base().oPonEx->lChkRegsEx(NCANDSIS, kEx));
    bool ficou = false;
    // Clicks "Ok" first and records whether the dialog stayed up, then clicks "Cancelar" so the
    // call returns.
    QTimer::singleShot(0, [&ficou] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        for (const char* caption : {"Ok", "Cancelar"})
            for (QAbstractButton* b : dlg->findChildren<QAbstractButton*>())
                if (b->text() == caption) {
                    b->click();
                    if (std::string(caption) == "Ok") ficou = dlg->isVisible();
                    break;
                }
    });
    EXPECT_FALSE(LQDPONTATZPERC(kEx, "1.1", false, nullptr));
    EXPECT_TRUE(ficou);
    const auto notices = shown(Mensagem::Tipo::Informacao);
    ASSERT_EQ(notices.size(), 1u);
    // rfind at position 0 checks that the notice begins with this text.
    EXPECT_EQ(notices[0].rfind("Esta função ainda não está disponível"_w, 0), 0u) << notices[0];
}

TEST_F(Grade, TheTotalsDialogShowsTheFiguresAndClosesWithOk) {
    // Three visit-marked comments, one of each sign.
    for (int sign : {1, 2, 3}) {
        COMENTARIO c = com("1.1", "-1", sign, "Comentário de teste suficiente."_w);
        c.lCVV = true;
        ASSERT_GT(novoRex(c), 0);
    }
    std::string title, labels;
    QRect dialog, frame, button;
    // Captures the dialog's title, labels and geometry just before pressing "Ok".
    clicaNoModal("Ok", &title, &labels, &dialog, &frame, &button);
    TOTAIS();
    EXPECT_EQ(title, "Totais Gerais da avaliação"_w);
    // The dialog is as wide as its frame, with "Ok" centred below it.
    EXPECT_LE(dialog.width(), frame.width() + 16);
    EXPECT_GE(button.top(), frame.bottom());
    EXPECT_LE(std::abs(button.center().x() - frame.center().x()), 2);
    // Three marked comments split 2 and 1, shown as 67% and 33%.
    for (const std::string& part :
         {"Pasta de dados da avaliação:"_w, "Comentários REX:"_w, "Pontuações Individuais:"_w,
          "Do total de 3 comentário(s) assinalado(s) para verificar na visita,"_w,
          "67% (2) é (são) de PF(s) e 33% (1) é (são) de OM(s)."_w, "Não produzida"_w,
          "Tempo online (calculado):"_w})
        EXPECT_NE(labels.find(part), std::string::npos) << part << " in " << labels;
    // Pressing "Ok" left no modal window open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Grade, TheFormButtonsOfEachGrid) {
    struct Caso {
        int activity;
        bool formMedia;
        std::vector<std::string> forms;
    };
    const std::vector<Caso> casos = {
        {2200, false, {"Form. 2"}},
        {2210, false, {"Form. 2", "Form. 3", "Form. 3R"}},
        {2220, false, {"Form. 3R"}},
        {2220, true, {"Form. 3M", "Form. 5M", "Form. 3R"}},
        {2230, false, {"Form. 1B", "Form. 3C", "Form. 3R", "Form. 4C", "Form. 5C"}},
        {2250, false, {"Form. 3V", "Form. 4V", "Form. 5V"}},
    };
    for (const Caso& c : casos) {
        // Set before the grid is built, because the form buttons are chosen when it opens; 2220
        // changes with it.
        OPARMSIS->lFormMedia = c.formMedia;
        if (JANELA* g = oQdPontJanela()) g->lFim();
        QDPONT(c.activity);
        ASSERT_EQ(nQdPontAtividade(), c.activity);
        std::vector<std::string> forms;
        for (const auto& b : botoes())
            if (b.rfind("Form. ", 0) == 0) forms.push_back(b);
        EXPECT_EQ(forms, c.forms) << c.activity;
        const auto all = botoes();
        EXPECT_NE(std::find(all.begin(), all.end(), "Fechar"), all.end()) << c.activity;
    }
}

TEST_F(Grade, TotalsOfTheCommentsMarkedForTheVisit) {
    auto marcado = [&](const std::string& topic, int sign, bool visit) {
        COMENTARIO c = com("1.1", topic, sign, "Comentário de teste suficiente."_w);
        c.lCVV = visit;
        ASSERT_GT(novoRex(c), 0);
    };
    // Before any comment exists, the zero count carries the note that none are marked.
    TextosTotais t = TEXTOSTOTAIS();
    EXPECT_NE(t.cValores.find("0    (Não há comentários assinalados para verificar na visita)"_w),
              std::string::npos)
        << t.cValores;
    marcado("-1", 2, true);
    marcado("-2", 1, true);
    marcado("-1", 3, true);
    // The unmarked fourth comment stays out of the "of 3" share.
    marcado("-2", 3, false);
    t = TEXTOSTOTAIS();
    EXPECT_NE(t.cValores.find("\r4\rDo total de 3 comentário(s) assinalado(s) para verificar na "
                              "visita,\r67% (2) é (são) de PF(s) e 33% (1) é (são) de OM(s)."_w),
              std::string::npos)
        << t.cValores;
    // The columns stay in step: as many lines on each side.
    EXPECT_EQ(std::count(t.cRotulos.begin(), t.cRotulos.end(), '\r'),
              std::count(t.cValores.begin(), t.cValores.end(), '\r'));
    // The labels begin with a line break, matching the values' first line.
    EXPECT_EQ(t.cRotulos.rfind("\rPasta de dados da avaliação:"_w, 0), 0u);
    EXPECT_NE(t.cRotulos.find("Comentários REX:"_w), std::string::npos);
    EXPECT_NE(t.cValores.find("Não produzida"_w), std::string::npos);
}

TEST_F(Grade, OnlineTimeNeverDecreases) {
    TEXTOSTOTAIS();
    // The online time after a first call; a second call may only keep or raise it.
    const double first = base().oExam->nSegsOn;
    TEXTOSTOTAIS();
    EXPECT_GE(base().oExam->nSegsOn, first);
}

} // namespace
