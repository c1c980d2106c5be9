// The layout engine with fixed-size leaves: shares, placements, calculation order, cycle
// warning, group overlap and the minimum-size search.
#include "support/text1252.h"
#include "testsupport/toolkit/fakes.h"

#include <gtest/gtest.h>
#include <memory>

using namespace vorlap;
using namespace vorlap::test;

namespace {

struct Layout : ::testing::Test {
    FixedServices services;
};

} // namespace

TEST_F(Layout, ThreeSharesSplitTenSparePixels) {
    auto box = std::make_unique<Caixa>(nullptr, 100, 50);
    Folha* a = new Folha(box.get(), 10, 10);
    Folha* b = new Folha(box.get(), 10, 10);
    Folha* c = new Folha(box.get(), 10, 10);
    a->InfoTam(3, 1, 0, 0);
    b->InfoTam(3, 2, 0, 0);
    c->InfoTam(3, 3, 0, 0);
    box->CalcTamMin();
    ASSERT_EQ(box->nLargMin, 100);
    box->PosTam(0, 0, 110, 50); // 10 spare pixels
    EXPECT_EQ(a->nLarg, 14);
    EXPECT_EQ(b->nLarg, 13);
    EXPECT_EQ(c->nLarg, 13);
}

TEST_F(Layout, ShareNumberZeroAlwaysGetsTheExtraPixel) {
    auto box = std::make_unique<Caixa>(nullptr, 100, 50);
    Folha* a = new Folha(box.get(), 10, 10);
    a->InfoTam(2, 0, 0, 0);
    box->CalcTamMin();
    box->PosTam(0, 0, 110, 50); // 10 spare, split by 2: 5 with remainder 0
    EXPECT_EQ(a->nLarg, 16);
}

namespace {
// A container whose caption asks for more width than its children's arrangement needs, as a
// group box's or a window's title does.
class ComLegenda : public Caixa {
public:
    explicit ComLegenda(int captionWidth) : legenda_(captionWidth) {}
    void CalcTamMin() override {
        Caixa::CalcTamMin();
        nLargMin = std::max(nLargMin, legenda_);
        nLarg = std::max(nLarg, nLargMin);
    }

private:
    int legenda_;
};
} // namespace

// The room a caption adds beyond the arrangement is spare room like any other: a child that
// takes a share of the spare width reaches the far border, at the least width and wider.
TEST_F(Layout, RoomACaptionAddsGoesToTheSharesToo) {
    auto box = std::make_unique<ComLegenda>(200);
    Folha* stretch = new Folha(box.get(), 50, 10);
    Folha* fixed = new Folha(box.get(), 30, 10);
    stretch->InfoPos(POS_ESQUERDA, box.get(), 0, POS_TOPO, box.get(), 0);
    stretch->InfoTam(1, 1, 0, 0);
    fixed->InfoPos(POS_ESQUERDA, box.get(), 0, POS_ABAIXO, stretch, 4);
    box->CalcTamMin();
    ASSERT_EQ(box->nLargMin, 200);
    for (const int width : {200, 300}) {
        SCOPED_TRACE(width);
        box->PosTam(0, 0, width, box->nAltMin);
        EXPECT_EQ(stretch->nX + stretch->nLarg, width - 2);
        EXPECT_EQ(fixed->nLarg, 30);
    }
}

TEST_F(Layout, EmptyAutoContainerIsElevenByEleven) {
    auto box = std::make_unique<Caixa>(nullptr, TAM_AUTO, TAM_AUTO);
    box->CalcTamMin();
    EXPECT_EQ(box->nLargMin, 11);
    EXPECT_EQ(box->nAltMin, 11);
    EXPECT_EQ(box->nLarg, 11);
    EXPECT_EQ(box->nAlt, 11);
}

