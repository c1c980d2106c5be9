/*
 * Checks shortest number texts, VAL reading a leading number, and STR's fixed-width formatting,
 * where halves round away from zero, a number too wide fills the width with stars, and width 0
 * gives an empty text.
 */
#include "support/numtext.h"

#include <gtest/gtest.h>

using namespace vorlap;

TEST(NumberText, ShortestAndStr) {
    EXPECT_EQ(numberText(10), "10");
    EXPECT_EQ(numberText(-0.0), "0");
    EXPECT_EQ(numberText(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(VAL("  12.5abc"), 12.5);
    EXPECT_EQ(VAL("-.5"), -0.5);
    EXPECT_EQ(VAL("x1"), 0);
    struct Case {
        double n;
        int width, decimals;
        const char* text;
    };
    const Case cases[] = {
        {5, 10, 0, "         5"}, {2.675, 6, 2, "  2.68"}, {-2.5, 4, 0, "  -3"},
        {0.5, 3, 0, "  1"},       {123456, 4, 0, "****"},  {-0.001, 5, 2, " 0.00"},
        {99.96, 5, 1, "100.0"},   {1, 0, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(STR(c.n, c.width, c.decimals), c.text)
            << c.n << " " << c.width << " " << c.decimals;
}
