// Drop-down buttons: the bound value and its change block, new options, minimum sizes, the
// press-drag-release protocol that opens the list only on a release inside, and the painted
// arrow and frame.
#include "support/text1252.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/combo.h"
#include "toolkit/controles.h"
#include "toolkit/popup.h"

#include <QApplication>
#include <QTest>

using namespace vorlap;
using namespace vorlap::test;

namespace {

// The fixture binds var and has three options with texts Forte, empty and Oportunidade, values 1
// to 3, and descriptions empty, empty and OM. The change block records the first element it
// receives, or an empty Value if it receives none.
struct Combo : GuiTest {
    Value var;
    std::vector<Value> changes;
    BOTAOCOMBO* combo(CONTINENTE* parent, Value initial, bool focus = true, bool flat = false) {
        var = std::move(initial);
        return (new BOTAOCOMBO)
            ->Cria(
                vinculo(var), {"Forte", "", "Oportunidade"}, Array{1, 2, 3}, {"", "", "OM"},
                [this](const Array& a) {
                    changes.push_back(a.empty() ? Value() : a[0]);
                    return Value();
                },
                TAM_AUTO, TAM_AUTO, parent, focus, flat);
    }
    // Chooses a line of the open list by keys.
    static void choose(LISTAPOPUP* list, int line) {
        ASSERT_NE(list, nullptr);
        // List rows are 0-based while the lines here are 1-based. processEvents lets the chosen
        // entry close the list.
        list->oC3lista->setCurrentRow(line - 1);
        QTest::keyClick(list->oC3lista.data(), Qt::Key_Return);
        QApplication::processEvents();
    }
};

} // namespace

// A bound value of 9 is not among 1 to 3, so the first option is taken. var is rewritten to 1
// without running the change block. An option with empty text shows as "...".
TEST_F(Combo, ValueNotAmongTheOptionsBecomesTheFirstSilently) {
    auto* c = combo(dialog(), Value(9));
    EXPECT_EQ(c->nIndiceValor(), 1);
    EXPECT_EQ(var, Value(1));
    EXPECT_EQ(c->cTextoSel(), "Forte");
    EXPECT_TRUE(changes.empty());
    auto* d = combo(dialog(), Value(2));
    EXPECT_EQ(d->nIndiceValor(), 2);
    EXPECT_EQ(d->cTextoSel(), "..."); // an empty option text
}

TEST_F(Combo, ChoosingAnotherOptionRunsTheChangeBlockOnce) {
    auto* dlg = dialog();
    auto* c = combo(dlg, Value(1));
    dlg->Abre(false);
    c->AtivaLista();
    LISTAPOPUP* list = c->oLista;
    ASSERT_NE(list, nullptr);
    // List entries are built from the option texts, and an option with a description appears as
    // "text - description".
    EXPECT_EQ(list->oC3lista->item(1)->text(), "...");
    EXPECT_EQ(list->oC3lista->item(2)->text(), "Oportunidade - OM");
    c->AtivaLista(); // a list already open: nothing
    EXPECT_EQ(c->oLista, list);
    // Choosing the option already selected closes the list and clears oLista but reports no
    // change. Choosing option 3 runs the block exactly once with value 3.
    choose(list, 1);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(c->oLista, nullptr);
    c->AtivaLista();
    choose(c->oLista, 3);
    EXPECT_EQ(changes, std::vector<Value>{Value(3)});
    EXPECT_EQ(var, Value(3));
    EXPECT_EQ(c->nIndiceValor(), 3);
}

