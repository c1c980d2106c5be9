// The individual comment editor driven offscreen over a real comment table: opening by
// activity, the examiner's road (new comment, typed accented text, saved when the item
// changes), the count status, the score caption, moving between items, and a killed program.

#include "data/criterios/terminologia.h"
#include "editors/janelaedicaocomrex.h"
#include "editors/regcrit.h"
#include "linhas_fixture.h"
#include "scoring/qdpont.h"
#include "testsupport/data/xbasefixture.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"

#include <QApplication>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace vorlap;
using namespace vorlap::test;

namespace {

class Editor : public LinhasTest {
protected:
    // The examiner noun makes captions read "Comentários do Examinador". The wildcard flag lets
    // the fixture's "1.1-*" topic appear as a header.
    void SetUp() override {
        LinhasTest::SetUp();
        OPARMSIS->cNomeEX = "Examinador";
        // The criteria of the fixture carry the wildcard topic ("1.1-*").
        OPARMSIS->lTopCoringa = true;
    }
    void TearDown() override {
        // Marks every comment row as not modifiable before closing, so a row a test left
        // half-filled does not stop the window from closing. The score window is closed too, and
        // pending events are flushed.
        if (JANELAEDICAOCOMREX* w = janelaEdicaoComRex()) {
            for (TABFORMREGISTRO* r : w->oTabForm->aoReg)
                if (auto* c = dynamic_cast<TABFORMREGCOMREX*>(r)) c->lPodeModif = false;
            w->dialogo()->lFim();
        }
        if (JANELA* g = oQdPontJanela()) g->lFim();
        QApplication::processEvents();
        LinhasTest::TearDown();
    }
    JANELAEDICAOCOMREX* abre(int activity = 1900) {
        EDICAOCOMREX(activity);
        return janelaEdicaoComRex();
    }
    // Types Windows-1252 text into a field of the window's page through its keyboard.
    void digita(TABFORM* p, TABFORMCAMPO* field, const std::string& text1252) {
        // The field must hold the focus first. Each byte is then sent as its own key press with no
        // key code and the byte's text, so Windows-1252 letters arrive as typed characters.
        ASSERT_TRUE(p->lPassaFocoCampo(field));
        for (char c : text1252)
            QTest::sendKeyEvent(QTest::Press, p->oC3.data(), static_cast<Qt::Key>(0),
                                toQString(std::string(1, c)), Qt::NoModifier);
    }
    // Comment rows only, in form order; header rows are skipped.
    std::vector<TABFORMREGCOMREX*> linhas(JANELAEDICAOCOMREX* w) {
        std::vector<TABFORMREGCOMREX*> out;
        for (TABFORMREGISTRO* r : w->oTabForm->aoReg)
            if (auto* c = dynamic_cast<TABFORMREGCOMREX*>(r)) out.push_back(c);
        return out;
    }
    // Topic code of each header row, in form order.
    std::vector<std::string> cabecalhos(JANELAEDICAOCOMREX* w) {
        std::vector<std::string> out;
        for (TABFORMREGISTRO* r : w->oTabForm->aoReg)
            if (auto* h = dynamic_cast<TABFORMREGCRIT*>(r)) out.push_back(h->cCodCrit());
        return out;
    }
    // The owner's comments go through novoRex. Another examiner's comment is written by a separate
    // Copia, with NEXSIS switched to his number around the write so the record carries it. NEXSIS
    // is then reset to kEx, not to its earlier value.
    long novo(const std::string& topic, int sign, const std::string& text, int ex = kEx) {
        COMENTARIO c = com("1.1", topic, sign, text);
        if (ex == kEx) return novoRex(c);
        // Another examiner's comment, written by his own copy of the tables.
        Copia other(folder(), ex);
        const int a = other.base.oComRex->nAbre();
        std::string code;
        long rec = 0;
        int field = -1;
        bool written = false;
        NEXSIS = ex;
        other.base.oComRex->lValidaGrava(code, c, a, rec, field, true, true, written);
        NEXSIS = kEx;
        other.base.oComRex->lFecha(a);
        return rec;
    }
};

// 1999 is not one of the three activities, so no window opens and the caller gets an error
// message.
TEST_F(Editor, AnUnknownActivityIsACallerError) {
    EDICAOCOMREX(1999);
    EXPECT_EQ(janelaEdicaoComRex(), nullptr);
    EXPECT_EQ(texts(), std::vector<std::string>{"Atividade inválida para EdicaoComRex()"_w});
}

TEST_F(Editor, OpensOnTheFirstItemWithItsTopicsAndCaptions) {
    struct Caso {
        int activity;
        std::string id, title, pont, form;
        bool perc;
    };
    // Activities 1900, 1910 and 1920 map to types 1, 2 and 3. Only the first two have the
    // percentage button, and type 3 disables "Novo".
    const std::vector<Caso> casos = {
        {1900, "EdicaoComIndiv", "Comentários do Examinador"_w, "Pont. Indiv.", "Form. 1", true},
        {1910, "EdicaoComRevis", "Ajuste de comentários do Examinador"_w, "Pont. Ajust.",
         "Form. 1A", true},
        {1920, "EdicaoComAgreg", "Comentários agregados dos "_w + CTRADUZTOKEN("Examinadores"),
         "Pont. Agreg.", "Form. 1B", false},
    };
    // Each pass opens the next type over the previous one, which has no pending row. The loop ends
    // with type 3 open.
    for (const Caso& c : casos) {
        JANELAEDICAOCOMREX* w = abre(c.activity);
        ASSERT_NE(w, nullptr) << c.activity;
        EXPECT_EQ(w->nTipo, c.activity == 1900 ? 1 : c.activity == 1910 ? 2 : 3);
        EXPECT_EQ(w->dialogo()->cIdent, c.id);
        EXPECT_EQ(fromQString(w->dialogo()->oC3->windowTitle()), c.title);
        EXPECT_EQ(w->cItem, "1.1");
        // The headers come in the fixture's order, with the wildcard topic last.
        EXPECT_EQ(cabecalhos(w), (std::vector<std::string>{"1.1-1", "1.1-2", "1.1-*"}));
        EXPECT_EQ(w->oBotPont->cTexto(), c.pont);
        EXPECT_EQ(w->oBotForm->cTexto(), c.form);
        EXPECT_EQ(w->oBotPerc != nullptr, c.perc);
        if (w->oBotPerc) {
            EXPECT_EQ(w->oBotPerc->cTexto(), "1.1 - %...");
        }
        EXPECT_EQ(w->oBotNovo->lHabilitado(), c.activity != 1920);
        EXPECT_EQ(w->acItens(), (std::vector<std::string>{"1.1", "1.2", "8.1"}));
    }
    // Asking again for the open type only brings it forward.
    JANELAEDICAOCOMREX* w = janelaEdicaoComRex();
    EDICAOCOMREX(1920);
    EXPECT_EQ(janelaEdicaoComRex(), w);
}

TEST_F(Editor, WithoutAStoredPlaceItOpensAtTheScreensMarginAndStaysThere) {
    JANELAEDICAOCOMREX* w = abre(1900);
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    JANELA* d = w->dialogo();
    // 64 from the screen's corner, the screen less 128 each way (never under the minimum).
    const int largura = std::max(1280 - 128, d->nLargMin);
    const int altura = std::max(1024 - 128, d->nAltMin);
    EXPECT_EQ(d->nX, 64);
    EXPECT_EQ(d->nY, 64);
    EXPECT_EQ(d->nLarg, largura);
    EXPECT_EQ(d->nAlt, altura);
    EXPECT_EQ(d->oC3->geometry(), QRect(64, 64, largura, altura));
}

TEST_F(Editor, TheExaminersRoadSavesTypedTextWhenTheItemChanges) {
    JANELAEDICAOCOMREX* w = abre();
    ASSERT_NE(w, nullptr);
    // Nothing written yet: the status warns about the missing topics.
    EXPECT_EQ(w->nCelSitComs(), 2);
    EXPECT_NE(w->cDicaSitComs().find("Você não forneceu comentários para "_w), std::string::npos);
    // "Novo" on no current row: a new row after the last, the focus in its text.
    w->NovoComentario();
    auto rows = linhas(w);
    ASSERT_EQ(rows.size(), 1u);
    TABFORMREGCOMREX* r = rows[0];
    EXPECT_EQ(w->oTabForm->aoReg.back(), r);
    EXPECT_EQ(w->oTabForm->oCampoFoco, r->oGetTexto);
    // Subitem "-1" places the row under topic 1.1-1; sign 2 later reads back as nPFOM 2.
    r->oBotSubItem->uValor(Value(std::string("-1")));
    r->oBotSinal->uValor(Value(2));
    r->oBotReq->uValor(Value(1));
    digita(w->oTabForm, r->oGetTexto, "Gestão participativa é praticada."_w);
    // count() stays 0 until the item changes, because editing a row only changes it in memory.
    EXPECT_EQ(count(), 0); // moving and typing inside the row never writes
    w->MudaItem("1.2");
    EXPECT_TRUE(messages_.empty()) << (messages_.empty() ? "" : messages_[0].texto);
    EXPECT_EQ(w->cItem, "1.2");
    EXPECT_EQ(w->oBotItem->uValor().text(), "1.2");
    // Changing the item saved exactly one record, and the percentage caption follows the new item.
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(w->oBotPerc->cTexto(), "1.2 - %...");
    // Back on 1.1 the saved comment sits under its topic.
    w->MudaItem("1.1");
    rows = linhas(w);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->oGetTexto->cTxt, "Gestão participativa é praticada."_w);
    // nIndRegistro counts from 1: the header 1.1-1 is 1 and its comment is 2.
    EXPECT_EQ(w->oTabForm->nIndRegistro(rows[0]), 2); // right after the header of 1.1-1
    EXPECT_EQ(rows[0]->oValores().nPFOM, 2);
    // To look at the window: VORLAP_OLHAR=<picture file>.
    if (const char* olhar = std::getenv("VORLAP_OLHAR")) {
        w->NovoComentario();
        w->dialogo()->oC3->grab().save(QString::fromLocal8Bit(olhar));
    }
}

