// The shell's integrity entry: the update gate stops it; otherwise the registry's pass runs
// with the minimum-records step, whose answer counts as the pass's.

#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "shell/integridade.h"
#include "shell/servicos.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "testsupport/testsupport.h"
#include "toolkit/mensagens.h"

#include <gtest/gtest.h>

namespace vorlap {
namespace {

// Each test gets a fresh BASEVORLANE whose control table lives in a temp folder, with DTINTEG set
// to a fixed old date, so a run of the pass shows as that date becoming today.
class IntegridadeShell : public ::testing::Test {
protected:
    void SetUp() override {
        anterior = installMessageSink([this](const Mensagem& m) {
            msgs.push_back(m);
            return 1;
        });
        installShellFunctions();
        base.Cria();
        base.oCtrl = std::make_unique<CTRLDBF>();
        base.oCtrl->Cria(fromPath(dir.path()));
        base.oCtrl->NovoValor("DTINTEG", Date::fromYmd(2001, 2, 3));
        OBASESIS = &base;
    }
    void TearDown() override {
        // The update gate is global, so it is cleared here to keep later tests from inheriting a
        // stub.
        portaAtualizacao() = nullptr;
        base.Fim();
        OBASESIS = nullptr;
        table::closeAllAreas();
        installMessageSink(std::move(anterior));
    }
    test::TempDir dir;
    BASEVORLANE base;
    std::vector<Mensagem> msgs;
    MessageSink anterior;
};

TEST_F(IntegridadeShell, TheUpdateGateStopsIt) {
    std::vector<int> pedidas;
    portaAtualizacao() = [&](int a) {
        pedidas.push_back(a);
        return true;
    };
    EXPECT_FALSE(INTEGRIDADE(true));
    // The gate is asked with code 640 and, by answering true, stops the pass before any
    // confirmation and before DTINTEG changes.
    EXPECT_EQ(pedidas, std::vector<int>{640});
    EXPECT_TRUE(msgs.empty());
    EXPECT_EQ(base.oCtrl->uValor("DTINTEG"), Value(Date::fromYmd(2001, 2, 3)));
}

TEST_F(IntegridadeShell, RunsWithTheMinimumRecordsStep) {
    portaAtualizacao() = [](int) { return false; };
    // With no tables created, the minimum-records step has nothing to check and succeeds.
    EXPECT_TRUE(CHKREGSBASICOS()); // nothing present to check
    EXPECT_TRUE(INTEGRIDADE(true));
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs[0].texto, "Confirma verificação de integridade de dados?"_w);
    // The confirmation is the first message; the sink's answer 1 lets the pass run and stamp
    // today's date.
    EXPECT_EQ(base.oCtrl->uValor("DTINTEG"), Value(table::today()));
}

TEST_F(IntegridadeShell, TheMinimumRecordsAreMadeAndAFailedCheckIsReported) {
    const std::string folder = fromPath(dir.path());
    base.oConGer = std::make_unique<CONGERDBF>();
    base.oConGer->Cria(&base, folder, 100, false);
    base.oIntros = std::make_unique<INTROSDBF>();
    base.oIntros->Cria(&base, folder, 100);
    base.oAPresp = std::make_unique<AVCICRESPDBF>();
    base.oAPresp->Cria(&base, nullptr, folder, "NAP-RESP", 100);
    base.oCtrl->NovoValor("NUMEX", 100);
    // The first call adds one record to each of the two empty tables just created.
    EXPECT_TRUE(CHKREGSBASICOS());
    for (SHAREDDBF* t : {static_cast<SHAREDDBF*>(base.oConGer.get()),
                         static_cast<SHAREDDBF*>(base.oIntros.get())}) {
        const int area = t->nAbre();
        ASSERT_GT(area, 0);
        EXPECT_EQ(table::area(area)->recCount(), 1) << t->cNome;
        t->lFecha(area);
    }
    // The answers held open elsewhere cannot be checked: the step fails, the others still run.
    const int held = base.oAPresp->nAbre();
    ASSERT_GT(held, 0);
    EXPECT_FALSE(CHKREGSBASICOS());
    base.oAPresp->lFecha(held);
    EXPECT_TRUE(CHKREGSBASICOS());
}

} // namespace
} // namespace vorlap
