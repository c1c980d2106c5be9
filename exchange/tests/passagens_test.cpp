// The passing files of data files: a writer killed in the middle of a backup leaves its passing
// file beside the target; the next backup to the same place removes it, and only it, and never
// the passing file of a writer that may still write it.
#include "exchange/conteudo.h"
#include "exchange/gravacao.h"
#include "fixture.h"
#include "platform/table/fileio.h"
#include "support/archive/archive.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlap::test {
namespace {

namespace fs = std::filesystem;

using PassingFiles = ExchangeTest;

// The names in the folder that hold `part`.
std::vector<std::string> nomesCom(const fs::path& folder, const std::string& part) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(part) != std::string::npos)
            out.push_back(e.path().filename().string());
    return out;
}

// The folder's names, each with its text when it is a short one (the examiner's files), else
// its size.
std::map<std::string, std::string> nomesETextos(const fs::path& folder) {
    std::map<std::string, std::string> out = listing(folder);
    for (auto& [name, bytes] : out)
        if (bytes.size() > 80) bytes = std::to_string(bytes.size()) + " bytes";
    return out;
}

// Waits for the child; true when SIGKILL ended it.
bool mortoPorKill(int pid) {
    const int status = waitForChild(pid);
    return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The id of a process that has ended.
int processoEncerrado() {
    const int pid = spawn([] { return true; });
    EXPECT_TRUE(succeeded(pid));
    return pid;
}

// A lock on the whole file through a description of its own, as a writer that another machine
// or another process namespace runs holds it.
int travaArquivo(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0) << file;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0) << file;
    return fd;
}

// Whether a lock of another open description covers some byte of the file.
bool travadoPorOutro(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << file;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

// A backup killed in the middle of its write leaves its passing file; a backup that another
// copy writes to the same place meanwhile leaves it too, while its writer lives; the next
// backup there once it is dead removes it, and keeps the examiner's files beside it, among them
// names that only look like a passing file of the target, or are one of another target.
TEST_F(PassingFiles, AKilledWritersFileGoesWithTheNextBackupThereAndEveryOtherFileStays) {
    const std::string folder = criaAvaliacao("Dados-12345-001");
    table::closeAllAreas();
    TempDir medium;
    const std::string base = "Vor-12345-00007.bd";
    const std::string target = fromPath(medium / base);
    const std::vector<ArquivoDados> files = listaArquivosAvaliacao(folder, "");
    ASSERT_GE(files.size(), 2u);
    // The writer stops after the first file it put into the archive, until it is killed there.
    int arrived[2];
    ASSERT_EQ(::pipe(arrived), 0);
    const int writer = spawn([&] {
        CipWriteProgress progress;
        progress.advance = [&](std::uint64_t) {
            const char c = 1;
            (void)!::write(arrived[1], &c, 1);
            for (;;)
                ::pause();
        };
        gravaArquivoDados({target}, files, true, nullptr, progress);
        return false;
    });
    ASSERT_TRUE(recebeBytes(arrived[0], 1, 300));
    const std::string pid = std::to_string(writer);
    const std::vector<std::string> named = nomesCom(medium.path(), base + ".~" + pid + "-");
    ASSERT_EQ(named.size(), 1u);
    const fs::path partial = medium / named[0];
    const std::string written = readFileBytes(partial);
    EXPECT_FALSE(written.empty());
    EXPECT_TRUE(travadoPorOutro(partial));

    ASSERT_TRUE(gravaArquivoDados({target}, files, true));
    EXPECT_EQ(readFileBytes(partial), written);

    ::kill(writer, SIGKILL);
    EXPECT_TRUE(mortoPorKill(writer));
    ::close(arrived[0]);
    ::close(arrived[1]);
    ASSERT_TRUE(fs::exists(partial));
    EXPECT_FALSE(travadoPorOutro(partial));

    const std::vector<std::string> others = {
        base + ".meu",
        base + ".~" + pid + "-1.meu",
        base + ".~" + pid + "-",
        base + ".~" + pid,
        base + ".~-1",
        base + ".~0" + pid + "-1",
        base + ".~" + pid + "-01",
        base + ".~" + pid + "-1 ",
        base + ".~ " + pid + "-1",
        base + "~" + pid + "-1",
        "VOR-12345-00007.BD.~" + pid + "-1",
        "Vor-12345-00007.bda.~" + pid + "-1",
        "Vor-99999-00001.bd.~" + pid + "-1",
        "x" + base + ".~" + pid + "-1",
    };
    for (const std::string& name : others)
        ASSERT_TRUE(writeFileBytes(medium / name, "do examinador: " + name));
    fs::create_directory(medium / (base + ".~" + pid + "-7"));
    const fs::path link = medium / (base + ".~" + pid + "-8");
    fs::create_symlink(medium / (base + ".meu"), link);
    auto before = nomesETextos(medium.path());
    before.erase(named[0]);
    before.erase(base);

    messages_.clear();
    ASSERT_TRUE(LCIPDIRDADOS(target, folder, true));
    EXPECT_TRUE(shown(Mensagem::Tipo::Alerta).empty());
    EXPECT_EQ(CIP32_EXTRAI(target, "", "*", false), kCipOk);
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_TRUE(fs::is_symlink(link));
    auto after = nomesETextos(medium.path());
    after.erase(base);
    EXPECT_EQ(after, before);
}

// Who may still write a passing file of the target, and whether the next backup there removes
// it: its lock, held while its writer writes, keeps it whatever its process id; without the
// lock, a running process of its id keeps it (a copy that takes no lock, or one about to lock
// it), unless that id is this copy's own, whose writers all hold their locks.
struct WriterCase {
    const char* nome;
    enum class Processo { Encerrado, EmExecucao, EsteProprio } processo;
    bool travado;
    bool removido;
};

void PrintTo(const WriterCase& c, std::ostream* os) {
    *os << c.nome;
}

class WhoWrites : public ExchangeTest, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(WhoWrites, OnlyAFileNoWriterWritesGoesWithTheNextBackup) {
    const WriterCase& c = GetParam();
    const std::string folder = criaAvaliacao("Dados-12345-001");
    table::closeAllAreas();
    TempDir medium;
    const std::string base = "Vor-12345-00007.bd";
    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    int running = 0;
    int pid = 0;
    switch (c.processo) {
    case WriterCase::Processo::Encerrado:
        pid = processoEncerrado();
        break;
    case WriterCase::Processo::EmExecucao:
        running = spawn([&] { return recebeBytes(release[0], 1, 300); });
        pid = running;
        break;
    case WriterCase::Processo::EsteProprio:
        pid = static_cast<int>(::getpid());
        break;
    }
    const fs::path partial = medium / (base + ".~" + std::to_string(pid) + "-424242");
    ASSERT_TRUE(writeFileBytes(partial, "parte de um arquivo"));
    const int lock = c.travado ? travaArquivo(partial) : -1;

    ASSERT_TRUE(LCIPDIRDADOS(fromPath(medium / base), folder, true));
    EXPECT_EQ(fs::exists(partial), !c.removido);

    if (lock >= 0) ::close(lock);
    if (running) {
        const char go = 1;
        EXPECT_EQ(::write(release[1], &go, 1), 1);
        EXPECT_TRUE(succeeded(running));
    }
    ::close(release[0]);
    ::close(release[1]);
}

INSTANTIATE_TEST_SUITE_P(
    , WhoWrites,
    ::testing::Values(
        WriterCase{"EncerradoSemTrava", WriterCase::Processo::Encerrado, false, true},
        WriterCase{"EncerradoComTrava", WriterCase::Processo::Encerrado, true, false},
        WriterCase{"EmExecucaoSemTrava", WriterCase::Processo::EmExecucao, false, false},
        WriterCase{"EmExecucaoComTrava", WriterCase::Processo::EmExecucao, true, false},
        WriterCase{"EsteProprioSemTrava", WriterCase::Processo::EsteProprio, false, true},
        WriterCase{"EsteProprioComTrava", WriterCase::Processo::EsteProprio, true, false}),
    [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.nome); });

