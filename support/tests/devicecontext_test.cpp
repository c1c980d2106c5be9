// The device context's pixel conventions, checked on memory bitmaps.
#include "support/colour.h"
#include "support/devicecontext.h"
#include "support/sharedgdi.h"
#include "testsupport/canvas.h"
#include "testsupport/testsupport.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <cstring>
#include <gtest/gtest.h>

using namespace vorlap;
using vorlap::test::Canvas;

namespace {

// Colours are NRGB values: 0xFFFFFF is white and 0 is black.
constexpr long kWhite = 0xFFFFFF;
constexpr long kBlack = 0;
const long kRed = NRGB(255, 0, 0);

class FixedMeasure : public ::testing::Test {
protected:
    void SetUp() override { installTextMeasurer(std::make_shared<FixedTextMeasurer>(6, 10)); }
    void TearDown() override { installTextMeasurer(nullptr); }
};

} // namespace

TEST(DeviceContext, FillLeavesOutRightAndBottomEdges) {
    Canvas c(6, 6);
    // The rectangle 1,1 to 4,3 fills columns 1 to 3 and rows 1 and 2: the right and bottom
    // coordinates are outside it.
    EXPECT_TRUE(W32_FILLRECTCOLOR(c.dc.get(), 1, 1, 4, 3, kBlack));
    EXPECT_EQ(c.rows(kBlack, 6, 4), "......\n.###..\n.###..\n......\n");
    // An empty or inverted rectangle fills nothing.
    c.dc->fillRectColor(5, 5, 5, 6, kBlack);
    EXPECT_EQ(c.at(5, 5), kWhite);
    const HGDIOBJ red = W32_CREATESOLIDBRUSH(kRed);
    EXPECT_TRUE(W32_FILLRECT(c.dc.get(), 0, 5, 2, 6, red));
    EXPECT_EQ(c.at(0, 5), kRed);
    EXPECT_EQ(c.at(2, 5), kWhite);
    EXPECT_FALSE(W32_FILLRECT(c.dc.get(), 0, 0, 1, 1, 0));
    W32_DELETEOBJECT(red);
    EXPECT_FALSE(W32_FILLRECT(nullptr, 0, 0, 1, 1, red));
}

TEST(DeviceContext, LinesLeaveOutTheirLastPixel) {
    struct Case {
        int x1, y1, x2, y2;
        const char* rows;
    };
    // The end point is the pixel left out, whichever way the line runs: 0→4 draws columns 0 to 3,
    // and 4→0 draws 4 to 1. The diagonal to 3,3 draws three pixels, and a zero-length line draws
    // none. The current position always moves to the end point.
    const Case cases[] = {
        {0, 1, 4, 1, ".....\n####.\n.....\n.....\n"}, {4, 1, 0, 1, ".....\n.####\n.....\n.....\n"},
        {1, 0, 1, 3, ".#...\n.#...\n.#...\n.....\n"}, {0, 0, 3, 3, "#....\n.#...\n..#..\n.....\n"},
        {2, 2, 2, 2, ".....\n.....\n.....\n.....\n"},
    };
    for (const Case& k : cases) {
        Canvas c(5, 4);
        W32_MOVETO(c.dc.get(), k.x1, k.y1);
        W32_LINETO(c.dc.get(), k.x2, k.y2);
        EXPECT_EQ(c.rows(kBlack, 5, 4), k.rows)
            << k.x1 << "," << k.y1 << " " << k.x2 << "," << k.y2;
        EXPECT_EQ(c.dc->currentPosition(), QPoint(k.x2, k.y2));
    }
}

TEST(DeviceContext, OutlineAndDottedPen) {
    Canvas c(6, 5);
    // Unlike a fill, the outline of 0,0 to 4,3 covers columns 0 to 4 and rows 0 to 3, right and
    // bottom edges included.
    EXPECT_TRUE(W32_DRAWRECT(c.dc.get(), 0, 0, 4, 3));
    EXPECT_EQ(c.rows(kBlack, 6, 5), "#####.\n#...#.\n#...#.\n#####.\n......\n");
    Canvas d(6, 1);
    const HGDIOBJ dot = W32_CREATEPEN(kPenDot, 0, kBlack);
    const HGDIOBJ old = d.dc->selectObject(dot);
    // A fresh context starts with stockObject(7) selected, and selectObject returns that previous
    // pen so the caller can put it back.
    EXPECT_EQ(old, stockObject(7));
    d.dc->moveTo(0, 0);
    d.dc->lineTo(6, 0);
    // The dotted pen alternates one pixel on and one off, starting on, at this context's default
    // resolution. Column 5 is off in the pattern and is also the line's left-out end.
    EXPECT_EQ(d.rows(kBlack, 6, 1), "#.#.#.\n");
    d.dc->selectObject(old);
    W32_DELETEOBJECT(dot);
}

