// The comment edit cells under a list of comments: loading and saving as the list moves,
// refused saves that keep the text and put the list back, comments of other examiners, the
// new button, the reactions of the choosers, the depuration and team-report cells, a comment
// held by another program copy, and a killed program.

#include "data/navegador/swbrowser.h"
#include "editors/celulacom.h"
#include "linhas_fixture.h"
#include "scoring/getfatores.h"
#include "support/colour.h"
#include "testsupport/data/xbasefixture.h"
#include "testsupport/testsupport.h"
#include "testsupport/toolkit/dialogofix.h"
#include "toolkit/bitmap.h"
#include "toolkit/combo.h"
#include "toolkit/controles.h"

#include <QPlainTextEdit>
#include <csignal>
#include <filesystem>
#include <unistd.h>

namespace vorlap::test {
namespace {

using namespace dados;

class Celulas : public LinhasTest {
protected:
    void SetUp() override {
        LinhasTest::SetUp();
        OPARMSIS->cIniREX = "REX";
        OPARMSIS->cIniRA = "RA";
        OPARMSIS->cNomeNPV = "Nota para PV";
        table::area(area)->setOrder(1);
        table::area(area)->goTop();
        brw = (new SWBROWSER)
                  ->Cria("TstCel", &rex(), area, rex().anIndCampo({"CODREX", "TEXTO"}), -40, -5,
                         std::nullopt, std::nullopt, std::nullopt, 0, {}, {}, 0, {}, std::nullopt,
                         {}, {}, {}, {}, d);
        cel = (new CELULACOMREX)->Cria(d, brw, &rex(), area, true);
    }
    void TearDown() override {
        if (cel) {
            cel->lPodeModif = false; // text the test left typed is not to be saved now
            cel->Fim();
        }
        LinhasTest::TearDown();
    }
    static void digita(CAIXAEDICAOMEMO* m, const std::string& text1252) {
        auto* e = qobject_cast<QPlainTextEdit*>(m->oC3.data());
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        for (const QChar c : toQString(text1252))
            QTest::sendKeyEvent(QTest::KeyAction::Click, e, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    // Fills the cell with a comment of item 1.1.
    void preenche(CELULACOM* c, const std::string& topic, int sign, const std::string& text) {
        c->oBotItem->uValor(Value(std::string("1.1")));
        c->oBotTop->uValor(Value(topic));
        c->oBotSinal->uValor(Value(sign));
        if (c->oBotReq) c->oBotReq->uValor(Value(1));
        digita(c->oGetTexto, text);
    }
    // Moves the list's area to the record and lets the cell follow.
    bool move(CELULACOM* c, long record) {
        table::WorkArea* a = table::area(c->nAreaCom);
        if (record == 0)
            a->goBottom(), a->skip();
        else
            a->goTo(record);
        return c->SegueLista();
    }
    std::string textoGravado(long record) {
        AreaPropria a(rex(), 1);
        a->goTo(record);
        return cCampoDecripto(*a, "TEXTO");
    }

    SWBROWSER* brw = nullptr;
    CELULACOMREX* cel = nullptr;
};

TEST_F(Celulas, ABlankNewCommentWritesNothingAndOneWithOnlyAnItemIsRefused) {
    EXPECT_EQ(cel->nReg, 0);
    EXPECT_EQ(cel->cTitulo(), "Novo comentário REX"_w);
    EXPECT_EQ(cel->nCorTitulo(), NRGB(0, 64, 255));
    EXPECT_TRUE(cel->lTituloNegrito());
    EXPECT_TRUE(cel->lSalva());
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(messages_.empty());
    // An item alone: the move is refused, the focus goes to the missing topic.
    cel->oBotItem->uValor(Value(std::string("1.1")));
    EXPECT_FALSE(cel->Conteudo(0));
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(cel->nCampoFoco, CAMPO_TOPICO);
    EXPECT_EQ(cel->oBotItem->uValor().text(), "1.1");
    EXPECT_FALSE(messages_.empty());
}

TEST_F(Celulas, TypedTextIsSavedWhenTheListMovesAndReadBack) {
    preenche(cel, "-1", 2, "Ações sistemáticas e avaliação anual."_w);
    ASSERT_TRUE(cel->lSalva(true));
    EXPECT_TRUE(messages_.empty()) << (messages_.empty() ? "" : messages_[0].texto);
    ASSERT_GT(cel->nReg, 0);
    const long first = cel->nReg;
    EXPECT_TRUE(cel->lTravado);
    EXPECT_EQ(cel->cTitulo(), "Comentário REX 00012-001"_w);
    EXPECT_EQ(cel->nCorTitulo(), NRGB(0, 0, 0));
    EXPECT_FALSE(cel->lTituloNegrito());
    // A second one through the new button.
    cel->oBotNovo->bAcao();
    EXPECT_EQ(cel->nReg, 0);
    EXPECT_FALSE(cel->lTravado);
    preenche(cel, "-2", 3, "Não há indicadores de desempenho."_w);
    // Moving the list to the first saves the new one and shows the first, with its lock.
    ASSERT_TRUE(move(cel, first));
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(cel->nReg, first);
    EXPECT_TRUE(cel->lTravado);
    const COMENTARIO v = cel->oValores();
    EXPECT_EQ(v.cItem + v.cTopico, "1.1-1");
    EXPECT_EQ(v.nPFOM, 2);
    EXPECT_EQ(v.nIndReq, 1);
    EXPECT_EQ(v.cTexto, "Ações sistemáticas e avaliação anual."_w);
    EXPECT_TRUE(cel->lPodeModif);
    // The record as stored, enciphered.
    EXPECT_EQ(textoGravado(first), "Ações sistemáticas e avaliação anual."_w);
    // Unchanged: nothing is written again.
    EXPECT_TRUE(cel->lSalva());
    EXPECT_EQ(count(), 2);
}

TEST_F(Celulas, ARefusedSaveKeepsTheTextTheFocusAndPutsTheListBack) {
    const long a = novoRex(com("1.1", "-1", 2, "Primeiro comentário salvo."_w));
    const long b = novoRex(com("1.1", "-2", 3, "Segundo comentário salvo."_w));
    ASSERT_GT(b, 0);
    ASSERT_TRUE(move(cel, a));
    digita(cel->oGetTexto, "Curto");
    // The scoring object refuses texts under ten characters.
    EXPECT_FALSE(move(cel, b));
    EXPECT_EQ(cel->nReg, a);
    EXPECT_EQ(table::area(area)->recNo(), a);
    EXPECT_EQ(cel->oGetTexto->cTexto(), "Curto");
    EXPECT_EQ(cel->nCampoFoco, CAMPO_TEXTO);
    EXPECT_EQ(textoGravado(a), "Primeiro comentário salvo."_w);
    // Mended, the move goes on.
    digita(cel->oGetTexto, "Texto corrigido e longo.");
    EXPECT_TRUE(move(cel, b));
    EXPECT_EQ(cel->nReg, b);
    EXPECT_EQ(textoGravado(a), "Texto corrigido e longo.");
}

TEST_F(Celulas, AnotherExaminersCommentIsReadOnlyAndNeverWritten) {
    const long rec = novoRex(com("1.1", "-1", 3, "Comentário de um colega."_w));
    {
        AreaPropria a(rex(), 1);
        ASSERT_TRUE(lGravaRegistro(
            rex(), *a, rec, [](table::WorkArea& w) { return w.fieldPut("NUMEX", 30); }, true));
    }
    ASSERT_TRUE(move(cel, rec));
    EXPECT_FALSE(cel->lPodeModif);
    EXPECT_EQ(cel->cTitulo(), "Comentário REX 00030-001"_w);
    for (CONTROLE* c :
         std::vector<CONTROLE*>{cel->oBotSalvar, cel->oBotExcluir, cel->oBotItem, cel->oBotTop,
                                cel->oBotSinal, cel->oCkbCVV, cel->oBotReq})
        EXPECT_FALSE(c->lHabilitado(true));
    EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(cel->oGetTexto->oC3.data())->isReadOnly());
    cel->oGetTexto->cTexto("Alterado por engano.");
    EXPECT_TRUE(cel->lSalva(true));
    EXPECT_EQ(textoGravado(rec), "Comentário de um colega."_w);
}

TEST_F(Celulas, TheNewButtonAsksOnlyWhenTextWouldBeLost) {
    // Empty: reset without a question.
    cel->oBotItem->uValor(Value(std::string("1.1")));
    cel->oBotNovo->bAcao();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(cel->oBotItem->uValor().text(), "");
    // With text: "Não" keeps it, "Sim" discards it; nothing is written either way.
    preenche(cel, "-1", 2, "Texto que ainda não foi salvo."_w);
    answers = {0};
    cel->oBotNovo->bAcao();
    EXPECT_EQ(shown(Mensagem::Tipo::Confirmacao),
              std::vector<std::string>{"Deseja mesmo desistir do novo comentário?"_w});
    EXPECT_EQ(cel->oGetTexto->cTexto(), "Texto que ainda não foi salvo."_w);
    answers = {1};
    cel->oBotNovo->bAcao();
    EXPECT_EQ(cel->oGetTexto->cTexto(), "");
    EXPECT_EQ(count(), 0);
}

TEST_F(Celulas, DeletingAsksAndARefusedDeleteKeepsTheCommentAndItsLock) {
    const long rec = novoRex(com("1.1", "-1", 2, "Comentário a excluir."_w));
    ASSERT_TRUE(move(cel, rec));
    ASSERT_TRUE(cel->lTravado);
    answers = {0};
    cel->oBotExcluir->bAcao();
    EXPECT_EQ(shown(Mensagem::Tipo::Confirmacao).size(), 1u);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(cel->nReg, rec);
    EXPECT_TRUE(cel->lTravado);
    answers = {1};
    cel->oBotExcluir->bAcao();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(cel->nReg, 0);
    EXPECT_FALSE(cel->lTravado);
    EXPECT_TRUE(cel->lSalva());
    EXPECT_EQ(count(), 0);
}

TEST_F(Celulas, TheChoosersReactAsTheRowsDo) {
    cel->oBotItem->uValor(Value(std::string("1.1")));
    // Without a topic: one requirement choice, disabled.
    EXPECT_EQ(cel->oBotReq->acOpcoes.size(), 1u);
    EXPECT_FALSE(cel->oBotReq->lHabilitado(true));
    cel->oBotTop->uValor(Value(std::string("-1")));
    ASSERT_GT(cel->oBotReq->acOpcoes.size(), 1u);
    EXPECT_TRUE(cel->oBotReq->lHabilitado(true));
    cel->oBotReq->uValor(Value(1));
    // A topic change puts the requirement back to 0.
    cel->oBotTop->uValor(Value(std::string("-2")));
    EXPECT_EQ(cel->oBotReq->uValor().number(), 0);
    // "Melhores": enabled for strengths; another sign unticks it.
    cel->oBotSinal->uValor(Value(1));
    EXPECT_TRUE(cel->oCkbDestaq->lHabilitado(true));
    cel->oCkbDestaq->lValor(true);
    cel->oBotSinal->uValor(Value(3));
    EXPECT_FALSE(cel->oCkbDestaq->lValor());
    EXPECT_FALSE(cel->oCkbDestaq->lHabilitado(true));
    // "V V" enables the note button.
    EXPECT_FALSE(cel->oBotTPV->lHabilitado(true));
    cel->oCkbCVV->lValor(true);
    EXPECT_TRUE(cel->oBotTPV->lHabilitado(true));
}

TEST_F(Celulas, AStoredBestMarkIsNeverUntickedAtLoad) {
    COMENTARIO c = com("1.1", "-1", 3, "Oportunidade marcada como melhor.");
    const long rec = novoRex(c);
    {
        AreaPropria a(rex(), 1);
        ASSERT_TRUE(lGravaRegistro(
            rex(), *a, rec, [](table::WorkArea& w) { return w.fieldPut("DESTAQUE", true); }, true));
    }
    ASSERT_TRUE(move(cel, rec));
    EXPECT_TRUE(cel->oCkbDestaq->lValor());
    EXPECT_TRUE(cel->lSalva());
    AreaPropria a(rex(), 1);
    a->goTo(rec);
    EXPECT_TRUE(a->fieldGet("DESTAQUE").logical());
}

TEST_F(Celulas, ACommentHeldByAnotherCopyIsLoadedWithoutItsLockAndKeepsTheTypedText) {
    const long rec = novoRex(com("1.1", "-1", 2, "Texto original salvo."));
    const auto held = dir_.path() / "held";
    const auto done = dir_.path() / "done";
    const auto tried = dir_.path() / "tried";
    const pid_t child = spawn([&] {
        Copia c(folder(), kEx);
        if (!c.base.oComRex->lTrava(rec)) return false; // its cell shows the comment
        writeFileBytes(held, "1");
        waitForFile(done);
        c.base.oComRex->nDestrava(rec);
        // Now the parent's cell holds it: this copy cannot take it.
        writeFileBytes(tried, "1");
        return true;
    });
    waitForFile(held);
    ASSERT_TRUE(move(cel, rec));
    EXPECT_FALSE(cel->lTravado);
    EXPECT_TRUE(messages_.empty());
    digita(cel->oGetTexto, "Texto original salvo. Acréscimo."_w);
    EXPECT_FALSE(cel->lSalva());
    const auto said = texts();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "Não é possível gravar o comentário.\rVerifique se ele está aberto em "
                           "outra janela."_w);
    EXPECT_EQ(cel->oGetTexto->cTexto(), "Texto original salvo. Acréscimo."_w);
    EXPECT_EQ(textoGravado(rec), "Texto original salvo.");
    writeFileBytes(done, "1");
    ASSERT_TRUE(succeeded(child));
    // Released: the same cell saves.
    EXPECT_TRUE(cel->lSalva());
    EXPECT_EQ(textoGravado(rec), "Texto original salvo. Acréscimo."_w);
}

// A write that did not ask for the lock (an older copy of the program, a rebuild that dropped
// the lock file) is never overwritten silently by the cell that holds the lock.
TEST_F(Celulas, ACommentWrittenPastTheCellsLockIsAskedAboutAndTheTypedTextKept) {
    const long rec = novoRex(com("1.1", "-1", 2, "Texto original salvo."));
    ASSERT_TRUE(move(cel, rec));
    ASSERT_TRUE(cel->lTravado);
    {
        AreaPropria a(rex(), 1);
        ASSERT_TRUE(lGravaRegistro(
            rex(), *a, rec,
            [](table::WorkArea& w) { return GravaCripto(w, "TEXTO", "Texto de outra cópia."_w); },
            true));
    }
    digita(cel->oGetTexto, "Texto desta janela."_w);
    answers = {3}; // "Cancelar"
    EXPECT_FALSE(cel->lSalva());
    const auto said = texts();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("O comentário foi alterado em outra janela depois que esta janela "_w
                            "foi carregada.",
                            0),
              0u);
    EXPECT_EQ(cel->oGetTexto->cTexto(), "Texto desta janela."_w);
    EXPECT_EQ(textoGravado(rec), "Texto de outra cópia."_w);
    answers = {1}; // "Sim": replaced
    EXPECT_TRUE(cel->lSalva());
    EXPECT_EQ(textoGravado(rec), "Texto desta janela."_w);
}

TEST_F(Celulas, TheCellHoldsTheShownCommentsLockAgainstAnotherCopy) {
    const long rec = novoRex(com("1.1", "-1", 2, "Texto original salvo."));
    const auto held = dir_.path() / "held";
    const auto done = dir_.path() / "done";
    // The other copy's cell shows the comment.
    const pid_t child = spawn([&] {
        if (!move(cel, rec) || !cel->lTravado) return false;
        writeFileBytes(held, "1");
        waitForFile(done);
        // Moving away releases it.
        return move(cel, 0) && !cel->lTravado;
    });
    waitForFile(held);
    EXPECT_FALSE(rex().lTrava(rec));
    // This copy's cell loads it silently without the lock; its save is refused.
    ASSERT_TRUE(move(cel, rec));
    EXPECT_FALSE(cel->lTravado);
    digita(cel->oGetTexto, "Texto desta cópia."_w);
    EXPECT_FALSE(cel->lSalva());
    EXPECT_EQ(cel->oGetTexto->cTexto(), "Texto desta cópia."_w);
    writeFileBytes(done, "1");
    ASSERT_TRUE(succeeded(child));
    EXPECT_TRUE(cel->lSalva());
    EXPECT_EQ(textoGravado(rec), "Texto desta cópia."_w);
}

TEST_F(Celulas, AKilledProgramLosesAtMostTheCommentInTheCell) {
    const pid_t child = spawn([&] {
        preenche(cel, "-1", 2, "Comentário salvo ao mover a lista."_w);
        if (!move(cel, 0)) return false; // past the end: a new comment, the first saved
        preenche(cel, "-2", 3, "Comentário sendo digitado."_w);
        ::kill(::getpid(), SIGKILL);
        return true;
    });
    EXPECT_FALSE(succeeded(child));
    rex().nDestrava();
    {
        AreaPropria a(rex(), 1);
        std::vector<std::string> read;
        for (a->goTop(); !a->eof(); a->skip())
            read.push_back(cCampoDecripto(*a, "TEXTO"));
        EXPECT_EQ(read, std::vector<std::string>{"Comentário salvo ao mover a lista."_w});
    }
    // The independent xBase reader sees the record whole.
    const std::string out = saidaXBaseComIndice(dir_.path(), "COMREX", "COMREX1", "NUMEX CODREX");
    ASSERT_FALSE(out.empty());
    EXPECT_NE(out.find("REC|"), std::string::npos) << out;
    EXPECT_NE(out.find("|12|001"), std::string::npos) << out;
}

TEST_F(Celulas, TheFactorBoxesFollowTheSignAndTheRequirementKind) {
    ASSERT_NE(cel->oGetAtrib, nullptr);
    OPARMSIS->lPFsemFator = true;
    cel->oBotItem->uValor(Value(std::string("1.1")));
    cel->oBotTop->uValor(Value(std::string("-1")));
    struct Caso {
        int sign;
        bool shown;
    };
    for (const Caso c : {Caso{1, false}, Caso{2, false}, Caso{3, true}, Caso{4, true}}) {
        cel->oBotSinal->uValor(Value(c.sign));
        EXPECT_EQ(cel->oGetAtrib->lVisivel(true), c.shown) << c.sign;
    }
    OPARMSIS->lPFsemFator = false;
    cel->oBotSinal->uValor(Value(1));
    EXPECT_TRUE(cel->oGetAtrib->lVisivel(true));
    // A requirement whose kind is not the first hides them.
    std::vector<int> classes;
    std::vector<std::string> reqs;
    base().oCrit->InfoReqsCrit("1.1-1", classes, reqs);
    for (std::size_t i = 0; i < classes.size(); ++i) {
        cel->oBotReq->uValor(Value(static_cast<int>(i + 1)));
        EXPECT_EQ(cel->oGetAtrib->lVisivel(true), classes[i] == 1) << i;
    }
}

TEST_F(Celulas, TheNoteIsEditedInItsDialogOrOnlyViewed) {
    preenche(cel, "-1", 3, "Não há indicadores de desempenho."_w);
    cel->oCkbCVV->lValor(true);
    noDialogo(
        "ComREXTPV",
        [](CAIXADIALOGOVORLANE* d) {
            EXPECT_EQ(d->cTexto(), "Edição de Nota para PV de um comentário REX"_w);
            BOTAO* copy = botao(d, "Copiar texto do comentário"_w);
            ASSERT_NE(copy, nullptr);
            QTest::mouseClick(copy->oC3.data(), Qt::LeftButton);
            QTest::mouseClick(botao(d, "Ok")->oC3.data(), Qt::LeftButton);
        },
        [this] { cel->EditaTPV(); });
    EXPECT_EQ(cel->cTPV, "Não há indicadores de desempenho."_w);
    ASSERT_TRUE(cel->lSalva());
    const long rec = cel->nReg;
    {
        AreaPropria a(rex(), 1);
        ASSERT_TRUE(lGravaRegistro(
            rex(), *a, rec, [](table::WorkArea& w) { return w.fieldPut("NUMEX", 30); }, true));
    }
    ASSERT_TRUE(move(cel, 0));
    ASSERT_TRUE(move(cel, rec));
    EXPECT_TRUE(cel->oBotTPV->lHabilitado(true));
    noDialogo(
        "ComREXTPV",
        [](CAIXADIALOGOVORLANE* d) {
            EXPECT_EQ(d->cTexto(), "Visualização de Nota para PV de um comentário REX"_w);
            EXPECT_EQ(botao(d, "Copiar texto do comentário"_w), nullptr);
            const auto memos = todos<CAIXAEDICAOMEMO>(d);
            ASSERT_EQ(memos.size(), 1u);
            EXPECT_EQ(memos[0]->cTexto(), "Não há indicadores de desempenho."_w);
            EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(memos[0]->oC3.data())->isReadOnly());
            QTest::mouseClick(botao(d, "Ok")->oC3.data(), Qt::LeftButton);
        },
        [this] { cel->EditaTPV(); });
}

