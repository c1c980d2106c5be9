// The scoring objects over real tables: comments read in index order (not in the order they
// were written), the team report's voided comments, the revised scores of the divergent items,
// and the caller's selected area kept.

#include "scoring/sisponexc.h"
#include "scoring/sisponpqa.h"
#include "scoring/tests/scoringfix.h"

namespace vorlap::test {
namespace {

using Strings = std::vector<std::string>;

// The fixture wraps table reads so each test sees the tables of `base_`; the lambda is called on
// each read, and the constructor also accepts one that returns null.
class LeiturasTest : public TabelasTest {
protected:
    // Shared by each scoring object a test builds, so a change to `total` reaches them all.
    std::shared_ptr<CRITTESTE> crit = std::make_shared<CRITTESTE>();
    std::shared_ptr<LEITURASTABELAS> leituras =
        std::make_shared<LEITURASTABELAS>([this] { return &base_; });
};

// In `comRex` the arguments after the examiner and code are the requirement index, PFOM and
// attribute. The reader keeps examiner 7 and codes under item 1.1, then sorts by code and index,
// so "1.1-*" comes first and indexes 1 to 4 follow whatever the insert order.
TEST_F(LeiturasTest, ExaminerCommentsInIndexOrder) {
    comRex(7, "1.1a", 4, 3, "C");
    comRex(8, "1.1a", 1, 3, "A"); // another examiner
    comRex(7, "1.2a", 1, 3, "A"); // another item
    comRex(7, "1.1a", 2, 3, "CJ");
    comRex(7, "1.1a", 3, 4, "C");
    comRex(7, "1.1a", 1, 1, "A"); // a strength
    comRex(7, "1.1-*", 0, 3, "W");
    const auto coms = leituras->comentariosExaminador(7, "1.1");
    ASSERT_EQ(coms.size(), 5u);
    std::vector<std::pair<std::string, int>> keys;
    for (const auto& c : coms)
        keys.emplace_back(c.cCodCrit, c.nIndReq);
    EXPECT_EQ(keys, (std::vector<std::pair<std::string, int>>{
                        {"1.1-*", 0}, {"1.1a", 1}, {"1.1a", 2}, {"1.1a", 3}, {"1.1a", 4}}));
    // ATRIB is a ten-character field, so only the leading letters are compared.
    EXPECT_EQ(coms[2].cAtrib.substr(0, 2), "CJ");
    EXPECT_EQ(coms[1].nPFOM, 1);
    EXPECT_TRUE(leituras->comentariosExaminador(9, "1.1").empty());
    EXPECT_TRUE(leituras->comentariosExaminador(7, "3.1").empty());
    // An unknown examiner, another item or an empty item code gives nothing.
    EXPECT_TRUE(leituras->comentariosExaminador(7, "").empty());
}

// Examiner 7's comments on 1.1 carry PFOM 1 and 2; the PFOM 3 on 1.1 belongs to examiner 8, so a
// score of 60 draws the missing-OM warning while 100 does not.
TEST_F(LeiturasTest, PublicManagementWarningsFromTheExaminersComments) {
    comRex(7, "1.1a", 1, 1, "A");
    comRex(7, "1.1b", 1, 2, "A ");
    comRex(8, "1.1a", 1, 3, "A"); // another examiner's opportunity
    comRex(7, "1.2a", 1, 3, "A"); // another item
    comRex(7, "2.1a", 1, 3, "c");
    // The test opens its own area first so it can check that scoring leaves the selected area as
    // it found it.
    const int mine = base_.oExam->nAbre();
    ASSERT_GT(mine, 0);
    SISPONPQA pqa(crit, leituras, 1);
    struct Case {
        const char* item;
        const char* detail;
        Strings warnings;
    } cases[] = {
        {"1.1", "{60,-1,-1,-1}", {"<Item> 1.1 sem OM de Enfoque (Adeq, Proa)"}},
        {"1.1", "{100,-1,-1,-1}", {}},
        {"1.1", "", {}},
        {"1.2", "{0,-1,-1,-1}", {}},
        {"1.2",
         "{60,40,-1,-1}",
         {"<Item> 1.2 sem PF de Enfoque (Adeq, Proa)",
          "<Item> 1.2 sem comentários de Aplicação (Diss, Cont)"_w}},
        {"2.1", "{-1,20,-1}", {"<Item> 2.1 sem PF de Tendência (Tend)"_w}},
    };
    for (const Case& c : cases) {
        // Starts true so the check proves every case clears it.
        bool grave = true;
        EXPECT_EQ(pqa.acTstPonREX(7, c.item, 50, c.detail, grave), c.warnings) << c.detail;
        EXPECT_FALSE(grave);
    }
    EXPECT_EQ(table::selectedArea(), mine);
    base_.oExam->lFecha(mine);
}

// The proposal {20,100,100,100} comes from examiner 7's three comments, and `lAutoCalcPerc` scores
// their mean, 320 / 4 = 80.
TEST_F(LeiturasTest, ProposalFromTheTablesLeavesTheSelectedAreaAlone) {
    comRex(7, "1.1a", 4, 3, "C");
    comRex(7, "1.1a", 2, 3, "CJ");
    comRex(7, "1.1a", 3, 4, "C");
    const int mine = base_.oExam->nAbre();
    ASSERT_GT(mine, 0);
    ASSERT_EQ(table::selectedArea(), mine);
    SISPONRE re(crit, leituras);
    EXPECT_EQ(re.anAutoEnfApl(7, 0, "1.1", false), (std::vector<int>{20, 100, 100, 100}));
    EXPECT_EQ(table::selectedArea(), mine);
    double score = -1;
    std::string detail;
    EXPECT_TRUE(re.lAutoCalcPerc(7, 0, "1.1", score, detail));
    EXPECT_EQ(score, 80);
    EXPECT_EQ(detail, "{20,100,100,100}");
    EXPECT_EQ(table::selectedArea(), mine);
    base_.oExam->lFecha(mine);
    // Every area the reading opened was closed again.
    base_.oComRex->Fim();
    EXPECT_TRUE(shown(Mensagem::Tipo::Erro).empty());
}

// In `comRa` the last argument voids the comment; candidate 5's comment is left out.
TEST_F(LeiturasTest, TeamReportCommentsOfTheCandidateWithoutVoidedOnes) {
    comRa(-1, "1.1a", 1, 3, "A", true); // voided
    comRa(-1, "1.1a", 2, 3, "-", false);
    comRa(5, "1.1a", 3, 3, "A", false); // another candidate
    SISPONRE re(crit, leituras);
    // Examiner 0 means none: the team report of the candidate.
    EXPECT_EQ(re.anAutoEnfApl(0, -1, "1.1", false), (std::vector<int>{100, 100, 100, 20}));
    const auto coms = leituras->comentariosEquipe(-1, "1.1");
    ASSERT_EQ(coms.size(), 2u);
    // The voided comment is still returned, marked ignored, in index order.
    EXPECT_TRUE(coms[0].lIgnorado);
    EXPECT_FALSE(coms[1].lIgnorado);
}

// With no comments for 1.1 the proposal is 100 in all four parts, and it replaces the hand-given
// 50.
TEST_F(LeiturasTest, AutomaticScoreForEveryProcessItemEvenOverAHandChosenScore) {
    // The proposal does not look at the score given by hand: after every comment save the
    // examiners' score table replaces the first score with it.
    ponEx(7, "1.1", 50);
    ponEx(7, "2.1", 50);
    SISPONRE re(crit, leituras);
    double score = 50;
    std::string detail = "{50,50,50,50}";
    EXPECT_TRUE(re.lAutoCalcPerc(7, 0, "1.1", score, detail));
    EXPECT_EQ(score, 100);
    EXPECT_EQ(detail, "{100,100,100,100}");
    // An item without requirements still reports success.
    EXPECT_TRUE(re.lAutoCalcPerc(7, 0, "1.2", score, detail)); // no requirements at all
    score = 50;
    detail = "d";
    // A results item returns false and leaves the caller's score and detail untouched.
    EXPECT_FALSE(re.lAutoCalcPerc(7, 0, "2.1", score, detail)); // a results item
    EXPECT_EQ(score, 50);
    EXPECT_EQ(detail, "d");
}

TEST_F(LeiturasTest, SituationReportAndMissingBands) {
    comRex(7, "1.1a", 1, 3, "C");
    SISPONRE re(crit, leituras);
    // Passing true shows the item's situation as one information message.
    re.anAutoEnfApl(7, 0, "1.1", true);
    const auto info = shown(Mensagem::Tipo::Informacao);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].substr(0, 26), "Situação <do item> 1.1\r\n\r\n"_w);
    EXPECT_NE(info[0].find("[PG] Proa (Proatividade): 3 de 4"), std::string::npos);
    EXPECT_NE(info[0].find("\r\n\r\n[EV]: 1 de 1\r\n\r\n[CE]: 0 de 0"), std::string::npos);

