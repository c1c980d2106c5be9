/*
 * Checks the drawing-object helpers: shared pens and brushes that exist only while at least one
 * use is open, the replaceable table of system colours, and bitmaps loaded from files. The use
 * count and the colour table are process-wide, so the tests return the count to 0 and put the
 * default table back, leaving later tests the state they began with.
 */
#include "support/colour.h"
#include "support/devicecontext.h"
#include "support/gdi.h"
#include "support/sharedgdi.h"
#include "support/text1252.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace vorlap;

TEST(SharedDrawingObjects, CreatedByFirstUseDeletedWithTheLast) {
    // HW32GDIHANDLE gives 0 for any index while no use is open; the objects appear only after
    // W32GDIINI.
    EXPECT_EQ(HW32GDIHANDLE(1), 0u); // before any use
    // Two uses are opened so that one release below can show the objects kept while a use remains.
    W32GDIINI();
    W32GDIINI();
    const HGDIOBJ highlight = HW32GDIHANDLE(1);
    ASSERT_NE(highlight, 0u);
    ASSERT_NE(gdiLogPen(highlight), nullptr);
    EXPECT_EQ(gdiLogPen(highlight)->colour, W32_GETSYSCOLOR(20));
    EXPECT_EQ(gdiLogPen(HW32GDIHANDLE(3))->colour, 0);
    ASSERT_NE(gdiLogBrush(HW32GDIHANDLE(4)), nullptr);
    EXPECT_EQ(gdiLogBrush(HW32GDIHANDLE(4))->colour, W32_GETSYSCOLOR(15));
    EXPECT_EQ(gdiLogBrush(HW32GDIHANDLE(5))->colour, 0xFFFFFF);
    // Only indices 1 to 5 are expected to give objects; 0 and 6 give 0.
    EXPECT_EQ(HW32GDIHANDLE(6), 0u);
    EXPECT_EQ(HW32GDIHANDLE(0), 0u);
    W32GDIFIM();
    EXPECT_EQ(HW32GDIHANDLE(1), highlight); // one use left
    W32GDIFIM();
    EXPECT_EQ(HW32GDIHANDLE(1), 0u);
    EXPECT_EQ(gdiLogPen(highlight), nullptr); // deleted
    W32GDIFIM();                              // more releases than uses leave the count at 0
    EXPECT_EQ(sharedGdiUseCount(), 0);
    // Opened again after the count reached 0, the objects are created anew; the closing release
    // brings the count back to 0.
    W32GDIINI();
    EXPECT_NE(HW32GDIHANDLE(2), 0u);
    W32GDIFIM();
}

TEST(SystemColours, TableCanBeReplaced) {
    auto table = defaultSysColorTable();
    table[15] = NRGB(1, 2, 3);
    setSysColorTable(table);
    EXPECT_EQ(W32_GETSYSCOLOR(15), NRGB(1, 2, 3));
    // An index outside the table gives 0.
    EXPECT_EQ(W32_GETSYSCOLOR(99), 0);
    // The default table goes back so later tests read the usual colours.
    setSysColorTable(defaultSysColorTable());
    // A handle that was never created is refused.
    EXPECT_FALSE(W32_DELETEOBJECT(123456));
}

TEST(Bitmaps, EachHandleHasItsOwnPictureAndAChangedFileIsReadAgain) {
    // The process id in the name keeps parallel runs of this test from sharing one file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("gdi_test_" + std::to_string(::getpid()) + ".bmp");
    auto write = [&file](QRgb colour) {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(colour);
        return image.save(QString::fromStdString(file.string()), "BMP");
    };
    const std::string path = fromPath(file);
    ASSERT_TRUE(write(qRgb(10, 20, 30)));
    const HGDIOBJ a = loadBitmapFile(path);
    const HGDIOBJ b = loadBitmapFile(path);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    // Each load of the same file gives a new handle with its own picture.
    EXPECT_NE(a, b);
    ASSERT_EQ(gdiBitmap(a)->size(), QSize(4, 3));
    // A colour changed in one picture leaves the other, and a later load, as the file is.
    EXPECT_TRUE(W32_SUBSTITUIRGBBITMAP(a, NRGB(10, 20, 30), NRGB(1, 2, 3)));
    EXPECT_EQ(gdiBitmap(a)->pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(gdiBitmap(b)->pixel(0, 0), qRgb(10, 20, 30));
    const HGDIOBJ c = loadBitmapFile(path);
    EXPECT_EQ(gdiBitmap(c)->pixel(3, 2), qRgb(10, 20, 30));
    // The file written again under the same name, at once: the new picture.
    ASSERT_TRUE(write(qRgb(200, 100, 50)));
    const HGDIOBJ d = loadBitmapFile(path);
    ASSERT_NE(d, 0u);
    EXPECT_EQ(gdiBitmap(d)->pixel(0, 0), qRgb(200, 100, 50));
    // A file that is gone gives no picture.
    std::filesystem::remove(file);
    EXPECT_EQ(loadBitmapFile(path), 0u);
    // Every handle is deleted on its own, the two loaded from the same file included.
    for (const HGDIOBJ h : {a, b, c, d})
        W32_DELETEOBJECT(h);
}