// A row with no sign cannot be left. Changing the item, toggling the headers, reloading, adding a
// row and opening another type all leave the item, rows and focus unchanged, and nothing is
// written.
TEST_F(Editor, ARefusedRowKeepsTheItemAndEveryAction) {
    JANELAEDICAOCOMREX* w = abre();
    ASSERT_NE(w, nullptr);
    w->NovoComentario();
    TABFORMREGCOMREX* r = linhas(w).at(0);
    r->oBotSubItem->uValor(Value(std::string("-1")));
    digita(w->oTabForm, r->oGetTexto, "Há ações isoladas."_w);
    // No sign: every action that leaves the row is refused and nothing changes.
    w->MudaItem("8.1");
    EXPECT_EQ(w->cItem, "1.1");
    EXPECT_EQ(w->oBotItem->uValor().text(), "1.1");
    w->AlternaExibCrits();
    EXPECT_TRUE(w->lExibeCrits);
    w->CarregaRegistros();
    w->NovoComentario();
    EXPECT_EQ(linhas(w).size(), 1u);
    EXPECT_EQ(r->oGetTexto->cTxt, "Há ações isoladas."_w);
    EXPECT_EQ(count(), 0);
    // Type 2 asked meanwhile: type 1 stays open.
    EDICAOCOMREX(1910);
    EXPECT_EQ(janelaEdicaoComRex(), w);
    EXPECT_EQ(w->nTipo, 1);
    EXPECT_EQ(w->oTabForm->oRegFoco, r);
    // Closing is refused too.
    EXPECT_FALSE(w->lPodeFechar());
    EXPECT_EQ(janelaEdicaoComRex(), w);
    const auto asked = texts();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), "Informe uma sinalização que indique se o comentário é de Ponto "
                            "Forte ou de Oportunidade para Melhoria."_w);
}

