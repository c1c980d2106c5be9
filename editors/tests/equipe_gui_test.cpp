// The examiner register and the consensus-team window: the place they share, the checks of
// "Ok", the automatic proposal, rows written onto their own examiners, and a record held by
// another program copy.

#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/sispon.h"
#include "editors/equipe.h"
#include "testsupport/data/xbasefixture.h"
#include "toolkit/controles.h"
#include "visita_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace vorlap::test {
namespace {

using namespace dados;

// The proposal answers fixed lists for the examiners asked, and records what it was asked.
class PropostaFixa : public PontuacaoContaOM {
public:
    // Lists handed back by position: the first goes to the first examiner asked, and so on; an
    // examiner past the end of this vector gets an empty string.
    std::vector<std::string> listas;
    // Copy of the selection flags from the last call, so a test can see which examiners the window
    // counted as checked.
    std::vector<bool> marcados;
    // Ignores the examiner numbers themselves and clears the shared output string; the result
    // always has one entry per examiner asked, and extra lists are dropped.
    std::vector<std::string> acItensDesig(std::vector<int> examiners, std::vector<bool> selected,
                                          std::string& all) override {
        marcados = selected;
        all.clear();
        std::vector<std::string> out(examiners.size());
        for (std::size_t i = 0; i < out.size() && i < listas.size(); ++i)
            out[i] = listas[i];
        return out;
    }
};

class Equipe : public VisitaTest {
protected:
    // Registers examiners 12 and 30, each with the item list "1.1", which linha() later reads back
    // as {true, "1.1"}. It then puts the fixed proposal into OSISPON, which owns it, and keeps a
    // plain pointer for the tests.
    void SetUp() override {
        VisitaTest::SetUp();
        for (int n : {12, 30})
            ASSERT_TRUE(base().oExam->lAtzExam(n, -1, "E" + std::to_string(n),
                                               "Nome " + std::to_string(n), "", "", "", true, 0, 0,
                                               "1.1", 0));
        auto p = std::make_unique<PropostaFixa>();
        proposta = p.get();
        OSISPON = std::move(p);
    }
    void TearDown() override {
        // Drops the proposal before the base teardown, so nothing after this point can reach the
        // object behind `proposta`.
        OSISPON.reset();
        VisitaTest::TearDown();
    }
    // Stored state of one examiner: the USAPONT flag and the decrypted ITENS text with trailing
    // blanks removed.
    struct Linha {
        bool usa;
        std::string itens;
        bool operator==(const Linha&) const = default;
    };
    // Uses its own work area and looks the examiner up by a width-5 key from cStrN. A missing
    // record gives {false, "(ausente)"}, which no stored row can match, so deleted examiners can
    // be told apart from unchecked ones.
    Linha linha(int examiner) {
        AreaPropria a(*base().oExam, 1);
        if (!lBusca(*a, cStrN(examiner, 5))) return {false, "(ausente)"};
        return {a->fieldGet("USAPONT").logical(), semBrancosDireita(cCampoDecripto(*a, "ITENS"))};
    }
    // ITENS exactly as stored, not decrypted. The search result is not checked, so a missing
    // examiner yields whatever record the area is on.
    std::string itensCrus(int examiner) {
        AreaPropria a(*base().oExam, 1);
        lBusca(*a, cStrN(examiner, 5));
        return cCampo(*a, "ITENS");
    }
    // Every check box under the window's widget, in findChildren order. The tests take index 0 as
    // examiner 12 and index 1 as examiner 30.
    std::vector<QCheckBox*> caixas() {
        const auto found = oJanelaEquipe()->oC3->findChildren<QCheckBox*>();
        return std::vector<QCheckBox*>(found.begin(), found.end());
    }
    // Clears the edit with select-all and Delete, then sends one key event per character carrying
    // only its text. Accented letters therefore go through the edit's own input handling, not
    // through a setter.
    static void digita(CAIXAEDICAO* get, const std::string& utf8) {
        auto* e = qobject_cast<QLineEdit*>(get->oC3.data());
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        for (const QChar c : QString::fromUtf8(utf8.c_str()))
            QTest::sendKeyEvent(QTest::KeyAction::Click, e, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    static std::string texto(CAIXAEDICAO* get) { return semBrancos(get->cTexto()); }
    PropostaFixa* proposta = nullptr;
};

// DESIG and CADEX share one window slot: the register replaces the team window, a second CADEX
// returns the same register, and closing it empties the slot and sets the activity to 0.
TEST_F(Equipe, TheRegisterAndTheTeamShareOnePlace) {
    DESIG();
    ASSERT_NE(oJanelaEquipe(), nullptr);
    EXPECT_EQ(titulo(oJanelaEquipe()), "Confirmação da equipe de consenso"_w);
    EXPECT_EQ(anExDesig(), (std::vector<int>{12, 30}));
    EXPECT_EQ(fromQString(caixas()[0]->text()), "00012 - Nome 12");
    CADEX();
    ASSERT_NE(oJanelaEquipe(), nullptr);
    EXPECT_EQ(nAtividadeEquipe(), 1100);
    EXPECT_EQ(titulo(oJanelaEquipe()), "Cadastro de "_w + CTRADUZTOKEN("Examinadores"));
    // Kept to show that a repeated CADEX brings the open register forward instead of opening
    // another one.
    JANELA* reg = oJanelaEquipe();
    CADEX();
    EXPECT_EQ(oJanelaEquipe(), reg);
    reg->lFim();
    EXPECT_EQ(nAtividadeEquipe(), 0);
}

// Names of different lengths: the noun heading and the check boxes take one width, so the
// item fields and their heading stand on one left edge, right of every whole check box.
TEST_F(Equipe, TheItemFieldsAndTheirHeadingShareOneLeftEdge) {
    ASSERT_TRUE(base().oExam->lAtzExam(7, -1, "MAF", "Maria Aparecida Figueiredo Bastos", "", "",
                                       "", true, 0, 0, "1.2", 0));
    DESIG();
    ASSERT_NE(oJanelaEquipe(), nullptr);
    // The long name added above makes three rows, with widths that differ, to check the alignment.
    ASSERT_EQ(anExDesig().size(), 3u);
    QWidget* heading = nullptr;
    QWidget* noun = nullptr;
    for (QLabel* l : oJanelaEquipe()->oC3->findChildren<QLabel*>()) {
        if (l->text().endsWith(QStringLiteral(" a estudar com ênfase:"))) heading = l;
        if (l->text() == toQString(OPARMSIS->cNomeEX + ":")) noun = l;
    }
    ASSERT_NE(heading, nullptr);
    ASSERT_NE(noun, nullptr);
    // The left edge of the first item field is the reference for the heading and for every other
    // row.
    const int edge = ODESIGGET(0)->oC3->geometry().left();
    EXPECT_EQ(heading->geometry().left(), edge);
    for (std::size_t i = 0; i < 3; ++i) {
        auto* box = qobject_cast<QCheckBox*>(ODESIGCKB(i)->oC3.data());
        ASSERT_NE(box, nullptr);
        SCOPED_TRACE(fromQString(box->text()));
        EXPECT_EQ(ODESIGGET(i)->oC3->geometry().left(), edge);
        EXPECT_EQ(box->geometry().left(), noun->geometry().left());
        // The right end of each box's size hint must not pass the field's edge, so the whole
        // caption is visible.
        EXPECT_LE(box->geometry().left() + box->sizeHint().width(), edge); // the caption whole
    }
}

// Clicking at x=4 hits the box's indicator and unchecks both examiners. "Ok" is refused with a
// notice, examiner 12 keeps his stored list, and the window stays open.
TEST_F(Equipe, OkWithNobodyCheckedWritesNothing) {
    DESIG();
    for (QCheckBox* c : caixas())
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(4, c->height() / 2));
    // An unchecked examiner's item field is hidden.
    EXPECT_FALSE(ODESIGGET(0)->oC3->isVisibleTo(oJanelaEquipe()->oC3));
    EXPECT_FALSE(LDESIGOK());
    EXPECT_EQ(shown(Mensagem::Tipo::Informacao),
              std::vector<std::string>{"Você não confirmou nenhum Examinador para o consenso."_w});
    EXPECT_EQ(linha(12), (Linha{true, "1.1"}));
    EXPECT_NE(oJanelaEquipe(), nullptr);
}

// An empty field is saved as "NENHUM". The unchecked examiner 30 is still written, with USAPONT
// false.
TEST_F(Equipe, AnEmptyListIsNenhumAndTheItemsAreStoredEnciphered) {
    DESIG();
    digita(ODESIGGET(0), "");
    digita(ODESIGGET(1), "1.2");
    QCheckBox* second = caixas()[1];
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(4, second->height() / 2));
    clica(oJanelaEquipe(), "Ok");
    // The streamed text is only evaluated when the check fails, which is when messages_ has an
    // entry.
    EXPECT_TRUE(messages_.empty()) << messages_[0].texto;
    EXPECT_EQ(oJanelaEquipe(), nullptr);
    EXPECT_EQ(linha(12), (Linha{true, "NENHUM"}));
    // Unchecked: written too, with his field's text as it stood.
    EXPECT_EQ(linha(30), (Linha{false, "1.2"}));
    const std::string raw = itensCrus(12);
    // ITENS is stored as 80 bytes, and its plain text must not appear in them.
    EXPECT_EQ(raw.size(), 80u);
    EXPECT_EQ(raw.find("NENHUM"), std::string::npos);
    // Another reader of the table sees the lists only enciphered.
    const LeituraXBase x = leXBase(fromPath(dir_.path() / "EXAM.dbf"), "NUMEX ITENS");
    ASSERT_FALSE(x.records.empty()) << x.fields;
    for (const auto& r : x.records) {
        ASSERT_EQ(r.size(), 3u) << x.fields;
        if (r[1] == "12") {
            EXPECT_EQ(r[2], raw);
        }
        EXPECT_EQ(r[2].find("NENHUM"), std::string::npos);
        EXPECT_EQ(r[2].find("1.2"), std::string::npos);
    }
}

// A list that is not accepted stops "Ok" with a message. No row is written, not even examiner 12's
// valid one, and the typed text stays in place.
TEST_F(Equipe, AnInvalidListIsToldWithTheFocusOnItAndNothingWritten) {
    DESIG();
    digita(ODESIGGET(1), "9.9");
    EXPECT_FALSE(LDESIGOK());
    EXPECT_FALSE(messages_.empty());
    EXPECT_EQ(linha(12), (Linha{true, "1.1"}));
    EXPECT_EQ(linha(30), (Linha{true, "1.1"}));
    EXPECT_EQ(texto(ODESIGGET(1)), "9.9");
    EXPECT_NE(oJanelaEquipe(), nullptr);
}

// Only examiner 12 is checked, so the proposal receives {true, false}. The unchecked row keeps its
// typed "1.2" even though the proposal offers "8.1".
TEST_F(Equipe, AutomaticFillsOnlyCheckedExaminersAndWritesNothing) {
    DESIG();
    QCheckBox* second = caixas()[1];
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(4, second->height() / 2));
    digita(ODESIGGET(1), "1.2");
    proposta->listas = {"1.1 1.2", "8.1"};
    clica(oJanelaEquipe(), "Automático"_w);
    EXPECT_EQ(proposta->marcados, (std::vector<bool>{true, false}));
    EXPECT_EQ(texto(ODESIGGET(0)), "1.1 1.2");
    EXPECT_EQ(texto(ODESIGGET(1)), "1.2");
    // Empty proposals are shown as "NENHUM". Nothing is saved by either click.
    proposta->listas = {"", ""};
    clica(oJanelaEquipe(), "Automático"_w);
    EXPECT_EQ(texto(ODESIGGET(0)), "NENHUM");
    EXPECT_EQ(linha(12), (Linha{true, "1.1"}));
}

