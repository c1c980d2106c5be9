// The update log: the record this version writes, start-up's rewriting of an older log, the
// gate on logs of a newer version, the reading of newer data, and taking over a received log.
#include "shell/atualizacoes.h"
#include "shell/servicos.h"
#include "support/files.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "testsupport/testsupport.h"
#include "toolkit/mensagens.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

using namespace vorlap;

namespace {

// The record this version writes: the version in hundredths shown with two decimals, the kind, the
// code list and the type list, then CRLF, 38 bytes in all.
const std::string kRegistro26 = "{26.00,4,{-1},{4003,4004,4002,4001}}\r\n";

struct LogTest : ::testing::Test {
    void SetUp() override {
        installShellFunctions();
        defineDirExe(fromPath(dir.path()));
        installShellFunctions();
        // Version 26 is what INICLOGATZ writes as "26.00" and what versaoMaisRecente reports as
        // 2600 while no newer record is read.
        NVERSAOSIS(26);
        INFOAPP(aInfoEdicao(1));
        // Every message is kept for the tests to inspect, and each one is answered with 1.
        installMessageSink([this](const Mensagem& m) {
            mensagens.push_back(m);
            return 1;
        });
    }
    // Resetting the sink, the services and the executable folder keeps later tests from reaching
    // this fixture's members or its temporary folder.
    void TearDown() override {
        installMessageSink({});
        installShellServices({});
        defineDirExe({});
    }
    // The log is written as raw bytes in the executable folder, so a test can plant any text,
    // broken or newer, before INICLOGATZ reads it.
    void escreve(const std::string& text) {
        ASSERT_TRUE(test::writeFileBytes(dir / "Atualizacoes.def", text));
    }
    std::string le() { return test::readFileBytes(dir / "Atualizacoes.def"); }

    test::TempDir dir;
    std::vector<Mensagem> mensagens;
};

} // namespace

TEST_F(LogTest, AFreshLogHoldsTheRecordOfThisVersion) {
    INICLOGATZ();
    EXPECT_EQ(le(), kRegistro26);
    // 38 is the byte count of kRegistro26, CRLF included.
    EXPECT_EQ(le().size(), 38u);
    EXPECT_EQ(versaoMaisRecente(), 2600);
    EXPECT_EQ(NVERSAOLOGATZ(), 2600);
    EXPECT_EQ(cVersao(2600), "26.00");
    // Hundredths become two decimals: 2705 gives "27.05".
    EXPECT_EQ(cVersao(2705), "27.05");
}

// An older version, garbage or an empty file all end as this version's single record, while a log
// that starts with a newer record is kept byte for byte and raises the newest version to 2700.
TEST_F(LogTest, StartUpRewritesAnOlderOrUnreadableLogAndKeepsANewerOne) {
    struct Caso {
        std::string log;
        std::string after;
        int newest;
    } casos[] = {
        {"{25.00,3,{-1},{-1}}\r\n", kRegistro26, 2600},
        {"lixo\r\n", kRegistro26, 2600},
        {"", kRegistro26, 2600},
        {"{27.00,4,{-1},{-1}}\r\n{26.00,4,{-1},{4001}}\r\n",
         "{27.00,4,{-1},{-1}}\r\n{26.00,4,{-1},{4001}}\r\n", 2700},
    };
    for (const Caso& c : casos) {
        escreve(c.log);
        INICLOGATZ();
        EXPECT_EQ(le(), c.after) << c.log;
        EXPECT_EQ(versaoMaisRecente(), c.newest) << c.log;
    }
    // No passing file is left behind.
    EXPECT_EQ(AADIR(CCONCATDIR(fromPath(dir.path()), "*")).size(), 1u);
}