TEST_F(Layout, MinimumSizeSearchFindsTheTightestFit) {
    auto box = std::make_unique<Caixa>(nullptr, TAM_MINIMIZA, TAM_AUTO);
    Folha* a = new Folha(box.get(), 50, 20);
    Folha* b = new Folha(box.get(), 30, 40);
    a->InfoPos(POS_ESQUERDA, box.get(), 0, POS_TOPO, box.get(), 0);
    b->InfoPos(POS_DEPOIS, a, 4, POS_TOPO, a, 3);
    box->CalcTamMin();
    EXPECT_EQ(box->nLargMin, 2 + 50 + 4 + 30 + 2);
    EXPECT_EQ(box->nAltMin, 2 + 3 + 40 + 2);
    box->PosTam(0, 0, 0, 0);
    EXPECT_EQ(a->nX, 2);
    EXPECT_EQ(a->nY, 2);
    EXPECT_EQ(b->nX, 56);
    EXPECT_EQ(b->nY, 5);
}

TEST_F(Layout, LayoutTooLargeForTheSearchEndsAt2000) {
    auto box = std::make_unique<Caixa>(nullptr, TAM_MINIMIZA, TAM_AUTO);
    new Folha(box.get(), 2500, 10);
    box->CalcTamMin();
    EXPECT_EQ(box->nLargMin, 2000);
    // Larger than any screen: the developer is told which child keeps it from fitting.
    EXPECT_EQ(
        services.notes->warnings,
        std::vector<std::string>{
            "Continente:CalcTamMin() sem arranjo em 2000 pixels: aoFilho[1] sai da área útil."_w});
}

TEST_F(Layout, GroupsThatStraddleAtAnySizeAreNamedInTheWarning) {
    auto box = std::make_unique<Caixa>(nullptr, TAM_MINIMIZA, TAM_AUTO);
    Folha* a = new Folha(box.get(), 50, 10);
    a->InfoPos(POS_ESQUERDA, box.get(), 0, POS_TOPO, box.get(), 0);
    box->NovoGrupo();
    Folha* b = new Folha(box.get(), 30, 10);
    b->InfoPos(POS_ESQUERDA, a, 10, POS_ABAIXO, a, 2); // always within the group gap of a
    box->CalcTamMin();
    EXPECT_EQ(
        services.notes->warnings,
        std::vector<std::string>{
            "Continente:CalcTamMin() sem arranjo em 2000 pixels: aoFilho[1] encavala aoFilho[2]."});
    // A layout that fits says nothing.
    services.notes->warnings.clear();
    b->InfoPos(POS_ESQUERDA, a, 0, POS_ABAIXO, a, 8);
    box->RecalcTamMin();
    EXPECT_TRUE(services.notes->warnings.empty());
    EXPECT_EQ(box->nAltMin, 2 + 10 + 8 + 10 + 2);
}

struct PlacementCase {
    int rule;
    bool sibling;
    int expectedX;
};

class Placement : public Layout, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, HorizontalRules) {
    const PlacementCase& pc = GetParam();
    // Container 200 wide, 10 unusable, border 3; reference at x 50, 40 wide; child 20 wide.
    auto box = std::make_unique<Caixa>(nullptr, 200, 100);
    box->nLargInutil = 10;
    box->Espacamentos(3, 3);
    Folha* ref = new Folha(box.get(), 40, 10);
    Folha* child = new Folha(box.get(), 20, 10);
    ref->InfoPos(POS_ESQUERDA, box.get(), 47, POS_TOPO, box.get(), 0);
    child->InfoPos(pc.rule, pc.sibling ? static_cast<CONTROLE*>(ref) : box.get(), 5, POS_TOPO,
                   box.get(), 20);
    box->CalcTamMin();
    box->PosTam(0, 0, 200, 100);
    EXPECT_EQ(ref->nX, 50);
    EXPECT_EQ(child->nX, pc.expectedX);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Placement,
    ::testing::Values(PlacementCase{POS_ESQUERDA, false, 8}, // border + offset
                      PlacementCase{POS_DIREITA, false, 200 - 10 - 20 - 5 - 3},
                      PlacementCase{POS_CENTRO, false, (200 - 10 - 20) / 2}, // offset ignored
                      PlacementCase{POS_TOPO, false, 3},  // not an x rule: border
                      PlacementCase{POS_ANTES, false, 3}, // sibling rule vs container
                      PlacementCase{POS_ANTES, true, 50 - 20 - 5},
                      PlacementCase{POS_DEPOIS, true, 50 + 40 + 5},
                      PlacementCase{POS_ESQUERDA, true, 55},
                      PlacementCase{POS_DIREITA, true, 50 + 40 - 20 - 5},
                      PlacementCase{POS_CENTRO, true, 50 + 10}, PlacementCase{POS_ABAIXO, true, 3}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) {
        const int rule = info.param.rule;
        const std::string name = rule == POS_ESQUERDA  ? "Esquerda"
                                 : rule == POS_DIREITA ? "Direita"
                                 : rule == POS_CENTRO  ? "Centro"
                                 : rule == POS_TOPO    ? "Topo"
                                 : rule == POS_ANTES   ? "Antes"
                                 : rule == POS_DEPOIS  ? "Depois"
                                 : rule == POS_ABAIXO  ? "Abaixo"
                                                       : "Regra" + std::to_string(rule);
        return name + (info.param.sibling ? "OfTheSibling" : "OfTheContainer");
    });

