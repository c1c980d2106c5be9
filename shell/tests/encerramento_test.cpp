// The end of a desktop session (SIGTERM) as the program takes it, in a copy of this test program
// with tables open and written that no closing of the data reaches (a window's own areas): the
// copy ends with status 0, its sanitizers find nothing, and the tables are left as a closing
// leaves them (no journal, no machine's name in an index, every record written).

#include "shell/encerramento.h"
#include "testsupport/platform/table/fimdeprocesso.h"
#include "testsupport/testsupport.h"

#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlap {
namespace {

namespace fs = std::filesystem;
using namespace vorlap::test;

TEST(EncerramentoSemUsuario, OSinalDaSessaoTerminaAsEscritasDasTabelasAindaAbertas) {
    const std::string role = copyRole();
    if (!role.empty()) {
        // The copy: the tables written and left open, then the program's handling of the end.
        const std::string dir = role.substr(role.find(':') + 1);
        ASSERT_TRUE(mandaErrosPara(toPath(dir + "/errors.txt")));
        ASSERT_TRUE(escreveEDeixaAberto(dir));
        instalaEncerramentoSemUsuario();
        ASSERT_TRUE(writeFileBytes(toPath(dir + "/pronto"), "1"));
        QCoreApplication::exec();
        ADD_FAILURE() << "the session's end did not end the program";
        return;
    }
    const TempDir dir;
    const std::string folder = fromPath(dir.path());
    ASSERT_TRUE(criaTabelasDoFim(folder));
    const pid_t child = spawnCopy("sessao:" + folder, dir / "temporarios");
    ASSERT_GT(child, 0);
    // Ready, or ended before it.
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!fs::exists(dir / "pronto") && !ended && std::chrono::steady_clock::now() < deadline) {
        ended = ::waitpid(child, &status, WNOHANG) == child;
        ::usleep(5000);
    }
    ASSERT_FALSE(ended) << readFileBytes(dir / "errors.txt");
    ASSERT_TRUE(fs::exists(dir / "pronto"));
    ::kill(child, SIGTERM);
    status = test::waitForChild(child);
    const std::string errors = readFileBytes(dir / "errors.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << errors;
    EXPECT_EQ(achadoDoSanitizer(errors), "");
    EXPECT_EQ(problemasDoFim(folder), "");
}

} // namespace
} // namespace vorlap