#ifndef _WIN32
// A start whose rewrite the disk refuses (here files may not grow past 10 bytes) keeps the older
// log whole under its name and leaves no passing file: a copy starting beside it reads the older
// version, never 0.
TEST_F(LogTest, ARewriteTheDiskRefusesKeepsTheOlderLogWhole) {
    const std::string older = "{25.00,3,{-1},{-1}}\r\n";
    escreve(older);
    const int child = test::spawn([this, &older] {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // The 38-byte record cannot fit under 10 bytes, so the rewrite fails.
        const rlimit limit{10, 10};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
        INICLOGATZ();
        // The child passes only if the older log is intact, still reads as 2500, and no extra file
        // remains.
        return le() == older && NVERSAOLOGATZ() == 2500 &&
               AADIR(CCONCATDIR(fromPath(dir.path()), "*")).size() == 1u;
    });
    EXPECT_TRUE(test::succeeded(child));
    EXPECT_EQ(le(), older);
}
#endif

TEST_F(LogTest, RecordsAreWrittenAndReadBackWithoutEvaluating) {
    const std::string path = CARQLOGATZ();
    FileHandle f = fileCreate(path);
    ASSERT_GE(f, 0);
    // 2750 is written as "27.50": the codes and types lists are joined with commas inside braces.
    ASSERT_TRUE(LGRAVALOGATZ(f, 2750, 3, {1100, 1200}, {4001}));
    fileClose(f);
    EXPECT_EQ(le(), "{27.50,3,{1100,1200},{4001}}\r\n");
    struct Caso {
        std::string line;
        bool record;
    } casos[] = {
        {"{27.50,3,{1100,1200},{4001}}", true},
        {"{27,3,{1},{2},5}", false},
        {"{27,3,{1}}", false},
        {"{27,\"x\",{1},{2}}", false},
        {"{27,3,{\"a\"},{2}}", false},
        {"QOUT(1)", false},
        {"{27,3,1,{2}}", false},
    };
    for (const Caso& c : casos) {
        escreve(c.line + "\r\n");
        f = fileOpen(path, kOpenRead);
        int v = 0, k = 0;
        std::vector<int> codes, types;
        EXPECT_EQ(LLELOGATZ(f, v, k, codes, types), c.record) << c.line;
        fileClose(f);
    }
}

TEST_F(LogTest, TheGateOnANewerLogWithNothingOpen) {
    const std::string activityMandatory =
        "Existem atualizações mandatórias para a função acionada. \r"
        "Você precisa obter e instalar a versão mais recente do Vorlane KEV 2023 para utilizar "
        "essa função."_w;
    const std::string activityCritical =
        "Existem atualizações críticas para a função acionada. \r"
        "Você precisa obter e instalar a versão mais recente do Vorlane KEV 2023 para utilizar "
        "essa função."_w;
    struct Caso {
        std::string kind, type;
        bool blocked;
        int messages;
        Mensagem::Tipo tipo;
        std::string text;
    } casos[] = {
        {"4", "-1", true, 1, Mensagem::Tipo::Alerta, activityMandatory},
        {"2", "-1", true, 1, Mensagem::Tipo::Alerta, activityCritical},
        {"3", "-1", false, 1, Mensagem::Tipo::Informacao,
         "Existem melhorias para a função acionada. \rObtenha e instale a versão mais recente do "
         "Vorlane KEV 2023 para usufruir dessas melhorias.\r(A função acionada iniciará "
         "normalmente quando esta janela de aviso for fechada.)"_w},
        {"4", "4001", false, 0, {}, {}},
        {"1", "-1", false, 0, {}, {}},
    };
    for (const Caso& c : casos) {
        // Each case puts a newer 27.00 record ahead of this version's record.
        escreve("{27.00," + c.kind + ",{-1},{" + c.type + "}}\r\n" + kRegistro26);
        INICLOGATZ();
        // The messages are cleared after INICLOGATZ, so only those of the gate are counted.
        mensagens.clear();
        // Per the cases, kinds 4 and 2 block function 1100 with an alert, kind 3 lets it through
        // with information, and kind 1 or a type list of 4001 is silent and does not block.
        EXPECT_EQ(portaDoLog(1100), c.blocked) << c.kind << " " << c.type;
        ASSERT_EQ(static_cast<int>(mensagens.size()), c.messages) << c.kind << " " << c.type;
        if (c.messages) {
            EXPECT_EQ(mensagens[0].tipo, c.tipo);
            EXPECT_EQ(mensagens[0].texto, c.text);
        }
    }
    // The general notice of a mandatory record.
    escreve("{27.00,4,{-1},{-1}}\r\n");
    INICLOGATZ();
    mensagens.clear();
    // -2 returns true and gives the general notice of a mandatory record.
    EXPECT_TRUE(portaDoLog(-2));
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].texto,
              "Existem atualizações mandatórias para o Vorlane KEV 2023.\rObtenha e instale o "
              "quanto antes a versão mais recente do aplicativo."_w);
}