TEST_F(Editor, PreviousAndNextWrapAround) {
    JANELAEDICAOCOMREX* w = abre();
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->oBotAnt->oC3.data(), Qt::LeftButton);
    EXPECT_EQ(w->cItem, "8.1");
    QTest::mouseClick(w->oBotSeg->oC3.data(), Qt::LeftButton);
    EXPECT_EQ(w->cItem, "1.1");
    QTest::mouseClick(w->oBotSeg->oC3.data(), Qt::LeftButton);
    EXPECT_EQ(w->cItem, "1.2");
}

TEST_F(Editor, HeadersHiddenShowEveryCommentOfTheItem) {
    novo("-1", 2, "Valores definidos e divulgados.");
    novo("-2", 3, "Riscos não são avaliados."_w);
    JANELAEDICAOCOMREX* w = abre();
    ASSERT_NE(w, nullptr);
    // 5 rows: three topic headers plus the two saved comments. Hiding the headers leaves only the
    // 2 comments.
    EXPECT_EQ(w->oTabForm->aoReg.size(), 5u);
    w->AlternaExibCrits();
    EXPECT_FALSE(w->lExibeCrits);
    EXPECT_EQ(w->oTabForm->aoReg.size(), 2u);
    EXPECT_TRUE(cabecalhos(w).empty());
    // The button's cell index follows the header toggle: 17 while headers are hidden, 18 once they
    // are shown again.
    EXPECT_EQ(w->oBotCrits->nIndCel, 17);
    w->AlternaExibCrits(true);
    EXPECT_EQ(w->oBotCrits->nIndCel, 18);
    EXPECT_EQ(w->oTabForm->aoReg.size(), 5u);
    // Both topics covered, not too many: the good cell.
    EXPECT_EQ(w->nCelSitComs(), 1);
    EXPECT_EQ(w->cDicaSitComs(), "Você forneceu comentários para "_w +
                                     CTRADUZTOKEN("todos os topicos") + " " +
                                     CTRADUZTOKEN("do item") + " 1.1, sem exagerar na quantidade.");
}

