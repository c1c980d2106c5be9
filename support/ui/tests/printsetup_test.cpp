// The kept printer, on a machine that may have none.
#include "support/devicecontext.h"
#include "support/ui/printsetup.h"

#include <QPrinterInfo>
#include <filesystem>
#include <fstream>
#include <unistd.h>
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

TEST(PrinterSetup, APdfFileAsThePrinterTurnsPageByPageInOneJob) {
    const std::string pdf =
        (std::filesystem::temp_directory_path() / ("printsetup-" + std::to_string(::getpid()) + ".pdf"))
            .string();
    usePdfPrinter(pdf);
    std::string name(32, 'x');
    long width = 0, height = 0, widthMm = 0, heightMm = 0, orientation = 0;
    ASSERT_TRUE(W32_PRINTERINFORMATION(name, width, height, widthMm, heightMm, orientation));
    EXPECT_EQ(name.substr(0, name.find('\0')), "PDF: " + std::filesystem::path(pdf).filename().string());
    EXPECT_EQ(orientation, 1);
    EXPECT_LT(width, height);
    PrinterDeviceContext* dc = W32_PRINTERDC();
    ASSERT_NE(dc, nullptr);
    ASSERT_GT(W32_STARTDOC(dc, "job"), 0);
    ASSERT_GT(W32_STARTPAGE(dc), 0);
    EXPECT_GT(W32_ENDPAGE(dc), 0);
    // Turning during the job keeps its context: the next page comes out in landscape.
    EXPECT_EQ(W32_PRINTERORIENTATION(2), 1);
    EXPECT_EQ(W32_PRINTERDC(), dc);
    ASSERT_TRUE(W32_PRINTERINFORMATION(name, width, height, widthMm, heightMm, orientation));
    EXPECT_EQ(orientation, 2);
    EXPECT_GT(width, height);
    ASSERT_GT(W32_STARTPAGE(dc), 0);
    EXPECT_GT(W32_ENDPAGE(dc), 0);
    EXPECT_GT(W32_ENDDOC(dc), 0);
    // After the job the context is made again in the new orientation.
    EXPECT_NE(W32_PRINTERDC(), nullptr);
    W32_PRINTERORIENTATION(1);
    usePdfPrinter("");
    const std::string bytes = [&] {
        std::ifstream f(pdf, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }();
    EXPECT_NE(bytes.find("/Count 2"), std::string::npos);
    EXPECT_NE(bytes.find("595"), std::string::npos);
    const std::size_t box = bytes.find("/MediaBox");
    const std::size_t second = bytes.find("/MediaBox", box + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(bytes.substr(box, 40), bytes.substr(second, 40)) << bytes.substr(box, 40);
    std::filesystem::remove(pdf);
    if (QPrinterInfo::defaultPrinter().isNull()) {
        EXPECT_FALSE(W32_PRINTERINFORMATION(name, width, height, widthMm, heightMm, orientation));
    }
}