TEST_F(Layout, VerticalRulesAndStretching) {
    auto box = std::make_unique<Caixa>(nullptr, 200, 100);
    box->nAltInutil = 6;
    Folha* top = new Folha(box.get(), 20, 10);
    Folha* below = new Folha(box.get(), 20, 10);
    Folha* bottom = new Folha(box.get(), 20, 10);
    Folha* stretch = new Folha(box.get(), 20, 10);
    Folha* full = new Folha(box.get(), 20, 10);
    top->InfoPos(POS_ESQUERDA, box.get(), 0, POS_TOPO, box.get(), 4);
    below->InfoPos(POS_ESQUERDA, box.get(), 0, POS_ABAIXO, top, 3);
    bottom->InfoPos(POS_DIREITA, box.get(), 0, POS_BASE, box.get(), 1);
    stretch->InfoPos(POS_DEPOIS, top, 0, POS_ABAIXO, below, 0);
    stretch->InfoTam(TAM_ATEBORDA, 0, TAM_ATEBORDA, 0);
    full->InfoTam(TAM_AUTO, 0, 0, 0);
    box->CalcTamMin();
    box->PosTam(0, 0, 200, 100);
    EXPECT_EQ(top->nY, 6);
    EXPECT_EQ(below->nY, 19);
    EXPECT_EQ(bottom->nY, 100 - 6 - 10 - 1 - 2);
    EXPECT_EQ(stretch->nX, 22);
    EXPECT_EQ(stretch->nY, 29);
    EXPECT_EQ(stretch->nLarg, 200 - 2 - 22);
    EXPECT_EQ(stretch->nAlt, 100 - 6 - 2 - 29);
    EXPECT_EQ(full->nLarg, 196);
}

TEST_F(Layout, ChildIsCalculatedAfterItsReferenceWhateverTheCreationOrder) {
    auto box = std::make_unique<Caixa>(nullptr, TAM_MINIMIZA, TAM_AUTO);
    Folha* third = new Folha(box.get(), 10, 10);
    Folha* second = new Folha(box.get(), 10, 10);
    Folha* first = new Folha(box.get(), 10, 10);
    first->InfoPos(POS_ESQUERDA, box.get(), 0, POS_TOPO, box.get(), 0);
    second->InfoPos(POS_ESQUERDA, first, 0, POS_ABAIXO, first, 0);
    third->InfoPos(POS_ESQUERDA, second, 0, POS_ABAIXO, second, 0);
    box->IniSeqCalc();
    ASSERT_EQ(box->aoSeqCalY.size(), 3u);
    EXPECT_EQ(box->aoSeqCalY[0], first);
    EXPECT_EQ(box->aoSeqCalY[1], second);
    EXPECT_EQ(box->aoSeqCalY[2], third);
    box->CalcTamMin();
    box->PosTam(0, 0, 0, 0);
    EXPECT_EQ(third->nY, 22);
    EXPECT_EQ(box->nAltMin, 34);
    EXPECT_TRUE(services.notes->warnings.empty());
}