// A cell whose load lock failed silently compares with what it loaded before writing.
TEST_F(Celulas, WithoutItsLockTheCellNeverOverwritesAChangeMadeElsewhere) {
    const long rec = novoRex(com("1.1", "-1", 2, "Texto original salvo."));
    ASSERT_TRUE(move(cel, rec));
    rex().nDestrava(rec);
    cel->lTravado = false;
    {
        AreaPropria a(rex(), 1);
        ASSERT_TRUE(lGravaRegistro(
            rex(), *a, rec,
            [](table::WorkArea& w) { return GravaCripto(w, "TEXTO", "Gravado em outra janela."); },
            true));
    }
    digita(cel->oGetTexto, "Texto desta janela.");
    // "Cancelar": nothing written, the text kept.
    answers = {3};
    EXPECT_FALSE(cel->lSalva());
    EXPECT_EQ(shown(Mensagem::Tipo::Pergunta).size(), 1u);
    EXPECT_EQ(textoGravado(rec), "Gravado em outra janela.");
    EXPECT_EQ(cel->oGetTexto->cTexto(), "Texto desta janela.");
    // "Não": this text becomes a new comment.
    answers = {2};
    ASSERT_TRUE(cel->lSalva());
    EXPECT_NE(cel->nReg, rec);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(textoGravado(rec), "Gravado em outra janela.");
    EXPECT_EQ(textoGravado(cel->nReg), "Texto desta janela.");
    // Deleted elsewhere: said, and saved as a new comment.
    const long second = cel->nReg;
    rex().nDestrava(second);
    cel->lTravado = false;
    {
        AreaPropria a(rex(), 1);
        ASSERT_TRUE(lGravaRegistro(
            rex(), *a, second, [](table::WorkArea& w) { return w.deleteRecord(); }, true));
    }
    digita(cel->oGetTexto, "Texto que não se perde."_w);
    messages_.clear();
    ASSERT_TRUE(cel->lSalva());
    EXPECT_EQ(texts().front(),
              "O comentário foi excluído em outra janela. Ele será gravado como um novo "_w
              "comentário."_w);
    EXPECT_NE(cel->nReg, second);
    EXPECT_EQ(textoGravado(cel->nReg), "Texto que não se perde."_w);
}

