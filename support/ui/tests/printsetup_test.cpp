// The kept printer, on a machine that may have none.
#include "support/devicecontext.h"
#include "support/ui/printsetup.h"

#include <QPrinterInfo>
#include <gtest/gtest.h>

using namespace vorlap;

TEST(PrinterSetup, DefaultPrinterTakenSilentlyOrNone) {
    std::string name(32, 'x');
    long width = -1, height = -1, widthMm = -1, heightMm = -1, orientation = -1;
    if (QPrinterInfo::defaultPrinter().isNull()) {
        EXPECT_FALSE(W32_PRINTERINFORMATION(name, width, height, widthMm, heightMm, orientation));
        EXPECT_EQ(width, -1); // untouched
        EXPECT_EQ(W32_PRINTERORIENTATION(2), 0);
        EXPECT_EQ(W32_PRINTERDC(), nullptr);
        return;
    }
    PrinterDeviceContext* dc = W32_PRINTERDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(W32_PRINTERDC(), dc); // kept between questions
    ASSERT_TRUE(W32_PRINTERINFORMATION(name, width, height, widthMm, heightMm, orientation));
    EXPECT_GT(width, 0);
    EXPECT_GT(widthMm, 0);
    EXPECT_EQ(name[31], '\0');
    const int before = static_cast<int>(orientation);
    EXPECT_EQ(W32_PRINTERORIENTATION(2), before);
    ASSERT_TRUE(W32_PRINTERINFORMATION(name, width, height, widthMm, heightMm, orientation));
    EXPECT_EQ(orientation, 2);
    std::string small(8, ' ');
    EXPECT_FALSE(W32_PRINTERINFORMATION(small, width, height, widthMm, heightMm, orientation));
}
