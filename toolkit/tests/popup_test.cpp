// The popup list: placement at the screen's edges, choosing by key and by click, the
// highlighted entry that reports nothing, a click outside that ends it without a report; the
// tooltip box: placement beside its field and its colours.
#include "support/text1252.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/controles.h"
#include "toolkit/popup.h"

#include <QApplication>
#include <QTest>

using namespace vorlap;
using namespace vorlap::test;

namespace {

using Popup = GuiTest;

// One row of inputs for `calculaPosicaoPopup` together with the position it must return.
struct PlacementCase {
    const char* name;
    int x, y, cw, ch, tw, lh, count;
    bool alignLeft;
    PosicaoPopup expected;
};

} // namespace

// In "fits below", the control at y 100 and 20 high puts the list at 120. Five lines of 13 plus 8
// give 73, and a text width of 200 plus 12 gives 212. In "control past the right edge", aligning
// right edges would start the list at 1060 - 112 = 948, so it is pulled in to 1024 - 112 = 912.
TEST_F(Popup, PlacementFollowsTheRoomRule) {
    // Screen 1024 x 768, vertical scroll bar 17 wide.
    const std::vector<PlacementCase> cases = {
        // 40 texts near the bottom: above, as many lines as fit above, wider by the bar.
        {"near the bottom", 100, 700, 120, 20, 80, 20, 40, true, {100, 12, 120, 688, 34, true}},
        {"fits below", 100, 100, 120, 20, 200, 13, 5, true, {100, 120, 212, 73, 5, false}},
        {"never narrower than the control",
         10,
         10,
         300,
         20,
         50,
         13,
         2,
         true,
         {10, 30, 300, 34, 2, false}},
        // Right edges aligned would start it at -404: it starts at the screen's edge.
        {"never wider than the screen",
         500,
         10,
         120,
         20,
         2000,
         13,
         3,
         true,
         {0, 30, 1024, 47, 3, false}},
        {"right edges aligned at the right",
         950,
         10,
         60,
         20,
         100,
         13,
         3,
         true,
         {898, 30, 112, 47, 3, false}},
        {"control past the right edge",
         1000,
         10,
         60,
         20,
         100,
         13,
         3,
         true,
         {912, 30, 112, 47, 3, false}},
        {"right-aligned at the left edge",
         0,
         10,
         16,
         20,
         100,
         13,
         3,
         false,
         {0, 30, 112, 47, 3, false}},
        // A control as high as the screen leaves no room: still one line.
        {"no room on either side", 100, 0, 120, 768, 80, 13, 5, true, {100, -21, 120, 21, 1, true}},
        {"right-aligned elsewhere",
         400,
         10,
         16,
         20,
         100,
         13,
         3,
         false,
         {304, 30, 112, 47, 3, false}},
    };
    for (const auto& c : cases) {
        // Screen width, screen height and scroll-bar width come first, then the case's values.
        const PosicaoPopup p = calculaPosicaoPopup(1024, 768, 17, c.x, c.y, c.cw, c.ch, c.tw, c.lh,
                                                   c.count, c.alignLeft);
        // The fields are compared as one vector, so a failure prints all six together; the `bool`
        // flag compares as 0 or 1.
        EXPECT_EQ((std::vector<int>{p.x, p.y, p.largura, p.altura, p.linhas, p.barra}),
                  (std::vector<int>{c.expected.x, c.expected.y, c.expected.largura,
                                    c.expected.altura, c.expected.linhas, c.expected.barra}))
            << c.name;
    }
}

TEST_F(Popup, KeysChooseAndEndTheListOnce) {
    auto* d = dialog();
    auto* owner = (new BOTAO)->Cria("x", {}, TAM_AUTO, TAM_AUTO, d);
    std::vector<int> chosen;
    int ended = 0;
    // The initial entry is 1, and positions are 1-based: Down moves to "dois", which is reported
    // as 2.
    LISTAPOPUP* list = LISTAPOPUP::Cria(
        owner, {"um", "dois", "três"_w}, 1, [&](int pos) { chosen.push_back(pos); },
        [&] { ++ended; }, 100, 100, 80, 20, true);
    QPointer<QWidget> form = list->oC3form;
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    // Placed just below the control (100 + 20 = 120), three lines plus 8 high. The list inside is
    // inset by 2 on every side, so it is 80 - 4 = 76 wide.
    EXPECT_EQ(form->geometry(), QRect(100, 120, 80, 3 * kLineH + 8));
    EXPECT_EQ(list->oC3lista->geometry(), QRect(2, 2, 76, 3 * kLineH + 4));
    QTest::keyClick(list->oC3lista.data(), Qt::Key_Down);
    QTest::keyClick(list->oC3lista.data(), Qt::Key_Return);
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_EQ(ended, 1);
    QApplication::processEvents(); // the form closes after the event
    // The form is deleted later, so deferred deletes are flushed before `form` is checked. `ended`
    // still being 1 shows that closing did not report the end again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
    EXPECT_EQ(ended, 1);
}

