/*
 * Checks the scoring rule for the results factors "m", "j", "l" and "n". It covers how many count
 * fields each factor has and their labels, and which optional statistics each score total asks
 * for. It checks the kind and percentage `regraEstatRo` gives for a list of counts: 1 for a
 * result, 2 for incomplete or no rules, 3 for a consistency warning. It also checks the mean of
 * item percentages in tenths, the detail text that `cGravaDetalheEstat` writes and
 * `aeLeDetalheEstat` reads back, the field texts, and the report lines. Counts use -1 for an empty
 * field throughout.
 */
#include "scoring/estatro.h"
#include "support/text1252.h"
#include "support/valuetext.h"

#include <gtest/gtest.h>

using namespace vorlap;

namespace {

// Same -1 the detail text stores and that `CCAMPOQTD` shows as blanks; it also marks an optional
// statistic that the total does not ask for.
constexpr int E = -1; // an empty field

// Takes the counts by value so each case can pass a braced list straight to `regraEstatRo`.
ResultadoEstat regra(const char* f, int total, std::vector<int> q) {
    return regraEstatRo(f, total, q);
}

TEST(EstatRo, LabelsAndCounts) {
    EXPECT_EQ(NQTDESTATFAT("m"), 5);
    EXPECT_EQ(NQTDESTATFAT("j"), 8);
    EXPECT_EQ(NQTDESTATFAT("l"), 6);
    EXPECT_EQ(NQTDESTATFAT("n"), 4);
    // An unknown factor has no fields, so a loop from 1 to its count runs zero times.
    EXPECT_EQ(NQTDESTATFAT("K"), 0);
    EXPECT_EQ(CNOMEESTATRO("m", 1), "ISHR = Indicadores de série histórica requeridos"_w);
    EXPECT_EQ(CNOMEESTATRO("j", 8), "IENE = Indicadores estratégicos em nível de Excelência"_w);
    EXPECT_EQ(CNOMEESTATRO("l", 6),
              "IEARF8x = Indicadores estratégicos de atendimento RPI favoráveis em 8c ou "
              "8e-Produto"_w);
    EXPECT_EQ(CNOMEESTATRO("n", 4),
              "INPE = Indicadores estratégicos do negócio com metas potenciais explicadas"_w);
    // Indexes run from 1 to the factor's count; both 0 and count + 1 give an empty label.
    EXPECT_EQ(CNOMEESTATRO("m", 0), "");
    EXPECT_EQ(CNOMEESTATRO("m", 6), "");
    int labels = 0;
    for (const char* f : {"m", "j", "l", "n"})
        for (int i = 1; i <= NQTDESTATFAT(f); ++i, ++labels)
            EXPECT_NE(cCodEstatRo(f, i).find('I'), std::string::npos);
    // 5 + 8 + 6 + 4 = 23 labels over the four factors, and each code contains an 'I'.
    EXPECT_EQ(labels, 23);
}

// Each known total maps to eight flags, one per optional statistic; a total outside the table,
// such as 300, asks for none.
TEST(EstatRo, OptionalFlagsByTotal) {
    struct Case {
        int total;
        FlagsEstatRo flags;
    } cases[] = {
        {125, {true, true, false, false, false, true, false, false}},
        {250, {true, true, true, false, false, true, true, false}},
        {500, {false, false, false, true, false, false, false, true}},
        {750, {false, false, false, true, false, false, false, false}},
        {1000, {false, false, false, true, true, false, false, true}},
        {300, {false, false, false, false, false, false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CONDSESTATRO(c.total), c.flags) << c.total;
}

// The trailing notes give the two partial percentages; in each noted row the factor takes the
// lower one, e.g. P1 60 and P2 40 give 40. A is IEF / ISHR × 100, so 4 of 10 is 40.
TEST(EstatRo, WorkedExamples) {
    struct Case {
        const char* factor;
        int total;
        std::vector<int> counts;
        int kind, perc;
    } cases[] = {
        {"m", 500, {10, 6, E, 4, 3}, 1, 100},
        {"j", 500, {10, 4, E, 5, 1, E, 0, E}, 1, 80},
        {"l", 500, {8, 2, E, 3, 0, E}, 1, 60},
        {"n", 500, {5, 2, 3, 0}, 1, 80},
        {"m", 250, {10, 4, 1, 3, 1}, 1, 80},
        {"j", 250, {10, 3, 2, 5, 2, 1, E, E}, 1, 100},
        {"l", 250, {6, 3, 0, 4, 1, 0}, 1, 60},
        {"n", 250, {5, 1}, 1, 80},
        {"m", 500, {0, 0, E, 0, 0}, 1, 0},           // P1 0, P2 40
        {"m", 500, {10, 4, E, 0, 0}, 1, 40},         // P1 60 (A = 40), P2 40
        {"m", 500, {10, 4, E, 2, 2}, 1, 60},         // P1 60, P2 100
        {"j", 750, {9, 5, E, 1, 1, E, 1, E}, 1, 50}, // P1 50 (A = 55.6)
        {"n", 1000, {20, 1, 0, 0}, 1, 0},            // P1 0 (A = 5)
        {"j", 250, {10, 3, 2, 1, 1, 1, E, E}, 1, 100},
        {"j", 250, {10, 3, 1, 1, 1, 1, E, E}, 1, 80},
        {"n", 125, {5, 1, 0, 0}, 2, -1},
        {"n", 750, {5, 1, 0, 0}, 2, -1},
        {"m", 300, {1, 1, 1, 1, 1}, 2, -1},
        {"m", 500, {10, E, E, 4, 3}, 2, -1},
        {"m", 500, {10, 6, 999, 4, 3}, 1, 100}, // an optional statistic not asked: ignored
        {"l", 500, {10}, 2, -1},                // a short list: empty fields
    };
    for (const Case& c : cases) {
        const ResultadoEstat r = regra(c.factor, c.total, c.counts);
        // The factor and total are streamed so a failure names the row.
        EXPECT_EQ(r.nTipo, c.kind) << c.factor << " " << c.total;
        EXPECT_EQ(r.nPerc, c.perc) << c.factor << " " << c.total;
    }
    // A total with no rules for the factor is also kind 2, but its text differs from the
    // incomplete-fields message below.
    EXPECT_EQ(regra("n", 125, {5, 1, 0, 0}).cTexto, "ERRO - Faltam regras");
    EXPECT_EQ(regra("m", 500, {10, E, E, 4, 3}).cTexto,
              "Preencha todos os campos acima para calcular percentual");
}

TEST(EstatRo, RatioBoundaries) {
    // Evolução at 1000 by deciles of IEF/ISHR: exactly 30, 50, 70, 90, 100 and 3/10.
    struct Case {
        int ief, ishr, p1;
    } cases[] = {{3, 10, 30},   {5, 10, 50}, {7, 10, 70}, {9, 10, 90},     {10, 10, 100},
                 {29, 100, 20}, {0, 10, 0},  {0, 0, 0},   {299, 1000, 20}, {300, 1000, 30}};
    // With IESHN and IEEF equal to ISHR, P2 is 100, so the result is P1 alone; 299/1000 is 29.9
    // and falls to 20 like 29/100.
    for (const Case& c : cases) {
        // IESHN = IEEF = ISHR make P2 100, so the factor shows P1.
        const ResultadoEstat r = regra("m", 1000, {c.ishr, c.ief, E, c.ishr, c.ishr});
        // The only row with ISHR 0 also has IEF 0, and it expects 0 instead of a ratio.
        EXPECT_EQ(r.nPerc, c.ishr == 0 ? 0 : c.p1) << c.ief << "/" << c.ishr;
    }
    // At 500: A exactly 50 gives 100, just below gives 60; exactly 30 gives 60.
    EXPECT_EQ(regra("m", 500, {10, 5, E, 2, 2}).nPerc, 100);
    EXPECT_EQ(regra("m", 500, {100, 49, E, 2, 2}).nPerc, 60);
    EXPECT_EQ(regra("m", 500, {10, 3, E, 2, 2}).nPerc, 60);
    EXPECT_EQ(regra("m", 500, {100, 29, E, 2, 2}).nPerc, 20);
}

// Each message names a count that exceeds its limit, e.g. IEF 12 over ISHR 10; when the limit
// field is empty no comparison is made and the result is merely incomplete.
TEST(EstatRo, ConsistencyWarnings) {
    struct Case {
        const char* factor;
        int total;
        std::vector<int> counts;
        const char* message;
    } cases[] = {
        {"m", 500, {10, 12, E, 4, 3}, "IEF deve ser menor ou igual a ISHR"},
        {"m", 250, {10, 5, 6, 4, 3}, "IEF8x deve ser menor ou igual a IEF"},
        {"m", 500, {10, 5, E, 11, 3}, "IESHN deve ser menor ou igual a ISHR"},
        {"j", 1000, {10, 5, E, 4, 3, E, 1, 4}, "IENE deve ser menor ou igual a IECC"},
        {"l", 500, {5, 3, E, 6, 1, E}, "IEARN deve ser menor ou igual a IARN"},
        {"n", 500, {5, 1, 2, 3}, "INPE deve ser menor ou igual a INMN"},
        {"m", 500, {E, 12, E, 4, 3}, nullptr}, // the limit is empty: no check, incomplete
    };
    for (const Case& c : cases) {
        const ResultadoEstat r = regra(c.factor, c.total, c.counts);
        // A null message marks a case that must not warn.
        if (c.message) {
            EXPECT_EQ(r.nTipo, 3) << c.message;
            EXPECT_EQ(r.cTexto, c.message);
        } else {
            EXPECT_EQ(r.nTipo, 2);
        }
    }
    // A not-asked statistic never blocks, whatever it kept.
    EXPECT_EQ(regra("m", 500, {10, 5, 200, 4, 3}).nTipo, 1);
}

// The result is the mean in tenths, rounded: 280 / 3 = 93.33 gives 933 and 290 / 3 = 96.67 gives
// 967. Any -1 in the list, or an empty list, gives -1.
TEST(EstatRo, ItemMean) {
    EXPECT_EQ(nPercItemEstat({100, 80, 60, 80}), 800);
    EXPECT_EQ(nPercItemEstat({80, 60, 100, 60}), 750);
    EXPECT_EQ(nPercItemEstat({80, 100, 60, 80}), 800);
    EXPECT_EQ(nPercItemEstat({80, 60, 100}), 800);
    EXPECT_EQ(nPercItemEstat({100, 90, 90}), 933);
    EXPECT_EQ(nPercItemEstat({100, 100, 90}), 967);
    EXPECT_EQ(nPercItemEstat({80, -1, 100, 60}), -1);
    EXPECT_EQ(nPercItemEstat({}), -1);
}

// The reader returns one entry per factor in this order, whatever order the detail has.
const std::vector<std::string> kFat{"m", "j", "l", "n"};

// The flag at the end of each entry is not written; only id, percentage and counts reach the
// 100-character text.
TEST(EstatRo, DetailWrittenExactly) {
    std::vector<EntradaEstat> e{{"m", 100, {10, 6, -1, 4, 3}, true},
                                {"j", 80, {10, 4, -1, 5, 1, -1, 0, -1}, true},
                                {"l", 60, {8, 2, -1, 3, 0, -1}, true},
                                {"n", 80, {5, 2, 3, 0}, true}};
    const std::string d = cGravaDetalheEstat(e);
    EXPECT_EQ(d, R"({{"m",100,{10,6,-1,4,3}},{"j",80,{10,4,-1,5,1,-1,0,-1}},)"
                 R"({"l",60,{8,2,-1,3,0,-1}},{"n",80,{5,2,3,0}}})");
    EXPECT_EQ(d.size(), 100u);
    const auto back = aeLeDetalheEstat(UVALOREXP(d), kFat);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(cGravaDetalheEstat(back), d);
    // An empty value still yields every factor, with -1 everywhere and as many counts as the
    // factor has fields.
    EXPECT_EQ(cGravaDetalheEstat(aeLeDetalheEstat(Value(), kFat)),
              R"({{"m",-1,{-1,-1,-1,-1,-1}},{"j",-1,{-1,-1,-1,-1,-1,-1,-1,-1}},)"
              R"({"l",-1,{-1,-1,-1,-1,-1,-1}},{"n",-1,{-1,-1,-1,-1}}})");
}

// Bad input never fails the read. A missing factor gets an empty entry and a list over length is
// cut to the factor's count. In the second case the "m" entry and the "l" entry both come back
// fully empty.
TEST(EstatRo, MalformedDetailsReadDefensively) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        // the entry of "j" missing: its empty entry
        {R"({{"m",100,{10,6,-1,4,3}},{"l",60,{8,2,-1,3,0,-1}},{"n",80,{5,2,3,0}}})",
         R"({{"m",100,{10,6,-1,4,3}},{"j",-1,{-1,-1,-1,-1,-1,-1,-1,-1}},)"
         R"({"l",60,{8,2,-1,3,0,-1}},{"n",80,{5,2,3,0}}})"},
        // counts not numbers, out of range, fractional, nested; a percentage out of range
        {R"({{"m",150,{"abc",5000,2.5,{1},-3}},{"j",80,{1,2,3,4,5,6,7,8,9,10}},{"l","x",{}},)"
         R"({"n",80,{5,2,3,0}}})",
         R"({{"m",-1,{-1,-1,-1,-1,-1}},{"j",80,{1,2,3,4,5,6,7,8}},)"
         R"({"l",-1,{-1,-1,-1,-1,-1,-1}},{"n",80,{5,2,3,0}}})"},
        // short lists are padded; the last entry of a factor counts; garbage entries ignored
        {R"({{"m",20,{1}},{"m",40,{1,1}},"zz",{1,2},{{"n"},1,{}}})",
         R"({{"m",40,{1,1,-1,-1,-1}},{"j",-1,{-1,-1,-1,-1,-1,-1,-1,-1}},)"
         R"({"l",-1,{-1,-1,-1,-1,-1,-1}},{"n",-1,{-1,-1,-1,-1}}})"},
        {"NIL", R"({{"m",-1,{-1,-1,-1,-1,-1}},{"j",-1,{-1,-1,-1,-1,-1,-1,-1,-1}},)"
                R"({"l",-1,{-1,-1,-1,-1,-1,-1}},{"n",-1,{-1,-1,-1,-1}}})"},
    };
    // Results are compared through the written text so lengths and order are checked too.
    for (const Case& c : cases)
        EXPECT_EQ(cGravaDetalheEstat(aeLeDetalheEstat(UVALOREXP(c.text), kFat)), c.expected)
            << c.text;
}

// Counts print right-aligned in three characters; -1 prints as blanks in an entry field and as
// "---" in a report field. Parsing accepts leading blanks only; blanks, an inner space or letters
// give -1.
TEST(EstatRo, FieldTexts) {
    EXPECT_EQ(CCAMPOQTD(-1), "   ");
    EXPECT_EQ(CCAMPOQTD(7), "  7");
    EXPECT_EQ(CCAMPOQTD(999), "999");
    EXPECT_EQ(CCAMPORELQTD(-1), "---");
    EXPECT_EQ(CCAMPORELQTD(10), " 10");
    EXPECT_EQ(NSTOREQTD("   "), -1);
    EXPECT_EQ(NSTOREQTD(""), -1);
    EXPECT_EQ(NSTOREQTD(" 12"), 12);
    EXPECT_EQ(NSTOREQTD("1 2"), -1);
    EXPECT_EQ(NSTOREQTD("abc"), -1);
}

// `lines` and `values` run parallel: each factor gives a heading, an empty line, and one label per
// statistic the total asks for. Factors are separated by a "\r" line.
TEST(EstatRo, ReportLines) {
    std::vector<std::string> lines, values;
    const Value d = UVALOREXP(R"({{"m",100,{10,6,-1,4,3}},{"j",80,{10,4,-1,5,1,-1,0,-1}},)"
                              R"({"l",60,{8,2,-1,3,0,-1}},{"n",80,{5,2,3,0}}})");
    // At 500 the not-asked counts (the -1 fields) print no line, so "m" shows four labels, not
    // five.
    linhasRelEstatRo(d, kFat, 500, lines, values);
    ASSERT_EQ(lines.size(), values.size());
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Estatísticas de indicadores de Evolução:"_w);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "    ISHR = Indicadores de série histórica requeridos"_w);
    EXPECT_EQ(lines[3], "    IEF = Indicadores de série histórica com evolução favorável"_w);
    EXPECT_EQ(lines[4], "    IESHN = Indicadores de série histórica estratégicos necessários"_w);
    EXPECT_EQ(lines[5], "    IEEF = Indicadores estratégicos com evolução favorável"_w);
    EXPECT_EQ((std::vector<std::string>(values.begin(), values.begin() + 6)),
              (std::vector<std::string>{"", "", " 10", "  6", "  4", "  3"}));
    // The separator closes the Evolução block before the next heading.
    EXPECT_EQ(lines[6], "\r");
    EXPECT_EQ(lines[7], "Estatísticas de indicadores de Competitividade:"_w);
    // Competitividade at 500: ICN ICC, gap, IECN IECC IENL
    EXPECT_EQ(lines[9].substr(0, 8), "    ICN ");
    // An empty line splits the Competitividade counts from the strategic ones.
    EXPECT_EQ(lines[11], "");
    EXPECT_EQ(lines[12].substr(0, 9), "    IECN ");
    EXPECT_EQ(lines[14].substr(0, 9), "    IENL ");
    // IENL is the seventh "j" count, which is 0 in the detail.
    EXPECT_EQ(values[14], "  0");
    EXPECT_EQ(lines[15], "\r");
    // Compromisso: IARN IARF, gap, IEARN IEARF
    EXPECT_EQ(lines[20], "");
    EXPECT_EQ(lines[21].substr(0, 10), "    IEARN ");
    // Potencial at 500 asks all four
    EXPECT_EQ(lines.size(), 24u + 2 + 4);
    // a detail with only Potencial prints only it, with no separator first
    linhasRelEstatRo(UVALOREXP(R"({{"n",80,{5,2}}})"), kFat, 250, lines, values);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Estatísticas de indicadores de Potencial:"_w, "",
                         "    IEMN = Indicadores estratégicos com metas necessários"_w,
                         "    IEPE = Indicadores estratégicos com metas potenciais explicadas"_w}));
    // Heading and empty lines carry empty values to keep the lists aligned.
    EXPECT_EQ(values, (std::vector<std::string>{"", "", "  5", "  2"}));
}

} // namespace