// An automatic backup killed before its file took its name leaves the passing file in the
// folder "Backup"; the next automatic backup removes it, whatever moment its name carries, and
// keeps the files of other names.
TEST_F(PassingFiles, AnAutomaticBackupKilledMidwayLeavesAFileTheNextOneRemoves) {
    const std::string folder = criaAvaliacao("Dados-12345-001");
    table::closeAllAreas();
    const int writer = spawn([&] {
        // Killed as its archive is about to reach the disk: at the first flush.
        table::setFileFaultHook([](table::FileOp op, std::string_view) {
            if (op == table::FileOp::Sync) {
                ::kill(::getpid(), SIGKILL);
                ::pause();
            }
            return 0;
        });
        CBKPAUTO(folder);
        return false;
    });
    ASSERT_TRUE(mortoPorKill(writer));
    const fs::path backup = path("Dados-12345-001/Backup");
    const std::string pid = std::to_string(writer);
    const std::vector<std::string> left = nomesCom(backup, ".bd.~" + pid + "-");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind("Dados-12345-001_", 0), 0u);

    for (const std::string& name : {
             std::string("Dados-12345-001_2023-05-17_14.03.22.bd.meu"),
             "Dados-12345-001_2023-05-17_14.03.22.bd.~" + pid + "-x",
             "Dados-12345-001_2023-05-17_14.03.22_(100).bd.~" + pid + "-1",
             "Dados-99999-001_2023-05-17_14.03.22.bd.~" + pid + "-1",
             "passing.bd.~" + pid + "-1",
         })
        ASSERT_TRUE(writeFileBytes(backup / name, "do examinador: " + name));
    auto before = nomesETextos(backup);
    before.erase(left[0]);

    const std::string next = CBKPAUTO(folder);
    ASSERT_FALSE(next.empty());
    auto after = nomesETextos(backup);
    after.erase(CREMOVECAMINHO(next));
    EXPECT_EQ(after, before);
}

} // namespace
} // namespace vorlap::test
