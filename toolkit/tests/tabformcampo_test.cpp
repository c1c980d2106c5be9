// Record-form fields and their layout: minimum widths by search, width shares, positions
// against the container and siblings, groups, labels, images, hiding and disabling; and what
// the page paints (the current row's frame, the editor's tooltip text, the caret), its
// tooltip window and the user font from the settings.
#include "tabformfix.h"
#include "toolkit/controles.h"
#include "toolkit/popup.h"
#include "toolkit/recursos.h"
#include "toolkit/tabconfig.h"

#include <QImage>

using namespace vorlap;
using namespace vorlap::test;

namespace {

using Fields = PageTest;

// An empty group still gets a minimum width of 11 and a height of 0 once the row is added.
TEST_F(Fields, AnEmptyContainerSearchesDownToEleven) {
    auto* row = new Linha(page);
    auto* g = (new TABFORMGRUPO)->Cria(row, TAM_AUTO);
    page->AdicionaRegistro(row);
    EXPECT_EQ(g->nLargMin, 11);
    EXPECT_EQ(g->nAlt, 0);
}

// Three 20-pixel fields in a group 74 wide, set ten pixels short of the group's width, split the
// spare room: 3 + 3 + 3 leaves 1 over, and the first field takes it (24, 23, 23).
TEST_F(Fields, WidthSharesSplitTheSpareRoomByIndex) {
    auto* row = new Linha(page);
    auto* g = (new TABFORMGRUPO)->Cria(row, 70 + 4);
    std::vector<Espia*> f;
    for (int i = 1; i <= 3; ++i) {
        f.push_back(new Espia(g, 20, 10));
        f.back()->InfoTam(3, i, 0, 0);
        if (i > 1) f.back()->InfoPos(POS_DEPOIS, f[f.size() - 2], 0, POS_TOPO, g, 0);
    }
    g->InfoTam(1, 1, 0, 0);
    page->AdicionaRegistro(row);
    g->nLargMin = 74 - 10; // ten spare pixels at the group's width of 74
    // AtzLarg is called by hand after nLargMin is overwritten, so the split uses the ten spare
    // pixels and not the computed minimum.
    g->AtzLarg(74);
    EXPECT_EQ(f[0]->nLarg, 24);
    EXPECT_EQ(f[1]->nLarg, 23);
    EXPECT_EQ(f[2]->nLarg, 23);
}

// The group's border is 2 pixels on each side, so a field with no position of its own lands at (gx
// + 2, gy + 2).
TEST_F(Fields, PositionsAgainstTheContainerAndSiblings) {
    auto* row = new Linha(page);
    auto* g = (new TABFORMGRUPO)->Cria(row, 100);
    auto* a = new Espia(g, 20, 10);
    auto* centred = new Espia(g, 20, 10);
    centred->InfoPos(POS_CENTRO, g, 7, POS_ABAIXO, a, 3);
    auto* base = new Espia(g, 20, 10);
    base->InfoPos(POS_DIREITA, g, 0, POS_BASE, g, 5);
    auto* after = new Espia(g, 10, 4);
    after->InfoPos(POS_DEPOIS, a, 4, POS_CENTRO, a, 0);
    page->AdicionaRegistro(row);
    const int gx = g->nX, gy = g->nY;
    EXPECT_EQ(a->nX, gx + 2);
    EXPECT_EQ(a->nY, gy + 2);
    EXPECT_EQ(centred->nX, gx + (100 - 20) / 2); // border and offset ignored
    EXPECT_EQ(centred->nY, gy + 2 + 10 + 3);
    EXPECT_EQ(base->nY, gy + 2); // only POS_TOPO counts against the container
    // Right-aligned: 100 wide, less 1, the 2-pixel border and the field's 20, plus 1, gives gx +
    // 78.
    EXPECT_EQ(base->nX, gx + 100 - 1 - 2 - 20 + 1);
    EXPECT_EQ(after->nX, a->nX + 20 + 4);
    // Centred on a: (10 - 4) / 2 = 3 pixels below a's top.
    EXPECT_EQ(after->nY, a->nY + 3);
    // Border 2, a's 10, the gap of 3, centred's 10 and border 2 give 27.
    EXPECT_EQ(g->nAlt, 2 + 10 + 3 + 10 + 2);
}

// NovoGrupo starts a second group, and b, pinned right, must stay at least the 8-pixel gap clear
// of a.
TEST_F(Fields, GroupsAreKeptTheirGapApartByWidening) {
    auto* row = new Linha(page);
    auto* g = (new TABFORMGRUPO)->Cria(row, TAM_AUTO);
    auto* a = new Espia(g, 30, 10);
    g->NovoGrupo();
    auto* b = new Espia(g, 30, 10);
    b->InfoPos(POS_DIREITA, g, 0, POS_TOPO, g, 0);
    page->AdicionaRegistro(row);
    // Borders 2 + 30 + gap 8 + 30 + 2.
    EXPECT_EQ(g->nLargMin, 72);
    EXPECT_GE(b->nX - (a->nX + a->nLarg), 8);
}

// a and b each wait on the other's position, so the calculation cannot resolve them; exactly one
// warning is logged and the row is still laid out with a height.
TEST_F(Fields, UnresolvedReferencesWarnOnceAndStillLayOut) {
    auto* row = new Linha(page);
    auto* a = new Espia(row, 10, 10);
    auto* b = new Espia(row, 10, 10);
    a->InfoPos(POS_DEPOIS, b, 0, POS_TOPO, row, 0);
    b->InfoPos(POS_DEPOIS, a, 0, POS_TOPO, row, 0);
    page->AdicionaRegistro(row);
    ASSERT_EQ(services.notes->warnings.size(), 1u);
    EXPECT_EQ(services.notes->warnings[0],
              "TabFormPortaCampos:IniSeqCalc() travado em aoSeqCalX[0]!");
    EXPECT_GT(row->nAlt, 0);
}

TEST_F(Fields, LabelsWrapToWholeLines) {
    // The wrapper is a global hook, so the test keeps the old one and puts it back at the end;
    // EXPECT failures do not return early, so the restore is always reached.
    const ROTULO::Quebra previous = ROTULO::quebraLinhas();
    ROTULO::quebraLinhas() = [](const std::string& text, int& width, CONTROLE*) {
        // Cut every 20 pixels' worth of 7-pixel characters (2 characters).
        std::vector<std::string> lines;
        // width / 7 gives 37 characters for 260 pixels; the max keeps a width under 7 from making
        // a step of zero, which would never end the loop.
        const std::size_t per = static_cast<std::size_t>(std::max(1, width / 7));
        for (std::size_t i = 0; i < text.size(); i += per)
            lines.push_back(text.substr(i, per));
        return lines;
    };
    auto* row = new Linha(page);
    auto* l = (new TABFORMROTULO)->Cria(std::string(60, 'a'), POS_ESQUERDA, -20, row);
    page->AdicionaRegistro(row);
    EXPECT_EQ(l->nLargMin, 20 * 13);
    // 260 px hold 37 characters: two lines.
    EXPECT_EQ(l->nAlt, 2 * 13);
    EXPECT_EQ(l->nDrawFlags, 2064);
    EXPECT_FALSE(l->lAceitaFoco());
    ROTULO::quebraLinhas() = previous;
}

TEST_F(Fields, HiddenContainersKeepTheirPlaceAndHideTheirFields) {
    auto* row = new Linha(page);
    auto* g = (new TABFORMGRUPO)->Cria(row, TAM_AUTO);
    auto* a = new Espia(g, 30, 10);
    page->AdicionaRegistro(row);
    // Page coordinates plus 1 for the client offset, plus 3 to land inside the field.
    const int client = a->nX + 1 + 3;
    EXPECT_EQ(page->oCampoEmXY(client, a->nY + 1 + 3), a);
    g->Exibe(false);
    EXPECT_FALSE(a->lVisivel());
    // With true, the field reports its own flag, still set, while the plain call reads hidden
    // through its container; lHabilitado behaves the same below.
    EXPECT_TRUE(a->lVisivel(true));
    EXPECT_EQ(page->oCampoEmXY(client, a->nY + 1 + 3), row); // the point is the row's now
    g->Exibe(true);
    g->Habilita(false);
    EXPECT_FALSE(a->lHabilitado());
    EXPECT_TRUE(a->lHabilitado(true));
}

// A hidden container of its own colour (the comment row's factor boxes) leaves no block
// behind: the row closes up under it and its place shows the row's background.
TEST_F(Fields, AHiddenContainerTakesNoRoomAndPaintsNothing) {
    auto* row = new Linha(page);
    auto* line = (new TABFORMGRUPO)->Cria(row, TAM_AUTO);
    // With no border on the line, its height is set only by its tallest child, so hiding boxes
    // lets it shrink to first's height.
    line->nDxBorda = line->nDyBorda = 0;
    auto* first = new Espia(line, 30, 10);
    auto* boxes = (new TABFORMGRUPO)->Cria(line, TAM_AUTO);
    boxes->InfoPos(POS_DEPOIS, first, 8, POS_TOPO, first, 0);
    (new Espia(boxes, 30, 40))->InfoPos(POS_ESQUERDA, boxes, 0, POS_TOPO, boxes, 0);
    auto* below = new Espia(row, 30, 10);
    below->InfoPos(POS_ESQUERDA, row, 0, POS_ABAIXO, line, 4);
    page->AdicionaRegistro(row);
    boxes->nCorFundo(0x808080);
    // Heights and positions are taken before hiding, so the later checks compare against the shown
    // layout.
    const int tall = row->nAlt, belowTall = below->nY, lineTall = line->nAlt;
    ASSERT_GT(lineTall, first->nAlt);
    // A point just inside the bottom of boxes, in client coordinates (plus 1), where the grey
    // background is visible.
    const int bx = boxes->nX + 1 + 5, by = boxes->nY + boxes->nAlt - 2 + 1;
    QImage shown(page->nLarg, page->nAlt, QImage::Format_RGB32);
    w()->render(&shown);
    ASSERT_EQ(shown.pixel(bx, by), qRgb(128, 128, 128));

    boxes->Exibe(false);
    // The row is laid out again after each change of visibility; below and the row both move up by
    // the height the line lost.
    page->RedimensionaRegistro(row);
    EXPECT_EQ(line->nAlt, first->nAlt);
    EXPECT_EQ(below->nY, belowTall - (lineTall - first->nAlt));
    EXPECT_EQ(row->nAlt, tall - (lineTall - first->nAlt));
    QImage hidden(page->nLarg, page->nAlt, QImage::Format_RGB32);
    w()->render(&hidden);
    EXPECT_NE(hidden.pixel(boxes->nX + 1 + 5, boxes->nY + 1 + 2), qRgb(128, 128, 128));

    boxes->Exibe(true);
    page->RedimensionaRegistro(row);
    EXPECT_EQ(row->nAlt, tall);
    EXPECT_EQ(below->nY, belowTall);
}

// The bitmap file does not exist; Mapeia sets 15 x 15 cells, and the border adds 2 on each side
// for 19.
TEST_F(Fields, AnImageWithABorderIsItsCellPlusFour) {
    auto sheet = BITMAP::Cria("no such file.bmp", false);
    sheet->Mapeia(15, 15);
    auto* row = new Linha(page);
    auto* img = (new TABFORMIMAGEMBITMAP)->Cria(sheet, 1, true, TAM_AUTO, row);
    page->AdicionaRegistro(row);
    EXPECT_EQ(img->nLargMin, 19);
    EXPECT_EQ(img->nAlt, 19);
    // The image holds the one counted reference while its row exists, and removing the row
    // releases it.
    EXPECT_EQ(sheet->nRefs(), 1);
    page->ExcluiRegistro(row);
    EXPECT_EQ(sheet->nRefs(), 0);
}

TEST_F(Fields, ThePagePaintsTheCurrentRowFrameAndTheEditorsHint) {
    TABFORMCAIXAEDICAOMEMO* e = nullptr;
    auto* row = rowWithEditor("", &e);
    e->cToolTip("Comentário"_w);
    page->AdicionaRegistro(row);
    QImage before(page->nLarg, page->nAlt, QImage::Format_RGB32);
    w()->render(&before);
    ASSERT_TRUE(page->lPassaFocoCampo(e));
    QImage after(page->nLarg, page->nAlt, QImage::Format_RGB32);
    w()->render(&after);
    // The 2 px frame in the gap around the row (page (0, 0) is client (1, 1)).
    EXPECT_EQ(after.pixel(1 + 0, 1 + 5), qRgb(0, 0, 0));
    EXPECT_EQ(after.pixel(1 + 1, 1 + 5), qRgb(0, 0, 0));
    EXPECT_EQ(before.pixel(1 + 0, 1 + 5), qRgb(255, 255, 255));
    // The hint is drawn only while the editor has no focus: some dark pixels on its line.
    auto inkOnFirstLine = [&](const QImage& img) {
        int n = 0;
        for (int x = e->nX + 3; x < e->nX + 80; ++x)
            for (int y = e->nY + 3; y < e->nY + 15; ++y)
                if (qGray(img.pixel(x + 1, y + 1)) < 128) ++n;
        return n;
    };
    EXPECT_GT(inkOnFirstLine(before), 0);
    EXPECT_EQ(inkOnFirstLine(after), 0);
}

TEST_F(Fields, HoveringAFieldWithATipOpensTheTooltip) {
    Espia* s = nullptr;
    page->AdicionaRegistro(rowWithSpy(50, 20, &s));
    s->cToolTip("Sinalização de PF ou OM"_w);
    page->TrataMoveMouse(10, 10, 0);
    ASSERT_TRUE(page->oDica);
    EXPECT_EQ(page->oDica->cTexto, "Sinalização de PF ou OM"_w);
    page->TrataTecla(0, 0, "x"); // a key closes it
    EXPECT_FALSE(page->oDica);
}

// This test uses no fixture, so it installs its own services and settings tables, ends each page
// with Fim and deletes the dialog's widget itself.
TEST(TabFormFont, TheUserFontComesFromTheSettings) {
    FixedServices services;
    auto tables = std::make_shared<SettingsTablesMemoria>();
    tables->configTab.valores["FonteUsuario"] =
        Value(Array{Value("Courier New"), Value(20), Value(true), Value(false)});
    installSettingsTables(tables);
    auto* d = (new CAIXADIALOGO)->Cria("Teste", 0, 0, TAM_MINIMIZA, TAM_AUTO, 0, 0, 1);
    auto* page = (new TABFORM)->Cria(100, 200, d);
    const QFont f = page->fonteUsuario();
    EXPECT_EQ(f.pixelSize(), 20);
    EXPECT_TRUE(f.bold());
    EXPECT_FALSE(f.italic());
    page->Fim();
    // With no settings tables installed, the page falls back to a 15-pixel italic font.
    installSettingsTables(nullptr);
    auto* page2 = (new TABFORM)->Cria(100, 200, d);
    EXPECT_EQ(page2->fonteUsuario().pixelSize(), 15);
    EXPECT_TRUE(page2->fonteUsuario().italic());
    page2->Fim();
    delete d->oC3.data();
}

} // namespace
