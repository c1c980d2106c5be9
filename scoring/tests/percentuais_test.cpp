// Percentages in tenths, their texts and the reading of score details.

#include "scoring/percentuais.h"
#include "support/valuetext.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

namespace vorlap::test {
namespace {

// Doubles at the interface become whole tenths, and any negative value becomes the empty marker.
TEST(Percentuais, ConversionAtTheInterface) {
    EXPECT_EQ(paraDecimos(72.5), 725);
    EXPECT_EQ(paraDecimos(-1), kPercVazio);
    EXPECT_EQ(paraDecimos(-0.5), kPercVazio);
    // Rounding to the nearest tenth absorbs the error: 20.000000000000004 × 10 rounds to 200.
    EXPECT_EQ(paraDecimos(32.2 - 12.2), 200); // 20.000000000000004 in doubles
    EXPECT_EQ(paraDecimos(70.1), 701);
    EXPECT_EQ(deDecimos(725), 72.5);
    EXPECT_EQ(deDecimos(kPercVazio), -1);
}

// Field texts are read to tenths. Blanks, garbage, or a second dot give -1.
TEST(Percentuais, StoredFieldTextsReadExactly) {
    struct Case {
        const char* text;
        int tenths;
    };
    const std::vector<Case> cases = {
        {" 70.1", 701}, {"100.0", 1000}, {"  0.0", 0},   {" -1.0", -1}, {"     ", -1},
        {"20", 200},    {"20.05", 201},  {"20.04", 200}, {"x", -1},     {"1.2.3", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decimosDoCampo(c.text), c.tenths) << c.text;
}

// The mean of tenths is rounded to a whole tenth. Any empty part, or no parts at all, gives -1.
TEST(Percentuais, MeanRoundsHalfAwayFromZeroInTenths) {
    struct Case {
        std::vector<int> parts;
        int mean;
    };
    const std::vector<Case> cases = {
        {{800, 600, 700, 500}, 650},      {{800, 700, 700, 700}, 725},
        {{900, 800, 800, 800}, 825},      {{1000, 900, 900, 800}, 900},
        {{701, 701, 700, 700}, 701}, // 70.05 exactly, half away from zero
        {{700, 700, 700, 701}, 700}, // 70.025
        {{800, -1, 700, 700}, -1},        {{}, -1},
        {{1000, 1000, 1000, 1000}, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nMediaDecimos(c.parts), c.mean);
}

// With false the text is padded to a fixed width; with true it is trimmed and ".0" is dropped.
TEST(Percentuais, Texts) {
    EXPECT_EQ(cTxtPercExc(725, false), " 72.5%");
    EXPECT_EQ(cTxtPercExc(1000, false), "100.0%");
    EXPECT_EQ(cTxtPercExc(650, false), " 65.0%");
    EXPECT_EQ(cTxtPercExc(-1, false), "------");
    EXPECT_EQ(cTxtPercExc(725, true), "72.5%");
    EXPECT_EQ(cTxtPercExc(650, true), "65%");
    EXPECT_EQ(cTxtPercExc(-1, true), "---");
    EXPECT_EQ(cTxtPercBase(600, false), " 60%");
    EXPECT_EQ(cTxtPercBase(1000, false), "100%");
    // The base form with false shows whole percents, so 72.5 rounds to 73, while with true it
    // keeps 72.5.
    EXPECT_EQ(cTxtPercBase(725, false), " 73%");
    EXPECT_EQ(cTxtPercBase(-1, false), "----");
    EXPECT_EQ(cTxtPercBase(-1, true), "---");
    EXPECT_EQ(cTxtPercBase(725, true), "72.5%");
    // The detail text is trimmed and follows the percentage after one space.
    EXPECT_EQ(cTxtPercDetBase(-1, " {1} "), "--- {1}");
    EXPECT_EQ(cTxtPercDetBase(600, ""), "60% ");
    const std::vector<int> parts{800, 700, 700, 700}, empty{-1, -1, -1, -1};
    EXPECT_EQ(cTxtPercDetPartes(725, &parts), "72.5% (80%, 70%, 70%, 70%)");
    EXPECT_EQ(cTxtPercDetPartes(-1, &empty), "--- (---, ---, ---, ---)");
    // With no parts, the parenthesis is left out.
    EXPECT_EQ(cTxtPercDetPartes(725, nullptr), "72.5%");
    EXPECT_EQ(acTxtPartes({600, -1, 1000}), (std::vector<std::string>{" 60%", "----", "100%"}));
}

// The detail is read into exactly the asked count of tenths, with -1 for anything unreadable.
TEST(Percentuais, ForeignDetailsReadDefensively) {
    struct Case {
        const char* detail;
        std::vector<int> parts;
    };
    const std::vector<Case> cases = {
        {"{80,60,70,50}", {800, 600, 700, 500}},
        {"{80,60}", {800, 600, -1, -1}},               // short: missing entries are empty
        {"{80,\"x\",.T.,{1}}", {800, -1, -1, -1}},     // non-numbers are empty
        {"{80,60,70,50,90,10}", {800, 600, 700, 500}}, // longer: the rest ignored
        {"80", {-1, -1, -1, -1}},                      // not a list
        {"", {-1, -1, -1, -1}},
        {"{{{{", {-1, -1, -1, -1}},
        {"{-5,100,72.5,0}", {-1, 1000, 725, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(anLeDetalhe(c.detail, 4), c.parts) << c.detail;
    // Whole percents are written without decimals and others with one, so the text is the form
    // anLeDetalhe reads.
    EXPECT_EQ(cDetalheDecimos({800, 600, 700, -1}), "{80,60,70,-1}");
    EXPECT_EQ(cDetalheDecimos({725, 701}), "{72.5,70.1}");
}

TEST(Percentuais, ResultsStatisticsDetail) {
    const std::string empty = CDETESTATVAZIO();
    EXPECT_EQ(empty, "{{\"m\",-1,{-1,-1,-1,-1,-1}},{\"j\",-1,{-1,-1,-1,-1,-1,-1,-1,-1}},"
                     "{\"l\",-1,{-1,-1,-1,-1,-1,-1}},{\"n\",-1,{-1,-1,-1,-1}}}");
    // 114 characters, the length of the four empty groups written above.
    EXPECT_EQ(empty.size(), 114u);
    EXPECT_TRUE(lDetalheEstatistico(UVALOREXP(empty)));
    EXPECT_EQ(ANESTATSUBPERC(empty), (std::vector<int>{-1, -1, -1, -1}));
    // Groups come out with m before n whatever the input order; the unknown "x" group and the bare
    // 5 add nothing.
    EXPECT_EQ(ANESTATSUBPERC("{{\"n\",40,{}},{\"m\",80,{}},{\"x\",10,{}},5}"),
              (std::vector<int>{800, 400}));
    // A percentage that is not a number gives -1.
    EXPECT_EQ(ANESTATSUBPERC("{{\"m\",\"?\",{}}}"), (std::vector<int>{-1}));
    // A list of plain numbers is not a statistics detail, so it gives no parts.
    EXPECT_TRUE(ANESTATSUBPERC("{80,60}").empty());
    EXPECT_TRUE(ANESTATSUBPERC("nada").empty());

    // An empty list, plain numbers, a group without a count list, a group whose name is not text,
    // and a non-list are all rejected.
    EXPECT_FALSE(lDetalheEstatistico(UVALOREXP("{}")));
    EXPECT_FALSE(lDetalheEstatistico(UVALOREXP("{-1,-1,-1,-1}")));
    EXPECT_FALSE(lDetalheEstatistico(UVALOREXP("{{\"m\",-1}}")));
    EXPECT_FALSE(lDetalheEstatistico(UVALOREXP("{{\"m\",-1,{}},{1,2,{}}}")));
    EXPECT_FALSE(lDetalheEstatistico(Value("x")));
}

} // namespace
} // namespace vorlap::test
