// Bitmap sheets and the use-counted drawing objects.
#include "support/colour.h"
#include "testsupport/canvas.h"
#include "testsupport/testsupport.h"
#include "toolkit/recursos.h"

#include <gtest/gtest.h>

using namespace vorlap;
using vorlap::test::Canvas;

namespace {

// Tests compare against this value wherever a Canvas pixel must still be untouched by drawing.
const long kWhite = 0xFFFFFF;

// A sheet file whose every pixel tells where it lies: red = x, green = y; pixels of a
// magenta square at (0, 0) to (3, 3).
std::string writeSheet(const test::TempDir& dir, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x, y, 100));
    // qRgb keeps only the low 8 bits of each channel, so a pixel tells its place only while widths
    // and heights stay under 256; the magenta square overwrites the gradient, so cell 1 always
    // starts on magenta.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgb(255, 0, 255));
    const std::string path = (dir / "sheet.bmp").string();
    image.save(QString::fromStdString(path), "BMP");
    return path;
}

} // namespace

TEST(BitmapSheet, GeometryOfCells) {
    test::TempDir dir;
    auto sheet = BITMAP::Cria(writeSheet(dir, 100, 40), false);
    EXPECT_EQ(sheet->nLarg, 100);
    EXPECT_EQ(sheet->nAlt, 40);
    EXPECT_EQ(sheet->nMaxCel, 1); // a fresh sheet is one cell as large as the picture
    sheet->Mapeia(32, 32);
    // 100 / 32 gives 3 whole cells per row and 40 / 32 gives 1 row, so 3 cells; the leftover
    // strips form no cell.
    EXPECT_EQ(sheet->nCelsPorLin, 3);
    EXPECT_EQ(sheet->nMaxCel, 3);
    sheet->Mapeia(16, 16);
    EXPECT_EQ(sheet->nCelsPorLin, 6);
    sheet->Mapeia(32, 16);
    // Cells count from 1 in row order: at 32 x 16 there are 3 per row, so cell 5 is row 1, column
    // 1, at (32, 16).
    EXPECT_EQ(sheet->cellRect(5), QRect(32, 16, 32, 16));
    sheet->Fim();
}

TEST(BitmapSheet, CellsAreCopiedFromTheirPlaceAndClipped) {
    test::TempDir dir;
    auto sheet = BITMAP::Cria(writeSheet(dir, 48, 32), false);
    sheet->Mapeia(16, 16); // 3 cells per row
    Canvas c(40, 40);
    // The 16 x 16 cell covers canvas 10..25, so (25, 25) takes source (31, 31) and (26, 26) is
    // left white.
    sheet->DesenhaCelula(c.dc.get(), 10, 10, 5);
    EXPECT_EQ(c.at(10, 10), NRGB(16, 16, 100)); // cell 5 starts at (16, 16)
    EXPECT_EQ(c.at(25, 25), NRGB(31, 31, 100));
    EXPECT_EQ(c.at(26, 26), kWhite);

    Canvas d(40, 40);
    // The clip reads here as left, top, width and height on the canvas: only x 12..21 and y 10..25
    // are copied, each from source (x - 10, y - 10), so the cut does not shift the cell.
    sheet->DesenhaCelula(d.dc.get(), 10, 10, 1, ClipCelula{12, 10, 10, 16});
    EXPECT_EQ(d.at(11, 10), kWhite);            // cut on the left
    EXPECT_EQ(d.at(12, 10), NRGB(255, 0, 255)); // source x + 2 ... magenta corner
    EXPECT_EQ(d.at(14, 10), NRGB(4, 0, 100));   // x 14 comes from source x 4
    EXPECT_EQ(d.at(21, 25), NRGB(11, 15, 100)); // 10 x 16 pixels
    EXPECT_EQ(d.at(22, 10), kWhite);
    sheet->DesenhaCelula(nullptr, 0, 0, 1); // an empty context draws nothing
    sheet->Fim();
}

