// A process that ends with tables open, written, with their indexes: by a return from main (a
// copy of this test program whose test leaves them open) or by exit() (a child of fork). It ends
// with status 0, its sanitizers find nothing, and it leaves the folder as a closing does: every
// record it wrote there, no journal, no machine's name in an index. A child of fork that ends so
// leaves its parent's open tables to the parent.

#include "platform/table/cutmarks.h"
#include "platform/table/tablejournal.h"
#include "platform/table/workarea.h"
#include "testsupport/platform/table/fimdeprocesso.h"
#include "testsupport/testsupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlap::table::test {
namespace {

using namespace vorlap::test;
namespace fs = std::filesystem;

// The areas stay open at the end of each test (no fixture closes them): a copy of this program
// that runs one of these tests ends with them open.
class ProcessEnd : public ::testing::Test {
protected:
    void TearDown() override {
        if (copyRole().empty()) closeAllAreas();
    }
    // How the child ended: its status and what it wrote to its standard error.
    struct Ended {
        int status = -1;
        std::string errors;
    };
    Ended wait(pid_t child) {
        Ended e;
        EXPECT_GT(child, 0);
        if (child > 0) e.status = vorlap::test::waitForChild(child);
        e.errors = readFileBytes(errors_);
        return e;
    }
    static std::string describe(const Ended& e) {
        std::string how = WIFEXITED(e.status)     ? "exit " + std::to_string(WEXITSTATUS(e.status))
                          : WIFSIGNALED(e.status) ? "signal " + std::to_string(WTERMSIG(e.status))
                                                  : "?";
        return how + "\n" + e.errors.substr(0, 3000);
    }
    TempDir dir_;
    fs::path errors_ = dir_ / "errors.txt";
    std::string folder() const { return fromPath(dir_.path()); }
};

TEST_F(ProcessEnd, ReturningFromMainEndsTheWritePeriodsOfTheTablesLeftOpen) {
    const std::string role = copyRole();
    if (!role.empty()) {
        // The copy: its errors to the file named, the tables written and left open; main
        // returns after this test.
        const std::string dir = role.substr(role.find(':') + 1);
        ASSERT_TRUE(mandaErrosPara(toPath(dir + "/errors.txt")));
        ASSERT_TRUE(escreveEDeixaAberto(dir));
        return;
    }
    ASSERT_TRUE(criaTabelasDoFim(folder()));
    const Ended e = wait(spawnCopy("retorno:" + folder(), dir_ / "temporarios"));
    EXPECT_TRUE(WIFEXITED(e.status) && WEXITSTATUS(e.status) == 0) << describe(e);
    EXPECT_EQ(achadoDoSanitizer(e.errors), "");
    EXPECT_EQ(problemasDoFim(folder()), "");
}

TEST_F(ProcessEnd, ExitEndsTheWritePeriodsOfTheTablesLeftOpen) {
    ASSERT_TRUE(criaTabelasDoFim(folder()));
    const std::string dir = folder();
    const fs::path errors = errors_;
    const pid_t child = ::fork();
    if (child == 0) {
        if (!mandaErrosPara(errors) || !escreveEDeixaAberto(dir)) ::_exit(2);
        std::exit(0);
    }
    const Ended e = wait(child);
    EXPECT_TRUE(WIFEXITED(e.status) && WEXITSTATUS(e.status) == 0) << describe(e);
    EXPECT_EQ(achadoDoSanitizer(e.errors), "");
    EXPECT_EQ(problemasDoFim(folder()), "");
}

TEST_F(ProcessEnd, AChildOfForkThatExitsLeavesItsParentsTablesToTheParent) {
    ASSERT_TRUE(criaTabelasDoFim(folder()));
    ASSERT_TRUE(escreveEDeixaAberto(folder()));
    const std::string journal = tableJournalName(tabelaDoFim(folder(), 0) + ".dbf");
    ASSERT_TRUE(fileExists(journal));
    const fs::path errors = errors_;
    const pid_t child = ::fork();
    if (child == 0) {
        if (!mandaErrosPara(errors)) ::_exit(2);
        std::exit(0);
    }
    const Ended e = wait(child);
    EXPECT_TRUE(WIFEXITED(e.status) && WEXITSTATUS(e.status) == 0) << describe(e);
    EXPECT_EQ(achadoDoSanitizer(e.errors), "");
    // The parent's write period goes on: its names stand, and the held-back record waits.
    EXPECT_TRUE(fileExists(journal));
    WorkArea* shared = area(1);
    ASSERT_NE(shared, nullptr);
    ASSERT_TRUE(shared->goTo(2) && shared->lockRecord());
    ASSERT_TRUE(shared->fieldPuts({{2, Value("dois!")}}) && shared->commit());
    shared->unlockAll();
    closeAllAreas();
    EXPECT_EQ(problemasDoFim(folder()), "");
}

} // namespace
} // namespace vorlap::table::test
