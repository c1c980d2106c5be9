// Examiner scores, item scores with their statistics and consensus, and the consensus history.

#include "data/base/blocos.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "support/textutil.h"
#include "testsupport/data/avaliacaofixture.h"

namespace vorlap::test {
namespace {

// Tests the examiner score rows (base.oPonEx), the item consensus rows with their statistics
// (base.oPonItem) and the discussion history (base.oHistDisc), on top of the AvaliacaoTest
// fixture. Each test gets its own CONFIGDBF, reachable through the global OCONFIG, and works in
// one pattern: it creates rows with lChkRegsEx or lChkRegs, changes them through poe,
// lTrava/lFimEdita/nDestrava or lAtualiza, and reads columns back with ponex and ponitem. Examiner
// rows are keyed by the examiner number padded to 5 plus the item padded to 7, and item rows by
// the candidate padded to 4 plus the item. HistoricoTest also swaps in a PARMSISTEMA with
// lConsRemoto set and creates the history table.
class PontuacoesTest : public AvaliacaoTest {
protected:
    // Runs the base setup first so folder() is ready, then creates the configuration table there
    // and publishes it through OCONFIG, so code under test that reads MultiploSigma sees the
    // values this test sets.
    void SetUp() override {
        AvaliacaoTest::SetUp();
        config.Cria("Config", folder(), 16, 200);
        OCONFIG = &config;
    }
    // Undoes SetUp in reverse order: OCONFIG is cleared before config.Fim, so no global pointer is
    // left to a finished table while the base fixture tears down.
    void TearDown() override {
        OCONFIG = nullptr;
        config.Fim();
        AvaliacaoTest::TearDown();
    }
    // Writes one column set of an examiner's row of the item.
    void poe(int examiner, const std::string& item,
             std::initializer_list<std::pair<const char*, Value>> values) {
        // Order 1 is the examiner-plus-item key that the search on the next line builds.
        dados::AreaPropria a(*base.oPonEx, 1);
        // ASSERT_* in a void helper only returns from the helper, so the calling test goes on
        // after a failure here; the row must already exist, which is why callers run lChkRegsEx
        // first.
        ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(examiner, 5) + dados::cPad(item, 7)));
        // The record is written only if the callback returns true, which here means every listed
        // field was put.
        ASSERT_TRUE(dados::lGravaRegistro(*base.oPonEx, *a, a->recNo(), [&](table::WorkArea& w) {
            bool ok = true;
            for (const auto& [f, v] : values)
                ok = w.fieldPut(f, v) && ok;
            return ok;
        }));
    }
    // Returns a default Value when no row matches, instead of failing, so a test can check a
    // missing row.
    Value ponex(int examiner, const std::string& item, const char* field) {
        dados::AreaPropria a(*base.oPonEx, 1);
        if (!dados::lBusca(*a, dados::cStrN(examiner, 5) + dados::cPad(item, 7))) return Value();
        return a->fieldGet(field);
    }
    // Reads the consensus row of candidate -1. Fields whose names begin with "DI" are read through
    // cCampoDecripto, matching the DISCU columns the consensus test writes with GravaCripto; every
    // other field is read raw.
    Value ponitem(const std::string& item, const char* field) {
        dados::AreaPropria a(*base.oPonItem, 1);
        if (!dados::lBusca(*a, dados::cStrN(-1, 4) + dados::cPad(item, 7))) return Value();
        return field[0] == 'D' && field[1] == 'I' ? Value(dados::cCampoDecripto(*a, field))
                                                  : a->fieldGet(field);
    }
    // The area of the item's consensus row, positioned on it.
    int areaItem(const std::string& item) {
        // nAbre opens a fresh area that the caller owns and must release with lFecha; the lookup's
        // result is not checked, so the caller's asserts catch a missing row.
        const int area = base.oPonItem->nAbre();
        dados::lBusca(*table::area(area), dados::cStrN(-1, 4) + dados::cPad(item, 7));
        return area;
    }
    // Same as areaItem for an examiner row; order 1 is set first because the key is examiner plus
    // item.
    int areaPonEx(int examiner, const std::string& item) {
        const int area = base.oPonEx->nAbre();
        table::area(area)->setOrder(1);
        dados::lBusca(*table::area(area), dados::cStrN(examiner, 5) + dados::cPad(item, 7));
        return area;
    }
    // Created in SetUp and finished in TearDown, so each test starts with an empty configuration.
    CONFIGDBF config;
};

// --- statistics --------------------------------------------------------------------------------

struct Estatistica {
    std::vector<double> notas; // -1: not scored
    // Expected statistics of notas; sigma1 is for MultiploSigma 1, sigma2 for MultiploSigma 2, and
    // -1 means no value.
    double med, mdna, var, medparc, sigma1, sigma2;
};

// Worked example for {60, 70, 90}: mean (60+70+90)/3 = 73.3 to one decimal, median 70, and VAR
// 90-60 = 30, the spread between highest and lowest. With one score missing, MED, MDNA and VAR are
// -1, but MEDPARC is the mean of the scored ones: (60+90)/2 = 75. With no scores every value is
// -1.
const Estatistica kEstatisticas[] = {
    {{60, 70, 90}, 73.3, 70.0, 30.0, 73.3, 70.0, 70.0},
    {{60, 80}, 70.0, 70.0, 20.0, 70.0, -1, 70.0},
    {{60, 70, 80, 90}, 75.0, 75.0, 30.0, 75.0, 75.0, 75.0},
    {{60, 90, -1}, -1, -1, -1, 75.0, -1, -1},
    {{88.8, 88.8, 88.8, 88.8, 88.8, 88.8, 88.8}, 88.8, 88.8, 0.0, 88.8, 88.8, 88.8},
    {{10.1, 10.2}, 10.2, 10.2, 0.1, 10.2, -1, 10.2},
    {{}, -1, -1, -1, -1, -1, -1},
};

