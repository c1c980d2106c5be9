// The figures of the tables in tenths: points, points lost, percentages of a total and the
// alignment, rounded half away from zero and written from the integers.
#include "reports/algarismos.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace vorlap {
namespace {

TEST(Algarismos, PointsOfAPercentage) {
    struct Caso {
        double a, p;
        const char* pontos;
    } casos[] = {{30, 72.5, "21.8"}, {30, 76.5, "23.0"}, {30, 80.5, "24.2"}, {50, 73.5, "36.8"},
                 {20, 33.3, "6.7"},  {50, 65.5, "32.8"}, {50, 69.5, "34.8"}, {30, 0, "0.0"},
                 {30, 100, "30.0"},  {0, 50, "0.0"}};
    for (const Caso& k : casos)
        EXPECT_EQ(cDecimos(nPontosDecimos(nDecimosDe(k.a), nDecimosDe(k.p))), k.pontos)
            << k.a << " x " << k.p;
    EXPECT_EQ(nPontosDecimos(300, -1), -1);
}

TEST(Algarismos, TenthsNeverGoThroughABinaryRounding) {
    // 22.95 and 24.15 points: a double printed with one decimal gives 22.9 and 24.1.
    char b[16];
    std::snprintf(b, sizeof b, "%.1f", 22.95);
    EXPECT_STREQ(b, "22.9");
    std::snprintf(b, sizeof b, "%.1f", 24.15);
    EXPECT_STREQ(b, "24.1");
    EXPECT_EQ(cDecimos(nPontosDecimos(nDecimosDe(30), nDecimosDe(76.5))), "23.0");
    EXPECT_EQ(cDecimos(nDivArredonda(2295, 10)), "23.0");
    EXPECT_EQ(cDecimos(nDivArredonda(2415, 10)), "24.2");
    // The sum of the rounded points, not the rounding of the sum: 21.75 + 32.75 is 54.5, the
    // form prints 21.8 + 32.8.
    EXPECT_EQ(cDecimos(nPontosDecimos(300, 725) + nPontosDecimos(500, 655)), "54.6");
}

TEST(Algarismos, PointsLost) {
    EXPECT_EQ(cDecimos(nPerdaDecimos(500, 700)), "15.0");
    EXPECT_EQ(cDecimos(nPerdaDecimos(200, 333)), "13.3");
    EXPECT_EQ(cDecimos(nPerdaDecimos(300, 750)), "7.5");
    EXPECT_EQ(nPerdaDecimos(300, -1), -1);
}

TEST(Algarismos, PercentageOfATotal) {
    struct Caso {
        double s, m;
        const char* texto;
    } casos[] = {{8.7, 40, "21.8%"},  {5, 0, "---"},        {0, 0, "---"},   {21.8, 50, "43.6%"},
                 {32.8, 50, "65.6%"}, {54.6, 100, "54.6%"}, {0, 50, "0.0%"}, {29.2, 50, "58.4%"}};
    for (const Caso& k : casos)
        EXPECT_EQ(cPercDoTotal(nDecimosDe(k.s), nDecimosDe(k.m)), k.texto) << k.s << "/" << k.m;
}

TEST(Algarismos, Alignment) {
    struct Caso {
        int c, nc;
        const char* texto;
    } casos[] = {{3, 1, "75%"}, {5, 3, "63%"}, {1, 7, "13%"},
                 {0, 0, "---"}, {0, 4, "0%"},  {2, 0, "100%"}};
    for (const Caso& k : casos)
        EXPECT_EQ(cAlinhamento(k.c, k.nc), k.texto) << k.c << "/" << k.nc;
}

TEST(Algarismos, TextsAndRounding) {
    EXPECT_EQ(cDecimos(0), "0.0");
    EXPECT_EQ(cDecimos(1000), "100.0");
    EXPECT_EQ(cDecimos(218, 6), "  21.8");
    EXPECT_EQ(cDecimos(-5), "-0.5");
    EXPECT_EQ(nDivArredonda(-15, 10), -2);
    EXPECT_EQ(nDivArredonda(14, 10), 1);
    EXPECT_EQ(nDivArredonda(1, 0), 0);
    EXPECT_EQ(nDecimosDe(-1), -1);
    EXPECT_EQ(nDecimosDe(33.3), 333);
    EXPECT_EQ(cTracos(), "------");
}

} // namespace
} // namespace vorlap
