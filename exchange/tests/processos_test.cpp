// Two copies of the program on one program folder.
#include "exchange/gravacao.h"
#include "exchange/restauracao.h"
#include "fixture.h"
#include "support/archive/archive.h"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlap::test {
namespace {

using TwoCopies = ExchangeTest;

// Both copies show the restore dialog before either answers it, as two examiners who start
// the restore at the same time do: each was offered "Recriando a avaliação original" and
// takes it. (Answered after the other copy's restore, the dialog offers the original instead.)
TEST_F(TwoCopies, TwoNewFolderRestoresAtOnceGetTwoNumbers) {
    // The evaluation's data file is written and its folder then moved out of the program folder,
    // so neither copy finds the original when the dialog first opens.
    const std::string folder = criaAvaliacao("Dados-12345-001");
    table::closeAllAreas();
    TempDir keep;
    const std::string file = fromPath(keep.path() / "b.bd");
    ASSERT_TRUE(LCIPDIRDADOS(file, folder, true));
    std::filesystem::rename(folder, keep.path() / "orig");
    // Each copy writes one byte to `arrived` when its dialog opens and then blocks until it can
    // read one byte from `release`. The parent releases both only after reading two bytes, so both
    // dialogs are open before either one answers.
    int arrived[2], release[2];
    ASSERT_EQ(::pipe(arrived), 0);
    ASSERT_EQ(::pipe(release), 0);
    defineDialogoRestauracao([&](const ValoresArquivo&, const OpcoesRestauracao& o) {
        const char c = 1;
        // If the byte cannot be written, or no release byte arrives within the wait given to
        // `recebeBytes`, the dialog answers way 0 instead of waiting forever.
        if (::write(arrived[1], &c, 1) != 1 || !recebeBytes(release[0], 1, 300))
            return EscolhaRestauracao{0, 0};
        // Way 2 restores onto the original when the dialog offers one, and way 1 restores into a
        // new folder otherwise.
        return EscolhaRestauracao{o.temOriginal ? 2 : 1, 0};
    });
    std::vector<int> children;
    for (int i = 0; i < 2; ++i)
        children.push_back(spawn([&] {
            escolheArquivos({file});
            LEDISCO(1000, 1);
            bool quiet = true;
            for (const Mensagem& m : messages_)
                quiet = quiet &&
                        (m.tipo == Mensagem::Tipo::Informacao || m.tipo == Mensagem::Tipo::Aguarde);
            // A copy succeeds only when it opened exactly one folder and every message it got was
            // an information or wait message.
            if (opened_.size() == 1 && quiet) return true;
            // Whatever this copy was told goes to the test's output.
            for (const Mensagem& m : messages_)
                std::fprintf(stderr, "copy %d: %s\n", static_cast<int>(::getpid()),
                             toQString(m.texto).toStdString().c_str());
            return false;
        }));
    // Both dialogs are open (or a copy failed before and the deadline passed).
    EXPECT_TRUE(recebeBytes(arrived[0], 2, 300));
    const char both[2] = {1, 1};
    // One byte per copy, so each blocked dialog can go on.
    ASSERT_EQ(::write(release[1], both, 2), 2);
    for (int pid : children)
        EXPECT_TRUE(succeeded(pid));
    for (int fd : {arrived[0], arrived[1], release[0], release[1]})
        ::close(fd);
    defineDialogoRestauracao({});
    // Two copies that both chose a new folder must end up with different numbers (001 and 002),
    // with no third folder and no staging folder left behind.
    EXPECT_TRUE(std::filesystem::exists(program_ / "Dados-12345-001/CONTROLE.dbf"));
    EXPECT_TRUE(std::filesystem::exists(program_ / "Dados-12345-002/CONTROLE.dbf"));
    EXPECT_FALSE(std::filesystem::exists(program_ / "Dados-12345-003"));
    for (const auto& e : std::filesystem::directory_iterator(program_.path()))
        EXPECT_NE(e.path().filename().string().rfind("Restauracao-", 0), 0u) << e.path();
}

TEST_F(TwoCopies, AutomaticBackupsOfTwoCopiesInOneSecondBothStay) {
    const std::string folder = criaAvaliacao("Dados-12345-001");
    table::closeAllAreas();
    std::vector<int> children;
    // Four copies back up the same folder at once. Every call must return a file name, and all
    // four files must remain, so backups started in the same second must not overwrite one
    // another.
    for (int i = 0; i < 4; ++i)
        children.push_back(spawn([&] { return !CBKPAUTO(folder).empty(); }));
    for (int pid : children)
        EXPECT_TRUE(succeeded(pid));
    int backups = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder + "/Backup")) {
        EXPECT_EQ(e.path().extension(), ".bd");
        ++backups;
    }
    EXPECT_EQ(backups, 4);
}

TEST_F(TwoCopies, ABackupTakenWhileAnotherCopyAppendsRestoresCleanly) {
    const std::string folder = criaAvaliacao("Dados-12345-001");
    table::closeAllAreas();
    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);
    // The writer appends up to 400 records with 700-character memos, committing each one. After
    // each commit it polls `stop` with a zero timeout, so it stops soon after the backup is done.
    const int writer = spawn([&] {
        table::selectArea(1);
        if (!table::useTable(folder + "/COMREX.DBF", "W")) return false;
        table::WorkArea* a = table::currentArea();
        for (int i = 0; i < 400; ++i) {
            if (!a->appendBlank()) return false;
            a->fieldPut("NUMEX", Value(7));
            a->fieldPut("TEXTO", Value::memo(sampleText(700, i)));
            a->commit();
            fd_set set;
            FD_ZERO(&set);
            FD_SET(stop[0], &set);
            timeval none{0, 0};
            if (::select(stop[0] + 1, &set, nullptr, nullptr, &none) > 0) break;
        }
        table::closeArea();
        return true;
    });
    ::usleep(50000);
    TempDir keep;
    const std::string file = fromPath(keep.path() / "b.bd");
    const bool written = LCIPDIRDADOS(file, folder, true);
    const char c = 1;
    (void)!::write(stop[1], &c, 1);
    EXPECT_TRUE(succeeded(writer));
    ::close(stop[0]);
    ::close(stop[1]);
    // Any alert raised while the backup ran counts as a failure.
    for (const std::string& alert : shown(Mensagem::Tipo::Alerta))
        ADD_FAILURE() << alert;
    ASSERT_TRUE(written);
    defineDialogoRestauracao([](const ValoresArquivo&, const OpcoesRestauracao&) {
        return EscolhaRestauracao{2, 0};
    });
    escolheArquivos({file});
    LEDISCO(1000, 1);
    defineDialogoRestauracao({});
    for (const Mensagem& m : messages_)
        if (m.tipo != Mensagem::Tipo::Informacao && m.tipo != Mensagem::Tipo::Aguarde)
            ADD_FAILURE() << m.texto;
    ASSERT_EQ(opened_.size(), 1u);
    table::selectArea(1);
    ASSERT_TRUE(table::useTable(folder + "/COMREX.DBF", "R", false, true));
    table::WorkArea* a = table::currentArea();
    // Every record the restore brought back must have a memo that can be read.
    for (long r = 1; r <= a->recCount(); ++r) {
        ASSERT_TRUE(a->goTo(r));
        EXPECT_TRUE(a->read(a->fieldPos("TEXTO"))) << r;
    }
    table::closeArea();
}

} // namespace
} // namespace vorlap::test