TEST(DeviceContext, ThreeDFrameLeavesTheDarkPenSelected) {
    // The shared objects exist only between W32GDIINI and W32GDIFIM; until W32GDIINI,
    // HW32GDIHANDLE gives 0.
    W32GDIINI();
    Canvas c(5, 4);
    const HGDIOBJ light = W32_CREATEPEN(0, 0, kRed);
    const HGDIOBJ dark = HW32GDIHANDLE(3); // the shared black pen
    EXPECT_TRUE(W32_DRAW3DRECT(c.dc.get(), 0, 0, 3, 3, light, dark));
    // '?' marks the other pen's pixels.
    EXPECT_EQ(c.rows(kRed, 5, 4), "###?.\n#..?.\n#..?.\n????.\n");
    EXPECT_EQ(c.rows(kBlack, 5, 4), "???#.\n?..#.\n?..#.\n####.\n");
    EXPECT_EQ(c.dc->currentPen(), dark);
    W32_DELETEOBJECT(light);
    W32GDIFIM();
}

TEST(DeviceContext, FocusRectangleAndInversionAreTheirOwnUndo) {
    Canvas c(6, 6);
    c.dc->fillRectColor(0, 0, 6, 6, kRed);
    EXPECT_TRUE(W32_DRAWFOCUSRECT(c.dc.get(), 0, 0, 6, 6));
    EXPECT_NE(c.at(0, 0), kRed);
    EXPECT_EQ(c.at(1, 0), kRed); // dotted
    EXPECT_EQ(c.at(2, 2), kRed); // inside untouched
    W32_DRAWFOCUSRECT(c.dc.get(), 0, 0, 6, 6);
    EXPECT_EQ(c.rows(kRed, 6, 6), "######\n######\n######\n######\n######\n######\n");
    // Inverting red gives cyan. Pixel 3,3 is on the excluded right and bottom edges, so it stays
    // red.
    W32_INVERTRECT(c.dc.get(), 1, 1, 3, 3);
    EXPECT_EQ(c.at(1, 1), NRGB(0, 255, 255));
    EXPECT_EQ(c.at(3, 3), kRed);
}

TEST(DeviceContext, MappingModeScalesAndMovesDrawing) {
    Canvas c(20, 20);
    // Returns the mode it replaces, kMmText. A window extent of 10 shown on a viewport of 20
    // doubles every coordinate; the previous viewport extent was 1, one to one.
    EXPECT_EQ(W32_SETMAPMODE(c.dc.get(), kMmAnisotropic), kMmText);
    EXPECT_TRUE(W32_SETWINDOWEXTEX(c.dc.get(), 10, 10));
    int oldW = 0, oldH = 0;
    EXPECT_TRUE(W32_SETVIEWPORTEXTEX(c.dc.get(), 20, 20, &oldW, &oldH));
    EXPECT_EQ(oldW, 1);
    int oldX = -1, oldY = -1;
    // Moves the viewport origin 2 pixels right. The fill below then maps x 1..2 to 2·1+2 = 4 up to
    // 2·2+2 = 6 (exclusive), and y 1..3 to 2 up to 6 (exclusive).
    EXPECT_TRUE(W32_SETVIEWPORTORGEX(c.dc.get(), 2, 0, &oldX, &oldY));
    EXPECT_EQ(oldX, 0);
    c.dc->fillRectColor(1, 1, 2, 3, kBlack); // becomes x 4..5, y 2..5
    EXPECT_EQ(c.at(4, 2), kBlack);
    EXPECT_EQ(c.at(5, 5), kBlack);
    EXPECT_EQ(c.at(6, 2), kWhite);
    EXPECT_EQ(c.at(4, 6), kWhite);
    EXPECT_EQ(c.at(3, 2), kWhite);
}

