// The level editor of the public-management programme, the results score editor and the row of
// factor boxes, offscreen, driven through their real widgets.

#include "scoring/getfatores.h"
#include "scoring/getponestatro.h"
#include "scoring/getponpercmacfat.h"
#include "scoring/percentuais.h"
#include "scoring/pqa.h"
#include "scoring/sisponexc.h"
#include "scoring/sisponpqa.h"
#include "scoring/tests/scoringfix.h"
#include "support/valuetext.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/controles.h"
#include "toolkit/mensagens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace vorlap::test {
namespace {

class NiveisTest : public GuiTest {
protected:
    // Installs a sink that records each shown message in `messages` and answers 1, keeping the
    // sink it replaced so the destructor can put it back.
    NiveisTest() {
        previous_ = installMessageSink([this](const Mensagem& m) {
            messages.push_back(m);
            return 1;
        });
    }
    // Restores the earlier sink, so no sink that captures this fixture is left installed after the
    // fixture is destroyed.
    ~NiveisTest() override { installMessageSink(std::move(previous_)); }

    // Each call makes a new dialog into `d`, asks the system for item's editor over the stored
    // detail, and opens the dialog non-modally only when the editor is of the levels type. Any
    // other result comes back null so the caller's ASSERT stops the test.
    GETPONPERCMACFAT* niveis(const std::string& item, const std::string& detail) {
        d = dialog();
        auto* g = dynamic_cast<GETPONPERCMACFAT*>(pqa.oGetPon(1, d, item, -1, detail, 7, 0));
        if (g) d->Abre(false);
        return g;
    }
    // at() throws for a factor index past the editor's factor count, so a wrong count fails loudly
    // instead of reading a stray pointer.
    static QComboBox* combo(GETPONPERCMACFAT* g, std::size_t i) {
        return qobject_cast<QComboBox*>(g->aoCbxPerc.at(i)->oC3.data());
    }
    // Chooses a level (-1 the empty choice) at once, as a pick in the open list does.
    static void escolhe(GETPONPERCMACFAT* g, std::size_t i, int level) {
        QComboBox* c = combo(g, i);
        // A locked factor cannot be picked, so the helper stops here rather than setting a
        // disabled box.
        ASSERT_TRUE(c->isEnabled()) << i;
        c->setFocus();
        // Index 0 is the empty entry and levels follow in steps of 20 from index 1: 60 gives
        // 60/20+1 = 4, 100 gives 6, and -1 gives 0.
        c->setCurrentIndex(level < 0 ? 0 : level / 20 + 1);
    }
    // Locked means exactly that the factor's combo box is disabled.
    static bool travado(GETPONPERCMACFAT* g, std::size_t i) { return !combo(g, i)->isEnabled(); }

