// Bitmap button, bitmap viewer and toolbar: sizes from the cell, the press-drag-release
// protocol, hot tracking of flat buttons, the grey copy of disabled buttons, the viewer's
// rules and picture changes, and the toolbar's layout and end through its form.
#include "support/sharedgdi.h"
#include "testsupport/testsupport.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/recursos.h"

#include <QApplication>
#include <QImage>
#include <QTest>

using namespace vorlap;
using namespace vorlap::test;

namespace {

// Each test gets its own sheet read from Comandos.bmp, cut into 16 by 16 cells, with magenta
// swapped for a system colour. The button sizes, frame offsets and pixel checks below all assume
// that cell size.
struct Bitmaps : GuiTest {
    std::shared_ptr<BITMAP> commands;
    Bitmaps() {
        commands = BITMAP::Cria(pastaRecursosDaCompilacao() + "/Comandos.bmp", false, true);
        commands->Mapeia(16, 16);
        commands->SubstCor(kMagenta, W32_GETSYSCOLOR(15));
    }
    // Every button here shows cell 1, has no message and takes its automatic size. Each button
    // counts as one use of the shared sheet, and nRefs reports those uses.
    BOTAOBITMAP* button(CONTINENTE* parent, Acao action, bool focus, bool flat) {
        return (new BOTAOBITMAP)
            ->Cria(commands, 1, {}, std::move(action), TAM_AUTO, TAM_AUTO, parent, focus, flat);
    }
};

// A pixel is grey when its red, green and blue are equal, which is how the disabled copy is
// recognised.
bool isGrey(QRgb c) {
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
}

} // namespace

// A 16-pixel cell plus margins gives 20 without focus and 24 with it. The fixture's own pointer is
// not counted in nRefs: two buttons give 2. Ending one button gives back one use, and ending it a
// second time gives back nothing more.
TEST_F(Bitmaps, ButtonSizeIsTheCellPlusItsMargins) {
    auto* d = dialog();
    auto* focus = button(d, {}, true, false);
    auto* plain = button(d, {}, false, false);
    focus->CalcTamMin();
    plain->CalcTamMin();
    EXPECT_EQ(QSize(focus->nLargMin, focus->nAltMin), QSize(24, 24));
    EXPECT_EQ(QSize(plain->nLargMin, plain->nAltMin), QSize(20, 20));
    EXPECT_EQ(commands->nRefs(), 2);
    focus->Fim();
    focus->Fim(); // once only
    EXPECT_EQ(commands->nRefs(), 1);
}

