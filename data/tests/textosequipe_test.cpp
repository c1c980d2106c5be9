// The conclusions per criterion and the introductions without their editors: the record
// set-up walks, the skeleton of a new introduction, the conclusions of a deleted examiner, and
// the conclusions table read back by an independent xBase reader.

#include "data/base/registros.h"
#include "data/textos/concritdbf.h"
#include "data/textos/introsdbf.h"
#include "support/text1252.h"
#include "testsupport/data/avaliacaofixture.h"
#include "testsupport/platform/table/xbaseleitor.h"

#include <cstdio>
#include <sstream>

namespace vorlap::test {
namespace {

// Fixture over AvaliacaoTest that adds the conclusions-per-criterion table and the introductions
// table to the base, both created under the kDono examiner number; the copies made inside tests
// below use examiner 9 instead.
class TextosEquipe : public AvaliacaoTest {
protected:
    void SetUp() override {
        AvaliacaoTest::SetUp();
        base.oConCrit = std::make_unique<CONCRITDBF>();
        base.oConCrit->Cria(&base, folder(), kDono);
        base.oIntros = std::make_unique<INTROSDBF>();
        base.oIntros->Cria(&base, folder(), kDono);
    }
    // The first level of the tree becomes 1 to 4.
    void arvore1a4() {
        // Only level 0 of the criterion tree is set, so lChkRegs(-1) has exactly the four codes 1
        // to 4 to walk.
        base.oCrit->aaCodCrit[0] = {"1", "2", "3", "4"};
        // All four codes carry plan flag 1; the walk cases below expect a record for each of them.
        base.oCrit->aaFlagsPlano[0] = {1, 1, 1, 1};
    }
    // Appends records straight through the engine: candidate, criterion, examiner, text.
    void grava(const std::vector<std::tuple<int, std::string, int, std::string>>& rows) {
        // Index order 1; a single commit runs after all rows, so a failing append or fieldPut
        // stops the helper through ASSERT before anything is committed.
        dados::AreaPropria a(*base.oConCrit, 1, true);
        ASSERT_TRUE(a.ok());
        for (const auto& [cand, code, ex, text] : rows) {
            ASSERT_TRUE(a->appendBlank());
            // The text goes through GravaCripto so that registros can read it back with
            // cCampoDecripto.
            ASSERT_TRUE(a->fieldPut("NUMCAND", cand) && a->fieldPut("CODCRIT", code) &&
                        a->fieldPut("NUMEX", ex) && dados::GravaCripto(*a, "TEXTO", text));
        }
        ASSERT_TRUE(a->commit());
    }
    // The live records in key order as "candidate/criterion/examiner/text".
    std::vector<std::string> registros() {
        std::vector<std::string> out;
        // Index 1 gives key order, which is why the candidate 5 row comes before the candidate -1
        // rows in the third case.
        dados::AreaPropria a(*base.oConCrit, 1);
        for (a->goTop(); !a->eof(); a->skip())
            out.push_back(std::to_string(static_cast<int>(dados::nCampo(*a, "NUMCAND"))) + "/" +
                          dados::semBrancos(dados::cCampo(*a, "CODCRIT")) + "/" +
                          std::to_string(static_cast<int>(dados::nCampo(*a, "NUMEX"))) + "/" +
                          dados::cCampoDecripto(*a, "TEXTO"));
        return out;
    }
};

TEST_F(TextosEquipe, SetUpWalksOfTheConclusionsPerCriterion) {
    arvore1a4();
    struct Caso {
        const char* nome;
        std::vector<std::tuple<int, std::string, int, std::string>> antes;
        std::vector<std::string> depois;
    };
    // Each case writes antes and expects depois: a missing code gets a record with examiner 0 and
    // empty text, a second record of the same code is dropped while the first is kept, and rows of
    // other candidates or of codes outside the tree stay as they were.
    const Caso casos[] = {
        {"empty table", {}, {"-1/1/0/", "-1/2/0/", "-1/3/0/", "-1/4/0/"}},
        {"1, 2, 2, 4: 3 appended, the second 2 deleted",
         {{-1, "1", 7, "um"},
          {-1, "2", 7, "dois"},
          {-1, "2", 8, "outro dois"},
          {-1, "4", 7, "quatro"}},
         {"-1/1/7/um", "-1/2/7/dois", "-1/3/0/", "-1/4/7/quatro"}},
        {"another candidate and a code the tree lost are left alone",
         {{5, "2", 7, "c5"}, {-1, "9", 7, "nove"}},
         // "   5" sorts before "  -1".
         {"5/2/7/c5", "-1/1/0/", "-1/2/0/", "-1/3/0/", "-1/4/0/", "-1/9/7/nove"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // lZap empties the table so that no case sees the rows of the one before.
        base.oConCrit->lZap();
        grava(c.antes);
        EXPECT_TRUE(base.oConCrit->lChkRegs(-1));
        EXPECT_EQ(registros(), c.depois);
        // Running it again changes nothing.
        EXPECT_TRUE(base.oConCrit->lChkRegs(-1));
        EXPECT_EQ(registros(), c.depois);
    }
}

TEST_F(TextosEquipe, ARefusedSlotStopsTheWalkAndKeepsWhatWasMade) {
    arvore1a4();
    grava({{-1, "1", 7, "um"}});
    // Another examiner holds the slot of the next record to be appended.
    CONCRITDBF other;
    other.Cria(&base, folder(), 9);
    // With one record in the table, slot 2 is where the walk's next append lands; holding it makes
    // lChkRegs fail, and the record already there stays.
    ASSERT_TRUE(other.lTrava(2));
    EXPECT_FALSE(base.oConCrit->lChkRegs(-1));
    EXPECT_EQ(registros(), std::vector<std::string>{"-1/1/7/um"});
    other.nDestrava(2);
    other.Fim();
    // Once the slot is released and the other copy ended, the same walk completes and adds codes
    // 2, 3 and 4, giving four records.
    EXPECT_TRUE(base.oConCrit->lChkRegs(-1));
    EXPECT_EQ(registros().size(), 4u);
}

TEST_F(TextosEquipe, TheIntroductionsRecordIsMadeOnceWithEmptySets) {
    // Called twice: the second call finds the record already there and appends nothing, as
    // recCount 1 confirms.
    ASSERT_TRUE(base.oIntros->lChkReg(-1));
    ASSERT_TRUE(base.oIntros->lChkReg(-1));
    dados::AreaPropria a(*base.oIntros, 1);
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a->recCount(), 1);
    // The key is the candidate number as a 4-wide numeric string.
    ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(-1, 4)));
    for (const char* f : {"TEXTO1", "BKPTEXTO1", "DHATZ1", "TEXTO2", "BKPTEXTO2", "DHATZ2"})
        EXPECT_EQ(dados::semBrancos(dados::cCampo(*a, f)), "") << f;
    EXPECT_EQ(dados::nCampo(*a, "NUMEX1"), 0);
    EXPECT_EQ(dados::nCampo(*a, "NUMEX2"), 0);

