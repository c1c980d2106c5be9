// Check and choice buttons of the record forms: sizes, the mouse protocol, values and
// actions, the space bar, and the choice button's popup list.
#include "tabformfix.h"
#include "toolkit/popup.h"
#include "toolkit/tabformbotoes.h"

#include <QApplication>
#include <QListWidget>

using namespace vorlap;
using namespace vorlap::test;

namespace {

using Buttons = PageTest;

TEST_F(Buttons, CheckButtonSizes) {
    auto* row = new Linha(page);
    auto* a = (new TABFORMBOTAOCHECK)->Cria(false, "abc", {}, TAM_AUTO, row, true, false);
    auto* b = (new TABFORMBOTAOCHECK)->Cria(false, "abc", {}, -2, row, false, false);
    b->InfoPos(POS_DEPOIS, a, 0, POS_TOPO, row, 0);
    page->AdicionaRegistro(row);
    EXPECT_EQ(a->nLargMin, 21 + 8 + 13 + 1);
    EXPECT_EQ(a->nAlt, 13 + 8);
    EXPECT_EQ(b->nLargMin, 26 + 4 + 13 + 1);
    EXPECT_EQ(b->nAlt, 13 + 4);
}

TEST_F(Buttons, CheckButtonFollowsThePressAndTogglesOnARelease) {
    std::vector<bool> actions;
    auto* row = new Linha(page);
    auto* c =
        (new TABFORMBOTAOCHECK)
            ->Cria(
                false, "V V", [&](bool v) { actions.push_back(v); }, TAM_AUTO, row, true, true);
    page->AdicionaRegistro(row);
    EXPECT_EQ(c->nEstado, 0);
    const QPoint in(10, 10), out(10, 100);
    page->TrataMoveMouse(in.x(), in.y(), 0);
    EXPECT_EQ(page->oCampoMouse, c);
    EXPECT_EQ(c->nEstado, 1); // hovered
    page->TrataPressEsq(in.x(), in.y(), 1);
    EXPECT_EQ(c->nEstado, 2);
    EXPECT_TRUE(page->lCapturado);
    page->TrataMoveMouse(out.x(), out.y(), 1);
    EXPECT_EQ(c->nEstado, 0); // dragged off: unpressed
    page->TrataMoveMouse(in.x(), in.y(), 1);
    EXPECT_EQ(c->nEstado, 2); // back: pressed again
    page->TrataSoltaEsq(in.x(), in.y(), 0);
    EXPECT_FALSE(page->lCapturado);
    EXPECT_TRUE(c->lValor());
    EXPECT_EQ(actions, std::vector<bool>{true});
    // A release outside after a press does nothing.
    page->TrataPressEsq(in.x(), in.y(), 1);
    page->TrataSoltaEsq(out.x(), out.y(), 0);
    EXPECT_TRUE(c->lValor());
    // The program's value: no action when asked, none for the same value.
    c->lValor(false, true);
    c->lValor(false);
    EXPECT_EQ(actions, std::vector<bool>{true});
    // The space bar toggles with the action.
    ASSERT_EQ(page->oCampoFoco, c);
    key(Qt::Key_Space, " ");
    EXPECT_EQ(actions, (std::vector<bool>{true, true}));
}

TEST_F(Buttons, ButtonsInADisabledGroupTakeTheFocusButNoPress) {
    auto* row = new Linha(page);
    auto* g = (new TABFORMGRUPO)->Cria(row, TAM_AUTO);
    auto* c = (new TABFORMBOTAOCHECK)->Cria(false, "x", {}, TAM_AUTO, g, true, false);
    page->AdicionaRegistro(row);
    g->Habilita(false);
    EXPECT_FALSE(c->lHabilitado());
    EXPECT_TRUE(c->lHabilitado(true));
    EXPECT_TRUE(c->lAceitaFoco());
    QTest::mouseClick(w(), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_FALSE(c->lValor());
    EXPECT_EQ(c->nEstado, 1);
}

TEST_F(Buttons, ChoiceSelectsOfferedValuesOrTheFirst) {
    std::vector<Value> actions;
    auto* row = new Linha(page);
    auto* b =
        (new TABFORMBOTAOCOMBO)
            ->Cria(
                Value(9), {"", "um", "dois"}, {Value(0), Value(1), Value(2)}, {"", "primeiro", ""},
                [&](const Value& v) { actions.push_back(v); }, TAM_AUTO, row, true, false);
    page->AdicionaRegistro(row);
    // 9 is not offered: the first option.
    EXPECT_EQ(b->nIndiceValor(), 1);
    EXPECT_EQ(b->uValor(), Value(0));
    // Widest option text ("dois", 28) + margins + arrow area.
    EXPECT_EQ(b->nLargMin, 28 + 8 + 8);
    b->uValor(Value(0));
    EXPECT_TRUE(actions.empty());
    b->uValor(Value(2));
    EXPECT_EQ(b->nIndiceValor(), 3);
    EXPECT_EQ(actions, std::vector<Value>{Value(2)});
    b->uValor(Value("x"));
    EXPECT_EQ(b->uValor(), Value(0));
    EXPECT_EQ(actions.back(), Value(0));
    actions.clear();
    // New options keep the value when still offered, else take the first.
    b->NovasOpcoes({"a", "b"}, {Value(5), Value(0)}, {}, std::nullopt, true);
    EXPECT_EQ(b->nIndiceValor(), 2);
    EXPECT_EQ(b->uValor(), Value(0));
    b->NovasOpcoes({"c"}, {Value(7)}, {});
    EXPECT_EQ(b->uValor(), Value(7));
    EXPECT_EQ(actions, std::vector<Value>{Value(7)});
    // A stale selection is repaired even by the same value.
    b->auValOpcoes = {Value(3), Value(7)};
    b->uValor(Value(7));
    EXPECT_EQ(b->nIndiceValor(), 2);
}

TEST_F(Buttons, ChoiceOpensItsListOnceAndChoosesThroughIt) {
    std::vector<Value> actions;
    auto* row = new Linha(page);
    auto* b = (new TABFORMBOTAOCOMBO)
                  ->Cria(
                      Value(1), {"", "um", "dois"}, {Value(0), Value(1), Value(2)},
                      {"nada", "primeiro", ""}, [&](const Value& v) { actions.push_back(v); },
                      TAM_AUTO, row, true, false);
    page->AdicionaRegistro(row);
    ASSERT_TRUE(page->lPassaFocoCampo(b));
    key(Qt::Key_Space, " ");
    ASSERT_TRUE(b->oLista);
    QPointer<LISTAPOPUP> list = b->oLista;
    key(Qt::Key_Space, " "); // open already: nothing
    EXPECT_EQ(b->oLista, list);
    QListWidget* box = list->oC3lista;
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(fromQString(box->item(0)->text()), "... - nada");
    EXPECT_EQ(fromQString(box->item(1)->text()), "um - primeiro");
    EXPECT_EQ(fromQString(box->item(2)->text()), "dois");
    EXPECT_EQ(box->currentRow(), 1);
    box->setCurrentRow(2);
    list->TrataTecla(13);
    EXPECT_EQ(b->uValor(), Value(2));
    EXPECT_EQ(actions, std::vector<Value>{Value(2)});
    EXPECT_EQ(b->oLista, nullptr);
    QApplication::processEvents();
    // A click released inside opens it again; ending the row ends the list, and a late
    // choice of the ended button changes nothing.
    QTest::mouseClick(w(), Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_TRUE(b->oLista);
    list = b->oLista;
    auto late = list->bSelOpcao;
    page->ExcluiRegistro(row);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());
    late(1);
    EXPECT_EQ(actions.size(), 1u);
}

} // namespace
