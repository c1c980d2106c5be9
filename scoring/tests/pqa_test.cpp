/*
 * Checks the PQA rules apart from any widget: the item percentage computed from factor levels, the
 * starred description for each factor and level in both programmes, the levels a 0 forces on other
 * factors, and the warnings listing factors that lack comments of a given sign.
 */
#include "scoring/pqa.h"
#include "support/text1252.h"

#include <gtest/gtest.h>

using namespace vorlap;

namespace {

// 40, 60, 60 gives 50, and 0, 60, 0, 60 gives 10. In these cases the result is the lowest level
// raised by 10 when two or more levels lie above it, and the lowest otherwise. An empty level or
// an empty list gives -1.
TEST(PQA, ItemPercentage) {
    struct Case {
        std::vector<int> levels;
        int perc;
    } cases[] = {{{60, 80, 80, 60}, 70},    {{60, 60, 60, 80}, 60},
                 {{80, 100, 100, 100}, 90}, {{100, 100, 100, 100}, 100},
                 {{0, 0, 0, 0}, 0},         {{40, 60, 60}, 50},
                 {{60, -1, 80, 80}, -1},    {{}, -1},
                 {{0, 60, 0, 60}, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(nPercItemPQA(c.levels), c.perc);
}

TEST(PQA, EveryDescriptionIsLinesOfStars) {
    int count = 0;
    // 2 programmes × 7 factors × 6 levels = 84 texts, each checked line by line.
    for (int programme : {1, 2})
        for (const char* id : {"K", "L", "M", "N", "a", "=", "e"})
            for (int level = 0; level <= 100; level += 20, ++count) {
                const std::string t = CMACFATPQADESCPERC(id, level, programme);
                ASSERT_FALSE(t.empty()) << id << level;
                std::size_t at = 0;
                while (true) {
                    // Every line, including the first, must begin with "* ".
                    EXPECT_EQ(t.compare(at, 2, "* "), 0) << id << level << " " << t;
                    const std::size_t next = t.find("\r\n", at);
                    // With no further CRLF, the last line has been checked.
                    if (next == std::string::npos) break;
                    at = next + 2;
                }
                // No blank line may appear inside a description.
                EXPECT_EQ(t.find("\n\n"), std::string::npos);
            }
    EXPECT_EQ(count, 84);
}

TEST(PQA, QuotedDescriptions) {
    EXPECT_EQ(CMACFATPQADESCPERC("a", 60, 2),
              "* A maioria dos resultados relevantes foi apresentada."_w);
    EXPECT_EQ(CMACFATPQADESCPERC("a", 60, 1), CMACFATPQADESCPERC("a", 60, 2));
    EXPECT_EQ(CMACFATPQADESCPERC("K", 0, 1),
              "* As práticas de gestão são inadequadas aos requisitos, não são apropriadas ao "
              "perfil, ou não estão relatadas."_w);
    EXPECT_EQ(CMACFATPQADESCPERC("K", 20, 1),
              "* As práticas de gestão apresentadas são adequadas para alguns dos requisitos do "
              "critério e apropriadas ao perfil.\r\n* Não apresenta características de "
              "proatividade."_w);
    EXPECT_EQ(CMACFATPQADESCPERC("K", 100, 1),
              "* As práticas de gestão apresentadas são adequadas a todos os requisitos do "
              "critério e apropriadas ao perfil.\r\n* O atendimento a maioria dos requisitos é "
              "proativo."_w);
    EXPECT_EQ(CMACFATPQADESCPERC("M", 0, 2), "* Não há melhorias sendo implantadas."_w);
    EXPECT_EQ(CMACFATPQADESCPERC("e", 0, 2),
              "* Não são apresentados os principais referenciais comparativos pertinentes."_w);
    EXPECT_EQ(CMACFATPQADESCPERC("=", 20, 2),
              "* Tendência favorável em alguns dos resultados relevantes apresentados."_w);
    // In programme 2, "=" shares one text between levels 20 and 40.
    EXPECT_EQ(CMACFATPQADESCPERC("=", 40, 2), CMACFATPQADESCPERC("=", 20, 2));
    EXPECT_NE(CMACFATPQADESCPERC("K", 60, 2).find("requisitos do item"), std::string::npos);
    // A level that is not a step of 20, an unknown programme, an unknown factor, or -1 all give
    // empty text.
    EXPECT_EQ(CMACFATPQADESCPERC("K", 30, 1), "");
    EXPECT_EQ(CMACFATPQADESCPERC("K", 20, 3), "");
    EXPECT_EQ(CMACFATPQADESCPERC("A", 20, 1), "");
    EXPECT_EQ(CMACFATPQADESCPERC("K", -1, 1), "");
}

// Each rule pairs a target factor with the level it is forced to: 0 under a 0, or -1 (emptied)
// under any other level.
TEST(PQA, LockingRules) {
    using R = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(AAMACFATPQAREGRAS("K", 0), (R{{"L", 0}, {"M", 0}, {"N", 0}}));
    EXPECT_EQ(AAMACFATPQAREGRAS("K", 60), (R{{"L", -1}, {"M", -1}, {"N", -1}}));
    EXPECT_EQ(AAMACFATPQAREGRAS("K", -1), (R{{"L", -1}, {"M", -1}, {"N", -1}}));
    EXPECT_EQ(AAMACFATPQAREGRAS("L", 0), (R{{"M", 0}}));
    EXPECT_EQ(AAMACFATPQAREGRAS("a", 0), (R{{"=", 0}, {"e", 0}}));
    // M and e lock nothing.
    EXPECT_EQ(AAMACFATPQAREGRAS("M", 0), R{});
    EXPECT_EQ(AAMACFATPQAREGRAS("e", 0), R{});
}

TEST(PQA, Warnings) {
    const std::vector<std::string> process{"A", "C", "F", "G", "D", "W", "Y", "Q", "S"};
    const std::string p = "Item 1.1 ";
    // Builds a comment on item 1.1 with the given sign and factor letters.
    auto com = [](int sign, const char* factors) {
        ComentarioProposta c;
        c.cCodCrit = "1.1";
        c.nPFOM = sign;
        c.cAtrib = factors;
        return c;
    };
    // Enfoque at 60 with these two comments is still warned for a lack of OM.
    EXPECT_EQ(acAvisosPQA(p, 1, {60, -1, -1, -1}, process, {com(1, "A "), com(2, "A")}),
              std::vector<std::string>{"Item 1.1 sem OM de Enfoque (Adeq, Proa)"});
    // At 100 no OM is needed.
    EXPECT_TRUE(acAvisosPQA(p, 1, {100, -1, -1, -1}, process, {com(1, "A")}).empty());
    // A level of 0 raises no warnings.
    EXPECT_TRUE(acAvisosPQA(p, 1, {0, -1, -1, -1}, process, {com(3, "C"), com(4, "C")}).empty());
    // Each factor with a level and no comments gets its own warning, naming its short captions.
    EXPECT_EQ(acAvisosPQA(p, 1, {60, 40, -1, -1}, process, {}),
              (std::vector<std::string>{"Item 1.1 sem comentários de Enfoque (Adeq, Proa)"_w,
                                        "Item 1.1 sem comentários de Aplicação (Diss, Cont)"_w}));
    // Empty levels give no warnings.
    EXPECT_TRUE(acAvisosPQA(p, 1, {}, process, {}).empty());
    EXPECT_EQ(acAvisosPQA(p, 1, {60, -1, 40, 20}, process, {com(3, "A"), com(1, "D"), com(5, "W")}),
              (std::vector<std::string>{"Item 1.1 sem PF de Enfoque (Adeq, Proa)",
                                        "Item 1.1 sem OM de Aprendizado (Refi)",
                                        "Item 1.1 sem comentários de Integração (Coer, IntR, "
                                        "CoAr, CoPI)"_w}));
    // Programme 2 uses its own factor codes and captions.
    EXPECT_EQ(acAvisosPQA(p, 2, {40, -1, -1}, {"a", "c", "e"}, {com(3, "a")}),
              std::vector<std::string>{"Item 1.1 sem PF de Relevância (Rele)"_w});
}

} // namespace