TEST_F(PontuacoesTest, SigmaTrimmedMeanOfTheTable) {
    // Each row of the table is checked under both multipliers, set through the configuration that
    // OCONFIG exposes.
    for (const double m : {1.0, 2.0}) {
        ASSERT_TRUE(config.NovoValor("MultiploSigma", m));
        for (const Estatistica& e : kEstatisticas) {
            std::vector<double> scored;
            for (double x : e.notas)
                if (x != -1) scored.push_back(x);
            // NMEDIASIGMA takes only scored values, so rows with an unscored entry (-1) are left
            // to the next test.
            if (scored.size() != e.notas.size()) continue;
            EXPECT_DOUBLE_EQ(NMEDIASIGMA(scored), m == 1 ? e.sigma1 : e.sigma2)
                << scored.size() << " M " << m;
        }
    }
    // Empties the configuration so MultiploSigma is absent, which the next check shows is read as
    // 1.
    config.lZap();
    EXPECT_DOUBLE_EQ(NMEDIASIGMA({60, 70, 90}), 70.0); // M 1 when absent
    // Passing the mean explicitly gives the same result as letting NMEDIASIGMA compute it.
    EXPECT_DOUBLE_EQ(NMEDIASIGMA({60, 70, 90}, 73.3), 70.0);
}

TEST_F(PontuacoesTest, StatisticsOfTheTableFromTheExaminersScores) {
    for (const double m : {1.0, 2.0}) {
        ASSERT_TRUE(config.NovoValor("MultiploSigma", m));
        for (const Estatistica& e : kEstatisticas) {
            SCOPED_TRACE(testing::Message() << e.notas.size() << " scores, M " << m);
            std::vector<int> examiners;
            for (std::size_t i = 0; i < e.notas.size(); ++i) {
                // Examiner numbers start at 200 and count up, so each score of a row has its own
                // examiner.
                const int ex = 200 + static_cast<int>(i);
                examiners.push_back(ex);
                // Creates the examiner's rows first, because poe asserts that the row already
                // exists.
                ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, ex));
                // PERC1 is fixed at 50 and PERC2 carries the table's score, so the two lAtualiza
                // runs below can be told apart by which column they used.
                poe(ex, "1.1", {{"PERC1", 50}, {"PERC2", e.notas[i]}});
            }
            // The item rows must exist before lAtualiza can write statistics into them.
            ASSERT_TRUE(base.oPonItem->lChkRegs(-1));
            ASSERT_TRUE(base.oPonItem->lAtualiza(-1, examiners));
            EXPECT_DOUBLE_EQ(ponitem("1.1", "MED").number(), e.med);
            // For every row of the table MEDPOND is expected to equal MED.
            EXPECT_DOUBLE_EQ(ponitem("1.1", "MEDPOND").number(), e.med);
            EXPECT_DOUBLE_EQ(ponitem("1.1", "MDNA").number(), e.mdna);
            EXPECT_DOUBLE_EQ(ponitem("1.1", "VAR").number(), e.var);
            EXPECT_DOUBLE_EQ(ponitem("1.1", "MEDPARC").number(), e.medparc);
            EXPECT_DOUBLE_EQ(ponitem("1.1", "MEDSIGMA").number(), m == 1 ? e.sigma1 : e.sigma2);
            // The individual scores are another run.
            ASSERT_TRUE(base.oPonItem->lAtualiza(-1, examiners, false));
            // With false, lAtualiza reads PERC1, which is 50 for every examiner, so MED is 50;
            // with no examiners it stays -1.
            EXPECT_DOUBLE_EQ(ponitem("1.1", "MED").number(), e.notas.empty() ? -1 : 50);
            // Clears the examiner rows so the next row of the table starts only with its own
            // examiners.
            base.oPonEx->lZap();
        }
    }
}

TEST_F(PontuacoesTest, StatisticsUseEveryExaminerAndShowSixteen) {
    std::vector<int> examiners;
    // Eighteen examiners, more than the sixteen display columns: nine score 40 and nine score 60.
    for (int i = 0; i < 18; ++i) {
        examiners.push_back(300 + i);
        ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, 300 + i));
        poe(300 + i, "1.2", {{"PERC2", i < 9 ? 40 : 60}});
    }
    ASSERT_TRUE(base.oPonItem->lChkRegs(-1));
    ASSERT_TRUE(base.oPonItem->lAtualiza(-1, examiners));
    // MED 50 and VAR 60-40 = 20 can only come out if all eighteen are counted, not just the first
    // sixteen, which would give a mean of (9·40 + 7·60)/16 = 48.75.
    EXPECT_DOUBLE_EQ(ponitem("1.2", "MED").number(), 50);
    EXPECT_DOUBLE_EQ(ponitem("1.2", "VAR").number(), 20);
    std::vector<std::string> cols{"CODCRIT", "MED"};
    // Inserts the sixteen examiner columns at 1-based position 2, before "MED": 2 + 16 = 18 names,
    // PERCEX1 at index 1, PERCEX16 at index 16 and MED moved to index 17.
    base.oPonItem->InsColsPercExs(cols, 2);
    EXPECT_EQ(cols.size(), 18u);
    EXPECT_EQ(cols[1], "PERCEX1");
    EXPECT_EQ(cols[16], "PERCEX16");
    EXPECT_EQ(base.oPonItem->cTitulo(base.oPonItem->nPrimCampoPercEx), "% ");
}

TEST_F(PontuacoesTest, WithoutScoringExaminersEveryStatisticIsNone) {
    ASSERT_TRUE(base.oPonItem->lChkRegs(-1));
    // lAtualiza is called without examiners, so no row has a score to count.
    ASSERT_TRUE(base.oPonItem->lAtualiza(-1));
    for (const char* f : {"MED", "MEDPOND", "MEDSIGMA", "MDNA", "VAR", "MEDPARC"})
        EXPECT_DOUBLE_EQ(ponitem("8.1", f).number(), -1) << f;
}

