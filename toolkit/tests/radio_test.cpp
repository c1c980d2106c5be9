// Radio rings, radio menus, group boxes and frames.
#include "testsupport/toolkit/guifix.h"
#include "toolkit/controles.h"
#include "toolkit/radio.h"

#include <QFrame>
#include <QRadioButton>

using namespace vorlap;
using namespace vorlap::test;

namespace {

struct Radio : GuiTest {
    Value var = 2;
    std::vector<Value> changes;
    CAIXADIALOGO* d = nullptr;
    RADIOMENU* menu = nullptr;

    void SetUp() override {
        d = dialog();
        menu = (new RADIOMENU)
                   ->Cria(
                       {"um", "dois", "tres"}, {1, 2, 3}, vinculo(var),
                       [this](const Array& a) {
                           changes.push_back(a.at(0));
                           return Value();
                       },
                       TAM_AUTO, TAM_AUTO, true, 0, 0, d);
    }
    BOTAORADIO* button(std::size_t i) { return menu->oRadPrimeiro->anel().at(i); }
    static bool checked(BOTAORADIO* b) { return b->lChecado(); }
};

} // namespace

TEST_F(Radio, RingKeepsCreationOrder) {
    const auto ring = menu->oRadPrimeiro->anel();
    ASSERT_EQ(ring.size(), 3u);
    EXPECT_EQ(ring[0]->cTexto(), "um");
    EXPECT_EQ(ring[1]->cTexto(), "dois");
    EXPECT_EQ(ring[2]->cTexto(), "tres");
    EXPECT_EQ(ring[2]->oColega, ring[0]);
    EXPECT_TRUE(checked(ring[1]));
    EXPECT_FALSE(checked(ring[0]));
    EXPECT_EQ(ring[1], ring[0]->oColegaMarcado());
}

TEST_F(Radio, PickingWritesTheVariableOnce) {
    static_cast<QRadioButton*>(button(0)->oC3.data())->click();
    EXPECT_EQ(var, Value(1));
    EXPECT_EQ(changes, (std::vector<Value>{1}));
    EXPECT_TRUE(checked(button(0)));
    EXPECT_FALSE(checked(button(1)));
    // The marked button again: nothing written, nothing run, the mark stays.
    static_cast<QRadioButton*>(button(0)->oC3.data())->click();
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_TRUE(checked(button(0)));
}