TEST_F(Popup, TheHighlightedEntryReportsNothing) {
    auto* d = dialog();
    auto* owner = (new BOTAO)->Cria("x", {}, TAM_AUTO, TAM_AUTO, d);
    int chosen = 0, ended = 0;
    LISTAPOPUP* list = LISTAPOPUP::Cria(
        owner, {" ", "Gerente", "Diretor"}, 1, [&](int) { ++chosen; }, [&] { ++ended; }, 10, 10, 16,
        20, false);
    // Space on the entry already highlighted ends the list without a choice.
    QTest::keyClick(list->oC3lista.data(), Qt::Key_Space);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(ended, 1);
    QApplication::processEvents();
}

TEST_F(Popup, ClickInTheListChoosesThatLine) {
    auto* d = dialog();
    auto* owner = (new BOTAO)->Cria("x", {}, TAM_AUTO, TAM_AUTO, d);
    std::vector<int> chosen;
    int ended = 0;
    LISTAPOPUP* list = LISTAPOPUP::Cria(
        owner, {"a", "b", "c"}, 1, [&](int pos) { chosen.push_back(pos); }, [&] { ++ended; }, 10,
        10, 60, 20, true);
    QWidget* vp = list->oC3lista->viewport();
    const QRect third = list->oC3lista->visualItemRect(list->oC3lista->item(2));
    QTest::mouseClick(vp, Qt::LeftButton, {}, third.center());
    // The click on `item(2)` reports the 1-based position 3.
    EXPECT_EQ(chosen, std::vector<int>{3});
    EXPECT_EQ(ended, 1);
    QApplication::processEvents();
}

TEST_F(Popup, OutsideClickEndsWithoutAReport) {
    auto* d = dialog();
    auto* owner = (new BOTAO)->Cria("x", {}, TAM_AUTO, TAM_AUTO, d);
    d->Abre(false);
    int chosen = 0, ended = 0;
    LISTAPOPUP* list = LISTAPOPUP::Cria(
        owner, {"a", "b", "c"}, 1, [&](int) { ++chosen; }, [&] { ++ended; }, 10, 10, 60, 20, true);
    QPointer<QWidget> form = list->oC3form;
    // The highlight moves, but nothing is reported until a choice is made.
    QTest::keyClick(list->oC3lista.data(), Qt::Key_Down); // moved but not chosen
    // Through the window system, as a real click arrives.
    QTest::mouseClick(d->oC3->windowHandle(), Qt::LeftButton, {}, QPoint(1, 1));
    QApplication::processEvents();
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(!form || !form->isVisible());
}

namespace {
struct TipCase {
    const char* name;
    int anchorX, anchorY, anchorH;
    QPoint expected;
};
} // namespace

// Below the field, y = 40 + 16 + 2 = 58. Near the bottom, 288 + 20 passes the area's bottom at
// 301, so the box goes above: 270 - 20 - 2 = 248. Too far right, 350 + 100 passes 401, so x = 401
// - 100 = 301. Left of the area, x is clamped to 1.
TEST_F(Popup, TooltipStandsBesideItsFieldWithinTheArea) {
    // Area (1, 1) 400 x 300, box 100 x 20.
    const std::vector<TipCase> cases = {
        {"below the field", 50, 40, 16, {50, 58}},
        {"near the bottom: above", 50, 270, 16, {50, 248}},
        {"too far right", 350, 40, 16, {301, 58}},
        {"left of the area", -30, 40, 16, {1, 58}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DICAFERRAMENTA::posicao(100, 20, 1, 1, 400, 300, c.anchorX, c.anchorY, c.anchorH),
                  c.expected)
            << c.name;
}

TEST_F(Popup, TooltipPaintsPaleYellowWithItsFrame) {
    auto* d = dialog();
    auto* owner = (new BOTAO)->Cria("x", {}, TAM_AUTO, TAM_AUTO, d);
    d->Abre(false);
    QPointer<DICAFERRAMENTA> tip =
        DICAFERRAMENTA::Cria(owner, "Campo obrigatório"_w, 1, 1, 400, 300, 10, 10, 50, 16);
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->isVisible());
    // The 17 characters of "Campo obrigatório", plus 6 for the frame and padding.
    EXPECT_EQ(tip->nLarg, 17 * kCharW + 6);
    EXPECT_EQ(tip->nAlt, kLineH + 6);
    const QImage img = tip->grab().toImage();
    // The alpha byte is masked off so only the colour is compared.
    EXPECT_EQ(img.pixelColor(5, tip->nAlt / 2 + 5).rgb() & 0xFFFFFF, 0xFFFFE1u & 0xFFFFFF);
    EXPECT_EQ(QColor(img.pixel(0, 5)), QColor(160, 160, 160));        // shadow, left
    EXPECT_EQ(QColor(img.pixel(tip->nLarg - 1, 5)), QColor(0, 0, 0)); // black, right
    EXPECT_EQ(QColor(img.pixel(5, tip->nAlt - 1)), QColor(0, 0, 0));  // black, bottom
    tip->Fim();
    // `Fim` deletes the box later, so once the deferred deletes are flushed the `QPointer` is
    // null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tip);
}