// Type 1 lists only the owner's comment. Type 3 lists both, lets only the owner edit his, and
// colours each row by its examiner.
TEST_F(Editor, TypeOneShowsTheOwnersCommentsOnlyAndTypeThreeEveryonesDisabled) {
    novo("-1", 2, "Valores definidos e divulgados.");
    novo("-1", 3, "Outro examinador comenta aqui.", 7);
    JANELAEDICAOCOMREX* w = abre(1900);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(linhas(w).size(), 1u);
    EXPECT_EQ(linhas(w)[0]->nCorFundo(), 15790320);
    w->dialogo()->lFim();
    w = abre(1920);
    ASSERT_NE(w, nullptr);
    const auto rows = linhas(w);
    ASSERT_EQ(rows.size(), 2u);
    for (TABFORMREGCOMREX* r : rows) {
        EXPECT_EQ(r->lPodeModif, r->nEx == kEx);
        EXPECT_EQ(r->nCorFundo(), base().oExam->nCorEx(r->nEx));
    }
    for (TABFORMREGISTRO* r : w->oTabForm->aoReg)
        if (dynamic_cast<TABFORMREGCRIT*>(r)) {
            EXPECT_EQ(r->nCorFundo(), 16769216);
        }
}

TEST_F(Editor, TheCountChecksOfTheListWindow) {
    // No comment: the editor warns, the list window's check says nothing.
    std::string tip;
    // 2 is the editor's warning state, yet the list window's check stays silent when the item has
    // no comments at all.
    EXPECT_EQ(nSitComRexItem("1.1", kEx, tip), 2);
    CHECAQTDCOMREXITEM("1.1");
    EXPECT_TRUE(messages_.empty());
    // One topic missing: the check tells it.
    novo("-1", 2, "Valores definidos e divulgados.");
    CHECAQTDCOMREXITEM("1.1");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].texto, "Atenção:"_w + "\r" + "Você não forneceu comentários para "_w +
                                      CTRADUZTOKEN("todos os topicos") + " " +
                                      CTRADUZTOKEN("do item") + " 1.1.");
    // 2 topics and 5 comments: not too many (5 is not more than 5).
    messages_.clear();
    // Alternates "-2", "-1", "-2", "-1", so with the first comment there are three on 1.1-1 and
    // two on 1.1-2: 5 in all.
    for (int i = 0; i < 4; ++i)
        novo(i % 2 ? "-1" : "-2", 2, "Mais um comentário sobre o tópico."_w);
    CHECAQTDCOMREXITEM("1.1");
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(nSitComRexItem("1.1", kEx, tip), 1);
    // A sixth: more than twice the topics and more than 5.
    novo("-2", 2, "Ainda mais um comentário longo.");
    EXPECT_EQ(nSitComRexItem("1.1", kEx, tip), 2);
    EXPECT_NE(tip.find("número elevado de comentários para "_w), std::string::npos);
}