TEST(DeviceContext, SaveAndRestoreBringBackObjectsAndClip) {
    Canvas c(6, 6);
    // Saves the selected objects and clip. After one restore the red pen and the 2×2 clip are
    // gone; a second restore fails because nothing is left saved.
    EXPECT_TRUE(c.dc->saveDC());
    const HGDIOBJ pen = W32_CREATEPEN(0, 0, kRed);
    c.dc->selectObject(pen);
    c.dc->intersectClipRect(0, 0, 2, 2);
    c.dc->fillRectColor(0, 0, 6, 6, kBlack);
    EXPECT_EQ(c.at(1, 1), kBlack);
    EXPECT_EQ(c.at(2, 2), kWhite);
    EXPECT_TRUE(c.dc->restoreDC());
    EXPECT_FALSE(c.dc->restoreDC());
    EXPECT_EQ(c.dc->currentPen(), stockObject(7));
    c.dc->fillRectColor(3, 3, 4, 4, kBlack);
    EXPECT_EQ(c.at(3, 3), kBlack);
    W32_DELETEOBJECT(pen);
}

TEST(DeviceContext, DeletingASelectedObjectLeavesTheContextWhole) {
    Canvas c(4, 4);
    const HGDIOBJ pen = W32_CREATEPEN(0, 0, kRed);
    c.dc->selectObject(pen);
    EXPECT_TRUE(W32_DELETEOBJECT(pen));
    c.dc->moveTo(0, 0);
    c.dc->lineTo(3, 0);
    EXPECT_EQ(c.at(0, 0), kRed);
    EXPECT_EQ(c.dc->selectObject(pen), 0u); // a deleted handle selects nothing
    // Deleting a stock object reports success but leaves it in place.
    EXPECT_TRUE(W32_DELETEOBJECT(stockObject(7)));
    EXPECT_EQ(gdiKind(stockObject(7)), GdiKind::Pen); // stock objects stay
}

TEST(DeviceContext, BitBltCopiesBetweenMemoryContexts) {
    Canvas src(4, 4), dst(4, 4);
    src.dc->fillRectColor(2, 2, 4, 4, kRed);
    // Copies the 2×2 block at 2,2 of the source to 0,0 of the destination. A null source is
    // refused for a copy, and an unknown operation code is refused. kBlackness needs no source and
    // paints black.
    EXPECT_TRUE(W32_BITBLT(dst.dc.get(), 0, 0, 2, 2, src.dc.get(), 2, 2, kSrcCopy));
    EXPECT_EQ(dst.rows(kRed, 4, 4), "##..\n##..\n....\n....\n");
    EXPECT_FALSE(W32_BITBLT(dst.dc.get(), 0, 0, 2, 2, nullptr, 0, 0, kSrcCopy));
    EXPECT_FALSE(W32_BITBLT(dst.dc.get(), 0, 0, 2, 2, src.dc.get(), 0, 0, 0x12345));
    EXPECT_TRUE(W32_BITBLT(dst.dc.get(), 2, 2, 1, 1, nullptr, 0, 0, kBlackness));
    EXPECT_EQ(dst.at(2, 2), kBlack);
}

TEST_F(FixedMeasure, TextSizeCountsLinesAtCarriageReturns) {
    // The font only has to be valid; every width and height comes from the fixed measurer.
    const HGDIOBJ font =
        W32_CREATEFONT(-12, 0, 0, 0, 400, false, false, false, 0, 0, 0, 2, 0, "Arial");
    struct Case {
        std::string text;
        int length, width, height;
    };
    // Each CR starts a line of 10 pixels, and an empty text still has one line. A length of 3
    // measures only "abc". The tab moves to 48 pixels (eight character widths) before "b" adds 6.
    const Case cases[] = {
        {"", 0, 0, 10},           {"A\r\rB", 4, 6, 30},
        {"abc\r\nde", 7, 18, 20}, // the LF belongs to the second line
        {"abcdef", 3, 18, 10},    {"a\tb", 3, 8 * 6 + 6, 10},
    };
    for (const Case& k : cases) {
        int w = -1, h = -1;
        W32_DIMENSOESTEXTO(0, font, k.text, k.length, w, h);
        EXPECT_EQ(w, k.width) << k.text;
        EXPECT_EQ(h, k.height) << k.text;
    }
    W32_DELETEOBJECT(font);
}