TEST_F(LogTest, TheGateReadsNothingWhileNoVersionIsNewer) {
    // The log is read here, before the newer one is written, so the newest version stays 2600 and
    // the gate never looks at the file again.
    INICLOGATZ();
    // A later log that the program does not know of is not read.
    escreve("{27.00,4,{-1},{-1}}\r\n");
    mensagens.clear();
    EXPECT_FALSE(portaDoLog(1100));
    EXPECT_TRUE(mensagens.empty());
}

TEST_F(LogTest, ReadingNewerData) {
    struct Caso {
        std::string log;
        int data, type;
        bool readable;
    } casos[] = {
        {"{27.00,1,{-1},{4001}}\r\n" + kRegistro26, 2700, 4001, false},
        {"{27.00,1,{-1},{4003}}\r\n" + kRegistro26, 2700, 4001, true},
        {"{27.00,1,{-1},{-1}}\r\n" + kRegistro26, 2700, 4004, false},
        {"{28.00,1,{-1},{-1}}\r\n{27.00,3,{-1},{-1}}\r\n" + kRegistro26, 2700, 4001, true},
        {"{27.00,3,{-1},{-1}}\r\nnada\r\n{27.00,1,{-1},{-1}}\r\n", 2700, 4001, true},
        {"{27.00,1,{-1},{-1}}\r\n", 2600, 4001, true}, // not newer than the program
    };
    for (const Caso& c : casos) {
        escreve(c.log);
        // Per the cases, a newer record whose type list is -1 or names the asked type makes the
        // data unreadable, and a line that does not parse is passed over.
        EXPECT_EQ(LPODELERDADOS(c.data, c.type), c.readable) << c.log;
    }
    // With no log left, 2700 data counts as unreadable.
    fileErase(CARQLOGATZ());
    EXPECT_FALSE(LPODELERDADOS(2700, 4001));
}

TEST_F(LogTest, AReceivedNewerLogIsTakenOver) {
    INICLOGATZ();
    test::TempDir received;
    const std::string newer = "{27.00,4,{-1},{-1}}\r\n" + kRegistro26;
    ASSERT_TRUE(test::writeFileBytes(received / "Atualizacoes.def", newer));
    // portaDoLog is the gate only during the takeover, which is why the general notice follows the
    // version message; the gate is then replaced by one that never blocks.
    portaAtualizacao() = portaDoLog;
    NOVOLOGATZ(fromPath(received.path()));
    portaAtualizacao() = [](int) { return false; };
    EXPECT_EQ(le(), newer);
    EXPECT_EQ(versaoMaisRecente(), 2700);
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_EQ(mensagens[0].texto,
              "O arquivo de avaliação fornecido foi gerado por uma versão mais recente (27.00) do "
              "Vorlane KEV 2023.\rNão será necessário atualizar sua versão a menos que o prório "
              "Vorlane KEV 2023 solicite."_w);
    EXPECT_EQ(mensagens[1].tipo, Mensagem::Tipo::Alerta); // the general notice
    // An older or equal one is left alone.
    mensagens.clear();
    // The received log's 2700 is no longer newer than the current 2700, so nothing is told.
    NOVOLOGATZ(fromPath(received.path()));
    EXPECT_TRUE(mensagens.empty());
}