    std::shared_ptr<CRITTESTE> crit = std::make_shared<CRITTESTE>();
    // The system whose editor factory niveis() calls, built over the shared test criterion.
    SISPONPQA pqa{crit, nullptr, 1};
    CAIXADIALOGO* d = nullptr;
    // Filled by the sink; a test that expects no warning checks that it is still empty.
    std::vector<Mensagem> messages;
    MessageSink previous_;
};

// Item 1.1 opens empty, then takes four levels and loses one.
TEST_F(NiveisTest, LevelsDescriptionsAndResult) {
    GETPONPERCMACFAT* g = niveis("1.1", pqa.cDetPonVazio(1, "1.1"));
    ASSERT_TRUE(g);
    ASSERT_EQ(g->aoCbxPerc.size(), 4u);
    // Seven entries: the empty choice plus 0, 20, …, 100, so index 6 is 100%.
    EXPECT_EQ(combo(g, 0)->count(), 7);
    EXPECT_EQ(combo(g, 0)->itemText(0), "");
    EXPECT_EQ(combo(g, 0)->itemText(6), "100%");
    EXPECT_EQ(g->aoSayMacFat[3]->cTexto(), "Integração"_w);
    EXPECT_EQ(g->aoCbxPerc[0]->cMensagem(), "Indique percentual de Enfoque para <o item>");
    EXPECT_EQ(g->aoGetDesc[0]->cMensagem(),
              "Descrição do percentual de Enfoque escolhido para <o item>"_w);
    // The result shows dashes while any factor has no level.
    EXPECT_EQ(g->oSayPerc->cTexto(), "Percentual resultante: ----");
    // The editor keeps the dialog at a screen's size.
    EXPECT_LT(d->oC3->width(), 1000);
    EXPECT_LT(d->oC3->height(), 700);
    const int levels[] = {60, 80, 80, 60};
    for (std::size_t i = 0; i < 4; ++i)
        escolhe(g, i, levels[i]);
    // The four levels 60, 80, 80, 60 give 70.
    EXPECT_EQ(g->nValPerc(), 70);
    // The detail lists the levels in factor order, in the same braces form that
    // StoredDetailsReopen reads back.
    EXPECT_EQ(g->cValDetPon(), "{60,80,80,60}");
    EXPECT_EQ(g->oSayPerc->cTexto(), "Percentual resultante:  70%");
    EXPECT_EQ(g->aoGetDesc[0]->cTexto(), CMACFATPQADESCPERC("K", 60, 1));
    EXPECT_EQ(pqa.cTxtPercDet(1, "1.1", g->nValPerc(), g->cValDetPon()),
              "70% (60%, 80%, 80%, 60%)");
    // Emptying one factor clears its description and makes the item's percentage -1.
    escolhe(g, 1, -1);
    EXPECT_EQ(g->aoGetDesc[1]->cTexto(), "");
    EXPECT_EQ(g->nValPerc(), -1);
    EXPECT_TRUE(messages.empty());
}

// Levels of 0 lock other factors at 0; any other level, including the empty one, unlocks them and
// empties them.
TEST_F(NiveisTest, LockSequences) {
    GETPONPERCMACFAT* g = niveis("1.1", "");
    ASSERT_TRUE(g);
    // Integração gets a level first, so the test shows that the lock overwrites an earlier pick.
    escolhe(g, 3, 80); // Integração chosen before
    escolhe(g, 0, 0);  // Enfoque 0: the others 0 and locked
    EXPECT_EQ(g->cValDetPon(), "{0,0,0,0}");
    EXPECT_TRUE(travado(g, 1) && travado(g, 2) && travado(g, 3));
    EXPECT_EQ(g->oSayPerc->cTexto(), "Percentual resultante:   0%");
    EXPECT_EQ(g->aoGetDesc[3]->cTexto(), CMACFATPQADESCPERC("N", 0, 1));
    // Leaving 0 does not bring back Integração's 80; the unlocked factors become -1.
    escolhe(g, 0, 60); // unlocked and emptied
    EXPECT_EQ(g->cValDetPon(), "{60,-1,-1,-1}");
    EXPECT_FALSE(travado(g, 1) || travado(g, 2) || travado(g, 3));
    EXPECT_EQ(g->oSayPerc->cTexto(), "Percentual resultante: ----");
    escolhe(g, 3, 80);
    // Aplicação at 0 locks only Aprendizado (index 2) and leaves Integração's 80 untouched.
    escolhe(g, 1, 0); // Aplicação 0: Aprendizado 0 and locked
    EXPECT_EQ(g->cValDetPon(), "{60,0,0,80}");
    EXPECT_TRUE(travado(g, 2));
    EXPECT_FALSE(travado(g, 0) || travado(g, 1) || travado(g, 3));
    escolhe(g, 0, 40); // Aprendizado unlocked and emptied; Aplicação keeps 0, Integração 80
    EXPECT_EQ(g->cValDetPon(), "{40,0,-1,80}");
    EXPECT_FALSE(travado(g, 2));
    // Enfoque goes back to 0 so that the next line starts from a full lock.
    escolhe(g, 0, 0);
    escolhe(g, 0, -1); // the empty choice unlocks and empties as well
    EXPECT_EQ(g->cValDetPon(), "{-1,-1,-1,-1}");
    EXPECT_FALSE(travado(g, 1) || travado(g, 2) || travado(g, 3));
}

// Item 2.1 uses three factors, and the first one at 0 locks the other two.
TEST_F(NiveisTest, ResultsItemLocks) {
    GETPONPERCMACFAT* g = niveis("2.1", "");
    ASSERT_TRUE(g);
    ASSERT_EQ(g->aoCbxPerc.size(), 3u);
    EXPECT_EQ(g->aoSayMacFat[1]->cTexto(), "Melhoria");
    escolhe(g, 0, 0);
    EXPECT_EQ(g->cValDetPon(), "{0,0,0}");
    EXPECT_TRUE(travado(g, 1) && travado(g, 2));
    escolhe(g, 0, 40);
    escolhe(g, 1, 60);
    escolhe(g, 2, 60);
    // 40, 60 and 60 give 50, not their mean of 53.3.
    EXPECT_EQ(g->nValPerc(), 50);
}

// Stored details are read back into the combos, and malformed ones still open an editor.
TEST_F(NiveisTest, StoredDetailsReopen) {
    // A stored 0 keeps its targets locked when they still hold 0, and OK gives the same detail.
    GETPONPERCMACFAT* g = niveis("1.1", "{0,0,0,0}");
    ASSERT_TRUE(g);
    EXPECT_TRUE(travado(g, 1) && travado(g, 2) && travado(g, 3));
    EXPECT_EQ(g->cValDetPon(), "{0,0,0,0}");
    EXPECT_EQ(g->oSayPerc->cTexto(), "Percentual resultante:   0%");
    // A level that is not a choice shows the empty choice and stays in the detail.
    g = niveis("1.1", "{50,60,60,60}");
    ASSERT_TRUE(g);
    // 50 is not a multiple of 20, so its combo shows the empty entry.
    EXPECT_EQ(combo(g, 0)->currentText(), "");
    EXPECT_EQ(g->cValDetPon(), "{50,60,60,60}");
    EXPECT_EQ(g->nValPerc(), 60); // 50, raised by 10: three levels above it
    // Malformed text, a non-list, and a list too short for four factors all open an editor with no
    // percentage.
    for (const char* detail : {"{{1},.T.,\"x\"}", "{{{{", "\"x\"", "{60}"}) {
        g = niveis("1.1", detail);
        ASSERT_TRUE(g) << detail;
        EXPECT_EQ(g->nValPerc(), -1) << detail;
    }
    // An empty item code gets no editor at all.
    EXPECT_EQ(pqa.oGetPon(1, dialog(), "", -1, "", 7, 0), nullptr);
}

// --- the results score editor ----------------------------------------------------------------

class EstatRoTest : public NiveisTest {
protected:
    // The total is set on the criterion before the editor is built, because the fields asked
    // depend on it; IEF8x, for example, is not asked at 500.
    GETPONESTATRO* estat(const std::string& detail, int total = 500) {
        crit->total = total;
        d = dialog();
        auto* g = dynamic_cast<GETPONESTATRO*>(re.oGetPon(1, d, "2.1", -1, detail, 7, 0));
        if (g) d->Abre(false);
        return g;
    }
    // at() throws when the code is not asked at the current total.
    static QLineEdit* campo(GETPONESTATRO* g, const std::string& code) {
        return qobject_cast<QLineEdit*>(g->aoGet.at(code)->oC3.data());
    }
    // Selects all, deletes, and then types key by key, so every keystroke passes through the
    // field's own handlers. Empty text leaves the field blank.
    static void digita(GETPONESTATRO* g, const std::string& code, const std::string& text) {
        QLineEdit* e = campo(g, code);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, QString::fromStdString(text));
    }
    // The results system whose editor estat() builds for item 2.1.
    SISPONRE re{crit, nullptr};
};