TEST_F(PontuacoesTest, ARowHeldElsewhereKeepsItsStatistics) {
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, 200));
    poe(200, "1.1", {{"PERC2", 80}});
    ASSERT_TRUE(base.oPonItem->lChkRegs(-1));
    const int area = areaItem("1.1");
    // The consensus row of 1.1 is locked from a separate area, so lAtualiza cannot write it.
    ASSERT_TRUE(base.oPonItem->lTrava(table::area(area)->recNo()));
    // The update fails as a whole. 1.2, which was not locked, keeps -1 as well, so nothing is
    // written once one row is held.
    EXPECT_FALSE(base.oPonItem->lAtualiza(-1, std::vector<int>{200}));
    EXPECT_DOUBLE_EQ(ponitem("1.1", "MED").number(), -1);
    EXPECT_DOUBLE_EQ(ponitem("1.2", "MEDPARC").number(), -1);
    // Unlocks before closing the area; the fixture's later use of the table needs the row free.
    base.oPonItem->nDestrava();
    base.oPonItem->lFecha(area);
}

// --- examiner scores ---------------------------------------------------------------------------

TEST_F(PontuacoesTest, AnExaminerGetsOneRowPerItem) {
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, 0)); // the table's user
    // kDono's rows are created the same way.
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, kDono));
    int total = 0, empty = 0;
    // Three items give three rows for kDono, all unscored just after creation.
    base.oPonEx->Conta(kDono, -1, false, false, total, empty);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(empty, 3);
    // A new row's DETPON1 starts with the text "{-1,-1}".
    EXPECT_EQ(ponex(kDono, "8.1", "DETPON1").text().substr(0, 7), "{-1,-1}");
    // A duplicate (left by an old copy) is deleted.
    {
        dados::AreaPropria a(*base.oPonEx);
        // The condition always answers true, so a second row for kDono and item 1.2 is added,
        // raising the count from 3 to 4.
        ASSERT_GT(dados::nNovoRegistroSeFalta(
                      *base.oPonEx, *a, [] { return true; },
                      [](table::WorkArea& w) {
                          return w.fieldPut("NUMCAND", -1) && w.fieldPut("NUMEX", kDono) &&
                                 w.fieldPut("CODCRIT", "1.2");
                      }),
                  0);
    }
    base.oPonEx->Conta(kDono, -1, false, false, total, empty);
    EXPECT_EQ(total, 4);
    // Running lChkRegsEx again removes the extra row, bringing the count back to 3.
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, kDono));
    base.oPonEx->Conta(kDono, -1, false, false, total, empty);
    EXPECT_EQ(total, 3);
}

TEST_F(PontuacoesTest, TheIndividualScoreCarriesTheRevisedOneUntilItIsGiven) {
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, kDono));
    // The frame stands in for the editing dialog: perc and det are what the user entered.
    EditorSimples frame;
    frame.perc = 66.6;
    frame.det = "{60,70}";
    int area = areaPonEx(kDono, "1.1");
    long record = table::area(area)->recNo();
    // lFimEdita is called between lTrava and nDestrava on the same record, the order every edit in
    // this file follows.
    ASSERT_TRUE(base.oPonEx->lTrava(record));
    // With false, the individual score is saved. PERC2 and DETPON2 receive the same values because
    // no revised score was given yet: DHATZ2 stays blank while DHATZ1 gets a 14-character stamp.
    ASSERT_TRUE(base.oPonEx->lFimEdita(area, record, false, &frame, true));
    base.oPonEx->nDestrava(record);
    EXPECT_DOUBLE_EQ(ponex(kDono, "1.1", "PERC2").number(), 66.6);
    EXPECT_EQ(dados::semBrancosDireita(ponex(kDono, "1.1", "DETPON2").text()), "{60,70}");
    EXPECT_EQ(dados::semBrancos(ponex(kDono, "1.1", "DHATZ2").text()), "");
    EXPECT_EQ(ponex(kDono, "1.1", "DHATZ1").text().size(), 14u);
    // The revised column shows the empty text while DHATZ2 is empty.
    table::selectArea(area);
    EXPECT_EQ(UEVALBLOCO(base.oPonEx->nBlocoP2).text(), "------");
    // The blocks are evaluated against the selected area, so selectArea above must come first.
    EXPECT_EQ(UEVALBLOCO(base.oPonEx->nBlocoP1).text(), "666d");
    // The revised score still equals the individual one, so nothing counts as changed.
    EXPECT_FALSE(base.oPonEx->lMudouPerc(area));

    frame.perc = 70;
    frame.det = "{70,70}";
    ASSERT_TRUE(base.oPonEx->lTrava(record));
    // With true, the revised score 70 is saved, which stamps DHATZ2.
    ASSERT_TRUE(base.oPonEx->lFimEdita(area, record, true, &frame, true));
    base.oPonEx->nDestrava(record);
    frame.perc = 10;
    ASSERT_TRUE(base.oPonEx->lTrava(record));
    // A later individual edit to 10 now changes only PERC1; PERC2 keeps 70 because a revised score
    // was given.
    ASSERT_TRUE(base.oPonEx->lFimEdita(area, record, false, &frame, true));
    base.oPonEx->nDestrava(record);
    EXPECT_DOUBLE_EQ(ponex(kDono, "1.1", "PERC1").number(), 10);
    EXPECT_DOUBLE_EQ(ponex(kDono, "1.1", "PERC2").number(), 70);
    table::area(area)->goTo(record);
    // The revised 70 now differs from the individual 10, so lMudouPerc reports a change.
    EXPECT_TRUE(base.oPonEx->lMudouPerc(area));
    EXPECT_EQ(base.oPonEx->cTextoPerc(0, true, false, kDono, "1.1"), "700d");
    EXPECT_EQ(base.oPonEx->cTextoPerc(0, false, false, kDono, "1.1"), "100d");
    // An unknown item, or examiner 0, gives the dashed empty text instead of a score.
    EXPECT_EQ(base.oPonEx->cTextoPerc(0, true, false, kDono, "9.9"), "------");
    EXPECT_EQ(base.oPonEx->cTextoPerc(0, true, false, 0, "1.1"), "------");
    base.oPonEx->lFecha(area);
}