TEST_F(Editor, ACommentOnTheWildcardTopicCoversEveryTopic) {
    std::string tip;
    // A single wildcard comment counts for every topic, so the status is good and the check is
    // silent.
    novo("-*", 2, "Comentário geral sobre o item."_w);
    EXPECT_EQ(nSitComRexItem("1.1", kEx, tip), 1);
    CHECAQTDCOMREXITEM("1.1");
    EXPECT_TRUE(messages_.empty());
}

TEST_F(Editor, DoubleClickOnAHeaderStartsACommentOnItsTopic) {
    JANELAEDICAOCOMREX* w = abre();
    ASSERT_NE(w, nullptr);
    // aoReg counts from 0 here, so element 1 is the second header, 1.1-2.
    TABFORMREGISTRO* header = w->oTabForm->aoReg.at(1); // 1.1-2
    ASSERT_NE(dynamic_cast<TABFORMREGCRIT*>(header), nullptr);
    QWidget* pw = w->oTabForm->oC3.data();
    // A point 10 pixels into the header and halfway down, shifted by the form's scroll offsets
    // plus one. The single click before the double click selects the header first.
    const QPoint at(header->nX + 10 - w->oTabForm->nXscroll + 1,
                    header->nY + header->nAlt / 2 - w->oTabForm->nYscroll + 1);
    QTest::mouseClick(pw, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(pw, Qt::LeftButton, Qt::NoModifier, at);
    const auto rows = linhas(w);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->cCodCrit(), "1.1-2");
    // The new row lands after headers 1.1-1 (1) and 1.1-2 (2), and it is not yet written.
    EXPECT_EQ(w->oTabForm->nIndRegistro(rows[0]), 3);
    EXPECT_EQ(count(), 0);
}