    // A refused slot: false and nothing appended.
    INTROSDBF other;
    other.Cria(&base, folder(), 9);
    // The candidate -1 record occupies slot 1, so slot 2 is where a record for candidate 5 would
    // go; held, lChkReg(5) returns false and the count stays 1.
    ASSERT_TRUE(other.lTrava(2));
    EXPECT_FALSE(base.oIntros->lChkReg(5));
    EXPECT_EQ(a->recCount(), 1);
    other.nDestrava(2);
    other.Fim();
}

TEST_F(TextosEquipe, ADeletedExaminersConclusionsPassToTheOwnerEmptied) {
    examinador(kDono, "DN", "Dono");
    examinador(7, "AB", "Joana");
    // One conclusion by examiner 7 and one by the owner; only examiner 7's text should be emptied
    // when examiner 7 is deleted.
    grava({{-1, "1", 7, "texto de Joana"}, {-1, "8", kDono, "texto do dono"}});
    const int area = base.oExam->nAbre();
    // Examiner keys are 5 wide, unlike the 4-wide candidate key of the conclusions table.
    ASSERT_TRUE(dados::lBusca(*table::area(area), dados::cStrN(7, 5)));
    EXPECT_TRUE(base.oExam->lExclui(area, table::area(area)->recNo()));
    base.oExam->lFecha(area);
    EXPECT_FALSE(base.oExam->lExisteExam(7));
    // Both records end with the owner's number, 100; examiner 7's text is cleared while the
    // owner's text is kept.
    EXPECT_EQ(registros(), (std::vector<std::string>{"-1/1/100/", "-1/8/100/texto do dono"}));
    dados::AreaPropria a(*base.oConCrit, 1);
    // The key is the candidate followed by the criterion code, so this finds examiner 7's former
    // record.
    ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(-1, 4) + "1"));
    // DHATZ holds 14 non-blank characters on the emptied record; only its width is checked, not
    // its value.
    EXPECT_EQ(dados::semBrancos(dados::cCampo(*a, "DHATZ")).size(), 14u);
}

TEST_F(TextosEquipe, AnOpenConclusionsTableKeepsTheExaminer) {
    examinador(kDono, "DN", "Dono");
    examinador(7, "AB", "Joana");
    grava({{-1, "1", 7, "texto de Joana"}});
    // The handle from nAbre keeps the conclusions table open during the deletion; lExclui then
    // refuses, and both the examiner and the text remain.
    const int held = base.oConCrit->nAbre();
    const int area = base.oExam->nAbre();
    ASSERT_TRUE(dados::lBusca(*table::area(area), dados::cStrN(7, 5)));
    EXPECT_FALSE(base.oExam->lExclui(area, table::area(area)->recNo()));
    base.oExam->lFecha(area);
    // Closed only after the checks, so the refusal above is due to this open handle.
    base.oConCrit->lFecha(held);
    EXPECT_TRUE(base.oExam->lExisteExam(7));
    EXPECT_EQ(registros(), std::vector<std::string>{"-1/1/7/texto de Joana"});
}

TEST_F(TextosEquipe, TheConclusionsTableReadsBackInAnXBaseReader) {
    // The test needs the perl XBase module and stops with a hint naming its package when the
    // module is absent.
    ASSERT_EQ(std::system("perl -MXBase -e 1 2>/dev/null"), 0)
        << "the XBase perl module (Debian package libdbd-xbase-perl) is missing";
    // The _w literal gives the single-byte text the table stores, accented letter included.
    grava({{-1, "1", 7, "Conclusão"_w}});
    const std::string script = fromPath(fixturePath("data/tests/xbase_dump.pl"));
    const std::string out = saidaDeComando("perl '" + script + "' '" + file("CONCRIT.dbf") +
                                           "' NUMCAND NUMEX CODCRIT 2>&1");
    // Checks the header's name:type:length:decimals list in order: a 4-digit candidate, a 5-digit
    // examiner, a 7-character code, two memo columns and a 14-character stamp.
    EXPECT_NE(out.find("FIELDS|NUMCAND:N:4:0|NUMEX:N:5:0|CODCRIT:C:7:0|TEXTO:M:10:0|"
                       "BKPTEXTO:M:10:0|DHATZ:C:14:0\n"),
              std::string::npos)
        << out;
    // Live, -1, 7, "1" (the reader trims texts), hex-encoded.
    EXPECT_NE(out.find("REC|30|2d31|37|31\n"), std::string::npos) << out;
}

} // namespace
} // namespace vorlap::test