// The detail written after NewItemThenEveryCount types its counts at 500. Each group holds a
// percentage and a count list, with -1 in the slots not asked at that total.
const char* k500 = R"({{"m",100,{10,6,-1,4,3}},{"j",80,{10,4,-1,5,1,-1,0,-1}},)"
                   R"({"l",60,{8,2,-1,3,0,-1}},{"n",80,{5,2,3,0}}})";

// Every field of the four factor groups is typed in order, switching the shown group as a user
// would.
TEST_F(EstatRoTest, NewItemThenEveryCount) {
    GETPONESTATRO* g = estat("");
    ASSERT_TRUE(g);
    ASSERT_EQ(g->aoGrpFat.size(), 4u);
    for (ROTULO* r : g->aoSayResult)
        EXPECT_EQ(r->cTexto(), "Preencha todos os campos acima para calcular percentual");
    EXPECT_EQ(g->oSayPerc->cTexto(), "Percentual resultante para <item> 2.1: ------");
    EXPECT_EQ(g->oSaySelFat->cTexto(), "Entrar estatísticas de indicadores de:"_w);
    EXPECT_EQ(g->aoBotSelFat[0]->cTexto(), "  Evolução  "_w);
    // The first factor starts selected, and only its group is visible.
    EXPECT_EQ(g->nFatSelecionado, 1u);
    EXPECT_TRUE(g->aoGrpFat[0]->lVisivel());
    EXPECT_FALSE(g->aoGrpFat[1]->lVisivel());
    EXPECT_EQ(g->aoGet.count("IEF8x"), 0u); // not asked at 500
    EXPECT_EQ(g->aoGet.count("IENL"), 1u);
    EXPECT_EQ(g->cValDetPon(), CDETESTATVAZIO());
    EXPECT_LT(d->oC3->width(), 1000);
    EXPECT_LT(d->oC3->height(), 700);

    const std::vector<std::pair<std::string, std::string>> counts{
        {"ISHR", "10"}, {"IEF", "6"},  {"IESHN", "4"}, {"IEEF", "3"}, {"ICN", "10"}, {"ICC", "4"},
        {"IECN", "5"},  {"IECC", "1"}, {"IENL", "0"},  {"IARN", "8"}, {"IARF", "2"}, {"IEARN", "3"},
        {"IEARF", "0"}, {"IEMN", "5"}, {"IEPE", "2"},  {"INMN", "3"}, {"INPE", "0"}};
    for (const auto& [code, text] : counts) {
        // Before the first code of each later group, that group is shown, so the field typed into
        // is on screen.
        if (code == "ICN") g->SelFat(2);
        if (code == "IARN") g->SelFat(3);
        if (code == "IEMN") g->SelFat(4);
        digita(g, code, text);
    }
    EXPECT_TRUE(g->aoGrpFat[3]->lVisivel());
    EXPECT_FALSE(g->aoGrpFat[0]->lVisivel());
    EXPECT_EQ(g->aoSayResult[0]->cTexto(), "Percentual resultante para Evolução: 100%"_w);
    // 100, 80, 60 and 80 average to 80, which the item line shows with one decimal.
    EXPECT_EQ(g->oSayPerc->cTexto(), "Percentual resultante para <item> 2.1:  80.0%");
    EXPECT_EQ(g->nValPerc(), 80);
    EXPECT_EQ(g->cValDetPon(), k500);
    EXPECT_EQ(re.cTxtPercDet(1, "2.1", g->nValPerc(), g->cValDetPon()),
              "80% (100%, 80%, 60%, 80%)");
}