// --- depurated and team-report cells ---------------------------------------------------------

class CelulasDep : public Celulas {
protected:
    void SetUp() override {
        Celulas::SetUp();
        OPARMSIS->lDepuraREX = true;
        ASSERT_GT(novoRex(com("1.1", "-1", 2, "Comentário a depurar.")), 0);
        dep().ImportaREX();
        areaDep = dep().nAbre();
        table::area(areaDep)->setOrder(1);
        table::area(areaDep)->goTop();
        celDep = (new CELULACOMDEP)->Cria(d, nullptr, &dep(), areaDep, true);
    }
    void TearDown() override {
        celDep->lPodeModif = false;
        celDep->Fim();
        dep().lFecha(areaDep);
        Celulas::TearDown();
    }
    int areaDep = 0;
    CELULACOMDEP* celDep = nullptr;
};

TEST_F(CelulasDep, SituationOneTicksTheSelectionAndTwoUnticksIt) {
    EXPECT_EQ(celDep->cTitulo(), "...");
    EXPECT_TRUE(celDep->lSalva()); // nothing loaded: nothing to do
    ASSERT_TRUE(celDep->SegueLista());
    ASSERT_GT(celDep->nReg, 0);
    EXPECT_EQ(celDep->cTitulo(), "Comentário REX 00012-001"_w);
    EXPECT_TRUE(celDep->lTravado);
    ASSERT_NE(celDep->oBotSitDep, nullptr);
    celDep->oBotSitDep->uValor(Value(1));
    EXPECT_TRUE(celDep->oCkbSelRA->lValor());
    celDep->oBotSitDep->uValor(Value(2));
    EXPECT_FALSE(celDep->oCkbSelRA->lValor());
    celDep->Situacao(1);
    EXPECT_TRUE(celDep->oCkbSelRA->lValor());
    ASSERT_TRUE(celDep->lSalva());
    AreaPropria a(dep(), 1);
    a->goTo(celDep->nReg);
    EXPECT_EQ(nCampo(*a, "SITDEP"), 1);
    EXPECT_TRUE(a->fieldGet("SELRA").logical());
    // Released and taken again around a copy.
    celDep->DestravaReg();
    EXPECT_FALSE(celDep->lTravado);
    EXPECT_TRUE(celDep->RetravaReg());
}