TEST_F(Layout, CreationOrderIsKeptAmongFreeChildren) {
    auto box = std::make_unique<Caixa>();
    Folha* a = new Folha(box.get(), 10, 10);
    Folha* b = new Folha(box.get(), 10, 10);
    Folha* c = new Folha(box.get(), 10, 10);
    a->InfoPos(POS_DEPOIS, b, 0, POS_TOPO, box.get(), 0); // waits for b
    box->IniSeqCalc();
    // First scan: b is swapped to position 1 (a moves to b's place), c to position 2, and
    // the second scan orders a.
    EXPECT_EQ(box->aoSeqCalX, (std::vector<CONTROLE*>{b, c, a}));
    EXPECT_EQ(box->aoSeqCalY, (std::vector<CONTROLE*>{a, b, c}));
}

TEST_F(Layout, ReferenceCycleWarnsOncePerAxisAndLayoutGoesOn) {
    auto box = std::make_unique<Caixa>(nullptr, TAM_MINIMIZA, TAM_AUTO);
    Folha* a = new Folha(box.get(), 10, 10);
    Folha* b = new Folha(box.get(), 10, 10);
    a->InfoPos(POS_DEPOIS, b, 0, POS_TOPO, box.get(), 0);
    b->InfoPos(POS_DEPOIS, a, 0, POS_TOPO, box.get(), 0);
    box->CalcTamMin();
    ASSERT_EQ(services.notes->warnings.size(), 1u);
    EXPECT_EQ(services.notes->warnings[0], "Continente:IniSeqCalc() travado em aoSeqCalX[0]!");
    box->PosTam(0, 0, 0, 0);
    EXPECT_EQ(services.notes->warnings.size(), 1u); // the order is kept, no second warning
    EXPECT_EQ(box->aoSeqCalX, (std::vector<CONTROLE*>{a, b}));
}

TEST_F(Layout, ReferenceOutsideTheContainerWarnsWithTheOrderedCount) {
    auto box = std::make_unique<Caixa>();
    auto other = std::make_unique<Caixa>();
    Folha* stranger = new Folha(other.get(), 10, 10);
    new Folha(box.get(), 10, 10);
    Folha* b = new Folha(box.get(), 10, 10);
    b->InfoPos(POS_ESQUERDA, box.get(), 0, POS_ABAIXO, stranger, 0);
    box->IniSeqCalc();
    ASSERT_EQ(services.notes->warnings.size(), 1u);
    EXPECT_EQ(services.notes->warnings[0], "Continente:IniSeqCalc() travado em aoSeqCalY[1]!");
}

TEST_F(Layout, GroupsCloserThanTheGapMakeATestPlacementFail) {
    auto box = std::make_unique<Caixa>(nullptr, 200, 100);
    Folha* a = new Folha(box.get(), 20, 10);
    box->NovoGrupo();
    Folha* b = new Folha(box.get(), 20, 10);
    a->InfoPos(POS_ESQUERDA, box.get(), 0, POS_TOPO, box.get(), 0);
    b->InfoPos(POS_DEPOIS, a, 5, POS_TOPO, box.get(), 0);
    box->IniSeqCalc();
    EXPECT_TRUE(box->lCalcPosFilhos(200, 100, true)); // both inside the usable area
    EXPECT_TRUE(box->lEncavala());
    b->nDx = 8;
    box->lCalcPosFilhos(200, 100, true);
    EXPECT_FALSE(box->lEncavala());
}

TEST_F(Layout, SameGroupChildrenAreNeverCompared) {
    auto box = std::make_unique<Caixa>(nullptr, 200, 100);
    Folha* a = new Folha(box.get(), 20, 10);
    Folha* b = new Folha(box.get(), 20, 10);
    a->InfoPos(POS_ESQUERDA, box.get(), 0, POS_TOPO, box.get(), 0);
    b->InfoPos(POS_ESQUERDA, box.get(), 0, POS_TOPO, box.get(), 0); // on top of a
    box->IniSeqCalc();
    box->lCalcPosFilhos(200, 100, true);
    EXPECT_FALSE(box->lEncavala());
    box->NovoGrupo(); // closing a group after both still leaves nobody after it
    EXPECT_FALSE(box->lEncavala());
}