// A stored detail reads back unchanged, and editing one factor changes only that factor's result.
TEST_F(EstatRoTest, StoredDetailRoundTripsAndEditsStayLocal) {
    GETPONESTATRO* g = estat(k500);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->cValDetPon(), k500);
    EXPECT_EQ(campo(g, "ISHR")->text().trimmed(), "10");
    const std::string evol = g->aoSayResult[0]->cTexto();
    digita(g, "IENL", "1"); // Competitividade P3 100: 80 still (P1 80, P2 80)
    EXPECT_EQ(g->aoSayResult[0]->cTexto(), evol);
    digita(g, "IECC", "2"); // P2 100
    digita(g, "ICC", "5");  // P1 100
    EXPECT_EQ(g->aoSayResult[1]->cTexto(), "Percentual resultante para Competitividade: 100%");
    // Competitividade now at 100 makes 100, 100, 60 and 80, which average to 85.
    EXPECT_EQ(g->nValPerc(), 85);
    // A warning keeps the shown percentage (of "1", the keystroke before), but the item and
    // the detail count the factor as -1.
    digita(g, "ICC", "12");
    EXPECT_EQ(g->aoSayResult[1]->cTexto(), "Atenção: ICC deve ser menor ou igual a ICN"_w);
    EXPECT_EQ(g->anPercFat[1], 40);
    EXPECT_EQ(g->nValPerc(), -1);
    EXPECT_EQ(g->oSayPerc->cTexto(), "Percentual resultante para <item> 2.1: ------");
    // The typed counts 10 and 12 stay in the detail even though the factor's percentage is -1.
    EXPECT_NE(g->cValDetPon().find(R"({"j",-1,{10,12,)"), std::string::npos);
    // An empty field returns the factor to the fill-in prompt.
    digita(g, "ICC", "");
    EXPECT_EQ(g->aoSayResult[1]->cTexto(),
              "Preencha todos os campos acima para calcular percentual");
}