using MesmoExaminador = CelulasDep;

// A depurated comment saved by another copy of the same examiner after the cell read it (a
// copy whose write did not wait for the slot the cell holds): the save asks, "Cancelar" keeps
// the typed text and the other copy's text stored, "Sim" replaces it. The cell's own change
// of situation is no change made elsewhere.
TEST_F(MesmoExaminador, ADepuratedCommentSavedByTheOtherCopyMeanwhileIsAskedAbout) {
    ASSERT_TRUE(celDep->SegueLista());
    const long rec = celDep->nReg;
    ASSERT_GT(rec, 0);
    ASSERT_TRUE(celDep->lTravado);
    messages_.clear();
    celDep->Situacao(2);
    ASSERT_TRUE(celDep->lSalva());
    EXPECT_TRUE(texts().empty());
    auto gravado = [&] {
        AreaPropria a(dep(), 1);
        a->goTo(rec);
        return cCampoDecripto(*a, "TEXTO");
    };
    const std::string where = folder();
    const pid_t child = spawn([&] {
        Copia other(where, kEx);
        AreaPropria a(*other.base.oComDep, 1);
        return a.ok() && lGravaRegistro(
                             *other.base.oComDep, *a, rec,
                             [](table::WorkArea& w) {
                                 return GravaCripto(w, "TEXTO", "Texto da outra cópia."_w);
                             },
                             true);
    });
    ASSERT_TRUE(succeeded(child));
    digita(celDep->oGetTexto, "Texto desta janela."_w);
    celDep->Situacao(1);
    answers = {2}; // "Cancelar"
    messages_.clear();
    EXPECT_FALSE(celDep->lSalva());
    EXPECT_EQ(texts(), std::vector<std::string>{
                           "O comentário foi alterado em outra janela depois que esta janela "_w
                           "foi carregada.\r\nDeseja substituir o comentário gravado pelo desta "_w
                           "janela?"});
    EXPECT_EQ(celDep->oGetTexto->cTexto(), "Texto desta janela."_w);
    EXPECT_EQ(gravado(), "Texto da outra cópia."_w);
    answers = {1}; // "Sim"
    EXPECT_TRUE(celDep->lSalva());
    EXPECT_EQ(gravado(), "Texto desta janela."_w);
    AreaPropria a(dep(), 1);
    a->goTo(rec);
    EXPECT_EQ(nCampo(*a, "SITDEP"), 1);
}

