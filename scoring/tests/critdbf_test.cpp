// The scoring objects over the evaluation's real criteria tree (a small set written into the
// resource folder) and real comment and score tables, as the opening of an evaluation gets
// them from the installed factory.

#include "data/criterios/critdbf.h"
#include "scoring/instalacao.h"
#include "scoring/sisponexc.h"
#include "scoring/tests/scoringfix.h"
#include "support/archive/recursos.h"
#include "testsupport/data/critfixture.h"

namespace vorlap::test {
namespace {

using Strings = std::vector<std::string>;

class CritDbfTest : public TabelasTest {
protected:
    void SetUp() override {
        TabelasTest::SetUp();
        savedFolder_ = CDIRRECURSOS();
        setResourceFolder(folder());
        // Points 250 + 200 + 50: the excellence model's 500-point bands.
        auto records = critTstRegistros();
        for (auto& r : records) {
            if (r.cod == "1.1") r.pontos = 250;
            if (r.cod == "1.2") r.pontos = 200;
        }
        ASSERT_TRUE(escreveCritTst(dir_.path(), records));
        base_.oCrit = std::make_unique<CRITDBF>();
        base_.oCrit->Cria(&base_, 1, "CRITTST", "CODCRIT", true);
        OBASESIS = &base_;
        installScoring();
    }
    void TearDown() override {
        installScoringServices({});
        OBASESIS = nullptr;
        setResourceFolder(savedFolder_);
        TabelasTest::TearDown();
    }
    std::string savedFolder_;
};

TEST_F(CritDbfTest, TheInstalledFactoryScoresOverTheCriteriaTree) {
    auto s = OCRIASISPON(4, base_.oCrit.get());
    ASSERT_TRUE(s);
    ASSERT_TRUE(dynamic_cast<SISPONRE*>(s.get()));
    EXPECT_EQ(s->cDetPonVazio(1, "1.1"), "{-1,-1,-1,-1}");
    EXPECT_EQ(s->cDetPonVazio(1, "8.1").size(), 114u);
    // Requirement 2 of 1.1-1 is an "[EV]": no factor needed; requirement 1 is a "[PG]".
    EXPECT_EQ(s->nValidaCom("1.1-1", 3, "um texto longo", "", 2, true), 0);
    EXPECT_EQ(s->nValidaCom("1.1-1", 3, "um texto longo", "", 1, true), 5);
    EXPECT_EQ(s->nValidaCom("1.1-1", 3, "um texto longo", "", 3, true), 5);
    EXPECT_EQ(s->cTextoCom("8.1", "texto", "", true), "Melhores resultados: texto");

    comRex(7, "1.1-1", 1, 3, "A");
    double score = -1;
    std::string detail;
    EXPECT_TRUE(s->lAutoCalcPerc(7, 0, "1.1", score, detail));
    EXPECT_EQ(detail, "{50,50,90,90}");
    EXPECT_EQ(score, 70);
    EXPECT_FALSE(s->lAutoCalcPerc(7, 0, "8.1", score, detail));

    auto* exc = dynamic_cast<SISPONEXC*>(s.get());
    exc->anAutoEnfApl(7, 0, "1.1", true);
    const auto info = shown(Mensagem::Tipo::Informacao);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].substr(0, 22), "Situação do item 1.1\r\n"_w);
    EXPECT_NE(info[0].find("[PG] Adeq (Adequação): 1 de 2"_w), std::string::npos);
    EXPECT_NE(info[0].find("[EV]: 1 de 1\r\n\r\n[CE]: 1 de 1"), std::string::npos);

    std::string message;
    s->lNecDiscu("1.1", 25, message);
    EXPECT_EQ(message.substr(0, 13), "Para item com");
    EXPECT_TRUE(shown(Mensagem::Tipo::Erro).empty());
}

TEST_F(CritDbfTest, DivergentItemsSimplifiedByTheTree) {
    ponEx(1, "1.1", 10);
    ponEx(2, "1.1", 90);
    ponEx(1, "1.2", 10);
    ponEx(2, "1.2", 90);
    ponEx(1, "8.1", 50);
    ponEx(2, "8.1", 50);
    auto s = OCRIASISPON(5, base_.oCrit.get());
    ASSERT_TRUE(s);
    std::string all;
    // Both items of criterion 1 diverge: the list names the criterion.
    EXPECT_EQ(s->acItensDesig({1, 2}, {}, all), (Strings{"1", "1"}));
    EXPECT_EQ(all, "1");
}

} // namespace
} // namespace vorlap::test