TEST_F(EstatRoTest, TwoHundredFiftyPointsAndShortLists) {
    GETPONESTATRO* g = estat(R"({{"m",80,{10,4,1,3,1}},{"j",100,{10,3,2,5,2,1}},)"
                             R"({"l",60,{6,3,0,4,1,0}},{"n",80,{5,1}}})",
                             250);
    ASSERT_TRUE(g);
    // Short count lists are padded with -1 to their full length: 8 for j and 4 for n.
    EXPECT_EQ(g->cValDetPon(), R"({{"m",80,{10,4,1,3,1}},{"j",100,{10,3,2,5,2,1,-1,-1}},)"
                               R"({"l",60,{6,3,0,4,1,0}},{"n",80,{5,1,-1,-1}}})");
    // The stored percentages 80, 100, 60 and 80 average to 80.
    EXPECT_EQ(g->nValPerc(), 80);
    EXPECT_EQ(g->aoGet.count("INMN"), 0u);
    // A count kept from another points total stays in the detail.
    g = estat(k500, 250);
    ASSERT_TRUE(g);
    // Read at 250, j keeps the counts stored at 500 but its percentage becomes -1.
    EXPECT_NE(g->cValDetPon().find(R"({"j",-1,{10,4,-1,5,1,-1,0,-1}})"), std::string::npos);
}

// Whatever the detail's shape, the editor writes back four groups with the list lengths for 500
// and no percentage.
TEST_F(EstatRoTest, ForeignDetailsNeverMisalign) {
    for (const char* detail :
         {R"({{"m",100,{10,6,-1,4,3}}})", R"({{"m",100,{"abc",5000,{1},2.5,3}}})",
          R"({{"j",80,{1,2,3,4,5,6,7,8,9,10,11}}})", "{{{{", "\"x\"", "{1,2,3}"}) {
        GETPONESTATRO* g = estat(detail);
        ASSERT_TRUE(g) << detail;
        EXPECT_EQ(g->aoGrpFat.size(), 4u) << detail;
        const Value back = UVALOREXP(g->cValDetPon());
        ASSERT_EQ(back.size(), 4u) << detail;
        // Value indices start at 1 here: at(1) is the first group, with 5 counts, and at(2) is the
        // second, with 8. Index 3 is each group's count list.
        EXPECT_EQ(back.at(1).at(3).size(), 5u);
        EXPECT_EQ(back.at(2).at(3).size(), 8u);
        EXPECT_EQ(g->nValPerc(), -1) << detail;
    }
}

// At 750 points factor n has no rules, so its line reports an error instead of a percentage.
TEST_F(EstatRoTest, MissingRulesAtSomeTotals) {
    GETPONESTATRO* g = estat(R"({{"n",-1,{5,1,0,0}}})", 750);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->aoSayResult[3]->cTexto(), "ERRO - Faltam regras");
}

// --- the factor boxes ---------------------------------------------------------------------

