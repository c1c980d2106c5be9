// A restore onto an evaluation killed at every step: after the recovery one whole evaluation
// stands under the target's name, with all its backups.
#include "exchange/gravacao.h"
#include "exchange/restauracao.h"
#include "fixture.h"
#include "support/valuetext.h"
#include "testsupport/faults.h"

#include <cerrno>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlap::test {
namespace {

// Takes a text snapshot of every DBF in the folder, one row per record, prefixed with * when
// deleted, with each field rendered by CSTRCOMPILAVEL. Two states can then be compared with ==. A
// table that fails to open gets a single marker row instead.
std::map<std::string, std::vector<std::string>> tablesOf(const std::string& folder) {
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (!matchesMask(name, "*.DBF")) continue;
        table::selectArea(1);
        if (!table::useTable(e.path().string(), "VIEW", false, true)) {
            out[name].push_back("<does not open>");
            continue;
        }
        table::WorkArea* a = table::currentArea();
        std::vector<std::string>& rows = out[CMAIUSCULAS(name)];
        for (long r = 1; r <= a->recCount(); ++r) {
            a->goTo(r);
            std::string row = a->deleted() ? "*" : " ";
            for (int p = 1; p <= a->fieldCount(); ++p)
                row += "|" + CSTRCOMPILAVEL(a->fieldGet(p));
            rows.push_back(row);
        }
        table::closeArea();
    }
    return out;
}

class Crash : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        keep_ = std::make_unique<TempDir>();
        folder_ = criaAvaliacao("Dados-12345-001", "12345", 7, 4001, 6);
        table::closeAllAreas();
        for (int i = 0; i < 3; ++i)
            backups_.push_back(CREMOVECAMINHO(CBKPAUTO(folder_)));
        file_ = fromPath(keep_->path() / "b.bd");
        // The file to restore is written at this point, so backup_ is the state that a completed
        // restore must bring back.
        EXPECT_TRUE(LCIPDIRDADOS(file_, folder_, true));
        backup_ = tablesOf(folder_);
        // The evaluation goes on after the backup.
        table::selectArea(1);
        // A later edit makes the live data differ from the file, so old_ and backup_ tell an
        // unfinished restore from a finished one.
        EXPECT_TRUE(table::useTable(folder_ + "/COMREX.DBF", "C", true));
        table::currentArea()->goTo(1);
        table::currentArea()->fieldPut("CODCRIT", Value("9.9"));
        table::currentArea()->commit();
        table::closeArea();
        old_ = tablesOf(folder_);
        EXPECT_NE(old_, backup_);
        pristine_ = fromPath(keep_->path() / "pristine");
        // The pristine copy lets reset bring back the same starting folder before every crashed
        // run.
        std::filesystem::copy(folder_, pristine_, std::filesystem::copy_options::recursive);
        // The restore dialog is answered without being shown: way 2, other evaluation 0.
        defineDialogoRestauracao([](const ValoresArquivo&, const OpcoesRestauracao&) {
            return EscolhaRestauracao{2, 0};
        });
    }
    void TearDown() override {
        defineDialogoRestauracao({});
        ExchangeTest::TearDown();
    }

    void reset() {
        std::filesystem::remove_all(folder_);
        std::filesystem::copy(pristine_, folder_, std::filesystem::copy_options::recursive);
        for (const auto& e : std::filesystem::directory_iterator(program_.path())) {
            const std::string name = e.path().filename().string();
            // Leftover Temp- folders from a crashed run are removed so each run starts from the
            // same program folder.
            if (name.rfind("Temp-", 0) == 0) std::filesystem::remove_all(e.path());
        }
    }
    bool runRestore() {
        escolheArquivos({file_});
        LEDISCO(1000, 1);
        return true;
    }
    // After the recovery: the old data or the backup, every backup, no staging.
    void check(const std::string& when) {
        // The recovery runs first, as it would on the program's next start; only after it must the
        // folder hold exactly the old or the restored tables.
        RECUPERARESTAURACOES();
        ASSERT_TRUE(std::filesystem::is_directory(folder_)) << when;
        const auto now = tablesOf(folder_);
        EXPECT_TRUE(now == old_ || now == backup_) << when;
        for (const std::string& b : backups_)
            EXPECT_TRUE(std::filesystem::exists(folder_ + "/Backup/" + b)) << when << " " << b;
        for (const auto& e : std::filesystem::directory_iterator(program_.path())) {
            const std::string name = e.path().filename().string();
            // No restore staging may be left, and no evaluation folder other than the target may
            // exist.
            EXPECT_NE(name.rfind("Restauracao-", 0), 0u) << when << " " << name;
            EXPECT_TRUE(name.rfind("Dados-", 0) != 0 || name == "Dados-12345-001")
                << when << " " << name;
        }
    }

    std::unique_ptr<TempDir> keep_;
    std::string folder_, file_, pristine_;
    std::vector<std::string> backups_;
    std::map<std::string, std::vector<std::string>> old_, backup_;
};