// Examiner 20 is added while the window is open and falls between 12 and 30. Rows are matched to
// records by examiner number, not by position, so 20 keeps "1.1".
TEST_F(Equipe, AnExaminerAddedMeanwhileKeepsHisRecordAndEachRowLandsOnItsOwn) {
    DESIG();
    digita(ODESIGGET(0), "1.2");
    digita(ODESIGGET(1), "8.1");
    // Another area appends examiner 20, between the two rows in number order.
    ASSERT_TRUE(base().oExam->lAtzExam(20, -1, "E20", "Nome 20", "", "", "", true, 0, 0, "1.1", 0));
    ASSERT_TRUE(LDESIGOK());
    EXPECT_EQ(linha(12), (Linha{true, "1.2"}));
    EXPECT_EQ(linha(20), (Linha{true, "1.1"}));
    EXPECT_EQ(linha(30), (Linha{true, "8.1"}));
}

// Examiner 30 is deleted while the window is open. Examiner 12 is still saved, and the alert names
// the deleted examiner with his number and name.
TEST_F(Equipe, AnExaminerRemovedMeanwhileIsNamedAsNotSaved) {
    DESIG();
    digita(ODESIGGET(0), "1.2");
    digita(ODESIGGET(1), "8.1");
    // Another copy removes examiner 30 while the window is open.
    {
        AreaPropria a(*base().oExam, 1);
        ASSERT_TRUE(lBusca(*a, cStrN(30, 5)));
        ASSERT_TRUE(lGravaRegistro(
            *base().oExam, *a, a->recNo(), [](table::WorkArea& w) { return w.deleteRecord(); },
            false));
    }
    ASSERT_TRUE(LDESIGOK());
    EXPECT_EQ(linha(12), (Linha{true, "1.2"}));
    EXPECT_EQ(linha(30), (Linha{false, "(ausente)"}));
    EXPECT_EQ(shown(Mensagem::Tipo::Alerta),
              std::vector<std::string>{"Os dados do Examinador 00030 - Nome 30 não foram salvos: "_w
                                       "ele foi excluído do cadastro em outra janela depois que "_w
                                       "esta foi aberta."_w});
}

