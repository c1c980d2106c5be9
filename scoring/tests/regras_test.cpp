// Comment validation, comment text, the mandatory discussion and the divergent items.

#include "scoring/regras.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <map>

namespace vorlap::test {
namespace {

// Expected in the message out parameter exactly when nValidaComentario returns 5 (missing factor)
// or 4 (short text); every other code must leave the message empty.
const std::string kFaltaFator = "Assinale pelo menos um fator de pontuação para o comentário."_w;
const std::string kTextoCurto = "Informe um comentário com pelo menos 10 letras."_w;

TEST(Regras, CommentValidation) {
    // In the cases below, rex lets a requirement of 2 go without factors but not 1, 4 or 0; pf
    // lets signs 1 and 2 go without factors but not 3; sem never asks for a factor, so only the
    // text length can fail.
    RegrasComentario rex{3, false, true, {1, 2, 3}};
    RegrasComentario pf{3, true, false, {}};
    RegrasComentario sem{0, false, false, {}};
    struct Case {
        const char* name;
        const RegrasComentario& rules;
        int sign;
        std::string text;
        const char* factors;
        int req;
        int code;
    };
    // The first case shows the factor check runs before the length check: a short text with no
    // factor gets 5, not 4. Blank factor strings count as no factor, surrounding blanks are not
    // counted, a trailing CR LF brings nine letters up to the minimum, and each accented letter
    // counts as one character.
    const std::vector<Case> cases = {
        {"factor first", rex, 3, "curto", "", 1, 5},
        {"factor given, short text", rex, 3, "curto", "A", 1, 4},
        {"valid", rex, 3, "um texto longo", "A", 1, 0},
        {"blank factors", rex, 3, "um texto longo", "   ", 1, 5},
        {"requirement of class 2", rex, 3, "um texto longo", "", 2, 0},
        {"requirement of class 1", rex, 3, "um texto longo", "", 1, 5},
        {"requirement outside the list", rex, 3, "um texto longo", "", 4, 5},
        {"no requirement", rex, 3, "um texto longo", "", 0, 5},
        {"strength without factors", pf, 1, "doze letras!", "", 0, 0},
        {"strength + without factors", pf, 2, "doze letras!", "", 0, 0},
        {"opportunity without factors", pf, 3, "doze letras!", "", 0, 5},
        {"no factor set", sem, 3, "doze letras!", "", 0, 0},
        {"nine letters in blanks", sem, 3, "   abcdefghi   ", "", 0, 4},
        {"nine letters and a line break", sem, 3, "abcdefghi\r\n", "", 0, 0},
        {"ten letters", sem, 3, " abcdefghij ", "", 0, 0},
        {"accents count once", sem, 3, "ação çãoáé"_w, "", 0, 0},
    };
    for (const Case& c : cases) {
        // Preset so each case proves the call overwrites the message, clearing it when the code is
        // 0.
        std::string message = "old";
        EXPECT_EQ(nValidaComentario(c.rules, c.sign, c.text, c.factors, c.req, message), c.code)
            << c.name;
        EXPECT_EQ(message, c.code == 5 ? kFaltaFator : c.code == 4 ? kTextoCurto : "") << c.name;
    }
}

// The text is trimmed of blanks and line breaks; factor letters become names in parentheses (A
// Adequação, C Proatividade, m Evolução), blank factors add nothing, and the flag adds a prefix
// chosen by the first argument, 1 for practices and 2 for results.
TEST(Regras, CommentText) {
    EXPECT_EQ(cTextoComentario(1, "  texto\r\n", "", false), "texto");
    EXPECT_EQ(cTextoComentario(1, "texto", "AC", false), "texto (Adequação, Proatividade)"_w);
    EXPECT_EQ(cTextoComentario(1, "texto", "  ", true), "Melhores práticas: texto"_w);
    EXPECT_EQ(cTextoComentario(2, "texto", "m", true), "Melhores resultados: texto (Evolução)"_w);
}

// The argument is in tenths of a percent: 200 (20.0%) is not above the limit, 201 (20.1%) is.
TEST(Regras, MandatoryDiscussionComparesTenths) {
    EXPECT_FALSE(lDiscussaoObrigatoria(200));
    EXPECT_TRUE(lDiscussaoObrigatoria(201));
    EXPECT_EQ(cMsgDiscussao("item"),
              "Para item com divergência entre percentuais individuais superior a 20%, a "
              "Discussão do Consenso é mandatória, com pelo menos 10 letras."_w);
}

// The score callback returns tenths, or -1 for no record, and the formatter here drops the
// trailing blank each listed item carries. An item is listed for the examiners holding the lowest
// and highest scores when these differ by more than 200: in three, 400 and 700 are listed but 550
// is not.
TEST(Regras, DivergentItems) {
    struct Case {
        const char* name;
        std::map<int, int> scores; // examiner -> tenths of item 1.1 (absent: no record)
        std::vector<std::string> lists;
        std::string all;
    };
    const std::vector<int> ex{1, 2, 3};
    (void)ex;
    const std::vector<Case> cases = {
        {"range 20", {{1, 500}, {2, 700}}, {"", "", ""}, ""},
        {"range 20.1", {{1, 500}, {2, 701}}, {"1.1", "1.1", ""}, "1.1"},
        {"three", {{1, 400}, {2, 550}, {3, 700}}, {"1.1", "", "1.1"}, "1.1"},
        {"no record ignored", {{1, 400}, {3, 700}}, {"1.1", "", "1.1"}, "1.1"},
        {"no score", {}, {"", "", ""}, ""},
        {"one score", {{2, 0}}, {"", "", ""}, ""},
    };
    for (const Case& c : cases) {
        std::string all = "old";
        auto out = acItensDivergentes(
            {"1.1"}, 3, {},
            [&](std::size_t e, std::size_t) {
                // Examiner index e is zero-based, so the map key is e + 1.
                auto it = c.scores.find(static_cast<int>(e) + 1);
                return it == c.scores.end() ? -1 : it->second;
            },
            [](const std::string& s) { return s.empty() ? s : s.substr(0, s.size() - 1); }, all);
        std::vector<std::string> expected = c.lists;
        EXPECT_EQ(out, expected) << c.name;
        EXPECT_EQ(all, c.all) << c.name;
    }
}

TEST(Regras, DivergenceOf32Point2And12Point2IsTwenty) {
    // 32.2 - 12.2 is 20.000000000000004 in doubles; in tenths it is exactly 200.
    std::vector<std::string> items;
    // Eighty items, each scored 322 and 122; none may be listed.
    for (int i = 0; i < 80; ++i)
        items.push_back(std::to_string(i));
    std::string all;
    auto out = acItensDivergentes(
        items, 2, {}, [](std::size_t e, std::size_t) { return e == 0 ? 322 : 122; }, {}, all);
    EXPECT_EQ(out, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(all, "");
}

TEST(Regras, DivergenceOnlyAmongSelectedExaminers) {
    std::string all;
    auto score = [](std::size_t e, std::size_t) { return static_cast<int>(e + 1) * 150; };
    // Scores are 150, 300 and 450 tenths; with examiner 2 excluded the range is 300, so both items
    // are divergent for examiners 1 and 3, and with no formatter each listed item keeps its
    // trailing blank.
    auto out = acItensDivergentes({"1.1", "1.2"}, 3, {true, false, true}, score, {}, all);
    EXPECT_EQ(out, (std::vector<std::string>{"1.1 1.2 ", "", "1.1 1.2 "}));
    EXPECT_EQ(all, "1.1 1.2 ");
    // With a flag list shorter than the examiner count every list comes back empty.
    out = acItensDivergentes({"1.1"}, 3, {true}, score, {}, all); // short flag list
    EXPECT_EQ(out, (std::vector<std::string>{"", "", ""}));
}

} // namespace
} // namespace vorlap::test