TEST_F(FixedMeasure, DrawTextFlagsPlaceAndWrapText) {
    // A context built without a painter or bitmap can still measure text.
    DeviceContext dc; // measures only
    QRect r(0, 0, 60, 100);
    struct Case {
        const char* text;
        unsigned flags;
        int width, height;
    };
    // "one two three" is 78 pixels, too wide for 60, so it breaks after "one two" (42) into two
    // lines. In single-line mode "a\r\nb" is 12, so the line-end characters add no width. The &
    // prefix is hidden unless kDtNoPrefix is set (24 against 30). The ellipsis case is held to the
    // box's 60.
    const Case cases[] = {
        {"abc", kDtSingleLine | kDtCalcRect, 18, 10},
        {"one two three", kDtWordBreak | kDtCalcRect, 42, 20}, // "one two" / "three"
        {"a\r\nb\rc", kDtCalcRect, 6, 30},
        {"a\r\nb", kDtSingleLine | kDtCalcRect, 12, 10},
        {"&File", kDtCalcRect, 24, 10},
        {"&File", kDtNoPrefix | kDtCalcRect, 30, 10},
        {"abcdefghijklmnop", kDtEndEllipsis | kDtSingleLine | kDtCalcRect, 60, 10},
    };
    for (const Case& k : cases) {
        QRect rect = r;
        // drawText returns the text's height. With kDtCalcRect it also shrinks or widens rect to
        // the text's size.
        EXPECT_EQ(dc.drawText(k.text, rect, k.flags), k.height) << k.text;
        EXPECT_EQ(rect.width(), k.width) << k.text;
        EXPECT_EQ(rect.height(), k.height) << k.text;
    }
}

TEST(DeviceContextText, AlignmentFlagsPutTheInkWhereAsked) {
    // Real glyphs: the ink of a right-aligned text ends near the right edge, of a centred
    // one sits around the middle, and vertically centred single lines straddle the centre.
    const HGDIOBJ font =
        W32_CREATEFONT(-14, 0, 0, 0, 700, false, false, false, 0, 0, 0, 2, 0, "Arial");
    // The ink box is the smallest rectangle holding every non-white pixel the text drew in a
    // 100×40 canvas.
    const auto inkBox = [&](unsigned flags) {
        Canvas c(100, 40);
        c.dc->selectObject(font);
        c.dc->setBkMode(kTransparent);
        c.dc->drawText("MMM", 0, 0, 100, 40, flags | kDtSingleLine);
        QRect box;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x)
                if (c.at(x, y) != kWhite) box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect left = inkBox(kDtLeft), right = inkBox(kDtRight), centre = inkBox(kDtCenter);
    const QRect middle = inkBox(kDtVCenter | kDtCenter), bottom = inkBox(kDtBottom);
    ASSERT_FALSE(left.isEmpty());
    EXPECT_LE(left.left(), 2);
    EXPECT_GE(right.right(), 96);
    EXPECT_NEAR(centre.center().x(), 50, 3);
    EXPECT_LT(left.top(), 6);
    EXPECT_NEAR(middle.center().y(), 20, 4);
    EXPECT_GT(bottom.bottom(), 32);
    W32_DELETEOBJECT(font);
}

TEST(DeviceContextText, OpaqueBackgroundAndClipping) {
    Canvas c(60, 20);
    const HGDIOBJ font =
        W32_CREATEFONT(-12, 0, 0, 0, 400, false, false, false, 0, 0, 0, 2, 0, "Arial");
    c.dc->selectObject(font);
    c.dc->setBkColor(kRed);
    EXPECT_EQ(W32_SETBKMODE(c.dc.get(), kOpaque), kOpaque);
    // A count of 1 draws only the first "i". In opaque mode its cell gets the red background, and
    // pixel 30 stays white.
    W32_TEXTOUT(c.dc.get(), 0, 0, "iiii", 1); // one letter, with its background
    EXPECT_EQ(c.at(0, 0), kRed);
    EXPECT_EQ(c.at(30, 0), kWhite);
    // A text clipped by its box draws nothing outside it.
    c.dc->setBkMode(kTransparent);
    // The box spans x 40 to 50, so column 52 must stay white on every row.
    c.dc->drawText("WWWWWWWWWW", 40, 0, 50, 20, kDtSingleLine);
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(c.at(52, y), kWhite);
    W32_DELETEOBJECT(font);
}