    // No rules exist for 300, so the score becomes 0 with a zero detail, and an error is shown.
    crit->total = 300;
    double score = 1;
    std::string detail;
    EXPECT_TRUE(re.lAutoCalcPerc(7, 0, "1.1", score, detail));
    EXPECT_EQ(score, 0);
    EXPECT_EQ(detail, "{0,0,0,0}");
    EXPECT_EQ(shown(Mensagem::Tipo::Erro),
              (Strings{"SisPon:AutoPonEnfApl() - Não há regras para cálculo automático"_w}));
}

// Examiner 2 is registered as not counting. The 1.1 scores 50 and 70 differ by exactly 20, while
// the 1.2 scores 50 and 70.1 differ by 20.1.
TEST_F(LeiturasTest, DivergentItemsFromTheRevisedScores) {
    exam(3, true);
    exam(1, true);
    exam(2, false); // his scores do not count
    exam(4, true);
    ponEx(1, "1.1", 50);
    ponEx(3, "1.1", 70);
    ponEx(2, "1.1", 10);
    ponEx(1, "1.2", 50);
    ponEx(3, "1.2", 70.1);
    ponEx(1, "2.1", 40);
    ponEx(3, "2.1", 55);
    ponEx(4, "2.1", 70);
    // Scores on an item absent from the criteria tree take no part.
    ponEx(1, "9.9", 0); // an item no longer in the tree
    ponEx(3, "9.9", 100);
    SISPONRE re(crit, leituras);
    std::string all;
    // The candidate's scoring examiners in number order: 1, 3, 4 (4 without 1.x records).
    EXPECT_EQ(re.acItensDesig({}, {false, false, false}, all), (Strings{"1.2 2.1", "1.2", "2.1"}));
    EXPECT_EQ(all, "1.2 2.1");
    EXPECT_EQ(re.acItensDesig({1, 2}, {}, all), (Strings{"1.1", "1.1"}));
    EXPECT_EQ(all, "1.1");
    EXPECT_EQ(re.acItensDesig({1, 2, 3}, {true, false, true}, all), (Strings{"1.2", "", "1.2"}));
    // Examiners with no score records get empty strings, and `all` is emptied too.
    EXPECT_EQ(re.acItensDesig({5, 6}, {}, all), (Strings{"", ""}));
    EXPECT_EQ(all, "");
}