TEST_F(Layout, SearchedMinimumGrowsUntilGroupsKeepTheirGap) {
    auto box = std::make_unique<Caixa>(nullptr, TAM_MINIMIZA, TAM_AUTO);
    Folha* a = new Folha(box.get(), 30, 10);
    box->NovoGrupo();
    Folha* b = new Folha(box.get(), 30, 10);
    a->InfoPos(POS_ESQUERDA, box.get(), 0, POS_TOPO, box.get(), 0);
    b->InfoPos(POS_DIREITA, box.get(), 0, POS_TOPO, box.get(), 0); // against the far edge
    box->CalcTamMin();
    box->PosTam(0, 0, 0, 0);
    EXPECT_EQ(box->nLargMin, 2 + 30 + 8 + 30 + 2);
    EXPECT_EQ(b->nX - (a->nX + a->nLarg), 8);
}

// A label left centred in its container, with an edit box beside it: the pair stays inside
// the borders, so the container is as wide as the pair, not as twice the edit box and the label.
TEST_F(Layout, ACentredChildKeepsTheChildrenBesideItInsideTheBorders) {
    auto box = std::make_unique<Caixa>(nullptr, TAM_MINIMIZA, TAM_AUTO);
    Folha* label = new Folha(box.get(), 100, 18);
    Folha* edit = new Folha(box.get(), 460, 26);
    edit->InfoPos(POS_DEPOIS, label, 4, POS_CENTRO, label, 0);
    box->CalcTamMin();
    EXPECT_EQ(box->nLargMin, 2 + 100 + 4 + 460 + 2);
    box->PosTam(0, 0, 0, 0);
    EXPECT_EQ(label->nX, 2);
    EXPECT_EQ(edit->nX + edit->nLarg, box->nLargMin - 2);
    // A box centred on the shorter label rises no higher than the border.
    EXPECT_EQ(edit->nY, 2);
    EXPECT_EQ(label->nY, 2 + 4);
    // Where the pair fits, the label stays centred, as its rule says.
    box->PosTam(0, 0, 2000, 200);
    EXPECT_EQ(label->nX, (2000 - 100) / 2);
    EXPECT_EQ(edit->nX, (2000 - 100) / 2 + 100 + 4);
    EXPECT_EQ(label->nY, (200 - 18) / 2);
}

// A child against the top border with a taller one centred on it: the child moves down so that
// the taller one stays under the border, and a bottom-aligned child with another below it moves
// up. Children that stay inside with their offsets do not move.
TEST_F(Layout, AChildAgainstAnEdgeMakesRoomForWhatHangsPastIt) {
    auto box = std::make_unique<Caixa>(nullptr, 300, TAM_AUTO);
    Folha* label = new Folha(box.get(), 60, 18);
    Folha* edit = new Folha(box.get(), 100, 30);
    label->InfoPos(POS_ESQUERDA, box.get(), 0, POS_TOPO, box.get(), 0);
    edit->InfoPos(POS_DEPOIS, label, 4, POS_CENTRO, label, 0);
    Folha* foot = new Folha(box.get(), 40, 10);
    Folha* below = new Folha(box.get(), 40, 10);
    foot->InfoPos(POS_DIREITA, box.get(), 0, POS_BASE, box.get(), 0);
    below->InfoPos(POS_ESQUERDA, foot, 0, POS_ABAIXO, foot, 3);
    box->CalcTamMin();
    box->PosTam(0, 0, 300, 0);
    EXPECT_EQ(edit->nY, 2);
    EXPECT_EQ(label->nY, 2 + 6);
    EXPECT_EQ(below->nY + below->nAlt, box->nAlt - 2);
    EXPECT_EQ(foot->nY, box->nAlt - 2 - 10 - 3 - 10);
    EXPECT_EQ(box->nAltMin, 2 + 30 + 2); // the taller of the two, each inside the borders
    // With an offset that leaves room enough, the rule's place stands.
    label->InfoPos(POS_ESQUERDA, box.get(), 0, POS_TOPO, box.get(), 10);
    box->RecalcTamMin();
    box->PosTam(0, 0, 300, 0);
    EXPECT_EQ(label->nY, 2 + 10);
    EXPECT_EQ(edit->nY, 2 + 10 - 6);
}

