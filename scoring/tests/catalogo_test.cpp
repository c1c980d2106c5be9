// The factor catalogue and its texts.

#include "scoring/catalogo.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

namespace vorlap::test {
namespace {

// Every case is checked against both CTEXTOFATOR and CTEXTOSUBFAT, which must agree. Mode 1 gives
// the long name, 2 the short name and 3 the lack text. Modes 0 and 4, unknown ids, the empty id
// and two-letter ids all give empty strings.
TEST(Catalogo, NamesShortNamesAndLackTexts) {
    struct Case {
        const char* id;
        int mode;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a", 2, "Rele"},
        {"A", 2, "Adeq"},
        {"A", 1, "Adequação"_w},
        {"A", 4, ""},
        {"A", 0, ""},
        {"U", 3,
         "Falta de Aperfeiçoamento recente -- Avaliar se ligou falta de Melhoria recente"_w},
        {"H", 3, "Falta de ### Eficácia"_w},
        {"C", 3, "Falta de Proatividade"},
        {"O", 2, "Coer"},
        {"W", 2, "Coer"},
        {"e", 2, "Níve"_w},
        {"+", 2, "EmAprf"},
        {"n", 1, "Potencial"},
        {"x", 1, ""}, // not in the catalogue
        {"", 1, ""},
        {"AB", 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTEXTOFATOR(c.id, c.mode), c.expected) << c.id << " " << c.mode;
        EXPECT_EQ(CTEXTOSUBFAT(c.id, c.mode), c.expected) << c.id << " " << c.mode;
    }
}

TEST(Catalogo, ListsOfFactors) {
    EXPECT_EQ(CTXTLSTFAT("AC"), "(Adequação, Proatividade)"_w);
    // The second argument selects short names; surrounding blanks are ignored.
    EXPECT_EQ(CTXTLSTFAT("AC", true), "(Adeq, Proa)");
    EXPECT_EQ(CTXTLSTFAT("  AC  ", true), "(Adeq, Proa)");
    EXPECT_EQ(CTXTLSTFAT("    "), "");
    EXPECT_EQ(CTXTLSTFAT(""), "");
    // An unknown letter keeps its slot in the list with an empty name.
    EXPECT_EQ(CTXTLSTFAT("AxC", true), "(Adeq, , Proa)"); // unknown: an empty name
}

TEST(Catalogo, ContainsFactor) {
    // True because both strings hold "A". The match is case-sensitive, and an empty string on
    // either side never matches.
    EXPECT_TRUE(LCONTEMFATOR("KA", "CA#"));
    EXPECT_FALSE(LCONTEMFATOR("a", "A"));
    EXPECT_FALSE(LCONTEMFATOR("", "A"));
    EXPECT_FALSE(LCONTEMFATOR("A", ""));
}

} // namespace
} // namespace vorlap::test
