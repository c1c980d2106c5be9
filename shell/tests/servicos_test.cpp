// The shell's functions as the lower subsystems reach them: application information of the
// edition, edition, program folder, messages routed to the message functions, the update
// gate's default, and the fatal-error report.
#include "shell/servicos.h"
#include "support/shellservices.h"
#include "testsupport/testsupport.h"
#include "toolkit/mensagens.h"

#include <gtest/gtest.h>

using namespace vorlap;

namespace {

struct ShellFunctions : ::testing::Test {
    // Puts the message sink, the shell services and the program folder back to empty values after
    // each test, so hooks installed by one test never reach the next.
    ~ShellFunctions() override {
        installMessageSink({});
        installShellServices({});
        defineDirExe({});
    }
};

} // namespace

TEST_F(ShellFunctions, ApplicationInformationOfEachEdition) {
    installShellFunctions();
    for (int edition : {1, 2}) {
        // Each edition's information, installed with INFOAPP and read back with UINFOAPP, must
        // give the same entries 9 and 10 under both edition numbers.
        INFOAPP(aInfoEdicao(edition));
        NTIPOAPP(edition);
        EXPECT_EQ(NTIPOAPP(), edition);
        EXPECT_EQ(UINFOAPP(9), "HELP");
        EXPECT_EQ(UINFOAPP(10), "bd");
    }
    INFOAPP(aInfoEdicao(1));
    EXPECT_EQ(UINFOAPP(1), "Vorlane KEV 2023");
    EXPECT_EQ(UINFOAPP(3), "Vorlap");
    // Entry 5 is compared as a number: 96 * 256 + 64 * 65536 = 24576 + 4194304 = 4218880.
    EXPECT_EQ(UINFOAPPVALOR(5), Value(96 * 256 + 64 * 65536));
    EXPECT_EQ(UINFOAPP(11), "");
    EXPECT_TRUE(aInfoEdicao(0).empty());
}

TEST_F(ShellFunctions, MessagesOfTheLowerLayersReachTheMessageFunctions) {
    std::vector<Mensagem> got;
    // The sink is installed before the shell functions, so it records every message they route, in
    // order; returning 0 is the sink's answer.
    installMessageSink([&](const Mensagem& m) {
        got.push_back(m);
        return 0;
    });
    installShellFunctions();
    showError("e");
    showWarning("w");
    showInformation("i");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].tipo, Mensagem::Tipo::Erro);
    EXPECT_EQ(got[1].tipo, Mensagem::Tipo::Alerta);
    EXPECT_EQ(got[2].tipo, Mensagem::Tipo::Informacao);
    // With no update log read, the gate's default is to report nothing as obsolete.
    EXPECT_FALSE(LATVOBSOLETA(400)); // no update log read yet
    EXPECT_FALSE(LEXIBESEGREDOS());
    EXPECT_FALSE(CDIREXE().empty());
    EXPECT_EQ(programFolder(), CDIREXE());
}

TEST_F(ShellFunctions, FatalErrorAppendsItsReportAndEndsTheProgram) {
    test::TempDir dir;
    const std::string log = (dir / "LogDeErros.txt").string();
    // The earlier content lets the test tell an appended report from a rewritten file.
    test::writeFileBytes(log, "anterior\r\n");
    // The error log is written in the program folder, here the temporary one.
    defineDirExe(dir.path().string());
    // EXPECT_EXIT runs the block in a child process and requires exit code 1; the silent sink
    // keeps the fatal error from waiting on a message.
    EXPECT_EXIT(
        {
            installMessageSink([](const Mensagem&) { return 0; });
            installShellFunctions();
            NVERSAOSIS(26);
            LERROFATAL("Falha de processamento de arquivo DEF");
        },
        ::testing::ExitedWithCode(1), "");
    const std::string text = test::readFileBytes(log);
    // rfind with position 0 tests for a prefix: the earlier line must still open the file.
    EXPECT_EQ(text.rfind("anterior\r\n", 0), 0u);
    EXPECT_NE(text.find("Falha de processamento de arquivo DEF"), std::string::npos);
    // The report includes a line of 40 underscores ending in CR LF.
    EXPECT_NE(text.find(std::string(40, '_') + "\r\n"), std::string::npos);
}
