#include "support/colour.h"
#include "support/sharedgdi.h"

#include <gtest/gtest.h>

using namespace vorlap;

TEST(SharedDrawingObjects, CreatedByFirstUseDeletedWithTheLast) {
    EXPECT_EQ(HW32GDIHANDLE(1), 0u); // before any use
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
    EXPECT_EQ(HW32GDIHANDLE(6), 0u);
    EXPECT_EQ(HW32GDIHANDLE(0), 0u);
    W32GDIFIM();
    EXPECT_EQ(HW32GDIHANDLE(1), highlight); // one use left
    W32GDIFIM();
    EXPECT_EQ(HW32GDIHANDLE(1), 0u);
    EXPECT_EQ(gdiLogPen(highlight), nullptr); // deleted
    W32GDIFIM();                              // more releases than uses leave the count at 0
    EXPECT_EQ(sharedGdiUseCount(), 0);
    W32GDIINI();
    EXPECT_NE(HW32GDIHANDLE(2), 0u);
    W32GDIFIM();
}

TEST(SystemColours, TableCanBeReplaced) {
    auto table = defaultSysColorTable();
    table[15] = NRGB(1, 2, 3);
    setSysColorTable(table);
    EXPECT_EQ(W32_GETSYSCOLOR(15), NRGB(1, 2, 3));
    EXPECT_EQ(W32_GETSYSCOLOR(99), 0);
    setSysColorTable(defaultSysColorTable());
    EXPECT_FALSE(W32_DELETEOBJECT(123456));
}