TEST_F(PontuacoesTest, CountingRevisedScoresNeedsBothEmpty) {
    examinador(kDono, "DN");
    examinador(7, "AB", "Joana", false);
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, kDono));
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, 7));
    // Row 1.1 has only a revised score, row 1.2 only an individual one, and 8.1 neither.
    poe(kDono, "1.1", {{"PERC1", -1}, {"PERC2", 50}});
    poe(kDono, "1.2", {{"PERC1", 40}, {"PERC2", -1}});
    int total = 0, empty = 0;
    // With the third flag set, a row counts as empty only when both PERC1 and PERC2 are -1: only
    // 8.1, so 1.
    base.oPonEx->Conta(kDono, -1, true, false, total, empty);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(empty, 1);
    // Without it only PERC1 is looked at: 1.1 and 8.1 are empty, so 2.
    base.oPonEx->Conta(kDono, -1, false, false, total, empty);
    EXPECT_EQ(empty, 2);
    // Examiner 0 counts every examiner's rows: 2 examiners × 3 items = 6; with the fourth flag set
    // only 3 of them are counted.
    base.oPonEx->Conta(0, -1, false, false, total, empty);
    EXPECT_EQ(total, 6);
    base.oPonEx->Conta(0, -1, false, true, total, empty);
    EXPECT_EQ(total, 3);
}

TEST_F(PontuacoesTest, TheScoreCheckAsksRefusesOrAccepts) {
    EditorSimples frame;
    frame.perc = 50;
    struct Caso {
        std::vector<std::string> avisos;
        bool grave;
        double perc;
        std::string det;
        bool esperado;
        Mensagem::Tipo tipo;
    } casos[] = {
        {{}, false, 50, "{}", true, Mensagem::Tipo::Aguarde},
        {{"sem OM"}, false, 50, "{}", true, Mensagem::Tipo::Confirmacao},
        {{"sem PF"}, true, 50, "{}", false, Mensagem::Tipo::Alerta},
        {{}, false, 100.1, "{}", false, Mensagem::Tipo::Erro},
        {{}, false, -0.5, "{}", false, Mensagem::Tipo::Erro},
        {{}, false, 50, std::string(201, '1'), false, Mensagem::Tipo::Erro},
        {{}, false, -1, std::string(200, '1'), true, Mensagem::Tipo::Aguarde},
    };
    for (const Caso& c : casos) {
        messages_.clear();
        // The warnings come from the fixture's pontuacao object, which the code under test
        // consults during lVrfEdita.
        pontuacao.avisos = c.avisos;
        pontuacao.grave = c.grave;
        frame.perc = c.perc;
        frame.det = c.det;
        EXPECT_EQ(base.oPonEx->lVrfEdita(kDono, "1.1", false, &frame), c.esperado) << c.perc;
        if (c.tipo == Mensagem::Tipo::Aguarde) {
            EXPECT_TRUE(messages_.empty());
        } else {
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_EQ(messages_[0].tipo, c.tipo);
        }
    }
    messages_.clear();
    pontuacao.avisos = {"um", "dois"};
    pontuacao.grave = false;
    frame.perc = 50;
    frame.det = "{}";
    base.oPonEx->lVrfEdita(kDono, "1.1", false, &frame);
    // Warnings are listed one per "* " line, separated by \r, followed by the score with one
    // decimal and its detail.
    EXPECT_EQ(messages_.at(0).texto,
              "Atenção:\r\r* um\r* dois\r\rDeseja atribuir a pontuação 50.0% ({}) mesmo assim?"_w);
    // Declining the confirmation makes the same mild warning refuse the score.
    frame.ok = false;
    EXPECT_FALSE(base.oPonEx->lVrfEdita(kDono, "1.1", false, &frame));
}

TEST_F(PontuacoesTest, TheMaximumPointsCheckAddsEveryItemOfTheCandidate) {
    ASSERT_TRUE(base.oPonItem->lChkRegs(-1));
    // Rows of candidate 7 are created too, so the check can be shown to ignore them.
    ASSERT_TRUE(base.oPonItem->lChkRegs(7)); // another candidate's rows are not added in
    EXPECT_TRUE(base.oPonItem->lChkPtMax(-1, false));
    EXPECT_TRUE(messages_.empty());
    const auto pontos = [&](int candidate, const std::string& item, double value) {
        dados::AreaPropria a(*base.oPonItem, 1);
        ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(candidate, 4) + dados::cPad(item, 7)));
        ASSERT_TRUE(dados::lGravaRegistro(*base.oPonItem, *a, a->recNo(), [&](table::WorkArea& w) {
            return w.fieldPut("PONTOSMAX", value);
        }));
    };
    // 30 points on candidate 7 do not affect candidate -1's check.
    pontos(7, "1.1", 30);
    EXPECT_TRUE(base.oPonItem->lChkPtMax(-1, false));
    pontos(-1, "1.2", 20);
    pontos(-1, "8.1", 45);
    messages_.clear();
    // With 20 and 45 points on candidate -1 and an expected 0.0, the check fails and one message
    // names each wrong value.
    EXPECT_FALSE(base.oPonItem->lChkPtMax(-1, false));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].texto.find(": 20.0 (valor esperado: 0.0)"), std::string::npos)
        << messages_[0].texto;
    EXPECT_NE(messages_[0].texto.find(": 45.0 (valor esperado: 0.0)"), std::string::npos)
        << messages_[0].texto;
    // Asked to mend, it leaves points someone gave as they are and tells nothing.
    messages_.clear();
    // With mend set the check still fails but stays silent and does not overwrite the points
    // already given.
    EXPECT_FALSE(base.oPonItem->lChkPtMax(-1, true));
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(ponitem("8.1", "PONTOSMAX").number(), 45);
}