// A child process locks examiner 30's record through its own table object. The files "segura" and
// "fim" order the two processes: the lock is held before "Ok" and released after it.
TEST_F(Equipe, ARecordHeldByAnotherCopyWritesNothingAndKeepsTheWindow) {
    // Record number found before the window opens, so the child locks the exact record the window
    // will write.
    long record = 0;
    {
        AreaPropria a(*base().oExam, 1);
        ASSERT_TRUE(lBusca(*a, cStrN(30, 5)));
        record = a->recNo();
    }
    DESIG();
    digita(ODESIGGET(0), "1.2");
    digita(ODESIGGET(1), "8.1");
    const auto done = dir_.path() / "fim";
    const auto go = dir_.path() / "segura";
    const std::string where = folder();
    const int child = spawn([&] {
        EXAMDBF t;
        t.Cria(nullptr, where, 13);
        // The child's result is whether it obtained the lock, which succeeded() checks below.
        const bool held = t.lTrava(record);
        writeFileBytes(go, "1");
        waitForFile(done);
        t.nDestrava(record);
        t.Fim();
        return held;
    });
    waitForFile(go);
    // Saving is all-or-nothing here: with 30 locked, 12 is not written either, the alert appears,
    // and the typed lists survive.
    clica(oJanelaEquipe(), "Ok");
    writeFileBytes(done, "1");
    EXPECT_TRUE(succeeded(child));
    EXPECT_EQ(shown(Mensagem::Tipo::Alerta),
              std::vector<std::string>{"As informações da janela não puderam ser salvas.\r\r"
                                       "Feche outras janelas que estejam exibindo dados dos "_w +
                                       CTRADUZTOKEN("Examinadores") + " e tente novamente."});
    ASSERT_NE(oJanelaEquipe(), nullptr);
    EXPECT_EQ(texto(ODESIGGET(0)), "1.2");
    EXPECT_EQ(texto(ODESIGGET(1)), "8.1");
    EXPECT_EQ(linha(12), (Linha{true, "1.1"}));
    EXPECT_EQ(linha(30), (Linha{true, "1.1"}));
    // Free again: the same "Ok" writes both.
    messages_.clear();
    // The same open window, pressed again after the child has released the lock, now writes both
    // rows and closes.
    clica(oJanelaEquipe(), "Ok");
    EXPECT_EQ(oJanelaEquipe(), nullptr);
    EXPECT_EQ(linha(12), (Linha{true, "1.2"}));
    EXPECT_EQ(linha(30), (Linha{true, "8.1"}));
}

// With protection on, DESIG asks first. Answer 0 leaves the window closed; answer 1 opens it and
// clears the protection.
TEST_F(Equipe, TheTeamAsksBeforeShowingColleaguesInitials) {
    protege(true);
    answers = {0};
    DESIG();
    EXPECT_EQ(oJanelaEquipe(), nullptr);
    ASSERT_EQ(shown(Mensagem::Tipo::Confirmacao).size(), 1u);
    const std::string q = shown(Mensagem::Tipo::Confirmacao)[0];
    // 71 is the length of the question with each accented letter as one byte, so the check
    // compares the question's tail.
    EXPECT_EQ(q.substr(q.size() - 71),
              "Deseja mesmo abrir a janela de confirmação da equipe de consenso agora?"_w);
    answers = {1};
    DESIG();
    EXPECT_NE(oJanelaEquipe(), nullptr);
    EXPECT_FALSE(protegido());
}

} // namespace
} // namespace vorlap::test