// Two program copies of the same examiner on one folder, for each kind of comment cell. Copy A
// (this process) shows a comment in its cell, holding its lock, and types. Copy B, a real
// child process, opens the evaluation and edits the same comment in a cell of its own: the
// opening leaves A's lock alone, so B's cell loads the comment without it and B's save is
// refused and told; A's save then stores A's text. A write of B that goes past the lock (a
// copy that does not ask for it) is never overwritten silently either: A's save asks,
// "Cancelar" keeps the typed text and B's text stored, "Sim" replaces it.
TEST_F(MesmoExaminador, TheOtherCopysOpeningAndSaveNeverTakeTheCommentACellHolds) {
    const int areaRa = ra().nAbre();
    ASSERT_GT(areaRa, 0);
    CELULACOMRA* celRa = (new CELULACOMRA)->Cria(d, nullptr, &ra(), areaRa, true, true);
    struct Tipo {
        const char* nome;
        CELULACOM* cel;
        SHAREDDBF* tabela;
        long reg;
        // B's table of this kind, and a cell of B's over it.
        std::function<SHAREDDBF*(Copia&)> deB;
        std::function<CELULACOM*(Copia&, int area)> celulaB;
        int cancelar; // the answer "Cancelar" of the question
    };
    const long regRex = novoRex(com("1.1", "-1", 2, "Comentário individual gravado."_w));
    ASSERT_GT(regRex, 0);
    long regRa = 0;
    {
        std::string code, group;
        int field = 0;
        bool written = false;
        ASSERT_TRUE(ra().lValidaGrava(code, group, "", "",
                                      com("1.1", "-1", 2, "Comentário da equipe gravado."_w), false,
                                      areaRa, regRa, field, true, false, false, written));
    }
    ASSERT_TRUE(celDep->SegueLista());
    const long regDep = celDep->nReg;
    ASSERT_GT(regDep, 0);
    const Tipo tipos[] = {
        {"individual comment", cel, &rex(), regRex,
         [](Copia& b) -> SHAREDDBF* { return b.base.oComRex.get(); },
         [this](Copia& b, int a) -> CELULACOM* {
             return (new CELULACOMREX)->Cria(d, nullptr, b.base.oComRex.get(), a, true);
         },
         3},
        {"team-report comment", celRa, &ra(), regRa,
         [](Copia& b) -> SHAREDDBF* { return b.base.oComRa.get(); },
         [this](Copia& b, int a) -> CELULACOM* {
             return (new CELULACOMRA)->Cria(d, nullptr, b.base.oComRa.get(), a, true, true);
         },
         3},
        {"depurated comment", celDep, &dep(), regDep,
         [](Copia& b) -> SHAREDDBF* { return b.base.oComDep.get(); },
         [this](Copia& b, int a) -> CELULACOM* {
             return (new CELULACOMDEP)->Cria(d, nullptr, b.base.oComDep.get(), a, true);
         },
         2},
    };
    const std::string where = folder();
    for (const Tipo& t : tipos) {
        SCOPED_TRACE(t.nome);
        auto gravado = [&] {
            AreaPropria a(*t.tabela, 0);
            a->goTo(t.reg);
            return cCampoDecripto(*a, "TEXTO");
        };
        const std::string original = gravado();
        table::area(t.cel->nAreaCom)->goTo(t.reg);
        ASSERT_TRUE(t.cel->SegueLista());
        ASSERT_EQ(t.cel->nReg, t.reg);
        ASSERT_TRUE(t.cel->lTravado);
        digita(t.cel->oGetTexto, "Texto digitado na cópia A."_w);

        // B opens the evaluation, edits the comment in its cell and saves.
        const auto relato = dir_.path() / (std::string("relato-") + t.nome);
        const pid_t b = spawn([&] {
            std::string r;
            {
                Copia other(where, kEx);
                SHAREDDBF* tb = t.deB(other);
                const int area = tb->nAbre();
                table::area(area)->goTo(t.reg);
                CELULACOM* c = t.celulaB(other, area);
                messages_.clear();
                if (!c->SegueLista() || c->nReg != t.reg) r += "not loaded; ";
                if (c->lTravado) r += "lock taken; ";
                digita(c->oGetTexto, "Texto digitado na cópia B."_w);
                r += c->lSalva() ? "saved" : "refused";
                for (const std::string& m : texts())
                    r += " | " + m;
                c->lPodeModif = false;
                c->Fim();
                tb->lFecha(area);
            } // B's closing
            writeFileBytes(relato, r);
            return true;
        });
        ASSERT_TRUE(succeeded(b));
        EXPECT_EQ(readFileBytes(relato),
                  "refused | Não é possível gravar o comentário.\rVerifique se ele está aberto "_w
                  "em outra janela."_w);
        EXPECT_EQ(gravado(), original);
        {
            // A's lock outlived B's opening and closing.
            const table::FileHandle fd = t.tabela->nAbreTrava();
            EXPECT_EQ(t.tabela->nGetTrava(fd, t.reg), kEx);
        }
        messages_.clear();
        EXPECT_TRUE(t.cel->lSalva());
        EXPECT_EQ(texts(), std::vector<std::string>{});
        EXPECT_EQ(gravado(), "Texto digitado na cópia A."_w);

        // B writes past the lock A holds.
        digita(t.cel->oGetTexto, "Segundo texto da cópia A."_w);
        const pid_t past = spawn([&] {
            Copia other(where, kEx);
            SHAREDDBF* tb = t.deB(other);
            AreaPropria a(*tb, 0);
            return a.ok() &&
                   lGravaRegistro(
                       *tb, *a, t.reg,
                       [](table::WorkArea& w) {
                           return GravaCripto(w, "TEXTO", "Texto gravado pela cópia B."_w);
                       },
                       true);
        });
        ASSERT_TRUE(succeeded(past));
        answers = {t.cancelar};
        messages_.clear();
        EXPECT_FALSE(t.cel->lSalva());
        const auto said = texts();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(
            said[0].rfind("O comentário foi alterado em outra janela depois que esta janela "_w
                          "foi carregada.\r\nDeseja substituir o comentário gravado pelo "_w
                          "desta janela?",
                          0),
            0u)
            << said[0];
        EXPECT_EQ(t.cel->oGetTexto->cTexto(), "Segundo texto da cópia A."_w);
        EXPECT_EQ(gravado(), "Texto gravado pela cópia B."_w);
        answers = {1}; // "Sim"
        EXPECT_TRUE(t.cel->lSalva());
        EXPECT_EQ(gravado(), "Segundo texto da cópia A."_w);
        answers.clear();
    }
    celRa->lPodeModif = false;
    celRa->Fim();
    ra().lFecha(areaRa);
}