class CaixasTest : public NiveisTest {
protected:
    // Creates the boxes for the given system with a callback that maps an item code to the pair
    // (1, criterion type), then opens the dialog.
    GETFATORESCKB* caixas(SISPON* s) {
        d = dialog();
        auto* g = (new GETFATORESCKB)->Cria(d, s, [this](const std::string& code) {
            return std::pair<int, int>{1, crit->nTipoCrit(code)};
        });
        d->Abre(false);
        return g;
    }
    // Only the first nAtivos boxes are active, so only their captions are collected.
    static std::vector<std::string> legendas(GETFATORESCKB* g) {
        std::vector<std::string> out;
        for (int i = 0; i < g->nAtivos; ++i)
            out.push_back(g->aoCkbFator[static_cast<std::size_t>(i)]->cTexto());
        return out;
    }
    // Clicks at (4,4), inside the box, so that the tick goes through the widget like a user's
    // click.
    static void marca(GETFATORESCKB* g, std::size_t i) {
        QTest::mouseClick(g->aoCkbFator.at(i)->oC3.data(), Qt::LeftButton, {}, QPoint(4, 4));
    }
};

// The results system builds 14 boxes, and which ones are active depends on the item code.
TEST_F(CaixasTest, BoxesFollowTheItemType) {
    SISPONRE re(crit, nullptr);
    GETFATORESCKB* g = caixas(&re);
    ASSERT_EQ(g->aoCkbFator.size(), 14u);
    // With no code and no stored attributes, no box is active.
    g->Atualiza("", std::nullopt);
    EXPECT_EQ(g->nAtivos, 0);
    EXPECT_EQ(g->nAparencia, 3);
    EXPECT_EQ(g->cValAtrib(), "");
    g->Atualiza("1.1a", std::string("AH"));
    EXPECT_EQ(legendas(g),
              (std::vector<std::string>{"Adeq", "Proa", "Agil", "Padr", "Abrg", "Ctrl", "Aperf",
                                        "MeIm", "Exem", "IntR", "CoAr", "CoPI", "Coer", "CoerG"}));
    EXPECT_EQ(g->nAparencia, 4);
    EXPECT_EQ(g->cValAtrib(), "A"); // "H" ticks nothing and is dropped
    EXPECT_EQ(g->aoCkbFator[6]->cToolTip(),
              "Falta de Aperfeiçoamento recente -- Avaliar se ligou falta de Melhoria recente"_w);
    // the second line starts below the first box
    EXPECT_EQ(g->aoCkbFator[7]->nRegraX, POS_ESQUERDA);
    // Box 3 is ticked by hand; its letter follows the stored "A" in the value.
    marca(g, 3);
    g->Atualiza("1.1b", std::nullopt); // same plan and type: ticks kept
    EXPECT_EQ(g->cValAtrib(), "A$");
    // A results item leaves only four boxes active and drops the earlier ticks.
    g->Atualiza("2.1a", std::nullopt);
    EXPECT_EQ(legendas(g), (std::vector<std::string>{"Evol", "Comp", "Cprm", "Potn"}));
    EXPECT_EQ(g->cValAtrib(), "");
    EXPECT_FALSE(g->aoCkbFator[4]->lVisivel());
}

// Ticks come out in table order whatever the click order, and each system has its own box count.
TEST_F(CaixasTest, TableOrderAndOtherSystems) {
    SISPONCCE cce(crit, nullptr);
    GETFATORESCKB* g = caixas(&cce);
    ASSERT_EQ(g->aoCkbFator.size(), 12u);
    g->Atualiza("1.1a", std::string());
    marca(g, 5); // Controle
    marca(g, 0); // Adequação
    // Controle was clicked before Adequação, yet Adequação's letter comes first.
    EXPECT_EQ(g->cValAtrib(), "AJ");
    SISPONPQA p(crit, nullptr, 2);
    g = caixas(&p);
    ASSERT_EQ(g->aoCkbFator.size(), 9u);
    // All nine stored codes are valid for this system, so all nine boxes are ticked.
    g->Atualiza("1.1a", std::string("ACFGDWYQS"));
    EXPECT_EQ(g->nAtivos, 9);
    EXPECT_EQ(g->cValAtrib(), "ACFGDWYQS");
    EXPECT_EQ(g->aoCkbFator[5]->nRegraY, POS_ABAIXO); // 5 on the first line, 4 on the second
    g->Atualiza("2.1a", std::nullopt);
    EXPECT_EQ(legendas(g), (std::vector<std::string>{"Rele", "Tend", "Níve"_w}));
}

} // namespace
} // namespace vorlap::test
