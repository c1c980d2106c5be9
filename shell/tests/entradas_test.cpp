// The entry table: an installed entry runs with its arguments; an empty one asks the update
// gate with its code and, unless blocked, says the function is not available.
#include "shell/entradas.h"
#include "shell/servicos.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/mensagens.h"

#include <gtest/gtest.h>

using namespace vorlap;

namespace {

struct EntradasTest : ::testing::Test {
    void SetUp() override {
        installShellFunctions();
        INFOAPP(aInfoEdicao(1));
        installMessageSink([this](const Mensagem& m) {
            mensagens.push_back(m);
            return 1;
        });
    }
    void TearDown() override {
        installMessageSink({});
        portaAtualizacao() = [](int) { return false; };
        entradas() = Entradas{};
        installShellServices({});
    }
    std::vector<Mensagem> mensagens;
};

} // namespace

TEST_F(EntradasTest, AnInstalledEntryRunsWithItsArguments) {
    int got = 0;
    entradas().QDPONT = [&](int code) { got = code; };
    aciona(2200, entradas().QDPONT, 2200);
    EXPECT_EQ(got, 2200);
    EXPECT_TRUE(mensagens.empty());
}

TEST_F(EntradasTest, AnEmptyEntryAsksTheGateThenSaysItIsNotAvailable) {
    std::vector<int> asked;
    bool block = false;
    portaAtualizacao() = [&](int code) {
        asked.push_back(code);
        return block;
    };
    aciona(600, entradas().SELDIR, true);
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].tipo, Mensagem::Tipo::Informacao);
    EXPECT_EQ(mensagens[0].texto,
              "Esta função ainda não está disponível nesta versão do Vorlane KEV 2023."_w);
    block = true;
    aciona(610, entradas().SELDIR, false);
    EXPECT_EQ(mensagens.size(), 1u); // the gate's own message only
    EXPECT_EQ(asked, (std::vector<int>{600, 610}));
}