// nEstado 2 is pressed and 1 is raised. Dragging out while the button is held raises it, and a
// release outside does not run the action. Dragging back in presses it again, and only that
// release runs the action. A space key runs it directly.
TEST_F(Bitmaps, ActionRunsOnlyOnAReleaseInside) {
    auto* d = dialog();
    int runs = 0;
    auto* b = button(
        d, [&] { ++runs; }, false, false);
    d->Abre(false);
    b->CliqEsq(3, 3);
    EXPECT_EQ(b->nEstado, 2);
    b->MoveMouse(30, 3);
    EXPECT_EQ(b->nEstado, 1);
    b->SoltaEsq(30, 3);
    EXPECT_EQ(runs, 0);
    b->CliqEsq(3, 3);
    b->MoveMouse(-1, 3);
    b->MoveMouse(3, 3);
    EXPECT_EQ(b->nEstado, 2); // pressed again when dragged back in
    b->SoltaEsq(3, 3);
    EXPECT_EQ(runs, 1);
    b->TrataTecla(32);
    EXPECT_EQ(runs, 2);
    // The same through real events on the adapter.
    QTest::mouseClick(b->oC3.data(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(runs, 3);
}

TEST_F(Bitmaps, FlatButtonRaisesUnderThePointerOnly) {
    auto* d = dialog();
    auto* b = button(d, {}, false, true);
    d->Abre(false);
    // The top-left pixel is masked to its RGB bits so that alpha does not affect the comparisons.
    auto corner = [&] { return b->oC3->grab().toImage().pixel(0, 0) & 0xFFFFFF; };
    EXPECT_EQ(b->nEstado, 0);
    EXPECT_EQ(corner(), 0xF0F0F0u); // no frame: the face colour
    b->MoveMouse(5, 5);
    EXPECT_EQ(b->nEstado, 1);
    EXPECT_EQ(corner(), 0xFFFFFFu); // the highlight edge
    b->SaiMouse();
    EXPECT_EQ(b->nEstado, 0);
    EXPECT_EQ(corner(), 0xF0F0F0u);
}

// Pixels 2 to 17 on each axis are the 16-pixel picture inside the frame. Every pixel that is
// coloured when enabled must turn grey when disabled. The count check keeps the loop from passing
// with nothing compared.
TEST_F(Bitmaps, DisabledButtonDrawsTheGreyCopyAndKeepsItsFrame) {
    auto* d = dialog();
    auto* b = button(d, {}, false, false);
    d->Abre(false);
    const QImage on = b->oC3->grab().toImage();
    b->Desabilita();
    const QImage off = b->oC3->grab().toImage();
    int coloured = 0;
    for (int y = 2; y < 18; ++y)
        for (int x = 2; x < 18; ++x)
            if (!isGrey(on.pixel(x, y))) {
                ++coloured;
                EXPECT_TRUE(isGrey(off.pixel(x, y))) << x << "," << y;
            }
    EXPECT_GT(coloured, 0);
    EXPECT_EQ(off.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu); // the raised frame stays
}

// A negative width rule gives exactly 40 pixels, even though the cell is 16 wide. The automatic
// height stays at the cell's 16.
TEST_F(Bitmaps, ViewerRuleGivesItsSizeWhateverTheCell) {
    auto* d = dialog();
    auto* v = (new EXIBEBITMAP)->Cria(commands, 2, {}, -40, TAM_AUTO, d);
    v->CalcTamMin();
    EXPECT_EQ(v->nLarg, 40);
    EXPECT_EQ(v->nAlt, 16);
}

// The 30 by 12 picture is saved as a file and given with no sheet. The viewer gives back its use
// of the old sheet (1 becomes 0) and resets to cell 1. Its size and its adapter's size follow the
// picture, and the centre pixel shows green.
TEST_F(Bitmaps, ViewerTakesANewPictureWholeAndItsSize) {
    TempDir dir;
    QImage picture(30, 12, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const std::string file = (dir / "Figura.bmp").string();
    ASSERT_TRUE(picture.save(QString::fromStdString(file)));
    auto* d = dialog();
    auto* v = (new EXIBEBITMAP)->Cria(commands, 3, {}, TAM_AUTO, TAM_AUTO, d);
    d->Abre(false);
    EXPECT_EQ(commands->nRefs(), 1);
    v->TrocaImagem(std::nullopt, file, true);
    EXPECT_EQ(commands->nRefs(), 0); // the old sheet's use given back
    EXPECT_EQ(v->nIndCel, 1);
    EXPECT_EQ(QSize(v->nLarg, v->nAlt), QSize(30, 12));
    EXPECT_EQ(v->oC3->size(), QSize(30, 12));
    EXPECT_EQ(v->oC3->grab().toImage().pixel(15, 6) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(Bitmaps, ToolbarLaysOutItsTitleAndButtonsAndEndsThroughItsForm) {
    auto* app =
        (new JANELAAPLICATIVO)->Cria("Aplicativo", 0, 0, TAM_AUTO, TAM_AUTO, 700, 400, 2, 2, 8, 8);
    forms.emplace_back(app->oC3.data());
    // The shared GDI use count is taken before the bar exists, so the checks after closing can
    // show the bar gave back everything it took.
    const int usesBefore = sharedGdiUseCount();
    BARRAFERRAMENTAS* bar = SWBARRFERR(app, "Ferramentas");
    int runs = 0;
    BOTAOBITMAP* first = bar->NovoBotao(
        commands, 1, [&] { ++runs; }, "Incluir");
    // The second button has an explicit message, so cMensagem returns that message rather than the
    // label. Toolbar buttons are flat and cannot take focus.
    BOTAOBITMAP* second = bar->NovoBotao(commands, 2, {}, "Alterar", "Altera o registro");
    EXPECT_EQ(first->cMensagem(), "Incluir");
    EXPECT_EQ(second->cMensagem(), "Altera o registro");
    EXPECT_TRUE(first->lPlano);
    EXPECT_FALSE(first->lPodeFoco);
    app->Abre();
    bar->Abre();
    ASSERT_EQ(app->aoBarFer.size(), 1u);
    CONTROLE* title = bar->aoFilho.front();
    // Layout: the title sits at the left border, the first button 2 pixels after the title, and
    // later buttons touch. The bar is at the top, and adapters sit 1 pixel in because of the bar's
    // frame.
    EXPECT_EQ(title->nX, bar->nDxBorda);
    EXPECT_EQ(first->nX, title->nX + title->nLarg + 2);
    EXPECT_EQ(second->nX, first->nX + first->nLarg); // no gap between buttons
    EXPECT_EQ(bar->nY, 0);
    EXPECT_EQ(first->oC3->x(), 1 + first->nX); // inside the one-pixel frame
    EXPECT_TRUE(bar->oC3->isVisible());
    QTest::mouseClick(first->oC3.data(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(runs, 1);

    // Closing the bar's window ends the bar and its buttons, removes the bar from the
    // application's list, and restores the GDI count. A later Fim on the bar changes nothing.
    bar->oC3->close(); // closed by the framework
    EXPECT_TRUE(bar->lFinalizado);
    EXPECT_TRUE(app->aoBarFer.empty());
    EXPECT_TRUE(first->lFinalizado);
    EXPECT_EQ(sharedGdiUseCount(), usesBefore);
    bar->Fim(); // nothing more
    EXPECT_EQ(sharedGdiUseCount(), usesBefore);
}

TEST_F(Bitmaps, ApplicationWindowEndsItsToolbars) {
    JANELAAPLICATIVO::aoFimPrincipal() = nullptr;
    auto* app = (new JANELAAPLICATIVO)->Cria("Aplicativo", 0, 0, TAM_AUTO, TAM_AUTO, 500, 300);
    forms.emplace_back(app->oC3.data());
    BARRAFERRAMENTAS* bar = SWBARRFERR(app, "Barra");
    bar->NovoBotao(commands, 1, {}, "x");
    app->Abre();
    bar->Abre();
    // Ending the application window ends any toolbar still open and empties aoBarFer.
    app->Fim();
    EXPECT_TRUE(bar->lFinalizado);
    EXPECT_TRUE(app->aoBarFer.empty());
}

TEST_F(Bitmaps, ViewerAnimationCyclesThroughItsCells) {
    auto* d = dialog();
    auto* v = (new EXIBEBITMAP)->Cria(commands, 1, {}, TAM_AUTO, TAM_AUTO, d);
    // The animation uses cells 3, 5 and 7 and an interval of 10. Preparing it creates the timer
    // and shows the first cell.
    v->PreparaAnimacao({3, 5, 7}, 10);
    ASSERT_NE(v->oTempo, nullptr);
    EXPECT_EQ(v->nIndCel, 3);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        v->ProximaImagem();
        seen.push_back(v->nIndCel);
    }
    // ProximaImagem steps through the list and wraps from the last cell back to the first, so
    // after 7 it shows 3.
    EXPECT_EQ(seen, (std::vector<int>{5, 7, 3, 5}));
    v->Anima(true);
    EXPECT_TRUE(v->oTempo->lAtivo);
    // Fim deletes the timer and gives back the viewer's use of the sheet.
    v->Fim();
    EXPECT_EQ(v->oTempo, nullptr);
    EXPECT_EQ(commands->nRefs(), 0);
}

// A resource sheet is read from its file the first time only: one made after the file is gone
// still has the picture, and a colour changed in one sheet leaves the other as it was.
TEST_F(Bitmaps, ResourceSheetReadOnceAndEachKeepsItsOwnPicture) {
    TempDir dir;
    // The sheet is copied into a temporary folder so that the file can be removed between the two
    // loads.
    const std::filesystem::path file = dir / "Folha.bmp";
    std::filesystem::copy_file(pastaRecursosDaCompilacao() + "/Comandos.bmp", file);
    const std::string key = file.string();
    int asked = 0;
    // The lambda counts how many times the path is asked for. A sheet read once is not asked for
    // again.
    auto path = [&] {
        ++asked;
        return key;
    };
    auto first = BITMAP::CriaRecurso(key, path, false);
    ASSERT_NE(first->hHandle(), HGDIOBJ(0));
    std::filesystem::remove(file);
    // The second sheet is made after the file is gone. It is made without asking for the path, and
    // it still has a handle and the same size and pixels as the first.
    auto second = BITMAP::CriaRecurso(key, path, false);
    EXPECT_EQ(asked, 1);
    ASSERT_NE(second->hHandle(), HGDIOBJ(0));
    EXPECT_EQ(QSize(second->nLarg, second->nAlt), QSize(first->nLarg, first->nAlt));
    const QImage before = *gdiBitmap(second->hHandle());
    EXPECT_EQ(before, *gdiBitmap(first->hHandle()));

    // Recolouring the first sheet changes only its own picture. The second sheet and any later one
    // keep the picture as it was first read.
    first->SubstCor(kMagenta, 0x00FF00);
    EXPECT_NE(*gdiBitmap(first->hHandle()), before);
    EXPECT_EQ(*gdiBitmap(second->hHandle()), before);
    // A later sheet is made from the picture as read, not as one sheet changed it.
    auto third = BITMAP::CriaRecurso(key, path, false);
    EXPECT_EQ(*gdiBitmap(third->hHandle()), before);

    // A file that could not be read is asked for again.
    int missing = 0;
    const std::string gone = (dir / "Nenhuma.bmp").string();
    auto none = [&] {
        ++missing;
        return gone;
    };
    // A failed read is not remembered, so each attempt asks for the path again: two calls, two
    // asks.
    EXPECT_EQ(BITMAP::CriaRecurso(gone, none, false)->hHandle(), HGDIOBJ(0));
    EXPECT_EQ(BITMAP::CriaRecurso(gone, none, false)->hHandle(), HGDIOBJ(0));
    EXPECT_EQ(missing, 2);
    first->Fim();
    second->Fim();
    third->Fim();
}