// A null base or a base with no tables reads as empty; `percRevistos` still returns -1 for each
// examiner and item asked.
TEST_F(LeiturasTest, NoRegistryOrTableReadsNothing) {
    LEITURASTABELAS none([] { return static_cast<BASEVORLANE*>(nullptr); });
    EXPECT_TRUE(none.comentariosExaminador(7, "1.1").empty());
    EXPECT_TRUE(none.comentariosEquipe(-1, "1.1").empty());
    EXPECT_EQ(none.percRevistos({1}, {"1.1"}), (std::vector<std::vector<int>>{{-1}}));
    EXPECT_TRUE(none.anNumExPont(-1).empty());
    BASEVORLANE empty;
    LEITURASTABELAS noTables([&] { return &empty; });
    EXPECT_TRUE(noTables.comentariosExaminador(7, "1.1").empty());
    EXPECT_EQ(noTables.percRevistos({1}, {"1.1"}), (std::vector<std::vector<int>>{{-1}}));
}

// A child process appends 60 comments while this process rescans. Each scan must see whole records
// only, and its count must never fall below the last one.
TEST_F(LeiturasTest, CommentsAppendedByAnotherCopyDuringTheScansAreWholeOrAbsent) {
    constexpr int kComments = 60;
    const std::string done = file("pronto");
    const int pid = spawn([&] {
        // Another program copy on the same folder appends the comments one by one.
        SHAREDDBF other;
        other.Cria("COMREX", folder(),
                   {{"NUMCAND", "N", 4, 0},
                    {"NUMEX", "N", 5, 0},
                    {"CODREX", "C", 3, 0},
                    {"CODCRIT", "C", 7, 0},
                    {"PFOM", "N", 1, 0},
                    {"ASSIST", "M", 10, 0},
                    {"INDREQ", "N", 2, 0},
                    {"TEXTO", "M", 10, 0},
                    {"ATRIB", "C", 10, 0},
                    {"CVV", "L", 1, 0},
                    {"TPV", "M", 10, 0},
                    {"DESTAQUE", "L", 1, 0},
                    {"DHATZ", "C", 14, 0}},
                   {{"COMREX1", "str(NUMEX, 5) + CODREX"},
                    {"COMREX2", "str(NUMEX, 5) + CODCRIT + str(INDREQ, 2)"},
                    {"COMREX3", "CODCRIT + str(INDREQ, 2)"},
                    {"COMREX4", "str(NUMCAND, 4) + str(NUMEX, 5) + CODREX"}},
                   {}, 20);
        const int area = other.nAbre();
        if (area <= 0) return false;
        table::WorkArea* a = table::area(area);
        bool ok = true;
        // 37 and 60 share no factor, so 1 + (i × 37) % 60 gives each index from 1 to 60 once, out
        // of order: i = 0 gives 1, i = 1 gives 38.
        for (int i = 0; i < kComments && ok; ++i) {
            const long r = other.nNovoRegistro(area);
            ok = r > 0 && a->fieldPut("NUMCAND", Value(-1)) && a->fieldPut("NUMEX", Value(7)) &&
                 a->fieldPut("CODCRIT", Value("1.1a")) &&
                 a->fieldPut("INDREQ", Value(1 + (i * 37) % kComments)) &&
                 a->fieldPut("PFOM", Value(3)) && a->fieldPut("ATRIB", Value("CJ")) && a->commit();
            // The record is unlocked even when a write failed, so the reader's scans are not held
            // up.
            a->unlockRecord(r);
            other.nDestrava(r);
        }
        other.lFecha(area);
        other.Fim();
        // Written only after the table is closed, so its presence means every append is done.
        writeFileBytes(toPath(done), "1");
        return ok;
    });
    std::size_t last = 0;
    bool finished = false;
    // `finished` is read before the scan, so one more scan runs after the writer ends; 100000
    // bounds the loop.
    for (int scan = 0; !finished && scan < 100000; ++scan) {
        finished = table::fileExists(done);
        const auto coms = leituras->comentariosExaminador(7, "1.1");
        // Comments can only be added, so a drop would mean a complete record went unseen.
        EXPECT_GE(coms.size(), last); // nothing counted once is lost
        last = coms.size();
        for (const auto& c : coms) {
            ASSERT_EQ(c.cCodCrit, "1.1a");
            ASSERT_EQ(c.nPFOM, 3);
            ASSERT_EQ(c.cAtrib.substr(0, 2), "CJ");
            ASSERT_GE(c.nIndReq, 1);
            ASSERT_LE(c.nIndReq, kComments);
        }
    }
    EXPECT_TRUE(succeeded(pid));
    EXPECT_EQ(leituras->comentariosExaminador(7, "1.1").size(), std::size_t{kComments});
}