// The diagnosis of a size the children do not fit (a screen's): the child that leaves the
// usable area, named as the search's warning names it; nothing when they fit.
TEST_F(Layout, WhatKeepsTheChildrenFromFittingASizeIsNamed) {
    auto box = std::make_unique<Caixa>(nullptr, TAM_MINIMIZA, TAM_AUTO);
    Folha* a = new Folha(box.get(), 900, 10);
    a->InfoPos(POS_ESQUERDA, box.get(), 0, POS_TOPO, box.get(), 0);
    box->CalcTamMin();
    box->PosTam(0, 0, 0, 0);
    EXPECT_EQ(
        box->cSemArranjoEm(800, 600),
        "Continente:CalcTamMin() sem arranjo em 800 x 600 pixels: aoFilho[1] sai da área útil."_w);
    EXPECT_EQ(box->cSemArranjoEm(1024, 768), "");
    // The children keep the places of the container's own size.
    EXPECT_EQ(a->nX, 2);
    EXPECT_EQ(a->nLarg, 900);
}

TEST_F(Layout, NestedContainersAreSizedFromTheInsideOut) {
    auto outer = std::make_unique<Caixa>(nullptr, TAM_MINIMIZA, TAM_AUTO);
    Caixa* inner = new Caixa(outer.get(), TAM_AUTO, TAM_MINIMIZA);
    Folha* leaf = new Folha(inner, 40, 30);
    leaf->InfoPos(POS_ESQUERDA, inner, 0, POS_TOPO, inner, 0);
    inner->InfoPos(POS_ESQUERDA, outer.get(), 0, POS_TOPO, outer.get(), 0);
    outer->CalcTamMin();
    EXPECT_EQ(inner->nLargMin, 44);
    EXPECT_EQ(inner->nAltMin, 34);
    EXPECT_EQ(outer->nLargMin, 48);
    EXPECT_EQ(outer->nAltMin, 38);
    outer->PosTam(5, 5, 100, 100);
    EXPECT_EQ(inner->nX, 2);
    EXPECT_EQ(leaf->nX, 2);
}

TEST_F(Layout, RecalcTamMinShrinksAfterAChildShrinks) {
    auto outer = std::make_unique<Caixa>(nullptr, TAM_MINIMIZA, TAM_AUTO);
    Caixa* inner = new Caixa(outer.get(), TAM_MINIMIZA, TAM_AUTO);
    Folha* leaf = new Folha(inner, 40, 30);
    leaf->InfoPos(POS_ESQUERDA, inner, 0, POS_TOPO, inner, 0);
    outer->CalcTamMin();
    outer->PosTam(0, 0, 300, 300);
    inner->PosTam(inner->nX, inner->nY, 200, 200);
    EXPECT_EQ(inner->nLarg, 200);
    inner->RecalcTamMin();
    EXPECT_EQ(inner->nLarg, 44);
    EXPECT_EQ(inner->nAlt, 34);
}

TEST_F(Layout, EndingContainerEndsChildrenLastFirstAndDetachesOnce) {
    auto box = std::make_unique<Caixa>();
    std::vector<int> order;
    Folha* a = new Folha(box.get(), 1, 1);
    Folha* b = new Folha(box.get(), 1, 1);
    a->bTesteFim([&] {
        order.push_back(1);
        return true;
    });
    b->bTesteFim([&] {
        order.push_back(2);
        return true;
    });
    EXPECT_TRUE(box->lPodeFim());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    b->Fim();
    b->Fim();
    EXPECT_EQ(box->aoFilho, (std::vector<CONTROLE*>{a}));
    EXPECT_TRUE(b->lFinalizado);
    box->Fim();
    EXPECT_TRUE(a->lFinalizado);
    EXPECT_TRUE(box->aoFilho.empty());
}

TEST_F(Layout, RefusingChildStopsTheQuestionAndTheEnd) {
    auto box = std::make_unique<Caixa>();
    bool asked = false;
    Folha* a = new Folha(box.get(), 1, 1);
    Folha* b = new Folha(box.get(), 1, 1);
    a->bTesteFim([] { return false; });
    b->bTesteFim([&] {
        asked = true;
        return true;
    });
    EXPECT_FALSE(box->lFim());
    EXPECT_FALSE(asked);
    EXPECT_FALSE(box->lFinalizado);
    EXPECT_EQ(box->aoFilho.size(), 2u);
}
