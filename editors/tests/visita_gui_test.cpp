// The site-visit windows driven as the examiner would: the place they share, the heading of a
// comment, the observation marks, the refresh by the tables' notifications and the question
// asked before a register shows colleagues' initials.

#include "data/criterios/terminologia.h"
#include "data/examinadores/protecaoiniex.h"
#include "editors/janelas.h"
#include "visita_fixture.h"

#include <QPlainTextEdit>

namespace vorlap::test {
namespace {

using namespace dados;
using Visita = VisitaTest;

TEST_F(Visita, AnUnknownActivityIsAnErrorAndOpensNothing) {
    // 2430 is refused: an error is shown and the place stays free, with activity 0.
    REGPVSOVS(2430);
    EXPECT_EQ(shown(Mensagem::Tipo::Erro),
              std::vector<std::string>{"Atividade invalida para RegPVsOVs()"});
    EXPECT_EQ(oJanelaPVsOVs(), nullptr);
    EXPECT_EQ(nAtividadePVsOVs(), 0);
}

TEST_F(Visita, TheOpenActivityComesForwardAndAnotherReplacesIt) {
    REGPVSOVS(2420);
    JANELA* ovs = oJanelaPVsOVs();
    ASSERT_NE(ovs, nullptr);
    EXPECT_EQ(titulo(ovs), "Registro das Observações da Visita"_w);
    // Asking again for the activity that is open brings back the same window instead of a new one.
    REGPVSOVS(2420);
    EXPECT_EQ(oJanelaPVsOVs(), ovs);
    // The standard PVs: the criteria have a level-2 plan and the standard PVs were never
    // prepared, so they are prepared first; "Preparar PVs" prepares them again.
    REGPVSOVS(2410);
    // Lets the opening finish before the window and the preparations are checked.
    QApplication::processEvents();
    JANELA* std = oJanelaPVsOVs();
    ASSERT_NE(std, nullptr);
    EXPECT_EQ(nAtividadePVsOVs(), 2410);
    EXPECT_EQ(titulo(std), "Complementação de PVs padrão"_w);
    // There is one preparation, with 2, because the criteria use plan 2 and the value-2 bit of the
    // control's preparation flags was clear.
    EXPECT_EQ(preparos, std::vector<int>{2});
    QPushButton* preparar = botao(std, "Preparar PVs");
    ASSERT_NE(preparar, nullptr);
    EXPECT_EQ(fromQString(preparar->toolTip()), "Criar PVs padrão para "_w +
                                                    CTRADUZTOKEN("todos os topicos") +
                                                    " ainda não comentados no RA"_w);
    QTest::mouseClick(preparar, Qt::LeftButton);
    // The button prepares again whatever that flag holds.
    EXPECT_EQ(preparos, (std::vector<int>{2, 2}));
    // (The offscreen screen is small: the oversize warning may come.)
    for (const auto& m : messages_)
        if (m.texto.find("truncada") == std::string::npos) ADD_FAILURE() << m.texto;
    // Closing through lFim runs the close action, which frees the place.
    std->lFim();
    EXPECT_EQ(nAtividadePVsOVs(), 0);
}

TEST_F(Visita, AWindowThatRefusesToCloseKeepsItsPlaceAndSaysSo) {
    const std::string key = comentario("1.1", "-1", 3, "Comentário com texto bastante."_w);
    const long record = ponto(key);
    REGPVSOVS(2420);
    JANELA* ovs = oJanelaPVsOVs();
    ASSERT_NE(ovs, nullptr);
    // An observation being typed in a dialog owned by the list.
    SWBROWSER* brw = oBrowserPVsOVs();
    // Opens the observation editor on the list's area with the OV window as its owner, then
    // focuses the point's memo.
    ASSERT_TRUE(pv().lEditaObs(brw->nArea, ovs));
    JANELA* obs = nullptr;
    ASSERT_TRUE(pv().lFocoEdicao(record, Value(), &obs));
    auto memos = obs->oC3->findChildren<QPlainTextEdit*>();
    ASSERT_FALSE(memos.empty());
    memos.back()->setFocus();
    // Sent one character at a time so that the memo receives them as typed input.
    for (const QChar c : QString::fromUtf8("Visto no almoxarifado, não no pátio."))
        QTest::sendKeyEvent(QTest::KeyAction::Click, memos.back(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    // The close is refused because the discard question is answered with button 0.
    answers = {0}; // "Descartar ...?" -> no
    messages_.clear();
    REGPVSOVS(2410);
    // The old window is kept, so the new activity is refused with this notice.
    EXPECT_EQ(shown(Mensagem::Tipo::Informacao),
              std::vector<std::string>{
                  "Feche essa janela de PVs/OVs para poder acionar a função desejada."_w});
    EXPECT_EQ(oJanelaPVsOVs(), ovs);
    EXPECT_EQ(nAtividadePVsOVs(), 2420);
    EXPECT_TRUE(pv().lFocoEdicao(record, Value()));
    // The typed observation survives the refused close.
    EXPECT_EQ(fromQString(memos.back()->toPlainText()),
              fromQString(QString::fromUtf8("Visto no almoxarifado, não no pátio.")));
}

TEST_F(Visita, AKeyWithoutACommentOpensNothingAndFreesThePlace) {
    // "999" follows a well-formed examiner prefix but names no comment, so the opener resets the
    // place without any message.
    REGPVSOVS(2400, cStrN(kEx, 5) + "999");
    EXPECT_EQ(oJanelaPVsOVs(), nullptr);
    EXPECT_EQ(nAtividadePVsOVs(), 0);
    EXPECT_TRUE(messages_.empty());
    // The place is free: another window opens.
    REGPVSOVS(2420);
    EXPECT_NE(oJanelaPVsOVs(), nullptr);
}

TEST_F(Visita, TheHeadingAndTheRequirementOfAComment) {
    struct Caso {
        int req;
        bool prefixed;
    };
    // Requirements 1 and 2 get a prefix. 0 is no requirement, and 3 is past the requirement texts
    // the topic has.
    for (const Caso c : {Caso{1, true}, Caso{2, true}, Caso{0, false}, Caso{3, false}}) {
        SCOPED_TRACE(c.req);
        const std::string key = comentario("1.1", "-1", 3, "Comentário com texto bastante."_w);
        AreaPropria a(ra(), 1);
        ASSERT_TRUE(lBusca(*a, key));
        const int req = c.req;
        ASSERT_TRUE(lGravaRegistro(
            ra(), *a, a->recNo(), [req](table::WorkArea& w) { return w.fieldPut("INDREQ", req); }));
        // "VV: Não": no note for the PVs was given.
        EXPECT_EQ(CCABECALHOCOMRA(*a), "Comentário RA    Ex: "_w + CINIEXPROTEGIDA(kEx) +
                                           "    Cód: "_w + key.substr(5) + "    " +
                                           CTRADUZTOKEN("Topico") +
                                           ": 1.1-1    Sinal: " + CPFOMPARAC(3) + "    VV: Não"_w);
        const std::string text = CTEXTOCOMRA(*a);
        if (c.prefixed) {
            const std::string req = c.req == 1 ? "Req A" : "Req B";
            // The test expects class 1 for the first requirement and class 2 for the second.
            const std::string prefix = CRITDBF::cPrefixoReq(c.req == 1 ? 1 : 2);
            EXPECT_EQ(text, prefix + " " + req + "\r\nComentário com texto bastante."_w);
        } else {
            EXPECT_EQ(text, "Comentário com texto bastante."_w);
        }
    }
}

TEST_F(Visita, ThePVsOfACommentListOnlyItsPointsAndCloseWithTheCallersAction) {
    const std::string key = comentario("1.1", "-1", 3, "Comentário com texto bastante."_w);
    const std::string other = comentario("1.1", "-2", 3, "Outro comentário com texto."_w);
    ponto(key, "SEDE");
    ponto(other, "FABRICA");
    ponto(key, "FABRICA");
    int linhas = -1, refrescos = 0;
    std::string title, heading;
    // Set before the opening call, because that call does not return until the window is closed.
    quandoAberta([&] {
        JANELA* w = oJanelaPVsOVs();
        ASSERT_NE(w, nullptr);
        title = titulo(w);
        SWBROWSER* b = oBrowserPVsOVs();
        // Refreshes the count first, so that linhas holds the rows left by the filter.
        b->Situa(true);
        linhas = b->nLinhas;
        // "Form. 9" for the current PV.
        clica(w, "Form. 9");
        w->lFim();
    });
    // The refresh action runs once, when lFim closes the window.
    REGPVSOVS(2400, key, [&] { ++refrescos; });
    EXPECT_EQ(title, "Edição dos PVs de um comentário RA"_w);
    // Two of the three points belong to key; the FABRICA point of the other comment is filtered
    // out.
    EXPECT_EQ(linhas, 2);
    EXPECT_EQ(refrescos, 1);
    EXPECT_EQ(nAtividadePVsOVs(), 0);
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0].substr(0, 6), "FORM9/");
    // The form opens for the current PV with its examiner, 12.
    EXPECT_EQ(forms[0].substr(forms[0].size() - 3), "/12");
}

TEST_F(Visita, MarksBeepOnAnEmptyListAndTheSameMarkTwiceClearsIt) {
    REGPVSOVS(2420);
    JANELA* w = oJanelaPVsOVs();
    ASSERT_NE(w, nullptr);
    for (const char* m : {"-", "=", "+"}) {
        QPushButton* b = botao(w, m);
        ASSERT_NE(b, nullptr) << m;
        EXPECT_EQ(fromQString(b->toolTip()), "Marcar/desmarcar situação '"_w + m + "'");
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // On an empty list each mark only beeps, with 48.
    EXPECT_EQ(bipes, (std::vector<int>{48, 48, 48}));
    // An empty list: the forms by items.
    clica(w, "Form. 9");
    clica(w, "Form. 9R");
    // On an empty list, Form. 9 and Form. 9R open by items.
    EXPECT_EQ(forms, (std::vector<std::string>{"FORM9/-/-", "FORM9R/-/-"}));
    // A PV written meanwhile reaches the list through the notification.
    const std::string key = comentario("1.1", "-1", 3, "Comentário com texto bastante."_w);
    const long record = ponto(key);
    // Delivers the notification of the write to the open browser.
    QApplication::processEvents();
    SWBROWSER* brw = oBrowserPVsOVs();
    brw->Situa();
    EXPECT_EQ(brw->nLinhas, 1);
    table::area(brw->nArea)->goTo(record);
    // "+" sets SIT 1 and "-" sets SIT 3. Clicking "-" a second time clears SIT to 0, and with a
    // row present no mark beeps.
    clica(w, "+");
    EXPECT_EQ(situacao(record), 1);
    clica(w, "-");
    EXPECT_EQ(situacao(record), 3);
    clica(w, "-");
    EXPECT_EQ(situacao(record), 0);
    EXPECT_EQ(bipes.size(), 3u);
    w->lFim();
}

TEST_F(Visita, TheRegistersAskBeforeShowingColleaguesInitials) {
    struct Caso {
        void (*abre)();
        JANELA* (*janela)();
        const char* titulo;
        const char* fim;
    };
    const Caso casos[] = {
        {CADLOC, oJanelaLocais, "Cadastramento de Locais de visita",
         "Deseja mesmo abrir a janela de locais de visita agora?"},
        {CADCONT, oJanelaContatos, "Cadastramento de Contatos para entrevista",
         "Deseja mesmo abrir a janela de contatos para entrevista agora?"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        protege(true);
        messages_.clear();
        // Button 0 refuses: no window opens and protection stays on.
        answers = {0};
        c.abre();
        EXPECT_EQ(c.janela(), nullptr);
        ASSERT_EQ(shown(Mensagem::Tipo::Confirmacao).size(), 1u);
        const std::string q = shown(Mensagem::Tipo::Confirmacao)[0];
        // rfind at position 0 checks that the question starts with this text.
        EXPECT_EQ(q.rfind("Atenção!\r\rO acionamento da função de cadastramento de "_w, 0), 0u);
        EXPECT_NE(
            q.find(" liberará a visualização das iniciais dos "_w + CTRADUZTOKEN("Examinadores")),
            std::string::npos);
        EXPECT_EQ(q.substr(q.size() - std::string(c.fim).size()), c.fim);
        EXPECT_TRUE(protegido());
        answers = {1};
        // Button 1 confirms: the register opens and protection is turned off.
        c.abre();
        ASSERT_NE(c.janela(), nullptr);
        EXPECT_EQ(titulo(c.janela()), c.titulo);
        EXPECT_FALSE(protegido());
        // Asked again: the open register comes forward, nothing is asked.
        c.abre();
        // A register that is already open is brought forward without a second question.
        EXPECT_EQ(shown(Mensagem::Tipo::Confirmacao).size(), 2u);
        c.janela()->lFim();
        EXPECT_EQ(c.janela(), nullptr);
        // Protection stays off, so reopening after the close asks nothing.
        c.abre();
        EXPECT_EQ(shown(Mensagem::Tipo::Confirmacao).size(), 2u);
        ASSERT_NE(c.janela(), nullptr);
        c.janela()->lFim();
    }
}

} // namespace
} // namespace vorlap::test