// The first new option list lacks 3, so the first value is chosen and reported. The second call
// names "d" and is silent, so d is selected without running the block. Setting the same value
// again does nothing.
TEST_F(Combo, NewOptionsWithoutTheValueSelectTheFirstUnlessSilent) {
    auto* c = combo(dialog(), Value(3));
    c->NovasOpcoes({"A", "B"}, Array{"a", "b"}, {});
    EXPECT_EQ(var, Value("a"));
    EXPECT_EQ(changes, std::vector<Value>{Value("a")});
    c->NovasOpcoes({"C", "D"}, Array{"c", "d"}, {}, Value("d"), true);
    EXPECT_EQ(var, Value("d"));
    EXPECT_EQ(c->nIndiceValor(), 2);
    EXPECT_EQ(changes.size(), 1u);
    c->uValor(Value("d")); // the same value: nothing
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(Combo, MinimumSizesFollowTheRules) {
    auto* d = dialog();
    auto* focus = combo(d, Value(1), true);
    focus->CalcTamMin();
    // The expected sums show the margin: 4 on each side with focus, 2 without. The arrow takes 8
    // more. The width is 12 characters by default.
    EXPECT_EQ(focus->nLargMin, 12 * kCharW + 2 * 4 + 8);
    EXPECT_EQ(focus->nAltMin, kLineH + 2 * 4);
    auto* rule = combo(d, Value(1), false);
    // A negative width rule of -2.5 gives 2.5 line heights of text width. A positive height rule
    // of 30 is taken as the height itself.
    rule->nRegraLargMin = -2.5;
    rule->nRegraAltMin = 30;
    rule->CalcTamMin();
    EXPECT_EQ(rule->nLargMin, static_cast<int>(2.5 * kLineH) + 2 * 2 + 8);
    EXPECT_EQ(rule->nAltMin, 30);
    auto* arrow = (new COLEGACOMBO)->Cria({}, {}, {}, TAM_AUTO, TAM_AUTO, d, false, false);
    arrow->CalcTamMin();
    // The arrow on its own is 5 wide plus its 2-pixel margins, and a line height plus 8 tall.
    EXPECT_EQ(arrow->nLargMin, 5 + 2 * 2);
    EXPECT_EQ(arrow->nAltMin, kLineH + 8);
}

// This is a flat combo without focus. Unlike the bitmap button, dragging out of it while pressed
// returns it to state 0. Only a release after dragging back in opens the list, and opening the
// list resets the state to 0.
TEST_F(Combo, OnlyAReleaseInsideOpensTheList) {
    auto* dlg = dialog();
    auto* c = combo(dlg, Value(1), false, true);
    dlg->Abre(false);
    ASSERT_EQ(c->nEstado, 0);
    c->CliqEsq(5, 5);
    EXPECT_EQ(c->nEstado, 2);
    c->MoveMouse(-3, 5); // dragged out
    EXPECT_EQ(c->nEstado, 0);
    c->SoltaEsq(-3, 5);
    EXPECT_EQ(c->oLista, nullptr);
    c->CliqEsq(5, 5);
    c->MoveMouse(c->nLarg + 1, 5);
    c->MoveMouse(5, 5); // back in
    EXPECT_EQ(c->nEstado, 2);
    c->SoltaEsq(5, 5);
    EXPECT_NE(c->oLista, nullptr);
    EXPECT_EQ(c->nEstado, 0);
    c->oLista->DisparaFim();
    QApplication::processEvents();
    // Hot tracking raises the flat button; leaving restores it.
    c->MoveMouse(5, 5);
    EXPECT_EQ(c->nEstado, 1);
    c->SaiMouse();
    EXPECT_EQ(c->nEstado, 0);
}

TEST_F(Combo, RealPressAndReleaseOnTheAdapterOpenTheList) {
    auto* dlg = dialog();
    auto* c = combo(dlg, Value(1));
    dlg->Abre(false);
    QTest::mouseClick(c->oC3.data(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_NE(c->oLista, nullptr);
    // The list opens below the button, as wide as it at least.
    const QPoint origin = c->oC3->mapToGlobal(QPoint(0, 0));
    // The list's top-left corner is at the button's global origin moved down by the button's
    // height.
    EXPECT_EQ(c->oLista->oC3form->x(), origin.x());
    EXPECT_EQ(c->oLista->oC3form->y(), origin.y() + c->nAlt);
    EXPECT_GE(c->oLista->oC3form->width(), c->nLarg);
    // Ending the combo first ends its open list, which clears oLista.
    c->Fim(); // ends its open list first
    EXPECT_EQ(c->oLista, nullptr);
    QApplication::processEvents();
}

TEST_F(Combo, ArrowButtonHandsTheChosenSuggestionToItsBlock) {
    auto* dlg = dialog();
    std::vector<Value> got;
    int asked = 0;
    // This arrow has a choice block and a suggestion provider. A space key opens its list.
    auto* a = (new COLEGACOMBO)
                  ->Cria(
                      [&](const Array& v) {
                          got.push_back(v.at(0));
                          return Value();
                      },
                      [&] {
                          ++asked;
                          return std::vector<std::string>{" ", "Gerente", "Diretor"};
                      },
                      {}, TAM_AUTO, TAM_AUTO, dlg, false, false);
    dlg->Abre(false);
    a->TrataTecla(32);
    ASSERT_NE(a->oLista, nullptr);
    // The blank first suggestion closes the list without calling the block. The provider runs on
    // each opening, so it is asked twice.
    choose(a->oLista, 1); // the blank first entry reports nothing
    EXPECT_TRUE(got.empty());
    a->AtivaLista();
    choose(a->oLista, 3);
    EXPECT_EQ(got, std::vector<Value>{Value("Diretor")});
    EXPECT_EQ(asked, 2); // the suggestions are computed afresh each time
}

// An arrow right after an edit box opens its suggestions under the box: the list's left edge
// at the box's, as wide as the box and the arrow at least, however short the suggestions. An
// arrow standing alone opens them under itself.
TEST_F(Combo, TheArrowBesideAnEditBoxOpensItsListUnderTheBox) {
    auto* dlg = dialog();
    Value text = "";
    auto* box =
        (new CAIXAEDICAO)->Cria(vinculo(text), POS_ESQUERDA, 0, 160, TAM_AUTO, false, false, dlg);
    box->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    auto* beside = (new COLEGACOMBO)
                       ->Cria(
                           {},
                           [] {
                               return std::vector<std::string>{" ", "RH", "TI"};
                           },
                           {}, TAM_AUTO, TAM_AUTO, dlg, false, false);
    beside->InfoPos(POS_DEPOIS, box, 0, POS_CENTRO, box, 0);
    auto* alone = (new COLEGACOMBO)
                      ->Cria(
                          {},
                          [] {
                              return std::vector<std::string>{" ", "RH"};
                          },
                          {}, TAM_AUTO, TAM_AUTO, dlg, false, false);
    alone->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, box, 8);
    dlg->Abre(false);
    beside->AtivaLista();
    ASSERT_NE(beside->oLista, nullptr);
    const QRect list = beside->oLista->oC3form->geometry();
    const QPoint boxAt = box->oC3->mapToGlobal(QPoint(0, 0));
    const QPoint arrowAt = beside->oC3->mapToGlobal(QPoint(0, 0));
    // The list starts at the box's left edge and is at least as wide as the box and arrow
    // together. Its top is at the arrow's bottom.
    EXPECT_EQ(list.x(), boxAt.x());
    EXPECT_GE(list.width(), box->nLarg + beside->nLarg);
    EXPECT_EQ(list.y(), arrowAt.y() + beside->nAlt);
    beside->oLista->DisparaFim();
    alone->AtivaLista();
    ASSERT_NE(alone->oLista, nullptr);
    const QRect own = alone->oLista->oC3form->geometry();
    const QPoint aloneAt = alone->oC3->mapToGlobal(QPoint(0, 0));
    // QRect::right is x plus width minus 1, which is why 1 is taken off the arrow's right edge.
    EXPECT_EQ(own.right(), aloneAt.x() + alone->nLarg - 1); // right-aligned on the arrow
    alone->oLista->DisparaFim();
    QApplication::processEvents();
}

TEST_F(Combo, ArrowIsBlackWhenEnabledAndGreyWhenDisabled) {
    auto* dlg = dialog();
    auto* c = combo(dlg, Value(1), false, false);
    dlg->Abre(false);
    // The arrow's reference point is 7 pixels in from the right and one row above the middle.
    // Pixel (ax+2, ay+2) is its tip and (ax+4, ay) is on its top row, while (ax+5, ay) keeps the
    // face colour.
    const int ax = c->nLarg - 7, ay = c->nAlt / 2 - 1;
    QImage img = c->oC3->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(ax + 2, ay + 2)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(img.pixel(ax + 4, ay)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(img.pixel(ax + 5, ay)), QColor(240, 240, 240)); // the line's end left out
    // The raised frame is light at the top-left corner and shadow grey at the bottom-right. When
    // disabled, the arrow turns grey and the corner keeps the face colour because the frame is not
    // drawn.
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(255, 255, 255));       // raised: light top-left
    EXPECT_EQ(QColor(img.pixel(c->nLarg - 1, c->nAlt - 1)), QColor(160, 160, 160));
    c->Desabilita();
    img = c->oC3->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(ax + 2, ay + 2)), QColor(160, 160, 160));
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(240, 240, 240)); // disabled: no frame
}