TEST_F(Crash, EveryStepOfAReplacingRestore) {
    long steps = 0;
    {
        FileFaults counting;
        runRestore();
        // The counted run gives the number of file operations, so each one below becomes a crash
        // point in its own child process.
        steps = counting.count();
    }
    check("whole run");
    EXPECT_EQ(tablesOf(folder_), backup_);
    ASSERT_GT(steps, 10);
    for (long n = 1; n <= steps; ++n) {
        reset();
        const int pid = spawn([&] {
            FileFaults crash(n, FileFaults::Kind::Crash);
            return runRestore();
        });
        ASSERT_TRUE(succeeded(pid));
        check("crash at " + std::to_string(n));
    }
}

// Where the file system has no one-step swap: the target steps aside and the staging takes its
// name, and a crash between the two renames rolls forward.
TEST_F(Crash, EveryStepOfASwapInTwoRenames) {
    long count = 0, crashAt = 0;
    auto hook = [&](table::FileOp op, std::string_view) {
        ++count;
        // _exit skips destructors and buffered writes, so the child stops as if it were killed at
        // that operation.
        if (crashAt > 0 && count == crashAt) ::_exit(0);
        // Refusing both atomic rename kinds with EINVAL forces the two-rename path, while count
        // still numbers every file operation.
        return op == table::FileOp::RenameNoReplace || op == table::FileOp::RenameExchange ? EINVAL
                                                                                           : 0;
    };
    auto previous = table::setFileFaultHook(hook);
    runRestore();
    const long steps = count;
    table::setFileFaultHook(previous);
    check("whole run");
    EXPECT_EQ(tablesOf(folder_), backup_);
    for (long n = 1; n <= steps; ++n) {
        reset();
        const int pid = spawn([&] {
            // The child restarts its count at zero, so crashAt refers to the same numbering as the
            // measured run.
            count = 0;
            crashAt = n;
            table::setFileFaultHook(hook);
            return runRestore();
        });
        ASSERT_TRUE(succeeded(pid));
        check("crash at " + std::to_string(n));
    }
}

TEST_F(Crash, KilledAtSeededMoments) {
    reset();
    const auto start = std::chrono::steady_clock::now();
    const int whole = spawn([&] { return runRestore(); });
    ASSERT_TRUE(succeeded(whole));
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    check("whole run");
    // A fixed seed makes the twelve kill delays the same on every run.
    std::mt19937 gen(28);
    for (int i = 0; i < 12; ++i) {
        reset();
        // Delays fall between zero and the measured duration, so the kills land anywhere from the
        // start of the restore to its end.
        const long delay = static_cast<long>(gen() % static_cast<unsigned>(took + 1));
        const int pid = spawn([&] { return runRestore(); });
        ::usleep(static_cast<useconds_t>(delay));
        killChild(pid);
        check("killed after " + std::to_string(delay) + " us");
    }
}

} // namespace
} // namespace vorlap::test