TEST_F(PontuacoesTest, TheAutomaticProposalIsTheIndividualScore) {
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, kDono));
    pontuacao.propoe = true;
    pontuacao.proposta = 45.55;
    pontuacao.detProposta = "{40,50}";
    // 45.55 is stored rounded to one decimal, 45.6, in both the individual and the revised column.
    base.oPonEx->AutoCalcPerc(kDono, -1, "1.1");
    EXPECT_DOUBLE_EQ(ponex(kDono, "1.1", "PERC1").number(), 45.6);
    EXPECT_DOUBLE_EQ(ponex(kDono, "1.1", "PERC2").number(), 45.6);
    // While the row is edited the proposal is dropped with a message.
    const int area = areaPonEx(kDono, "1.2");
    // Item 1.2 is locked from another area, so the proposal cannot be written.
    ASSERT_TRUE(base.oPonEx->lTrava(table::area(area)->recNo()));
    base.oPonEx->AutoCalcPerc(kDono, -1, "1.2");
    // The score stays -1 and one information message explains why.
    EXPECT_DOUBLE_EQ(ponex(kDono, "1.2", "PERC1").number(), -1);
    ASSERT_EQ(shown(Mensagem::Tipo::Informacao).size(), 1u);
    EXPECT_EQ(
        shown(Mensagem::Tipo::Informacao)[0],
        "Não foi possível atribuir pontuação automática para o item 1.2, pois a pontuação do item deve estar em edição no momento."_w);
    base.oPonEx->nDestrava();
    base.oPonEx->lFecha(area);
    // 120 is above the accepted range, so it is refused with an error and the score stays -1.
    pontuacao.proposta = 120;
    base.oPonEx->AutoCalcPerc(kDono, -1, "1.2");
    EXPECT_DOUBLE_EQ(ponex(kDono, "1.2", "PERC1").number(), -1);
    EXPECT_EQ(shown(Mensagem::Tipo::Erro).size(), 1u);
}

// --- consensus ---------------------------------------------------------------------------------

TEST_F(PontuacoesTest, StageOneNeedsADiscussionAboveTwentyPoints) {
    EditorSimples frame;
    frame.perc = 70;
    frame.det = "{}";
    struct Caso {
        int stage;
        double range, stage1;
        std::string discussion;
        bool esperado;
    } casos[] = {
        {1, 25, -1, "123456789", false},
        {1, 25, -1, "1234567890", true},
        {1, 25, -1, "  12345678  ", false},
        {1, 25, -1, "1234\r\n56789", true}, // a line break counts as one character
        {1, 25, -1, "123456789\r\n", true}, // at the end too
        {1, 25, -1, "123456789   ", false},
        {1, 20, -1, "123456789", true},
        {2, 0, 60, "curta", false},
        {2, 0, 70, "", true},
        {2, 0, -1, "", true},
        {3, 90, 10, "", true},
    };
    for (const Caso& c : casos) {
        messages_.clear();
        EXPECT_EQ(base.oPonItem->lVrfEdita(-1, c.stage, 0, &frame, nullptr, c.discussion, "1.1",
                                           c.range, c.stage1),
                  c.esperado)
            << c.stage << " " << c.range << " '" << c.discussion << "'";
    }
    messages_.clear();
    // The 9-character case is repeated to check the text of the information message for stage 1.
    base.oPonItem->lVrfEdita(-1, 1, 0, &frame, nullptr, "123456789", "1.1", 25, -1);
    EXPECT_EQ(
        shown(Mensagem::Tipo::Informacao).at(0),
        "Para item com divergência entre percentuais individuais superior a 20%, a Discussão do Consenso é mandatória, com pelo menos 10 letras."_w);
    messages_.clear();
    // An empty discussion with stage 1 at 60 and 70 entered triggers the stage-2 message.
    base.oPonItem->lVrfEdita(-1, 2, 0, &frame, nullptr, "", "1.1", 0, 60);
    EXPECT_EQ(
        shown(Mensagem::Tipo::Informacao).at(0),
        "Para percentual de Consenso Pós-Visita diferente do percentual de Consenso, a Discussão do Consenso Pós-Visita é mandatória, com pelo menos 10 letras."_w);
}

TEST_F(PontuacoesTest, LaterStagesFollowTheFirstUntilGiven) {
    ASSERT_TRUE(base.oPonItem->lChkRegs(-1));
    EditorSimples frame;
    frame.perc = 60;
    frame.det = "{60}";
    const int area = areaItem("1.1");
    const long record = table::area(area)->recNo();
    // Every save goes through lock, lFimEdita with the stage, and unlock of the same record.
    auto grava = [&](int stage, const std::string& text) {
        ASSERT_TRUE(base.oPonItem->lTrava(record));
        ASSERT_TRUE(base.oPonItem->lFimEdita(area, record, stage, 0, &frame, text, true));
        base.oPonItem->nDestrava(record);
    };
    // Saving stage 1 copies 60 into all three stages, because the later ones were not saved yet.
    grava(1, "Discussão do primeiro"_w);
    for (const char* f : {"PERCC1", "PERCC2", "PERCC3"})
        EXPECT_DOUBLE_EQ(ponitem("1.1", f).number(), 60) << f;
    EXPECT_EQ(ponitem("1.1", "DISCU1").text(), "Discussão do primeiro"_w);
    EXPECT_EQ(dados::semBrancos(ponitem("1.1", "DHATZ2").text()), "");
    frame.perc = 75;
    // Saving stage 2 with 75 moves stages 2 and 3 but leaves stage 1 at 60.
    grava(2, "");
    EXPECT_DOUBLE_EQ(ponitem("1.1", "PERCC1").number(), 60);
    EXPECT_DOUBLE_EQ(ponitem("1.1", "PERCC2").number(), 75);
    EXPECT_DOUBLE_EQ(ponitem("1.1", "PERCC3").number(), 75);
    frame.perc = 50;
    // Saving stage 1 again with 50 does not reach stage 2 now that it was saved, so it keeps 75.
    grava(1, "outra vez, agora");
    EXPECT_DOUBLE_EQ(ponitem("1.1", "PERCC2").number(), 75);
    table::area(area)->goTo(record);
    // Stage 2 (75) differs from stage 1 (50); stage 3 (75) equals stage 2, so it reports no
    // change.
    EXPECT_TRUE(base.oPonItem->lMudouPerc(area, 2));
    EXPECT_FALSE(base.oPonItem->lMudouPerc(area, 3));
    int total = 0, empty = 0, discussed = 0;
    // Of three items only 1.1 was saved in stage 1, and with a discussion, so 3 total, 2 empty, 1
    // discussed.
    base.oPonItem->Conta(1, total, empty, discussed);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(empty, 2);
    EXPECT_EQ(discussed, 1);
    // s3 starts true so the check shows TemConsenso writes it.
    bool s1 = false, s2 = false, s3 = true;
    base.oPonItem->TemConsenso(-1, s1, s2, s3);
    EXPECT_FALSE(s1);
    EXPECT_FALSE(s3);
    base.oPonItem->lFecha(area);
}