TEST(DeviceContextText, AWrappedTextClippedToItsBoxShowsWhatATallerBoxShows) {
    // The lines below a clipped box are not laid out; what shows of the text is the same.
    const HGDIOBJ font =
        W32_CREATEFONT(-12, 0, 0, 0, 400, false, false, false, 0, 0, 0, 2, 0, "Arial");
    const std::string text =
        "Os valores foram definidos e divulgados a todos os colaboradores, com revisoes "
        "anuais conduzidas pela direcao\r\nHa acoes isoladas de melhoria sem padrao definido "
        "nem acompanhamento sistematico dos resultados alcancados";
    // Each height is compared with the same text in a box tall enough for all its lines. Above the
    // small box's last row the pixels must match the tall drawing; below it they must be white.
    for (const int boxH : {10, 25, 40, 41}) {
        SCOPED_TRACE(boxH);
        Canvas small(120, 120), tall(120, 120);
        for (Canvas* c : {&small, &tall}) {
            c->dc->selectObject(font);
            c->dc->setBkMode(kTransparent);
        }
        small.dc->drawText(text, 2, 3, 110, 3 + boxH, kDtWordBreak);
        tall.dc->drawText(text, 2, 3, 110, 118, kDtWordBreak);
        bool ink = false;
        // (The clip leaves out the box's last pixel row, as it does any text's.)
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x) {
                if (y == 2 + boxH) continue;
                const long expected = y < 2 + boxH ? tall.at(x, y) : Canvas::kWhite;
                ASSERT_EQ(small.at(x, y), expected) << x << "," << y;
                ink = ink || expected != Canvas::kWhite;
            }
        // Guards against a vacuous pass: the compared region must have held some ink.
        EXPECT_TRUE(ink);
    }
    W32_DELETEOBJECT(font);
}

TEST(DeviceContextPixels, CopiesFromAnotherBitmapAndWithinTheSameOne) {
    Canvas a(8, 8), b(8, 8);
    // Row y of a is filled with the value y·20, so a copied pixel tells which source row it came
    // from.
    for (int y = 0; y < 8; ++y)
        a.dc->fillRectColor(0, y, 8, y + 1, y * 20);
    // From another bitmap, straight; a span leaving the source is black outside it.
    ASSERT_TRUE(b.dc->bitBlt(1, 1, 4, 3, a.dc.get(), 2, 3, kSrcCopy));
    // Destination 1,1 takes source row 3 (60), and destination 4,3 takes row 5 (100). Column 5 is
    // past the 4-wide span, so it stays white.
    EXPECT_EQ(b.at(1, 1), 60);
    EXPECT_EQ(b.at(4, 3), 100);
    EXPECT_EQ(b.at(5, 1), Canvas::kWhite);
    ASSERT_TRUE(b.dc->bitBlt(0, 5, 2, 3, a.dc.get(), 0, 6, kSrcCopy));
    EXPECT_EQ(b.at(0, 5), 120);
    EXPECT_EQ(b.at(0, 6), 140);
    // Destination rows 5 to 7 read source rows 6, 7 and 8. Row 8 is outside the 8-row source, so
    // it comes out black (0).
    EXPECT_EQ(b.at(0, 7), 0);
    // Within one bitmap, overlapping: rows moved up by two, then down by three.
    ASSERT_TRUE(a.dc->bitBlt(0, 0, 8, 6, a.dc.get(), 0, 2, kSrcCopy));
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(a.at(3, y), (y + 2) * 20) << y;
    ASSERT_TRUE(a.dc->bitBlt(0, 3, 8, 5, a.dc.get(), 0, 0, kSrcCopy));
    // After the upward move, row y held (y+2)·20. Moving down by three puts old row y−3 at y,
    // hence (y−3+2)·20. This holds only if the overlapping copy reads its source before
    // overwriting it.
    for (int y = 3; y < 8; ++y)
        EXPECT_EQ(a.at(3, y), (y - 3 + 2) * 20) << y;
}