// Linking `re` to the score table makes each `AutoCalcPerc` call store the proposal. Examiner 7
// has no DHATZ2, so PERC2 follows the new first score. Examiner 8's PERC2 has its own DHATZ2 and
// keeps 40.
TEST_F(LeiturasTest, TheExaminersScoreTableStoresTheProposalOverAHandChosenScore) {
    SISPONRE re(crit, leituras);
    base_.oPonEx->oSisPon = &re;
    inclui(*base_.oPonEx, {{"NUMCAND", -1},
                           {"NUMEX", 7},
                           {"CODCRIT", "1.1"},
                           {"PERC1", 50},
                           {"DETPON1", "{50,50,50,50}"},
                           {"DHATZ1", "20260101120000"},
                           {"PERC2", 50},
                           {"DETPON2", "{50,50,50,50}"}});
    inclui(*base_.oPonEx, {{"NUMCAND", -1},
                           {"NUMEX", 8},
                           {"CODCRIT", "1.1"},
                           {"PERC1", 50},
                           {"DETPON1", "{50,50,50,50}"},
                           {"PERC2", 40},
                           {"DETPON2", "{40,40,40,40}"},
                           {"DHATZ2", "20260101120000"}});
    comRex(7, "1.1a", 2, 3, "CJ");
    comRex(7, "1.1a", 3, 3, "C");
    comRex(7, "1.1a", 4, 3, "C");
    comRex(8, "1.1a", 1, 3, "A");
    // After each comment save: the first score is replaced, hand-chosen or not, and the revised
    // score follows it while it was never given on its own.
    base_.oPonEx->AutoCalcPerc(7, 0, "1.1");
    base_.oPonEx->AutoCalcPerc(8, 0, "1.1");
    const int area = base_.oPonEx->nAbre();
    ASSERT_GT(area, 0);
    table::WorkArea* a = table::area(area);
    // The key is the examiner in five characters followed by the item code in seven.
    ASSERT_TRUE(a->seek(std::string_view("    71.1    ")));
    EXPECT_EQ(a->fieldGet("PERC1").number(), 80);
    EXPECT_EQ(a->fieldGet("DETPON1").text().substr(0, 16), "{20,100,100,100}");
    EXPECT_EQ(a->fieldGet("PERC2").number(), 80);
    ASSERT_TRUE(a->seek(std::string_view("    81.1    ")));
    // Examiner 8's comments give {70,70,100,100}, whose mean is 340 / 4 = 85.
    EXPECT_EQ(a->fieldGet("PERC1").number(), 85);
    EXPECT_EQ(a->fieldGet("DETPON1").text().substr(0, 15), "{70,70,100,100}");
    EXPECT_EQ(a->fieldGet("PERC2").number(), 40); // a revised score given on its own stays
    base_.oPonEx->lFecha(area);
    // Unlinked because `re` is local and would dangle once the test ends.
    base_.oPonEx->oSisPon = nullptr;
    EXPECT_TRUE(shown(Mensagem::Tipo::Erro).empty());
}

} // namespace
} // namespace vorlap::test