TEST(BitmapSheet, OutsideCellsAndMissingPicturesDrawACross) {
    test::TempDir dir;
    auto sheet = BITMAP::Cria(writeSheet(dir, 100, 40), true);
    sheet->Mapeia(32, 32);
    Canvas c(40, 40);
    // Cell 4 is past the 3 cells, so a black cross over the cell's two diagonals is drawn instead;
    // it reaches all four corners of the 32 x 32 cell, while (5, 0) lies on neither diagonal.
    sheet->DesenhaCelula(c.dc.get(), 0, 0, 4);
    EXPECT_EQ(c.at(0, 0), 0);
    EXPECT_EQ(c.at(31, 31), 0);
    EXPECT_EQ(c.at(31, 0), 0);
    EXPECT_EQ(c.at(0, 31), 0);
    EXPECT_EQ(c.at(5, 0), kWhite);

    auto missing = BITMAP::Cria((dir / "none.bmp").string(), true);
    EXPECT_EQ(missing->nLarg, 15);
    EXPECT_EQ(missing->hHandle(), 0u);
    missing->Mapeia(32, 32);
    // A sheet whose file could not be read has no cells at any cell size.
    EXPECT_EQ(missing->nMaxCel, 0);
    Canvas m(40, 40);
    missing->DesenhaCelula(m.dc.get(), 2, 2, 1, ClipCelula{0, 0, 5, 5}); // clip does not apply
    // The cross keeps the 32 x 32 size given to Mapeia: drawn at (2, 2), its last diagonal pixel
    // is (33, 33), outside the 5 x 5 clip.
    EXPECT_EQ(m.at(33, 33), 0);
    missing->SubstCor(kMagenta, 0); // nothing to change
    sheet->Fim();
}

TEST(BitmapSheet, MagentaReplacedAndGreyCopy) {
    test::TempDir dir;
    const std::string path = writeSheet(dir, 16, 16);
    auto plain = BITMAP::Cria(path, false, false);
    auto grey = BITMAP::Cria(path, false, true);
    ASSERT_NE(grey->greyHandle(), 0u);
    Canvas c(40, 20);
    // Before SubstCor the grey copy is in full colour.
    grey->DesenhaCelula(c.dc.get(), 20, 0, 1, std::nullopt, true);
    // The grey flag alone does not grey the copy; only after SubstCor does it hold grey pixels.
    EXPECT_EQ(c.at(30, 10), NRGB(10, 10, 100));
    const long face = W32_GETSYSCOLOR(15);
    plain->SubstCor(kMagenta, face);
    grey->SubstCor(kMagenta, face);
    plain->DesenhaCelula(c.dc.get(), 0, 0, 1, std::nullopt, true); // no grey copy: colour
    EXPECT_EQ(c.at(0, 0), face);
    EXPECT_EQ(c.at(10, 10), NRGB(10, 10, 100));
    grey->DesenhaCelula(c.dc.get(), 20, 0, 1, std::nullopt, true);
    // The replaced magenta corner shows the new colour in the grey copy too, not a grey of it.
    EXPECT_EQ(c.at(20, 0), face);
    // Grey moves each pixel's channel mean two thirds of the way to white in integer steps: (10 +
    // 10 + 100) / 3 = 40, then 40 + 430 / 3 = 183.
    const int m = (10 + 10 + 100) / 3, v = m + (2 * (255 - m)) / 3;
    EXPECT_EQ(c.at(30, 10), NRGB(v, v, v));
    grey->DesenhaCelula(c.dc.get(), 20, 0, 1); // not asked for grey: colour
    EXPECT_EQ(c.at(30, 10), NRGB(10, 10, 100));
    plain->Fim();
    grey->Fim();
    // Fim also releases the grey copy's handle.
    EXPECT_EQ(grey->greyHandle(), 0u);
}