// What the rows hold before the proposal: scores of the three stages, stamps, discussions.
struct EstadoConsenso {
    // Label used in the failure trace.
    const char* nome;
    // Scores of stages 1 to 3; -1 means none.
    double perc[3];
    // Stamp of each stage; an empty string means the stage was not saved.
    const char* dhatz[3];
    // Discussion of each stage, written encrypted.
    const char* discu[3];
};

// The automatic proposal (55 {50,60}) takes a stage only while no person saved it or an earlier
// one; it never stamps; a saved or discussed stage, and those that follow it, stay as they are.
TEST_F(PontuacoesTest, TheAutomaticConsensusNeverReplacesWhatAPersonSaved) {
    // Any non-empty value marks a stage as saved; its content is not examined by these checks.
    const char* kDh = "20261213101500";
    struct Caso {
        EstadoConsenso antes;
        bool comEstagio1;
        double depois[3];
        bool proposta, mantida;
    };
    // Worked case "estágio 3 gravado" with stage 1: stages 1 and 2 have no stamp and no
    // discussion, so both take 55, while stage 3 keeps its stamped 80. Without stage 1 the
    // proposal starts at stage 2, leaving stage 1 at -1.
    const Caso casos[] = {
        {{"nada gravado", {-1, -1, -1}, {"", "", ""}, {"", "", ""}},
         false,
         {-1, 55, 55},
         true,
         false},
        {{"nada gravado", {-1, -1, -1}, {"", "", ""}, {"", "", ""}},
         true,
         {55, 55, 55},
         true,
         false},
        {{"proposta anterior", {75, 75, 75}, {"", "", ""}, {"", "", ""}},
         true,
         {55, 55, 55},
         true,
         false},
        {{"estágio 1 gravado", {62.5, 62.5, 62.5}, {kDh, "", ""}, {"", "", ""}},
         false,
         {62.5, 62.5, 62.5},
         false,
         true},
        {{"estágio 1 gravado", {62.5, 62.5, 62.5}, {kDh, "", ""}, {"", "", ""}},
         true,
         {62.5, 62.5, 62.5},
         false,
         true},
        {{"estágios 1 e 2 gravados", {62.5, 70, 70}, {kDh, kDh, ""}, {"", "é parcial", ""}},
         true,
         {62.5, 70, 70},
         false,
         true},
        {{"estágios 1 e 2 gravados", {62.5, 70, 70}, {kDh, kDh, ""}, {"", "é parcial", ""}},
         false,
         {62.5, 70, 70},
         false,
         true},
        {{"estágio 3 gravado", {-1, -1, 80}, {"", "", kDh}, {"", "", ""}},
         true,
         {55, 55, 80},
         true,
         false},
        {{"estágio 3 gravado", {-1, -1, 80}, {"", "", kDh}, {"", "", ""}},
         false,
         {-1, 55, 80},
         true,
         false},
        // A folder written when proposals stamped: the stamps count as a person's save.
        {{"carimbos de proposta antiga", {75, 75, 75}, {kDh, kDh, ""}, {"", "", ""}},
         true,
         {75, 75, 75},
         false,
         true},
        {{"carimbo antigo no estágio 2", {-1, 75, 75}, {"", kDh, ""}, {"", "", ""}},
         false,
         {-1, 75, 75},
         false,
         true},
        // A discussion is a person's word even without a stamp.
        {{"discutido sem carimbo", {60, 60, 60}, {"", "", ""}, {"parcial, discutido", "", ""}},
         true,
         {60, 60, 60},
         false,
         true},
    };
    ASSERT_TRUE(base.oPonItem->lChkRegs(-1));
    pontuacao.propoe = true;
    pontuacao.proposta = 55;
    pontuacao.detProposta = "{50,60}";
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.antes.nome) + (c.comEstagio1 ? ", com o estágio 1" : ""));
        {
            dados::AreaPropria a(*base.oPonItem, 1);
            // The same row, item 1.2, is rewritten before each case, so cases do not depend on
            // each other.
            ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(-1, 4) + dados::cPad("1.2", 7)));
            ASSERT_TRUE(
                dados::lGravaRegistro(*base.oPonItem, *a, a->recNo(), [&](table::WorkArea& w) {
                    bool ok = true;
                    for (int k = 0; k < 3; ++k) {
                        const std::string n = std::to_string(k + 1);
                        // DETPONC of each stage is set to "{k}" so the check below can see whether
                        // the proposal replaced that stage; ok comes last so all three stages are
                        // attempted.
                        ok =
                            w.fieldPut("PERCC" + n, c.antes.perc[k]) &&
                            w.fieldPut("DETPONC" + n, std::string("{" + std::to_string(k) + "}")) &&
                            w.fieldPut("DHATZ" + n, std::string(c.antes.dhatz[k])) &&
                            dados::GravaCripto(w, "DISCU" + n, fromUtf8(c.antes.discu[k])) && ok;
                    }
                    return ok;
                }));
        }
        // lProposta tells whether any stage took the proposal, lMantida whether a person's save
        // was kept.
        const PONITEMDBF::Proposta r = base.oPonItem->AutoCalcPerc(-1, "1.2", c.comEstagio1);
        EXPECT_EQ(r.lProposta, c.proposta);
        EXPECT_EQ(r.lMantida, c.mantida);
        for (int k = 0; k < 3; ++k) {
            const std::string n = std::to_string(k + 1);
            EXPECT_DOUBLE_EQ(ponitem("1.2", ("PERCC" + n).c_str()).number(), c.depois[k]) << n;
            // A stage left unchanged keeps its "{k}" marker. One that took the proposal holds
            // "{50,60}": for "proposta anterior", 75 became 55, so "{50,60}" is expected.
            EXPECT_EQ(dados::semBrancosDireita(ponitem("1.2", ("DETPONC" + n).c_str()).text()),
                      c.depois[k] == c.antes.perc[k] ? "{" + std::to_string(k) + "}" : "{50,60}")
                << n;
            // Never a stamp, never a discussion touched.
            EXPECT_EQ(dados::semBrancos(ponitem("1.2", ("DHATZ" + n).c_str()).text()),
                      c.antes.dhatz[k])
                << n;
            EXPECT_EQ(ponitem("1.2", ("DISCU" + n).c_str()).text(), fromUtf8(c.antes.discu[k]))
                << n;
        }
    }
    // The list counts what it proposed and what it kept.
    const PONITEMDBF::Propostas n = base.oPonItem->AutoCalcArray(-1, {"1.1", "1.2"}, true);
    // After the loop, 1.2 holds the last case, a discussed stage, so it is kept; 1.1 was never
    // saved, so it takes the proposal: one of each.
    EXPECT_EQ(n.nPropostas, 1);
    EXPECT_EQ(n.nMantidas, 1);
    EXPECT_DOUBLE_EQ(ponitem("1.1", "PERCC1").number(), 55);
    // The proposal reached stage 1 of 1.1 but left no stamp.
    EXPECT_EQ(dados::semBrancos(ponitem("1.1", "DHATZ1").text()), "");
}

