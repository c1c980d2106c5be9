// The automatic proposal: counters, shares, bands and the situation report.

#include "scoring/catalogo.h"
#include "scoring/percentuais.h"
#include "scoring/proposta.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

namespace vorlap::test {
namespace {

// An item "1.1" whose topic "1.1a" has `pg` requirements of class 1 (then `ev` of class 2);
// "1.1-*" stands for every topic and has no requirements.
EntradaProposta entrada(int pg, double points = 500, int ev = 0) {
    // Item requirements come only from topic 1.1a, class 1 first and then class 2; any other code
    // has none.
    EntradaProposta in;
    in.nPG = pg;
    in.nEV = ev;
    in.nTotalPontos = points;
    in.classesReqs = [pg, ev](const std::string& code) {
        std::vector<int> classes;
        if (code == "1.1a") {
            classes.assign(static_cast<std::size_t>(pg), 1);
            classes.insert(classes.end(), static_cast<std::size_t>(ev), 2);
        }
        return classes;
    };
    return in;
}

// An opportunity (sign 3), not voided, on requirement req with the given factor letters.
ComentarioProposta om(int req, const std::string& factors, const std::string& code = "1.1a") {
    return {code, req, 3, factors, false};
}

// Each case gives the proposed factor shares and the item's tenths that follow from them.
TEST(Proposta, CasesOfTheBands) {
    struct Case {
        const char* name;
        EntradaProposta in;
        std::array<int, 4> proposal;
        int item; // tenths
    };
    auto with = [](EntradaProposta in, std::vector<ComentarioProposta> coms) {
        in.comentarios = std::move(coms);
        return in;
    };
    ComentarioProposta strength{"1.1a", 1, 1, "A", false};
    ComentarioProposta voided{"1.1a", 1, 4, "A", true};
    std::vector<ComentarioProposta> thirteen;
    for (int r = 1; r <= 13; ++r)
        thirteen.push_back(om(r, "Q"));
    const std::vector<Case> cases = {
        {"none", entrada(4, 500, 1), {100, 100, 100, 100}, 1000},
        {"CJ, C, C",
         with(entrada(4), {om(2, "CJ"), om(3, "C"), om(4, "C")}),
         {20, 100, 100, 100},
         800},
        {"CJ, C", with(entrada(4), {om(2, "CJ"), om(3, "C")}), {100, 100, 100, 100}, 1000},
        {"A", with(entrada(4), {om(1, "A")}), {70, 70, 100, 100}, 850},
        {"-", with(entrada(4), {om(1, "-")}), {100, 100, 100, 20}, 800},
        {"A then -", with(entrada(4), {om(1, "A"), om(1, "-")}), {70, 70, 100, 20}, 650},
        {"- then A", with(entrada(4), {om(1, "-"), om(1, "A")}), {70, 70, 100, 100}, 850},
        {"U U one requirement",
         with(entrada(2), {om(1, "U"), om(1, "U")}),
         {100, 100, 90, 100},
         975},
        {"U on two requirements",
         with(entrada(2), {om(1, "U"), om(2, "U")}),
         {100, 100, 20, 100},
         800},
        {"wildcard W", with(entrada(4), {om(0, "W", "1.1-*")}), {100, 100, 100, 20}, 800},
        {"strength and voided", with(entrada(4), {strength, voided}), {100, 100, 100, 100}, 1000},
        {"no [PG]", entrada(0), {100, 100, 60, 80}, 850},
        {"1000 points, 13 of 20 Q", with(entrada(20, 1000), thirteen), {100, 100, 100, 30}, 825},
        {"300 points", entrada(4, 300), {0, 0, 0, 0}, 0},
        {"requirement outside the list",
         with(entrada(4), {om(9, "C"), om(9, "C")}),
         {100, 100, 100, 100},
         1000},
        {"class 2 requirement",
         with(entrada(1, 500, 2), {om(2, "V"), om(3, "J")}),
         {100, 20, 100, 100},
         800},
    };
    // The item's value is the mean of the shares in tenths, and only the 300-point case reports
    // missing rules.
    for (const Case& c : cases) {
        const ResultadoProposta r = propoePercentuais(c.in);
        EXPECT_EQ(r.anPerc, c.proposal) << c.name;
        std::vector<int> tenths;
        for (int p : r.anPerc)
            tenths.push_back(p * 10);
        EXPECT_EQ(nMediaDecimos(tenths), c.item) << c.name;
        EXPECT_EQ(r.lSemRegras, std::string(c.name) == "300 points") << c.name;
    }
}

// The same opportunity, checked at each total that has rules, and at one that does not.
TEST(Proposta, BandsAtEveryTotal) {
    // An opportunity with "A" on one of two requirements: every share but "-" is 50.
    struct Case {
        double points;
        std::array<int, 4> proposal;
    };
    const std::vector<Case> cases = {
        {125, {50, 50, 80, 60}}, {250, {50, 50, 100, 100}}, {500, {50, 50, 90, 90}},
        {750, {50, 50, 80, 60}}, {1000, {50, 50, 50, 20}},  {125.05, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EntradaProposta in = entrada(2, c.points);
        in.comentarios = {om(1, "A")};
        const ResultadoProposta r = propoePercentuais(in);
        EXPECT_EQ(r.anPerc, c.proposal) << c.points;
        // One requirement is counted for A at every total.
        EXPECT_EQ(r.anContador[0], 1) << c.points;
        EXPECT_EQ(r.anContador[14], 2) << c.points; // "-" untouched
    }
}

// Counters count distinct requirements per letter, and class-2 requirements stay out of them.
TEST(Proposta, CountersOfTheGroups) {
    EntradaProposta in = entrada(4, 500, 1);
    in.comentarios = {om(2, "CJ"), om(2, "C"), om(3, "C"), om(5, "X&")};
    const ResultadoProposta r = propoePercentuais(in);
    EXPECT_EQ(r.anContador[1], 2); // "C": requirements 2 and 3
    EXPECT_EQ(r.anContador[5], 3); // "J"
    EXPECT_EQ(r.nContEV, 0);       // the class-2 requirement
    // No requirement here carries a CE count.
    EXPECT_EQ(r.nContCE, 0);
}

// The report lists the 15 letters in their table order, each with its count out of the 4 class-1
// requirements, then the EV and CE lines.
TEST(Proposta, SituationReport) {
    EntradaProposta in = entrada(4, 500, 1);
    in.comentarios = {om(1, "C")};
    const ResultadoProposta r = propoePercentuais(in);
    const std::string crlf = "\r\n";
    std::string expected = "Situação do item 1.1"_w + crlf;
    const std::string letters = "AC#$VJU@BEYQSW-";
    for (char l : letters) {
        const std::string id(1, l);
        // C shows 3 because requirement 1 has a C opportunity; every other letter shows 4.
        expected += crlf + "[PG] " + CTEXTOFATOR(id, 2) + " (" + CTEXTOFATOR(id, 1) +
                    "): " + (l == 'C' ? "3" : "4") + " de 4";
    }
    expected += crlf + crlf + "[EV]: 1 de 1" + crlf + crlf + "[CE]: 0 de 0";
    EXPECT_EQ(cSituacaoProposta("do item", "1.1", in, r), expected);
    // The first letter's line follows a blank line after the title.
    EXPECT_NE(expected.find("\r\n\r\n[PG] Adeq (Adequação): 4 de 4"_w), std::string::npos);
}

TEST(Proposta, NoRulesMessage) {
    EXPECT_EQ(cMsgSemRegras(), "SisPon:AutoPonEnfApl() - Não há regras para cálculo automático"_w);
}

} // namespace
} // namespace vorlap::test
