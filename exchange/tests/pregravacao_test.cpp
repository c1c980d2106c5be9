// The checks before a write: each bit's findings over small data, and the data read from an
// evaluation folder's tables.
#include "data/examinadores/sispon.h"
#include "exchange/gravacao.h"
#include "exchange/pregravacao.h"
#include "fixture.h"

namespace vorlap::test {
namespace {

// A scoring object with something to say about one item's examiner score, one item's
// consensus score and the visit observations.
class PontuacaoAvisos : public SISPON {
public:
    // Each item the consensus check asks about is recorded as "item=score", with the score cut to
    // a whole number. The test can then see which items bit 128 queried, in what order, and with
    // which score.
    std::vector<std::string> pedidosItem;
    // The overrides with no part in these checks return empty or neutral values, so only the three
    // warning methods below can add findings.
    std::string cIDgetPerc(int) override { return {}; }
    std::string cDetPonVazio(int, const std::string&) override { return {}; }
    std::string cTxtPerc(int, const std::string&, double, const std::string&, bool) override {
        return {};
    }
    // This builds the score shown in the heading of the score warnings. For example, score 60 with
    // detail "{6}" gives "60% {6}", as the bit 2 expectation shows.
    std::string cTxtPercDet(int, const std::string&, double score,
                            const std::string& detail) override {
        return std::to_string(static_cast<int>(score)) + "% " + detail;
    }
    EDITORPON* oGetPon(int, JANELA*, const std::string&, double, const std::string&, int,
                       int) override {
        return nullptr;
    }
    // This warns only on item 1.2, with two warnings; the first names the examiner so the test can
    // see which examiner was passed. It never reports a warning as grave.
    std::vector<std::string> acTstPonREX(int examiner, const std::string& item, double,
                                         const std::string&, bool& grave) override {
        grave = false;
        if (item != "1.2") return {};
        return {"aviso A de " + std::to_string(examiner), "aviso B"};
    }
    // This records every call and warns only on item 8.1. The findings of bit 128 are therefore
    // just "item 8.1 alto", while the record shows that every item was asked.
    std::vector<std::string> acTstPonItem(int, const std::string& item, double score,
                                          const std::string&, bool& grave) override {
        grave = false;
        pedidosItem.push_back(item + "=" + std::to_string(static_cast<int>(score)));
        return item == "8.1" ? std::vector<std::string>{"item 8.1 alto"}
                             : std::vector<std::string>{};
    }
    bool lAutoCalcPerc(int, int, const std::string&, double&, std::string&) override {
        return false;
    }
    bool lNecDiscu(const std::string&, double, std::string&) override { return false; }
    int nValidaCom(const std::string&, int, const std::string&, const std::string&, int,
                   bool) override {
        return 0;
    }
    std::string cTextoCom(const std::string&, const std::string& text, const std::string&,
                          bool) override {
        return text;
    }
    int nConjFatores() override { return 0; }
    // This always returns one warning, so bit 256 yields "OV sem PV" whenever a scoring object is
    // set.
    std::vector<std::string> acTstOVs(const Value&, const Value&, bool& grave) override {
        grave = false;
        return {"OV sem PV"};
    }
};

// Examiner 7 and three items; item 1.1 carries "1.1-*", which is treated as a wildcard topic only
// when topCoringa is set.
DadosPreGravacao dados() {
    DadosPreGravacao d;
    d.examinador = 7;
    d.iniREX = "RAI";
    d.iniRA = "RA";
    d.itens = {
        {"1.1", {"1.1-1", "1.1-2", "1.1-*"}}, {"1.2", {"1.2-1"}}, {"8.1", {"8.1-1", "8.1-2"}}};
    return d;
}

TEST(PreWriteChecks, OwnCommentsPerItemTopicAndWildcard) {
    struct Case {
        const char* name;
        bool wildcard;
        std::vector<ComentarioVerificado> comments;
        std::vector<std::string> expected;
    };
    // This is expected whenever none of the examiner's own comments is marked for the visit, even
    // if every item and topic has one.
    const std::string none =
        "Você não assinalou nenhum de seus comentários para verificar na visita."_w;
    // The third field of each comment sorts it for the visit percentages. By the expected texts, 1
    // counts as PF, 3 and 4 count as OM, and 5 counts as neither but still counts in the total.
    // With 1, 3 and 4 marked, the split is 1 of 3 (33%) and 2 of 3 (67%).
    const std::vector<Case> cases = {
        {"nothing",
         false,
         {},
         {"Não há comentários RAI seus para o item 1.1."_w,
          "Não há comentários RAI seus para o item 1.2."_w,
          "Não há comentários RAI seus para o item 8.1."_w, none}},
        {"another examiner's comments do not count",
         false,
         {{8, "1.1-1", 1, true}, {8, "1.2-1", 1, false}, {8, "8.1-1", 3, false}},
         {"Não há comentários RAI seus para o item 1.1."_w,
          "Não há comentários RAI seus para o item 1.2."_w,
          "Não há comentários RAI seus para o item 8.1."_w, none}},
        {"topics",
         false,
         {{7, "1.1-1", 1, false}, {7, "1.2-1", 3, false}, {7, "8.1-2", 5, false}},
         {"Não há comentários RAI seus para o topico 1.1-2."_w,
          "Não há comentários RAI seus para o topico 1.1-*."_w,
          "Não há comentários RAI seus para o topico 8.1-1."_w, none}},
        {"the wildcard topic is skipped and a wildcard comment covers its item",
         true,
         {{7, "1.1-*", 1, true},
          {7, "1.2-1", 3, true},
          {7, "8.1-2", 4, true},
          {7, "8.1-1", 2, false}},
         {"Do total de 3 comentário(s) seu(s) assinalado(s) para verificar na visita, 33% (1) é "
          "(são) de PF(s) e 67% (2) é (são) de OM(s). Os percentuais recomendados são 40% e 60%, "
          "respectivamente."_w}},
        {"without a wildcard comment the real topics are asked",
         true,
         {{7, "1.1-2", 1, true},
          {7, "1.2-1", 5, true},
          {7, "8.1-2", 1, false},
          {7, "8.1-1", 2, false}},
         {"Não há comentários RAI seus para o topico 1.1-1."_w,
          "Do total de 2 comentário(s) seu(s) assinalado(s) para verificar na visita, 50% (1) é "
          "(são) de PF(s) e 0% (0) é (são) de OM(s). Os percentuais recomendados são 40% e 60%, "
          "respectivamente."_w}},
    };
    for (const Case& c : cases) {
        DadosPreGravacao d = dados();
        d.topCoringa = c.wildcard;
        d.comRex = c.comments;
        // A fresh copy of the data per case keeps one case's comments out of the next.
        EXPECT_EQ(achadosDoBit(1, d), c.expected) << c.name;
    }
}

// For bit 8, comments of any examiner count, and no visit message is produced. A comment coded
// "8.1" covers the item, so item 8.1 gets no item finding, but it matches neither topic 8.1-1 nor
// 8.1-2.
TEST(PreWriteChecks, TeamReportCommentsHaveNoVisitCount) {
    DadosPreGravacao d = dados();
    d.comRa = {{3, "1.1-1", 1, true},
               {9, "1.1-2", 1, false},
               {3, "1.1-*", 1, false},
               {3, "8.1", 1, false}};
    EXPECT_EQ(achadosDoBit(8, d),
              (std::vector<std::string>{"Não há comentários RA para o item 1.2."_w,
                                        "Não há comentários RA para o topico 8.1-1."_w,
                                        "Não há comentários RA para o topico 8.1-2."_w}));
}

TEST(PreWriteChecks, ScoresBlankOrWithTheScoringObjectsWarnings) {
    PontuacaoAvisos sispon;
    DadosPreGravacao d = dados();
    d.sisPon = &sispon;
    // Row fields are examiner, item, initial score, final score and detail, with -1 meaning blank.
    // Examiner 7's 8.1 row has a blank final score. The 1.2 row gets warnings. The 1.1 row gets
    // none, because acTstPonREX is silent for 1.1.
    d.ponEx = {{7, "8.1", 40, -1, ""},
               {7, "1.2", 50, 60, "{6}"},
               {9, "1.1", -1, -1, ""},
               {7, "1.1", 20, 30, ""}};
    d.examinadoresPontuam = {7, 8};
    // The findings follow the order of the items in d.itens, not the order of the rows: 1.2 comes
    // before 8.1 even though the 8.1 row is first.
    EXPECT_EQ(achadosDoBit(2, d),
              (std::vector<std::string>{"Sua pontuação para o item 1.2 é 60% {6}, mas:"_w,
                                        "    - aviso A de 7", "    - aviso B",
                                        "Sua pontuação para o item 8.1 está em branco."_w}));
    // Examiner 9 does not score: his blank initial score is no finding.
    EXPECT_TRUE(achadosDoBit(4, d).empty());
    // Examiner 8 scores and now has a blank initial score, which gives bit 4 its single summary
    // finding.
    d.ponEx.push_back({8, "1.1", -1, 20, ""});
    EXPECT_EQ(achadosDoBit(4, d),
              (std::vector<std::string>{"Existem pontuações de Examinadores em branco. (Veja "
                                        "quadro de percentuais individuais)"_w}));
}

TEST(PreWriteChecks, ConsensusAndTheScoringObjectsItemAndVisitFindings) {
    PontuacaoAvisos sispon;
    DadosPreGravacao d = dados();
    EXPECT_TRUE(achadosDoBit(16, d).empty());
    EXPECT_TRUE(achadosDoBit(128, d).empty()); // no scoring object: nothing to say
    d.sisPon = &sispon;
    // Consensus rows hold the item, the score before the visit, the score after it, and the
    // detail. Item 1.2 has no row, yet bit 32 reports only 8.1's blank post-visit score, so a
    // missing row does not count as blank.
    d.consenso = {{"1.1", 50, 55, ""}, {"8.1", 60, -1, ""}};
    EXPECT_TRUE(achadosDoBit(16, d).empty());
    EXPECT_EQ(achadosDoBit(32, d),
              (std::vector<std::string>{"Existem pontuações de consenso pós-visita em branco."_w}));
    d.consenso[0].perc1 = -1;
    EXPECT_EQ(achadosDoBit(16, d),
              (std::vector<std::string>{"Existem pontuações de consenso em branco."_w}));
    EXPECT_EQ(achadosDoBit(128, d), (std::vector<std::string>{"item 8.1 alto"}));
    // Item 1.2 has no consensus row and 8.1's post-visit score is blank, so each is asked with -1.
    // Item 1.1 is asked with its post-visit score of 55.
    EXPECT_EQ(sispon.pedidosItem, (std::vector<std::string>{"1.1=55", "1.2=-1", "8.1=-1"}));
    EXPECT_EQ(achadosDoBit(256, d), (std::vector<std::string>{"OV sem PV"}));
}

TEST(PreWriteChecks, WholePercentagesRoundHalfUp) {
    // 1/3 is 33.3, which gives 33, and 2/3 is 66.7, which gives 67.
    EXPECT_EQ(percentualInteiro(1, 3), 33);
    EXPECT_EQ(percentualInteiro(2, 3), 67);
    EXPECT_EQ(percentualInteiro(1, 8), 13); // 12.5
    EXPECT_EQ(percentualInteiro(0, 5), 0);
    // A zero total gives 0 rather than dividing by zero.
    EXPECT_EQ(percentualInteiro(3, 0), 0);
}

using PreWriteTables = ExchangeTest;

// The comments, scores, examiners and consensus read from the tables of a folder, deleted
// records left out, and the dispatch protocol's counts from the same tables.
TEST_F(PreWriteTables, ReadFromTheFolder) {
    const std::string f = criaAvaliacao("Dados-12345-001");
    table::closeAllAreas();
    table::selectArea(1);
    ASSERT_TRUE(table::createTable(f + "/PONEX.DBF", {{"NUMCAND", 'N', 4, 0},
                                                      {"NUMEX", 'N', 5, 0},
                                                      {"CODCRIT", 'C', 7, 0},
                                                      {"PERC1", 'N', 5, 1},
                                                      {"DETPON1", 'C', 200, 0},
                                                      {"PERC2", 'N', 5, 1},
                                                      {"DETPON2", 'C', 200, 0}}));
    ASSERT_TRUE(table::useTable(f + "/PONEX.DBF"));
    table::WorkArea* a = table::currentArea();
    struct Row {
        int ex;
        const char* item;
        double p1, p2;
        bool deleted;
    };
    // Four rows are appended. The third is deleted and the fourth belongs to examiner 14, so only
    // three reach ponEx and examiner 7 keeps a blank 1.1 row.
    for (const Row& r : {Row{7, "1.1", -1, -1, false}, Row{7, "1.2", 30, 40, false},
                         Row{7, "8.1", -1, 10, true}, Row{14, "1.1", -1, -1, false}}) {
        a->appendBlank();
        a->fieldPut("NUMCAND", Value(-1));
        a->fieldPut("NUMEX", Value(r.ex));
        a->fieldPut("CODCRIT", Value(r.item));
        a->fieldPut("PERC1", Value(r.p1));
        a->fieldPut("PERC2", Value(r.p2));
        // Every row gets the same post-visit detail, so row 1 (item 1.2) can be checked for "{4}".
        a->fieldPut("DETPON2", Value("{4}"));
        if (r.deleted) a->deleteRecord();
    }
    // The rows are committed before the area is closed so that lePreGravacao, which opens the
    // table itself, sees them.
    a->commit();
    table::closeArea();
    // Any PONITEM.DBF already in the folder is removed, so the consensus read sees only the one
    // row added below.
    std::filesystem::remove(f + "/PONITEM.DBF");
    ASSERT_TRUE(table::createTable(f + "/PONITEM.DBF", {{"CODCRIT", 'C', 7, 0},
                                                        {"PERCC1", 'N', 5, 1},
                                                        {"PERCC2", 'N', 5, 1},
                                                        {"DETPONC2", 'C', 200, 0}}));
    ASSERT_TRUE(table::useTable(f + "/PONITEM.DBF"));
    a = table::currentArea();
    a->appendBlank();
    a->fieldPut("CODCRIT", Value("1.1"));
    a->fieldPut("PERCC1", Value(-1));
    a->fieldPut("PERCC2", Value(20));
    a->commit();
    table::closeArea();

    // The mask covers every bit the checks above use, so every kind of data is read.
    const DadosPreGravacao d = lePreGravacao(f, 0xFFFF);
    ASSERT_EQ(d.ponEx.size(), 3u);
    EXPECT_EQ(d.ponEx[1].item, "1.2");
    // A final score written as 40 reads back as 40 through the one-decimal numeric field.
    EXPECT_EQ(d.ponEx[1].perc2, 40);
    EXPECT_EQ(d.ponEx[1].detalhe2, "{4}");
    // Examiners 7 and 21 score (the fixture's examiner 14 does not).
    EXPECT_EQ(d.examinadoresPontuam, (std::vector<int>{7, 21}));
    ASSERT_EQ(d.consenso.size(), 1u);
    EXPECT_EQ(d.consenso[0].perc1, -1);
    EXPECT_EQ(d.consenso[0].perc2, 20);
    // The fixture's comments: all examiner 7's, none marked for the visit.
    EXPECT_FALSE(d.comRex.empty());
    for (const ComentarioVerificado& c : d.comRex)
        EXPECT_FALSE(c.visita);
    // No team-report table: nothing read, nothing fails.
    EXPECT_TRUE(d.comRa.empty());

    // Both counts start at -1 so that a call that leaves them untouched would fail the checks
    // below.
    int comments = -1, blank = -1;
    ASSERT_TRUE(contaProtocoloPasta(f, 7, comments, blank));
    // Counting the protocol from the same tables must give the number of comments lePreGravacao
    // read.
    EXPECT_EQ(comments, static_cast<int>(d.comRex.size()));
    EXPECT_EQ(blank, 1);
    // A folder that does not exist makes the count fail instead of reporting zeros.
    EXPECT_FALSE(contaProtocoloPasta(fromPath(program_.path() / "none"), 7, comments, blank));
}

} // namespace
} // namespace vorlap::test