class CelulasRA : public Celulas {
protected:
    void SetUp() override {
        Celulas::SetUp();
        areaRa = ra().nAbre();
        celRa = (new CELULACOMRA)->Cria(d, nullptr, &ra(), areaRa, true, true);
    }
    void TearDown() override {
        celRa->lPodeModif = false;
        celRa->Fim();
        ra().lFecha(areaRa);
        Celulas::TearDown();
    }
    int areaRa = 0;
    CELULACOMRA* celRa = nullptr;
};

TEST_F(CelulasRA, TheTitleNamesTheIndividualCommentACopyCameFrom) {
    EXPECT_EQ(celRa->cTitulo(), "Novo comentário RA"_w);
    std::string code, group;
    long rec = 0;
    int field = 0;
    bool written = false;
    ASSERT_TRUE(ra().lValidaGrava(code, group, "   34005", "",
                                  com("1.1", "-1", 2, "Comentário copiado do colega."), false,
                                  areaRa, rec, field, true, false, false, written));
    table::area(areaRa)->goTo(rec);
    ASSERT_TRUE(celRa->SegueLista());
    EXPECT_EQ(celRa->cTitulo(), "Comentário RA 00012-001   (cópia de REX 00034-005)"_w);
    // "Nulo" counts as content of a new comment.
    table::area(areaRa)->goBottom();
    table::area(areaRa)->skip();
    ASSERT_TRUE(celRa->SegueLista());
    EXPECT_EQ(celRa->nReg, 0);
    EXPECT_TRUE(celRa->lSalva());
    celRa->oCkbNulo->lValor(true);
    EXPECT_FALSE(celRa->lSalva()); // voided but without item: refused, not dropped
}

