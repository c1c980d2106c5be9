// Two program copies on one evaluation folder: the examiners' and scores' tables.

#include "data/base/registros.h"
#include "testsupport/data/avaliacaofixture.h"

#include <sys/wait.h>
#include <unistd.h>

namespace vorlap::test {
namespace {

using CopiasTest = AvaliacaoTest;

// Runs five rounds, each starting from an empty scores table (lZap), in which a child process
// opens the same folder as another copy and calls lChkRegsEx(-1, 7) while this process makes the
// same call; a total of 3 rows for examiner 7 in every round shows the overlapping calls never add
// a row twice.
TEST_F(CopiasTest, BothCopiesPreparingOneExaminerLeaveOneRowPerItem) {
    for (int round = 0; round < 5; ++round) {
        base.oPonEx->lZap();
        const pid_t child = spawn([&] {
            OutraCopia other(folder(), 22222);
            return other.base.oPonEx->lChkRegsEx(-1, 7);
        });
        // This call runs while the child's is under way; both must report success.
        const bool mine = base.oPonEx->lChkRegsEx(-1, 7);
        ASSERT_TRUE(succeeded(child));
        EXPECT_TRUE(mine);
        int total = 0, empty = 0;
        base.oPonEx->Conta(7, -1, false, false, total, empty);
        ASSERT_EQ(total, 3) << "round " << round;
    }
}

// A child copy opens the scores table and keeps it open between two marker files, "aberta"
// (opened) and "feito" (released), so the parent's attempt to delete examiner 7 falls inside that
// window.
TEST_F(CopiasTest, DeletionWhileTheOtherCopyHasTheScoresOpenDeletesNothing) {
    examinador(7, "AB", "Joana");
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, 7));
    const auto opened = dir_ / "aberta";
    const auto done = dir_ / "feito";
    const pid_t child = spawn([&] {
        OutraCopia other(folder(), 22222);
        const int area = other.base.oPonEx->nAbre();
        if (area == 0) return false;
        writeFileBytes(opened, "1");
        waitForFile(done);
        other.base.oPonEx->lFecha(area);
        return true;
    });
    // Waits until the child's area is open; without this the deletion could run before the child
    // opens the table and go through.
    waitForFile(opened);
    const int area = base.oExam->nAbre();
    ASSERT_TRUE(dados::lBusca(*table::area(area), dados::cStrN(7, 5)));
    // The refused deletion must leave both the examiner and its three score rows, and show an
    // alert starting with the linked-data text.
    EXPECT_FALSE(base.oExam->lExclui(area, table::area(area)->recNo()));
    // The child is released only after the refused attempt, then closes its area and ends.
    writeFileBytes(done, "1");
    ASSERT_TRUE(succeeded(child));
    EXPECT_TRUE(base.oExam->lExisteExam(7));
    int total = 0, empty = 0;
    base.oPonEx->Conta(7, -1, false, false, total, empty);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(
        shown(Mensagem::Tipo::Alerta).back().rfind("Existem dados vinculados ao Avaliador"_w, 0),
        0u);
    // Once the other copy has closed, the deletion goes through.
    messages_.clear();

    EXPECT_TRUE(base.oExam->lExclui(area, table::area(area)->recNo()));
    // The alert list was cleared above, so emptiness here concerns only the second deletion.
    EXPECT_TRUE(shown(Mensagem::Tipo::Alerta).empty());
    base.oPonEx->Conta(7, -1, false, false, total, empty);
    EXPECT_EQ(total, 0);
    base.oExam->lFecha(area);
}

// The parent locks examiner kDono's row for item 1.1 (key: examiner padded to 5, then the item
// padded to 7), and a child copy logged in as the same examiner must fail to open that row for
// editing.
TEST_F(CopiasTest, ARowInAScoreDialogIsRefusedToTheOtherCopy) {
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, kDono));
    const int area = base.oPonEx->nAbre();
    table::area(area)->setOrder(1);
    ASSERT_TRUE(dados::lBusca(*table::area(area), dados::cStrN(kDono, 5) + "1.1    "));
    // The dialog holds the row's slot from its opening to its closing.
    ASSERT_TRUE(base.oPonEx->lTrava(table::area(area)->recNo()));
    const pid_t child = spawn([&] {
        std::vector<std::string> infos;
        // The sink collects each message's text and answers 1, so the child can check that exactly
        // one message appeared and what it begins with.
        installMessageSink([&](const Mensagem& m) {
            infos.push_back(m.texto);
            return 1;
        });
        // Another copy (its own user number for the lock file) logged in as the same examiner.
        OutraCopia other(folder(), 22222);
        other.base.oCtrl->LogIn(kDono, 1);
        const int a = other.base.oPonEx->nAbre();
        table::area(a)->setOrder(1);
        if (!dados::lBusca(*table::area(a), dados::cStrN(kDono, 5) + "1.1    ")) return false;
        const bool opened = other.base.oPonEx->lEdita(nullptr, nullptr, a, false);
        return !opened && infos.size() == 1 &&
               infos[0].rfind("Não é possível alterar a pontuação"_w, 0) == 0;
    });
    EXPECT_TRUE(succeeded(child));
    // Unlocks only after the child has finished, so the lock is held for the child's whole
    // attempt.
    base.oPonEx->nDestrava();
    base.oPonEx->lFecha(area);
}

} // namespace
} // namespace vorlap::test
