// The macro-factor percentage editor offscreen, driven through its real widgets.

#include "scoring/getponpercfatores.h"
#include "scoring/sisponexc.h"
#include "scoring/tests/scoringfix.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/controles.h"
#include "toolkit/mensagens.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace vorlap::test {
namespace {

// Comments of examiner 7 on item 1.1, without tables.
class LEITURASTESTE : public LEITURASPON {
public:
    // Counts every read so tests can tell when comments are fetched; only examiner 7 has comments
    // on the item.
    std::vector<ComentarioProposta> comentariosExaminador(int examiner,
                                                          const std::string&) override {
        ++leituras;
        if (examiner != 7) return {};
        return {
            {"1.1a", 2, 3, "CJ", false}, {"1.1a", 3, 3, "C", false}, {"1.1a", 4, 3, "C", false}};
    }
    std::vector<ComentarioProposta> comentariosEquipe(int, const std::string&) override {
        ++leituras;
        // The team report always gives one comment, for any candidate, and it yields a different
        // proposal from examiner 7's.
        return {{"1.1a", 1, 3, "A", false}};
    }
    std::vector<std::vector<int>> percRevistos(const std::vector<int>& e,
                                               const std::vector<std::string>& i) override {
        // One row per examiner and one column per item, all -1.
        return std::vector<std::vector<int>>(e.size(), std::vector<int>(i.size(), -1));
    }
    std::vector<int> anNumExPont(int) override { return {}; }
    int leituras = 0;
};

class EditorTest : public GuiTest {
protected:
    EditorTest() {
        // Every message is captured instead of shown, and 1 is returned as its answer; the
        // destructor puts the previous sink back.
        previous_ = installMessageSink([this](const Mensagem& m) {
            messages.push_back(m);
            return 1;
        });
    }
    ~EditorTest() override { installMessageSink(std::move(previous_)); }

    GETPONPERCFATORES* editor(const std::string& item, const std::string& detail, int examiner,
                              int candidate) {
        d = dialog();
        // Score -1 opens the editor with no item percentage.
        EDITORPON* e = re.oGetPon(1, d, item, -1, detail, examiner, candidate);
        auto* g = dynamic_cast<GETPONPERCFATORES*>(e);
        // The dialog is opened non-modally, so the test can keep driving the widgets.
        if (g) d->Abre(false);
        return g;
    }
    static QComboBox* combo(GETPONPERCFATORES* g, std::size_t i) {
        return qobject_cast<QComboBox*>(g->aoCbxPerc.at(i)->oC3.data());
    }
    static void clica(CONTROLE* button) {
        ASSERT_TRUE(button);
        QTest::mouseClick(button->oC3.data(), Qt::LeftButton, {}, QPoint(4, 4));
    }
    // Moves a closed list down by keys to the choice of `percent` (first choice the empty one).
    static void escolhe(GETPONPERCFATORES* g, std::size_t i, int percent) {
        QComboBox* c = combo(g, i);
        c->setFocus();
        // Up to index 0, the empty choice; then percent/10 + 1 presses of Down, since index k+1
        // holds k*10%. E.g. 70 takes eight presses to reach "70%".
        while (c->currentIndex() > 0)
            QTest::keyClick(c, Qt::Key_Up);
        for (int k = 0; k <= percent / 10; ++k)
            QTest::keyClick(c, Qt::Key_Down);
    }

    std::shared_ptr<CRITTESTE> crit = std::make_shared<CRITTESTE>();
    std::shared_ptr<LEITURASTESTE> leituras = std::make_shared<LEITURASTESTE>();
    SISPONRE re{crit, leituras};
    CAIXADIALOGO* d = nullptr;
    std::vector<Mensagem> messages;
    MessageSink previous_;
};

const std::string kResultado = "Percentual resultante para <item> 1.1: "_w;

TEST_F(EditorTest, NewRecordOpensEmpty) {
    GETPONPERCFATORES* g = editor("1.1", re.cDetPonVazio(1, "1.1"), 0, 0);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->aoCbxPerc.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(combo(g, i)->currentText(), "");
        // Twelve entries: the empty choice plus 0% to 100% in steps of 10.
        EXPECT_EQ(combo(g, i)->count(), 12);
        EXPECT_EQ(combo(g, i)->itemText(11), "100%");
    }
    EXPECT_EQ(g->aoSayMacFat[1]->cTexto(), "Aplicação"_w);
    EXPECT_EQ(g->oSayInfo->cTexto(), "Pontuação automática (pode ser alterada pelo usuário)"_w);
    EXPECT_EQ(g->oSayPerc->cTexto(), kResultado + "------");
    EXPECT_EQ(g->nValPerc(), -1);
    EXPECT_EQ(g->cValDetPon(), "{-1,-1,-1,-1}");
    EXPECT_TRUE(g->lVerifica());
    EXPECT_TRUE(g->oBotLimpa);
    EXPECT_FALSE(g->oBotAuto); // no examiner, no candidate: a revised score
    EXPECT_FALSE(g->oBotResumo);
    EXPECT_EQ(g->oControle(), g);
    EXPECT_EQ(g->aoCbxPerc[0]->cMensagem(), "Indique percentual de Enfoque para <o item>");
}