TEST(Resources, UseCountsAndAutoDestroy) {
    auto pen = CANETAWIN32::Cria(0, 0, 0, true);
    const HGDIOBJ h = pen->hHandle();
    ASSERT_EQ(gdiKind(h), GdiKind::Pen);
    pen->NovoUso();
    pen->NovoUso();
    // The object is deleted only when the count of uses taken with NovoUso falls back to zero, and
    // only because auto-destroy was asked at Cria.
    pen->FimUso();
    EXPECT_EQ(gdiKind(h), GdiKind::Pen); // one user left
    pen->FimUso();
    EXPECT_EQ(gdiKind(h), GdiKind::None);
    EXPECT_EQ(pen->hHandle(), 0u);
    // Deleting clears the auto-destroy flag, so the later FimUso calls find nothing to delete.
    EXPECT_FALSE(pen->lAutoDestroi());
    pen->FimUso(); // nothing more to release, never below 0
    EXPECT_EQ(pen->nRefs(), 0);

    // An auto-destroy object nobody took ends at its first FimUso.
    auto brush = PINCELWIN32::Cria(NRGB(224, 224, 224), true);
    EXPECT_EQ(gdiLogBrush(brush->hHandle())->colour, NRGB(224, 224, 224));
    brush->FimUso();
    EXPECT_EQ(brush->hHandle(), 0u);

    // Without auto-destroy the owner ends it; Fim on an empty handle deletes nothing.
    auto font =
        FONTEWIN32::Cria("Arial", -10, -20, 0, false, false, false, 0, 0, 0, 0, 0, 2, 0, false);
    const LogFont* lf = gdiLogFont(font->hHandle());
    ASSERT_NE(lf, nullptr);
    EXPECT_EQ(lf->height, -20);
    EXPECT_EQ(lf->width, -10);
    EXPECT_EQ(lf->quality, 2);
    font->NovoUso();
    font->FimUso();
    // Without auto-destroy, the use count reaching zero leaves the handle alive.
    EXPECT_NE(font->hHandle(), 0u);
    font->Fim();
    font->Fim();
    EXPECT_EQ(font->hHandle(), 0u);

    auto userFont = FONTE::Cria("Microsoft Sans Serif", 0, -13, true, false, true);
    // A negative height of -13 becomes a pixel size of 13.
    EXPECT_EQ(userFont->qFont().pixelSize(), 13);
    EXPECT_TRUE(userFont->qFont().bold());
    userFont->FimUso();
}

TEST(AuthoredSheets, EveryUsedCellIsDrawn) {
    struct Case {
        const char* file;
        int cellW, cellH;
        std::vector<int> used;
    };
    const Case cases[] = {
        {"Ferramentas.bmp", 32, 32, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 16, 17,
                                     18, 19, 20, 21, 22, 25, 26, 27, 28, 29, 30, 31, 32, 37, 38,
                                     39, 44, 45, 46, 47, 49, 50, 51, 52, 54, 55, 56, 65}},
        {"Comandos.bmp",
         16,
         16,
         {1, 2, 3, 4, 7, 8, 9, 10, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
        {"EnfeitesPequenos.bmp", 32, 32, {1, 2, 3, 4, 5, 7, 8, 9, 10}},
        {"EnfeitesGrandes.bmp", 47, 47, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"SitComRexItem.bmp", 30, 30, {1, 2}},
        {"Depuracao.bmp", 17, 17, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"BrowserGeral.bmp", 17, 17, {1, 2, 3}},
        {"ConsensoRemoto.bmp", 17, 17, {1, 2, 3, 4}},
    };
    for (const Case& k : cases) {
        const std::string path = pastaRecursosDaCompilacao() + "/" + k.file;
        auto sheet = BITMAP::Cria(path, false);
        ASSERT_NE(sheet->hHandle(), 0u) << path;
        sheet->Mapeia(k.cellW, k.cellH);
        const auto image = gdiBitmap(sheet->hHandle());
        for (int cell : k.used) {
            // Each listed cell must lie inside the sheet at the given cell size.
            ASSERT_LE(cell, sheet->nMaxCel) << k.file;
            const QRect r = sheet->cellRect(cell);
            int drawn = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if ((image->pixel(x, y) & 0xFFFFFF) != 0xFF00FF) ++drawn;
            // A cell counts as drawn when more than a tenth of its pixels are not magenta: a 32 x
            // 32 cell needs at least 103 of its 1024.
            EXPECT_GT(drawn, r.width() * r.height() / 10) << k.file << " cell " << cell;
        }
        sheet->Fim();
    }
    for (const char* icon : {"Aplicativo.ico", "Instalador.ico"})
        EXPECT_EQ(test::readFileBytes(pastaRecursosDaCompilacao() + "/" + icon).size(), 766u);
}

TEST(BitmapSheet, ZeroCellSizeGivesNoCells) {
    // Mapping to a zero cell size would divide by zero: the sheet has no cells instead.
    test::TempDir dir;
    auto sheet = BITMAP::Cria(writeSheet(dir, 32, 32), false);
    sheet->Mapeia(0, 0);
    EXPECT_EQ(sheet->nCelsPorLin, 0);
    EXPECT_EQ(sheet->nMaxCel, 0);
    // A cell that does not exist gives an empty rectangle.
    EXPECT_EQ(sheet->cellRect(1), QRect());
    Canvas c(4, 4);
    sheet->DesenhaCelula(c.dc.get(), 0, 0, 1); // a cross of no size: nothing
    EXPECT_EQ(c.at(0, 0), kWhite);
    sheet->Fim();
}