TEST_F(PontuacoesTest, PointsLostOfTheCurrentRow) {
    ASSERT_TRUE(base.oPonItem->lChkRegs(-1));
    const int area = areaItem("1.1");
    table::WorkArea* a = table::area(area);
    ASSERT_TRUE(dados::lGravaRegistro(*base.oPonItem, *a, a->recNo(), [](table::WorkArea& w) {
        // 30 maximum points and 60 percent in stage 3.
        return w.fieldPut("PONTOSMAX", 30) && w.fieldPut("PERCC3", 60);
    }));
    table::selectArea(area);
    // Loss is 30 × (100 - 60) / 100 = 12, formatted to width 5 with one decimal; an unscored -1
    // gives blanks of the same width.
    EXPECT_EQ(base.oPonItem->cPerda(60), " 12.0");
    EXPECT_EQ(base.oPonItem->cPerda(-1), "     ");
    // The loss block computes the same text from the selected row.
    EXPECT_EQ(UEVALBLOCO(base.oPonItem->nBlocoPerda).text(), " 12.0");
    // The row has no examiner statistics yet, so nPegaMedia returns -1 for both arguments tried.
    EXPECT_DOUBLE_EQ(base.oPonItem->nPegaMedia(area, 1), -1);
    EXPECT_DOUBLE_EQ(base.oPonItem->nPegaMedia(area, 5), -1);
    base.oPonItem->lFecha(area);
}

// Checks that CSTRPERC with width 5 and one decimal, once blanks are trimmed, gives the texts the
// dialog line is built from.
TEST_F(PontuacoesTest, TheInformationLineOfTheDialog) {
    // The line is built from the row's statistics: checked through the same texts.
    EXPECT_EQ("Média: "_w + dados::semBrancos(CSTRPERC(73.3, 5, 1)) +
                  "%    Mediana: " + dados::semBrancos(CSTRPERC(70, 5, 1)) +
                  "%    Amplitude: " + dados::semBrancos(CSTRPERC(30, 5, 1)) + "%",
              "Média: 73.3%    Mediana: 70.0%    Amplitude: 30.0%"_w);
}

// --- consensus history -------------------------------------------------------------------------

class HistoricoTest : public PontuacoesTest {
protected:
    void SetUp() override {
        PontuacoesTest::SetUp();
        // The replacement parameters have lConsRemoto set; swapping keeps the previous ones in
        // parms so TearDown can restore them.
        parms = std::make_unique<PARMSISTEMA>();
        parms->lConsRemoto = true;
        std::swap(OPARMSIS, parms);
        // The history table is created after the switch is set, but base.oPonItem was created
        // earlier, before it.
        base.oHistDisc = std::make_unique<HISTDISCDBF>();
        base.oHistDisc->Cria(&base, folder(), kDono);
    }
    void TearDown() override {
        // Swaps back, so OPARMSIS again holds what it held before the test and parms holds the
        // test's copy.
        std::swap(OPARMSIS, parms);
        PontuacoesTest::TearDown();
    }
    // Outside SetUp/TearDown it holds the parameters that are not currently installed.
    std::unique_ptr<PARMSISTEMA> parms;
};

TEST_F(HistoricoTest, RoundsOfProposalsAndOpinions) {
    HISTDISCDBF& h = *base.oHistDisc;
    examinador(kDono, "SR");
    examinador(7, "AB");
    // kDono's first proposal on item 1.1 opens round 1.
    ASSERT_TRUE(h.lSalvaProposta(-1, 1, "1.1", kDono, 70, "{70}", "Primeira"));
    // The round cannot close while examiner 7 has given no opinion.
    EXPECT_FALSE(h.lVaiFecharRodada(-1, 1, "1.1", kDono));
    // A second proposal in the same open round replaces the first: the history below lists only
    // the revised text.
    ASSERT_TRUE(h.lSalvaProposta(-1, 1, "1.1", kDono, 75, "{75}", "Primeira, revista"));
    int round = 0, opinion = 0;
    double score = 0;
    std::string detail, text;
    // Before answering, examiner 7's current opinion reads as 1, with the round and the proposed
    // score.
    h.ParecerAtual(-1, 1, "1.1", 7, kDono, round, score, detail, opinion, text);
    EXPECT_EQ(round, 1);
    EXPECT_DOUBLE_EQ(score, 75);
    EXPECT_EQ(opinion, 1);
    EXPECT_EQ(h.nParecerAtual(-1, 1, "1.1", 7), 1);

    ASSERT_TRUE(h.lSalvaParecer(-1, 1, "1.1", 7, kDono, 4, "Discordo do valor"));
    EXPECT_EQ(h.nParecerAtual(-1, 1, "1.1", 7), 4);
    // Once examiner 7 has answered with 4, the round can close.
    EXPECT_TRUE(h.lVaiFecharRodada(-1, 1, "1.1", kDono));
    int notified = 0;
    h.nAcaoNotificacao([&](int, long, int) { ++notified; });
    // Saving the same opinion again changes nothing, so the notification callback is not called.
    ASSERT_TRUE(h.lSalvaParecer(-1, 1, "1.1", 7, kDono, 4, "Discordo do valor"));
    EXPECT_EQ(notified, 0); // nothing differs
    // A new proposal after the round closed opens round 2 and resets examiner 7's opinion to 1.
    ASSERT_TRUE(h.lSalvaProposta(-1, 1, "1.1", kDono, 80, "{80}", "Segunda"));
    h.ParecerAtual(-1, 1, "1.1", 7, kDono, round, score, detail, opinion, text);
    EXPECT_EQ(round, 2);
    EXPECT_EQ(opinion, 1);
    ASSERT_TRUE(h.lSalvaParecer(-1, 1, "1.1", 7, kDono, 3, ""));
    // Setting 1 after 3 takes the opinion back; the history below does not list either answer of
    // round 2.
    ASSERT_TRUE(h.lSalvaParecer(-1, 1, "1.1", 7, kDono, 1, "")); // withdrawn
    EXPECT_EQ(h.nParecerAtual(-1, 1, "1.1", 7), 1);
    // With no proposal on 1.2, an opinion is refused.
    EXPECT_FALSE(h.lSalvaParecer(-1, 1, "1.2", 7, kDono, 3, "")); // no proposal
    // One line per entry, each starting with the author's initials and joined by \r\n with none
    // after the last; the replaced first proposal is not listed.
    EXPECT_EQ(h.cHistorico(-1, 1, "1.1"), "(SR) Proposta: 75.0% ({75}) Primeira, revista\r\n"
                                          "(AB) Discordo: Discordo do valor\r\n"
                                          "(SR) Proposta: 80.0% ({80}) Segunda");
    // Nothing was saved with 2 as the second argument, so the history is empty.
    EXPECT_EQ(h.cHistorico(-1, 2, "1.1"), "");
}