TEST_F(Radio, ProgrammaticChoiceActsLikeTheUsers) {
    EXPECT_EQ(menu->uValor(3), Value(3));
    EXPECT_EQ(changes, (std::vector<Value>{3}));
    EXPECT_TRUE(checked(button(2)));
    EXPECT_EQ(menu->uValor(9), Value(3)); // no option has it: nothing changes
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(Radio, MarkMovesWhenTheMarkedValueIsDisabled) {
    menu->HabilitaValores({2}, false);
    EXPECT_FALSE(button(1)->lHabilitado());
    EXPECT_EQ(var, Value(1)); // first enabled and visible, counted from the receiver
    EXPECT_EQ(changes, (std::vector<Value>{1}));
    EXPECT_TRUE(checked(button(0)));
    // Counted from the receiver: asked of the third button, the third one takes it.
    button(2)->HabilitaValores({1}, false);
    EXPECT_EQ(var, Value(3));
    // Disabling all leaves the variable alone.
    menu->HabilitaValores({1, 2, 3}, false);
    EXPECT_EQ(var, Value(3));
    // Enabling 1 only, the others off.
    menu->HabilitaValores({1}, true, true);
    EXPECT_TRUE(button(0)->lHabilitado());
    EXPECT_FALSE(button(2)->lHabilitado());
    EXPECT_EQ(var, Value(1));
}

TEST_F(Radio, MarkMovesWhenTheMarkedValueIsHidden) {
    button(0)->Esconde();
    menu->ExibeValores({2}, false);
    EXPECT_EQ(var, Value(3)); // button 1 is hidden by its own flag
}

TEST_F(Radio, ContainerStateDoesNotCountForTheMark) {
    d->Desabilita();
    menu->HabilitaValores({1}, false);
    EXPECT_EQ(var, Value(2)); // the marked one is still enabled by its own flag
}

TEST_F(Radio, NewTexts) {
    menu->TrocaTextos({3, 1}, {"TRES", "UM"});
    EXPECT_EQ(button(0)->cTexto(), "UM");
    EXPECT_EQ(button(1)->cTexto(), "dois");
    EXPECT_EQ(button(2)->cTexto(), "TRES");
}

TEST_F(Radio, SizesAndLayoutOfAVerticalMenu) {
    auto* r = (new BOTAORADIO)->Cria("abc", 1, vinculo(var), -10, TAM_AUTO, d);
    r->CalcTamMin();
    EXPECT_EQ(r->nLargMin, 17 + 10 * 13 + 3);
    // At least what the style draws around a line of the caption.
    EXPECT_EQ(r->nAltMin, 20);
    auto* tiny = (new BOTAORADIO)->Cria("a", 1, vinculo(var), TAM_AUTO, -0.5, d);
    tiny->CalcTamMin();
    EXPECT_EQ(tiny->nAltMin, 20);
    menu->CalcTamMin();
    EXPECT_EQ(button(0)->nLargMin, 45); // the style's indicator and margins around "um"
    EXPECT_EQ(menu->nLargMin, 52);      // exactly as large as its buttons
    EXPECT_EQ(menu->nAltMin, 3 * 20);
    menu->PosTam(10, 20, menu->nLarg, menu->nAlt);
    EXPECT_EQ(button(2)->nY, 40);
    // Its buttons lie on the enclosing window, offset by the menu's place.
    EXPECT_EQ(button(2)->oC3->geometry().topLeft(), QPoint(10, 60));
}

TEST_F(Radio, HorizontalMenuPutsOptionsSideBySide) {
    Value h = 1;
    auto* m = (new RADIOMENU)
                  ->Cria({"ab", "cd"}, {1, 2}, vinculo(h), {}, TAM_AUTO, TAM_AUTO, false, 8, 0, d);
    m->CalcTamMin();
    m->PosTam(0, 0, 0, 0);
    const auto ring = m->oRadPrimeiro->anel();
    // Each option as wide as the style draws it (40 for "ab" and "cd").
    EXPECT_EQ(ring[1]->nX, 40 + 8);
    EXPECT_EQ(ring[1]->nY, 0);
    EXPECT_EQ(m->nLargMin, 40 + 8 + 40);
}

TEST_F(Radio, FocusGoesToTheMarkedButton) {
    d->Abre(false);
    QApplication::setActiveWindow(d->oC3);
    menu->RecebeFoco();
    EXPECT_TRUE(button(1)->oC3->hasFocus());
    d->Fim();
}

namespace {
using Groups = GuiTest;
}

TEST_F(Groups, GroupBoxSizesAndOffsets) {
    auto* d = dialog();
    auto* g = (new CAIXAGRUPO)->Cria("Titulo longo", TAM_MINIMIZA, TAM_AUTO, d);
    g->InfoPos(POS_ESQUERDA, d, 0, POS_TOPO, d, 0);
    auto* f = new Folha(g, 10, 10);
    f->InfoPos(POS_ESQUERDA, g, 0, POS_TOPO, g, 0);
    auto* b = (new CAIXAGRUPO)->Cria("x", TAM_MINIMIZA, TAM_AUTO, d);
    b->InfoPos(POS_ESQUERDA, d, 0, POS_ABAIXO, g, 4);
    auto* inside = (new ROTULO)->Cria("abc", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, b);
    inside->InfoPos(POS_ESQUERDA, b, 0, POS_TOPO, b, 0);
    d->Abre(false);
    EXPECT_EQ(g->nAltTexto, 13);
    EXPECT_EQ(g->nLargMin, 12 * 7 + 18);
    EXPECT_EQ(g->nAltMin, 2 + 13 + 2 + 10 + 2); // caption line, 2 below it, borders, child
    EXPECT_EQ(g->oC3->geometry().topLeft(), QPoint(2, 2));
    // The child stands 4 pixels right of the box's left edge and nAltTexto + 2 below its top.
    EXPECT_EQ(inside->oC3->geometry().left() - b->oC3->geometry().left(), 4);
    EXPECT_EQ(inside->oC3->geometry().top() - b->oC3->geometry().top(), 13 + 2);
    EXPECT_EQ(inside->oC3->parentWidget(), d->oC3.data()); // a sibling on the window
    d->Fim();
}

TEST_F(Groups, FramePlacesChildrenInsideItsBevel) {
    auto* d = dialog();
    auto* m = (new MOLDURA)->Cria(1, TAM_MINIMIZA, TAM_AUTO, 3, TAM_AUTO, d);
    EXPECT_EQ(m->nEspessura, 2);
    EXPECT_EQ(m->nDxBorda, 3);
    EXPECT_EQ(m->nDyBorda, 2); // the parent's
    // A radio button given 20 x 10 pixels takes what the style draws around its caption,
    // 33 x 20.
    auto* f = (new BOTAORADIO)->Cria("a", 1, {}, 20, 10, m);
    f->InfoPos(POS_ESQUERDA, m, 0, POS_TOPO, m, 0);
    d->Abre(false);
    EXPECT_EQ(m->nLargMin, 4 + 3 + 33 + 3);
    EXPECT_EQ(m->nAltMin, 4 + 2 + 20 + 2);
    EXPECT_EQ(f->oC3->parentWidget(), m->oC3.data());
    EXPECT_EQ(f->oC3->geometry().topLeft(), QPoint(2 + 3, 2 + 2));
    d->Fim();
}

TEST_F(Groups, OnlyThinFramesRise) {
    auto* d = dialog();
    struct Case {
        int appearance, raised, lowered, thickness;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 1, 1, 2}, Case{2, 2, 2, 2}, Case{3, 4, 3, 1},
                          Case{4, 4, 3, 1}}) {
        auto* m = (new MOLDURA)->Cria(c.appearance, TAM_MINIMIZA, TAM_AUTO, 2, 2, d);
        EXPECT_EQ(m->nEspessura, c.thickness) << c.appearance;
        m->Levanta();
        EXPECT_EQ(m->nAparencia, c.raised) << c.appearance;
        m->Levanta(false);
        EXPECT_EQ(m->nAparencia, c.lowered) << c.appearance;
    }
}

TEST_F(Groups, DisablingAFrameReachesItsChildren) {
    auto* d = dialog();
    auto* m = (new MOLDURA)->Cria(3, TAM_MINIMIZA, TAM_AUTO, 2, 2, d);
    Value v = 1;
    auto* menu = (new RADIOMENU)
                     ->Cria({"a", "b"}, {1, 2}, vinculo(v), {}, TAM_AUTO, TAM_AUTO, true, 0, 0, m);
    m->Desabilita();
    EXPECT_FALSE(menu->oRadPrimeiro->oC3->isEnabled());
    EXPECT_TRUE(menu->oRadPrimeiro->lHabilitado(true));
    m->Habilita();
    EXPECT_TRUE(menu->oRadPrimeiro->oC3->isEnabled());
    EXPECT_TRUE(m->lFim());
    EXPECT_TRUE(menu->oRadPrimeiro->lFinalizado);
}