TEST_F(Editor, AKilledProgramLosesOnlyTheRowBeingTyped) {
    // The child types four rows and kills itself during the fourth. Each new row saves the one
    // before, so only the first three reach the table.
    const pid_t child = spawn([&] {
        JANELAEDICAOCOMREX* w = abre();
        if (!w) return false;
        for (int i = 0; i < 4; ++i) {
            w->NovoComentario();
            TABFORMREGCOMREX* r = dynamic_cast<TABFORMREGCOMREX*>(w->oTabForm->oRegFoco);
            if (!r) return false;
            r->oBotSubItem->uValor(Value(std::string(i % 2 ? "-2" : "-1")));
            r->oBotSinal->uValor(Value(2));
            r->oBotReq->uValor(Value(1));
            digita(w->oTabForm, r->oGetTexto,
                   "Comentário número "_w + std::to_string(i + 1) + " com ação."_w);
        }
        // The fourth row is being typed.
        ::kill(::getpid(), SIGKILL);
        return true;
    });
    EXPECT_FALSE(succeeded(child));
    // The killed child left its lock behind, so the parent releases the table before reading it.
    rex().nDestrava();
    // The engine reads the three rows back.
    std::vector<std::string> read;
    {
        dados::AreaPropria a(rex(), 1);
        for (a->goTop(); !a->eof(); a->skip())
            read.push_back(dados::cCampoDecripto(*a, "TEXTO"));
    }
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, (std::vector<std::string>{"Comentário número 1 com ação."_w,
                                              "Comentário número 2 com ação."_w,
                                              "Comentário número 3 com ação."_w}));
    // So does the independent xBase reader.
    const std::string out = saidaXBaseComIndice(dir_.path(), "COMREX", "COMREX1", "NUMEX CODREX");
    ASSERT_FALSE(out.empty());
    // Its key expressions are the engine's own; the reader sees the records.
    std::vector<std::string> codes;
    std::size_t pos = 0;
    // Each "REC|" line is split on '|'. A last line with no newline makes `end` npos, which substr
    // accepts, and the next search from npos then ends the loop.
    while ((pos = out.find("REC|", pos)) != std::string::npos) {
        const std::size_t end = out.find('\n', pos);
        const std::string line = out.substr(pos, end - pos);
        pos = end;
        std::vector<std::string> f;
        std::size_t s0 = 0, s1;
        while ((s1 = line.find('|', s0)) != std::string::npos) {
            f.push_back(line.substr(s0, s1 - s0));
            s0 = s1 + 1;
        }
        f.push_back(line.substr(s0));
        // f[3] and f[4] are NUMEX and CODREX, giving codes such as "12/001". Records whose second
        // field is not "0" are skipped.
        if (f.size() > 4 && f[1] == "0") codes.push_back(f[3] + "/" + f[4]);
    }
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"12/001", "12/002", "12/003"})) << out;
}

TEST_F(Editor, ACommentHeldByTheOtherCopyKeepsItsTypedText) {
    const long rec = novo("-1", 2, "Texto original salvo.");
    ASSERT_GT(rec, 0);
    const auto held = dir_.path() / "held";
    const auto done = dir_.path() / "done";
    const pid_t child = spawn([&] {
        Copia c(folder(), kEx);
        // The child holds the comment's record so that the parent's save is refused.
        if (!c.base.oComRex->lTrava(rec)) return false; // its editor's row is being saved
        writeFileBytes(held, "1");
        waitForFile(done);
        c.base.oComRex->nDestrava(rec);
        return true;
    });
    waitForFile(held);
    JANELAEDICAOCOMREX* w = abre();
    ASSERT_NE(w, nullptr);
    TABFORMREGCOMREX* r = linhas(w).at(0);
    ASSERT_TRUE(w->oTabForm->lPassaFocoCampo(r->oGetTexto));
    // Cursor and selection start both go one past the text's length, so the typed words are
    // appended and no text is selected.
    r->oGetTexto->nPosCursor = r->oGetTexto->nPosIniSel =
        static_cast<int>(r->oGetTexto->cTxt.size()) + 1;
    digita(w->oTabForm, r->oGetTexto, " Acréscimo."_w);
    // The locked save keeps item 1.1 and the typed text, and explains why it could not write.
    w->MudaItem("1.2");
    EXPECT_EQ(w->cItem, "1.1");
    EXPECT_EQ(r->oGetTexto->cTxt, "Texto original salvo. Acréscimo."_w);
    const auto said = texts();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "Não é possível gravar o comentário.\rVerifique se ele está aberto em "
                           "outra janela."_w);
    writeFileBytes(done, "1");
    ASSERT_TRUE(succeeded(child));
    // Released by the other copy: the same row now saves.
    w->MudaItem("1.2");
    EXPECT_EQ(w->cItem, "1.2");
    dados::AreaPropria a(rex(), 1);
    a->goTo(rec);
    EXPECT_EQ(dados::cCampoDecripto(*a, "TEXTO"), "Texto original salvo. Acréscimo."_w);
}

} // namespace