TEST_F(HistoricoTest, ThereIsNoHundredthRound) {
    HISTDISCDBF& h = *base.oHistDisc;
    // Each pass is a proposal plus an opinion, so every one of 99 rounds is opened and closed.
    for (int r = 1; r <= 99; ++r) {
        ASSERT_TRUE(h.lSalvaProposta(-1, 1, "8.1", kDono, 50, "{}", "p")) << r;
        ASSERT_TRUE(h.lSalvaParecer(-1, 1, "8.1", 7, kDono, 3, ""));
    }
    // A 100th round is refused.
    EXPECT_FALSE(h.lSalvaProposta(-1, 1, "8.1", kDono, 50, "{}", "p"));
}

TEST_F(HistoricoTest, TheConsensusProposalIsRecordedInTheHistory) {
    ASSERT_TRUE(base.oPonItem->lChkRegs(-1));
    EditorSimples frame;
    frame.perc = 65;
    frame.det = "{65}";
    const int area = areaItem("1.1");
    const long record = table::area(area)->recNo();
    ASSERT_TRUE(base.oPonItem->lTrava(record));
    // Saving stage 1 as kDono with the remote switch set also records a proposal in the history.
    ASSERT_TRUE(base.oPonItem->lFimEdita(area, record, 1, kDono, &frame, "Proposta do SR", true));
    base.oPonItem->nDestrava(record);
    base.oPonItem->lFecha(area);
    int round = 0, opinion = 0;
    double score = 0;
    std::string detail, text;
    base.oHistDisc->ParecerAtual(-1, 1, "1.1", kDono, kDono, round, score, detail, opinion, text);
    EXPECT_EQ(round, 1);
    EXPECT_DOUBLE_EQ(score, 65);
    // The proposer's own opinion on his proposal reads as 2, with the discussion as its text.
    EXPECT_EQ(opinion, 2);
    EXPECT_EQ(text, "Proposta do SR");
    // base.oPonItem was created before SetUp set lConsRemoto, so it has no opinion columns.
    EXPECT_EQ(base.oPonItem->nPrimCampoParEx, 0); // created before the switch was set
}

TEST_F(HistoricoTest, WithTheRemoteConsensusTheOpinionColumnsExist) {
    PONITEMDBF other;
    // Created after the switch, so this table includes the opinion columns.
    other.Cria(&base, folder(), kDono, &pontuacao);
    // Sixteen percent columns start at 23, so the opinion columns follow at 23 + 16 = 39 and end
    // at 39 + 15 = 54, the last field.
    EXPECT_EQ(other.nPrimCampoPercEx, 23);
    EXPECT_EQ(other.nPrimCampoParEx, 39);
    EXPECT_EQ(other.nCampos(), 54);
    EXPECT_EQ(other.cNomeCampo(39), "PARECER1");
    EXPECT_EQ(other.cNomeCampo(54), "PARECER16");
    ASSERT_TRUE(other.lChkRegs(-1));
    ASSERT_TRUE(base.oHistDisc->lSalvaProposta(-1, 1, "1.1", kDono, 70, "{}", "p"));
    ASSERT_TRUE(base.oHistDisc->lSalvaParecer(-1, 1, "1.1", 7, kDono, 3, ""));
    // Three examiners: kDono, who proposed, 7, who answered 3, and 8, who did not answer.
    ASSERT_TRUE(other.lAtualiza(-1, std::vector<int>{kDono, 7, 8}));
    std::vector<std::string> cols{"CODCRIT"};
    // Only three opinion columns are inserted, one for each examiner passed to lAtualiza.
    other.InsColsParExs(cols, 2);
    EXPECT_EQ(cols, (std::vector<std::string>{"CODCRIT", "PARECER1", "PARECER2", "PARECER3"}));
    const int area = other.nAbre();
    // The literal "1.1    " is the item padded to 7, as cPad builds it elsewhere.
    ASSERT_TRUE(dados::lBusca(*table::area(area), dados::cStrN(-1, 4) + "1.1    "));
    // Column 1 (kDono) reads 2 as proposer, column 2 (examiner 7) reads 3, and column 3 (examiner
    // 8) and column 4 (no examiner) read 1.
    EXPECT_EQ(other.nParecerEx(1, 1), 2);
    EXPECT_EQ(other.nParecerEx(2, 1), 3);
    EXPECT_EQ(other.nParecerEx(3, 1), 1);
    EXPECT_EQ(other.nParecerEx(4, 1), 1);
    other.lFecha(area);
    // This table was created locally, so it is finished here rather than by the fixture.
    other.Fim();
}

} // namespace
} // namespace vorlap::test