TEST_F(EditorTest, ChoicesGiveTheMeanAndTheDetail) {
    GETPONPERCFATORES* g = editor("1.1", "{-1,-1,-1,-1}", 0, 0);
    ASSERT_TRUE(g);
    const int choices[] = {80, 60, 70, 50};
    for (std::size_t i = 0; i < 4; ++i)
        escolhe(g, i, choices[i]);
    // 80, 60, 70 and 50 average to 65.
    EXPECT_EQ(g->nValPerc(), 65);
    EXPECT_EQ(g->cValDetPon(), "{80,60,70,50}");
    EXPECT_EQ(g->oSayPerc->cTexto(), kResultado + " 65.0%");
    EXPECT_EQ(re.cTxtPercDet(1, "1.1", g->nValPerc(), g->cValDetPon()), "65% (80%, 60%, 70%, 50%)");

    QComboBox* c = combo(g, 2); // emptying one list
    c->setFocus();
    while (c->currentIndex() > 0)
        QTest::keyClick(c, Qt::Key_Up);
    // One empty list makes the item percentage -1, and its slot in the detail turns to -1.
    EXPECT_EQ(g->nValPerc(), -1);
    EXPECT_EQ(g->oSayPerc->cTexto(), kResultado + "------");
    EXPECT_EQ(g->cValDetPon(), "{80,60,-1,50}");

    escolhe(g, 2, 70);
    // Clearing empties every list, even one that was just chosen.
    clica(g->oBotLimpa);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(combo(g, i)->currentText(), "");
    EXPECT_EQ(g->cValDetPon(), "{-1,-1,-1,-1}");
    EXPECT_EQ(g->oSayPerc->cTexto(), kResultado + "------");
    EXPECT_TRUE(messages.empty());
}

TEST_F(EditorTest, StoredDetailOutsideTheChoices) {
    GETPONPERCFATORES* g = editor("1.1", "{72.5,80,80,80}", 0, 0);
    ASSERT_TRUE(g);
    // 72.5 is not one of the choices, so its list shows empty while the value stays in the detail.
    EXPECT_EQ(combo(g, 0)->currentText(), ""); // shown empty, value kept
    EXPECT_EQ(combo(g, 1)->currentText(), "80%");
    // (72.5 + 80 + 80 + 80) / 4 = 78.125, kept to one tenth.
    EXPECT_EQ(g->nValPerc(), 78.1); // 78.125
    EXPECT_EQ(g->cValDetPon(), "{72.5,80,80,80}");
    clica(g->oBotLimpa);
    EXPECT_EQ(g->cValDetPon(), "{-1,-1,-1,-1}");
}

TEST_F(EditorTest, ForeignDetailsOpenWithoutHarm) {
    // Empty, too short, a bare string, mixed types and unbalanced braces each still open four
    // lists with percentage -1.
    for (const char* detail : {"", "{80}", "\"x\"", "{{1},.T.,NIL,100,90,90}", "{{{{"}) {
        GETPONPERCFATORES* g = editor("1.1", detail, 0, 0);
        ASSERT_TRUE(g) << detail;
        EXPECT_EQ(g->aoCbxPerc.size(), 4u);
        EXPECT_EQ(g->nValPerc(), -1) << detail;
    }
}

TEST_F(EditorTest, RecalculationAndSituationWithAnExaminer) {
    GETPONPERCFATORES* g = editor("1.1", "{-1,-1,-1,-1}", 7, 0);
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->oBotAuto);
    ASSERT_TRUE(g->oBotResumo);
    EXPECT_EQ(g->oBotAuto->cTexto(), "Recalcular");
    EXPECT_EQ(g->oBotAuto->cMensagem(),
              "Qualquer mudança nos comentários provoca recálculo automático da pontuação"_w);
    EXPECT_EQ(g->oBotAuto->cToolTip(), "Use para restaurar valores do cálculo automático"_w);
    EXPECT_EQ(leituras->leituras, 0); // nothing is read until asked
    clica(g->oBotAuto);
    // Examiner 7's three comments propose 20, 100, 100 and 100, giving a mean of 80.
    EXPECT_EQ(g->cValDetPon(), "{20,100,100,100}");
    EXPECT_EQ(combo(g, 0)->currentText(), "20%");
    EXPECT_EQ(g->oSayPerc->cTexto(), kResultado + " 80.0%");
    EXPECT_TRUE(messages.empty());
    clica(g->oBotResumo);
    // Asking for the situation produces exactly one information message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].tipo, Mensagem::Tipo::Informacao);
    EXPECT_EQ(messages[0].texto.substr(0, 22), "Situação <do item> 1.1"_w);
    EXPECT_EQ(g->cValDetPon(), "{20,100,100,100}"); // the situation changes nothing
}

TEST_F(EditorTest, ConsensusScoresOfTheCandidateOfferTheProposal) {
    GETPONPERCFATORES* g = editor("1.1", "{-1,-1,-1,-1}", 0, NCANDSIS);
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->oBotAuto);
    // A saved consensus no longer follows the comments: "Recalcular" is the way to take it.
    EXPECT_EQ(g->oBotAuto->cMensagem(),
              "Mudanças nos comentários recalculam a pontuação de consenso somente enquanto ela "
              "não for gravada"_w);
    clica(g->oBotAuto);
    // With no examiner the team report's single comment is used, proposing 70, 70, 100 and 100,
    // whose mean is 85.
    EXPECT_EQ(g->cValDetPon(), "{70,70,100,100}"); // the team report's comments
    EXPECT_EQ(g->nValPerc(), 85);
}

TEST_F(EditorTest, ResultsItemsHaveTheirOwnEditorAndOtherCodesNone) {
    d = dialog();
    EDITORPON* e = re.oGetPon(1, d, "2.1", -1, "", 7, 0);
    // Item 2.1 gets an editor, but not the percentage editor; an empty code gets none.
    EXPECT_NE(e, nullptr);
    EXPECT_EQ(dynamic_cast<GETPONPERCFATORES*>(e), nullptr);
    EXPECT_EQ(re.oGetPon(1, d, "", -1, "", 7, 0), nullptr);
}

} // namespace
} // namespace vorlap::test