// The save compares the stored comment with what the cell read, "Nulo" as read: voiding a
// comment nobody else touched is saved without a question, and a comment voided elsewhere
// meanwhile is asked about.
TEST_F(CelulasRA, TheVoidedMarkIsComparedAsReadBeforeTheSave) {
    std::string code, group;
    long rec = 0;
    int field = 0;
    bool written = false;
    ASSERT_TRUE(ra().lValidaGrava(code, group, "", "",
                                  com("1.1", "-1", 2, "Comentário da equipe gravado."_w), false,
                                  areaRa, rec, field, true, false, false, written));
    auto anulado = [&] {
        AreaPropria a(ra(), 0);
        a->goTo(rec);
        return a->fieldGet("IGNRA").logical();
    };
    table::area(areaRa)->goTo(rec);
    ASSERT_TRUE(celRa->SegueLista());
    ASSERT_TRUE(celRa->lTravado);
    messages_.clear();
    celRa->oCkbNulo->lValor(true);
    EXPECT_TRUE(celRa->lSalva());
    EXPECT_EQ(texts(), std::vector<std::string>{});
    EXPECT_TRUE(anulado());
    // Put back elsewhere, past the lock: this cell's next change asks.
    {
        AreaPropria a(ra(), 0);
        ASSERT_TRUE(lGravaRegistro(
            ra(), *a, rec, [](table::WorkArea& w) { return w.fieldPut("IGNRA", false); }, true));
    }
    digita(celRa->oGetTexto, "Comentário da equipe revisto."_w);
    answers = {3}; // "Cancelar"
    EXPECT_FALSE(celRa->lSalva());
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].rfind("O comentário foi alterado em outra janela"_w, 0), 0u);
    EXPECT_FALSE(anulado());
    answers.clear();
}

} // namespace
} // namespace vorlap::test