TEST(Fonts, FaceNamesMapToMetricCompatibleFamilies) {
    // Face names match without regard to case; an unknown face passes through unchanged.
    EXPECT_EQ(mappedFontFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(mappedFontFamily("arial"), "Liberation Sans");
    EXPECT_EQ(mappedFontFamily("Microsoft Sans Serif"), "Liberation Sans");
    EXPECT_EQ(mappedFontFamily("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(mappedFontFamily("Courier New"), "Liberation Mono");
    EXPECT_EQ(mappedFontFamily("Other"), "Other");
    LogFont f;
    f.face = "Arial";
    f.height = -20;
    // A negative height of -20 becomes a pixel size of 20. With the extra arguments 1 and 2 the
    // size comes out doubled, at 40.
    EXPECT_EQ(qFontOf(f).pixelSize(), 20);
    EXPECT_EQ(qFontOf(f, 1, 2).pixelSize(), 40);
    f.width = 20; // an average character as wide as the em: stretched
    EXPECT_GT(qFontOf(f).stretch(), 100);
    const auto faces = ACFONTESWINDOWS();
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
    EXPECT_EQ(std::adjacent_find(faces.begin(), faces.end()), faces.end());
    EXPECT_NE(std::find(faces.begin(), faces.end(), "Liberation Sans"), faces.end());
    // The count covers every face. With a two-element array, only as many names are stored as fit,
    // and the full count is still returned.
    const int count = W32_ENUMERAFONTES();
    EXPECT_GE(count, static_cast<int>(faces.size()));
    std::vector<std::string> two(2);
    EXPECT_EQ(W32_ENUMERAFONTES(&two), count); // names stored as far as the array reaches
    EXPECT_FALSE(two[0].empty());
}

TEST(Bitmaps, FileSizeFromHeaders) {
    test::TempDir dir;
    const auto write = [&](const std::string& name, int height) {
        QImage image(7, 3, QImage::Format_RGB32);
        image.fill(Qt::white);
        const std::string path = (dir / name).string();
        EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
        // In the BMP layout the 14-byte file header is followed by the info header's size and
        // width fields, so the height field starts at byte 22.
        if (height < 0) { // make it top-down: negate the height field
            std::string bytes = test::readFileBytes(path);
            const std::int32_t h = height;
            std::memcpy(bytes.data() + 22, &h, 4);
            test::writeFileBytes(path, bytes);
        }
        return path;
    };
    int w = 0, h = 0;
    EXPECT_TRUE(W32_OBTEMINFOARQBITMAP(write("up.bmp", 3), w, h));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 3);
    h = 0;
    EXPECT_TRUE(W32_OBTEMINFOARQBITMAP(write("down.bmp", -3), w, h));
    EXPECT_EQ(h, 3);
    // A height of -2^31 has no positive size: refused rather than overflowing.
    std::string odd = test::readFileBytes(write("odd.bmp", 3));
    const std::int32_t lowest = INT32_MIN;
    std::memcpy(odd.data() + 22, &lowest, 4);
    test::writeFileBytes(dir / "odd.bmp", odd);
    EXPECT_FALSE(W32_OBTEMINFOARQBITMAP((dir / "odd.bmp").string(), w, h));
    // A file shorter than its headers is refused, and so is one that does not exist.
    test::writeFileBytes(dir / "short.bmp", "BM12345678");
    EXPECT_FALSE(W32_OBTEMINFOARQBITMAP((dir / "short.bmp").string(), w, h));
    EXPECT_FALSE(W32_OBTEMINFOARQBITMAP((dir / "none.bmp").string(), w, h));
}

TEST(Bitmaps, RecolouringAndGreying) {
    QImage image(4, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(255, 255, 255));
    image.setPixel(2, 0, qRgb(255, 0, 255));
    image.setPixel(3, 0, qRgb(30, 60, 90));
    const HGDIOBJ a = createBitmap(image), b = createBitmap(image);
    const long magenta = NRGB(255, 0, 255), face = NRGB(240, 240, 240);
    // Only pixels exactly equal to magenta become the face colour; the others stay as they were.
    EXPECT_TRUE(W32_SUBSTITUIRGBBITMAP(a, magenta, face));
    EXPECT_EQ(gdiBitmap(a)->pixel(2, 0), qRgb(240, 240, 240));
    EXPECT_EQ(gdiBitmap(a)->pixel(3, 0), qRgb(30, 60, 90));
    EXPECT_TRUE(W32_SUBSTITUIRGBBITMAPCINZA(b, magenta, face));
    EXPECT_EQ(gdiBitmap(b)->pixel(0, 0), qRgb(170, 170, 170));
    EXPECT_EQ(gdiBitmap(b)->pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(gdiBitmap(b)->pixel(2, 0), qRgb(240, 240, 240));
    EXPECT_EQ(gdiBitmap(b)->pixel(3, 0), qRgb(190, 190, 190)); // m = 60, v = 60 + 130
    // A handle that names no bitmap is refused.
    EXPECT_FALSE(W32_SUBSTITUIRGBBITMAP(12345678, 0, 0));
    W32_DELETEOBJECT(a);
    W32_DELETEOBJECT(b);
}

TEST(DeviceContext, DrawsIntoACallersPainterAndGivesItBack) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.translate(5, 5);
    p.setPen(Qt::red);
    {
        // The context starts from the painter's translation of 5,5, so its 0,0 to 2,2 fill lands
        // on pixels 5 and 6. When the context is destroyed, the painter's transform and red pen
        // are given back.
        DeviceContext dc(&p); // the painter's transform becomes the context's base
        dc.fillRectColor(0, 0, 2, 2, 0);
    }
    EXPECT_EQ(p.worldTransform(), QTransform::fromTranslate(5, 5));
    EXPECT_EQ(p.pen().color(), QColor(Qt::red));
    p.end();
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(4, 4), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(7, 7), qRgb(255, 255, 255));
}

// A dot is as long as a pixel of a 96 dpi screen, so a dotted line keeps its dots apart on a
// printer's fine pixels (13 pixels on, 13 off at 1200 dpi) along an axis or across.
TEST(DeviceContext, DotsKeepTheirSizeOnFineDevices) {
    // Each line starts at its own point (0,0 across, 0,2 down, 2,2 diagonal), so the lines never
    // touch one another's checked pixels. At 1200 dpi pixel i is on when i/13 is even: 0 to 12 on,
    // 13 to 25 off.
    for (const int dpi : {96, 1200}) {
        SCOPED_TRACE(dpi);
        Canvas c(60, 60);
        c.dc->setResolution(dpi, dpi);
        const HGDIOBJ dot = W32_CREATEPEN(kPenDot, 0, kBlack);
        const HGDIOBJ old = c.dc->selectObject(dot);
        c.dc->moveTo(0, 0);
        c.dc->lineTo(60, 0);
        c.dc->moveTo(0, 2);
        c.dc->lineTo(0, 60);
        c.dc->moveTo(2, 2);
        c.dc->lineTo(60, 60);
        c.dc->selectObject(old);
        W32_DELETEOBJECT(dot);
        const int unit = dpi == 96 ? 1 : 13;
        for (int i = 0; i < 58; ++i) {
            const bool on = (i / unit) % 2 == 0;
            EXPECT_EQ(c.at(i, 0) == kBlack, on) << "across, pixel " << i;
            EXPECT_EQ(c.at(0, 2 + i) == kBlack, on) << "down, pixel " << i;
            EXPECT_EQ(c.at(2 + i, 2 + i) == kBlack, on) << "diagonal, pixel " << i;
        }
    }
}

// A line of text drawn in a box as high as a line of its font (ascent plus descent) shows whole:
// the descenders of g, j, p, q and the cedilla of ç are not cut, in the faces the program maps
// its fonts to, upright and italic, at the sizes of the comment font.
TEST(DeviceContextText, ALineInABoxOfItsLineHeightShowsItsDescenders) {
    const std::string text = "Organiza\xE7\xE3o gjpq\xE7 Verificar";
    for (const char* face : {"Arial", "DejaVu Sans", "Liberation Sans"})
        for (const int size : {12, 15, 21})
            for (const bool italic : {false, true}) {
                SCOPED_TRACE(std::string(face) + " " + std::to_string(size) +
                             (italic ? " italic" : ""));
                const HGDIOBJ font =
                    W32_CREATEFONT(-size, 0, 0, 0, 400, italic, false, false, 0, 0, 0, 2, 0, face);
                Canvas boxed(400, 80), free(400, 80);
                int lineH = 0;
                for (Canvas* c : {&boxed, &free}) {
                    c->dc->selectObject(font);
                    c->dc->setBkMode(kTransparent);
                    QRect r(0, 0, 400, 0);
                    // Both canvases measure the same font, so lineH is one line's height. The
                    // boxed drawing clips to that height and the free one does not; any pixel that
                    // differs was ink the box cut off.
                    lineH = c->dc->drawText(text, r, kDtCalcRect | kDtSingleLine);
                }
                boxed.dc->drawText(text, 4, 10, 390, 10 + lineH, kDtNoPrefix);
                free.dc->drawText(text, 4, 10, 390, 10 + lineH, kDtNoPrefix | kDtNoClip);
                int inkRows = 0;
                for (int y = 0; y < 80; ++y) {
                    bool ink = false;
                    for (int x = 0; x < 400; ++x) {
                        ASSERT_EQ(boxed.at(x, y), free.at(x, y)) << x << "," << y;
                        ink = ink || free.at(x, y) != Canvas::kWhite;
                    }
                    inkRows += ink ? 1 : 0;
                }
                // Requires more than half the font size in inked rows, so a blank drawing cannot
                // pass.
                EXPECT_GT(inkRows, size / 2);
                W32_DELETEOBJECT(font);
            }
}

// Boxes of four lines on a printer's page (a PDF of 1200 dpi, at many places against the pixels
// of coarser devices) stay closed, corners and all, wherever the page is looked at or printed
// coarser: each line is the device's thinnest line, which the coarser device draws at least one
// of its pixels wide and joined to the lines it meets, not a fill one point wide that it fits to
// its pixels apart from the others.
TEST(DeviceContextPrinter, BoxesOfFourLinesStayClosedAtEveryResolution) {
    test::TempDir dir;
    const QString pdf = QString::fromStdString((dir / "caixas.pdf").string());
    // Each box is 48 by 101 units, and successive boxes step 157 across and 7 down. Their edges
    // therefore fall at many different offsets against the pixels of the coarser resolutions.
    const auto caixa = [](int i) {
        const int x = 300 + i * 157, y = 300 + i * 7;
        return QRect(QPoint(x, y), QPoint(x + 48, y + 101));
    };
    constexpr int n = 24;
    {
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(90, 20), QPageSize::Millimeter),
                                         QPageLayout::Portrait, {}));
        PrinterDeviceContext dc(&writer);
        ASSERT_GT(W32_STARTDOC(&dc, "caixas"), 0);
        ASSERT_GT(W32_STARTPAGE(&dc), 0);
        for (int i = 0; i < n; ++i) {
            const QRect r = caixa(i);
            dc.moveTo(r.left(), r.top());
            dc.lineTo(r.right(), r.top());
            dc.lineTo(r.right(), r.bottom());
            dc.lineTo(r.left(), r.bottom());
            // Four lineTo calls close each box back at its start, so every corner joins two lines.
            dc.lineTo(r.left(), r.top());
        }
        W32_ENDPAGE(&dc);
        W32_ENDDOC(&dc);
    }
    for (int dpi : {72, 96, 150, 200, 300, 600}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        const QString png = QString::fromStdString((dir / "caixas").string());
        QProcess raster;
        // pdftoppm renders the page in grey at the given dpi. With -singlefile it writes one file
        // named after the prefix plus ".png"; waitForFinished allows 60 seconds.
        raster.start("pdftoppm",
                     {"-r", QString::number(dpi), "-gray", "-png", "-singlefile", pdf, png});
        ASSERT_TRUE(raster.waitForFinished(60000));
        const QImage image(png + ".png");
        ASSERT_FALSE(image.isNull());
        // k turns page units into pixels at this resolution. Each box is padded by 20 units on
        // every side before scaling, and the check must return an empty text for every box.
        const double k = dpi / 1200.0;
        for (int i = 0; i < n; ++i) {
            const QRect r = caixa(i).adjusted(-20, -20, 20, 20);
            const QRect area(
                QPoint(static_cast<int>(r.left() * k), static_cast<int>(r.top() * k)),
                QPoint(static_cast<int>(r.right() * k), static_cast<int>(r.bottom() * k)));
            EXPECT_EQ(test::bordasQueFaltam(image, area), "") << "caixa " << i;
        }
    }
}
