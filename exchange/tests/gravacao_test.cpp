/*
 * Tests the writing side of data exchange. It covers which files go into a data archive (.bd) or a
 * questionnaire archive (.bda), and how automatic backups are named and pruned. It also checks
 * that a failed step or an oversized file leaves the previous archive and the backup folder as
 * they were. The first fixture works on plain functions: it maps a write purpose to a bit mask and
 * asks the scoring hook once per set bit. WritePurpose opens an evaluation as the system base and
 * replaces the folder chooser and the protocol counter with recorders. It then drives GRAVADISCO
 * with queued answers to its questions.
 */
#include "data/tabelas/basevorlane.h"
#include "exchange/conteudo.h"
#include "exchange/gravacao.h"
#include "fixture.h"
#include "support/archive/archive.h"
#include "testsupport/faults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlap::test {
namespace {

using Writing = ExchangeTest;

// Lists entry names in archive order without extracting anything. A listing failure is reported
// through EXPECT, and the names gathered so far are still returned.
std::vector<std::string> entryNames(const std::string& archive) {
    std::vector<CipEntryInfo> entries;
    EXPECT_EQ(CipListEntries(archive, entries), kCipOk);
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    return names;
}

// Sets both the access and the modification time to the given seconds since the epoch. An ASSERT
// failure here ends only this helper, not the calling test.
void setTime(const std::filesystem::path& file, long seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// An index, a lock file, a text file, a lowercase .dbf.bak and a Backup subfolder are all placed
// beside the tables, and none of them may travel.
TEST_F(Writing, OnlyTablesMemosAndTheLogTravelAndTheFolderStaysAsItWas) {
    const std::string folder = criaAvaliacao("Dados-12345-001");
    writeFileBytes(path("Dados-12345-001/COMREX.NTX"), "index");
    writeFileBytes(path("Dados-12345-001/COMREX.dbl"), "lock");
    writeFileBytes(path("Dados-12345-001/x.txt"), "keep me");
    writeFileBytes(path("Dados-12345-001/lower.dbf.bak"), "no");
    std::filesystem::create_directories(path("Dados-12345-001/Backup"));
    writeFileBytes(path("Dados-12345-001/Backup/old.DBF"), "not this");
    const auto before = listing(folder);
    const std::string target = fromPath(program_ / "out.bd");
    ASSERT_TRUE(LCIPDIRDADOS(target, folder, true));
    EXPECT_EQ(listing(folder), before); // no copy of the log, nothing else touched
    // The log comes last, after the folder's own files, and each entry keeps the case it has on
    // disk.
    EXPECT_EQ(entryNames(target),
              (std::vector<std::string>{"COMREX.DBF", "COMREX.dbt", "CONTROLE.dbf", "EXAM.DBF",
                                        "PONITEM.DBF", "Atualizacoes.def"}));
    // The archive just written must read back with kCipOk over the pattern "*".
    EXPECT_EQ(CIP32_EXTRAI(target, "", "*", false), kCipOk);
    // No passing file is left beside it.
    for (const auto& e : std::filesystem::directory_iterator(program_.path()))
        EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos);
}

// Only the -RESP tables travel, whatever their case; NAEX-PERG.DBF stays behind even though it
// sits in the same folder.
TEST_F(Writing, QuestionnaireFileHoldsOnlyTheAnswerTables) {
    const std::string folder = criaAvaliacao("Dados-12345-001");
    for (const char* name : {"NAEX-RESP.DBF", "nArG-resp.dbt", "NAP-RESP.DBF", "NAEX-PERG.DBF"})
        writeFileBytes(path("Dados-12345-001/") / name, name);
    const std::string target = fromPath(program_ / "out.bda");
    ASSERT_TRUE(LCIPAVALCICLO(target, folder));
    EXPECT_EQ(entryNames(target),
              (std::vector<std::string>{"NAEX-RESP.DBF", "NAP-RESP.DBF", "nArG-resp.dbt"}));
    // Without them, the writer refuses an empty list with its own message.
    const std::string empty = criaAvaliacao("Dados-99-001", "99");
    messages_.clear();
    EXPECT_FALSE(LCIPAVALCICLO(fromPath(program_ / "none.bda"), empty));
    ASSERT_EQ(shown(Mensagem::Tipo::Alerta).size(), 1u);
    EXPECT_EQ(
        shown(Mensagem::Tipo::Alerta)[0],
        "Seus arquivos de dados não foram localizados.\rSolicite suporte da Taldrum Informática."_w);
    EXPECT_FALSE(std::filesystem::exists(program_ / "none.bda"));
}

// There are 25 old backups plus two new ones, 27 in all. Keeping 20 removes 7, oldest first.
// old100 and old101 share a time, so the name orders them, and old100 through old106 go while
// old107 stays.
TEST_F(Writing, AutomaticBackupsKeepTwentyAndSameSecondNamesGetSuffixes) {
    const std::string folder = criaAvaliacao("Dados-12345-001");
    std::filesystem::create_directories(path("Dados-12345-001/Backup"));
    for (int i = 0; i < 25; ++i) {
        const auto file = path("Dados-12345-001/Backup/old" + std::to_string(100 + i) + ".bd");
        writeFileBytes(file, "x");
        setTime(file, 1000000 + (i == 1 ? 0 : i)); // old100 and old101 tie: the name decides
    }
    // Its extension is ".~1-1", not ".bd", so it is neither counted nor pruned.
    writeFileBytes(path("Dados-12345-001/Backup/passing.bd.~1-1"), "not a backup");
    const std::string first = CBKPAUTO(folder);
    ASSERT_FALSE(first.empty());
    const std::string second = CBKPAUTO(folder);
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    int backups = 0;
    for (const auto& e : std::filesystem::directory_iterator(path("Dados-12345-001/Backup")))
        if (e.path().extension() == ".bd") ++backups;
    EXPECT_EQ(backups, 20);
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(std::filesystem::exists(
            path("Dados-12345-001/Backup/old" + std::to_string(100 + i) + ".bd")))
            << i;
    EXPECT_TRUE(std::filesystem::exists(path("Dados-12345-001/Backup/old107.bd")));
    EXPECT_TRUE(std::filesystem::exists(path("Dados-12345-001/Backup/passing.bd.~1-1")));
    // The name is the folder name, an underscore and a time stamp as long as the one in the sample
    // string.
    const std::string name = CREMOVECAMINHO(first);
    EXPECT_EQ(name.rfind("Dados-12345-001_", 0), 0u);
    EXPECT_EQ(name.size(), std::string("Dados-12345-001_2023-05-17_14.03.22.bd").size());
    // A second backup made within the same second gets "_(1)" before the extension. If the clock
    // moved on, only the inequality above is checked.
    if (CREMOVEEXT(CREMOVECAMINHO(second)).find("_(") != std::string::npos) {
        EXPECT_EQ(CREMOVECAMINHO(second), CREMOVEEXT(name) + "_(1).bd");
    }
}

// A backup exists beforehand, and 20 more fill the Backup folder, so any pruning or new backup
// after the failure would show in its listing.
TEST_F(Writing, AFileTooBigForTheArchiveFailsAndChangesNothing) {
    const std::string folder = criaAvaliacao("Dados-12345-001");
    const std::string first = CBKPAUTO(folder);
    ASSERT_FALSE(first.empty());
    const std::string target = fromPath(program_ / "out.bd");
    ASSERT_TRUE(LCIPDIRDADOS(target, folder, true));
    for (int i = 0; i < 20; ++i)
        writeFileBytes(path("Dados-12345-001/Backup/z" + std::to_string(i) + ".bd"), "x");
    {
        const int fd = ::open(path("Dados-12345-001/HUGE.DBF").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // 2^32 + 1 bytes is one more than a 32-bit size can hold; the file is made sparse with
        // ftruncate.
        ASSERT_EQ(::ftruncate(fd, (off_t{1} << 32) + 1), 0);
        ::close(fd);
    }
    const auto before = listing(path("Dados-12345-001/Backup"));
    const std::string old = readFileBytes(target);
    messages_.clear();
    EXPECT_FALSE(LCIPDIRDADOS(target, folder, true));
    EXPECT_EQ(readFileBytes(target), old);
    EXPECT_TRUE(CBKPAUTO(folder).empty());
    EXPECT_EQ(listing(path("Dados-12345-001/Backup")), before);
    // The two failed calls, the write and the backup, leave two alerts between them.
    EXPECT_EQ(shown(Mensagem::Tipo::Alerta).size(), 2u);
    std::filesystem::remove(path("Dados-12345-001/HUGE.DBF"));
}

// A counting run first measures how many file operations one successful write takes. The write is
// then repeated with a fault at each of those operations in turn, as an I/O error and as a full
// disk.
TEST_F(Writing, AFailedStepLeavesTheOldFileAndNoPassingCopy) {
    const std::string folder = criaAvaliacao("Dados-12345-001");
    const std::string target = fromPath(program_ / "out.bd");
    ASSERT_TRUE(LCIPDIRDADOS(target, folder, true));
    const std::string old = readFileBytes(target);
    long steps = 0;
    {
        FileFaults counting;
        ASSERT_TRUE(LCIPDIRDADOS(target, folder, true));
        steps = counting.count();
    }
    ASSERT_GE(steps, 2);
    for (long n = 1; n <= steps; ++n) {
        // The old bytes are restored only once per n; after the first kind, the second kind starts
        // from whatever the first left.
        writeFileBytes(target, old);
        for (auto kind : {FileFaults::Kind::IoError, FileFaults::Kind::DiskFull}) {
            bool ok;
            {
                FileFaults fault(n, kind);
                ok = LCIPDIRDADOS(target, folder, true);
            }
            // Either the new file stands whole, or the old one as it was.
            if (!ok) {
                EXPECT_EQ(readFileBytes(target), old) << n;
            }
            // Whether the write failed or not, the target must always extract whole, and no ".~"
            // passing copy may remain.
            EXPECT_EQ(CIP32_EXTRAI(target, "", "*", false), kCipOk) << n;
            for (const auto& e : std::filesystem::directory_iterator(program_.path()))
                EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << n;
        }
    }
}

TEST_F(Writing, PurposeChecksAndTheirOrder) {
    // Worked masks: 67 = 64|2|1 for 710, 296 = 256|32|8 for 930, and 424 = 296|128 when the flag
    // is true. 700, and 780 with the flag, give no checks.
    EXPECT_EQ(mascaraGravacao(700, false), 0);
    EXPECT_EQ(mascaraGravacao(710, false), 67);
    EXPECT_EQ(mascaraGravacao(730, true), 71);
    EXPECT_EQ(mascaraGravacao(930, false), 296);
    EXPECT_EQ(mascaraGravacao(930, true), 424);
    EXPECT_EQ(mascaraGravacao(780, true), 0);
    std::vector<int> asked;
    ServicosIntercambio s = servicos();
    s.achadosPontuacao = [&](int bit) {
        asked.push_back(bit);
        return std::vector<std::string>{"f" + std::to_string(bit)};
    };
    instalaServicosIntercambio(s);
    // With every bit set, the hook is asked once per bit in ascending order, except bit 64. Bit
    // 64's finding is the fixed review question, which comes first, so there are 9 findings: that
    // question plus 8 hook lines, each prefixed with "* ".
    const auto findings = achadosPreGravacao(0xFFFF);
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 4, 8, 16, 32, 128, 256}));
    ASSERT_EQ(findings.size(), 9u);
    EXPECT_EQ(findings[0],
              "* A revisão ortográfica e gramatical das produções escritas foi feita?"_w);
    EXPECT_EQ(findings[1], "* f1");
    asked.clear();
    achadosPreGravacao(mascaraGravacao(930, false));
    // Mask 296 asks bits 8, 32 and 256, matching its decomposition above.
    EXPECT_EQ(asked, (std::vector<int>{8, 32, 256}));
    asked.clear();
    achadosPreGravacao(mascaraGravacao(930, true));
    EXPECT_EQ(asked, (std::vector<int>{8, 32, 128, 256}));
    // An empty mask has nothing to confirm, so the write is allowed.
    EXPECT_TRUE(LTESTAGRAVA(0));
    const auto labels = finalidadesGravacao();
    ASSERT_EQ(labels.size(), 23u);
    EXPECT_EQ(labels.front().rotulo,
              "Simples cópia de segurança (nenhuma verificação preliminar)"_w);
}

} // namespace
} // namespace vorlap::test

namespace vorlap::test {
namespace {

// Opens the folder as OBASESIS with its control table. It installs services that report the folder
// as open and record which examiner a protocol is counted for (always answering 45 comments and 3
// blank). The folder chooser records each title and always returns out_.
class WritePurpose : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        folder_ = criaAvaliacao("Dados-12345-001");
        // Closes areas left by criaAvaliacao before the base opens its own.
        table::closeAllAreas();
        base_.Cria();
        base_.oCtrl = std::make_unique<CTRLDBF>();
        base_.oCtrl->Cria(folder_);
        OBASESIS = &base_;
        ServicosIntercambio s = servicos();
        s.pastaAberta = [this] { return folder_; };
        s.contaProtocolo = [this](int examiner, int& comments, int& blank) {
            protocolFor_ = examiner;
            comments = 45;
            blank = 3;
            return true;
        };
        instalaServicosIntercambio(s);
        defineSeletorPasta([this](const std::string&, const std::string& title) {
            titles_.push_back(title);
            return fromPath(out_.path());
        });
    }
    // Undoes SetUp in reverse order; OBASESIS is cleared before the base fixture tears down.
    void TearDown() override {
        defineSeletorPasta({});
        base_.Fim();
        OBASESIS = nullptr;
        ExchangeTest::TearDown();
    }
    // On a fixed drive, GRAVADISCO asks one more question after the folder is chosen, so the tests
    // queue an extra answer and expect one more chooser title.
    bool fixedDisk() const { return W32_GETDRIVETYPE(fromPath(out_.path())) == kDriveFixed; }

    std::string folder_;
    BASEVORLANE base_;
    // The folder every chooser call returns; it is kept apart from the evaluation folder.
    TempDir out_;
    // Each title the folder chooser was called with, in call order.
    std::vector<std::string> titles_;
    // The examiner passed to the protocol counter; 0 means it was never called.
    int protocolFor_ = 0;
};

TEST_F(WritePurpose, ABackupGoesUnderItsNameIntoTheChosenFolder) {
    // On a fixed disk, answer 2 sends the chooser back once, so two titles appear; elsewhere no
    // question is asked.
    if (fixedDisk()) answers_ = {2, 1}; // "Não" chooses again, then "Sim"
    GRAVADISCO(700);
    EXPECT_EQ(titles_.size(), fixedDisk() ? 2u : 1u);
    // 00007 is the sender 7 of the fixture's evaluation, padded to five digits after its candidate
    // id 12345.
    EXPECT_EQ(titles_[0], "Indique a pasta onde deseja que o arquivo com dados de sua avaliação "
                          "seja gerado. Esse arquivo receberá o nome Vor-12345-00007.bd."_w);
    EXPECT_TRUE(std::filesystem::exists(out_.path() / "Vor-12345-00007.bd"));
    // A plain backup (700) never counts the protocol.
    EXPECT_EQ(protocolFor_, 0);
}

TEST_F(WritePurpose, OverwritingKeepsTheOldFileUntilTheNewOnePassed) {
    writeFileBytes(out_.path() / "Vor-12345-00007.bd", "older");
    answers_ = {1, 1};
    {
        // The last step, the final rename, fails. Renames are counted alone: the number of other
        // operations (a lock tried again on a busy machine) may change from one run to the next.
        long renames = 0;
        {
            // With n = 0 nothing fails; the run only counts renames, so the next run can fail the
            // last one.
            FileFaults counting(0, FileFaults::Kind::IoError, table::FileOp::Rename);
            GRAVADISCO(700);
            renames = counting.count();
        }
        ASSERT_GT(renames, 0);
        writeFileBytes(out_.path() / "Vor-12345-00007.bd", "older");
        answers_ = {1, 1};
        FileFaults fail(renames, FileFaults::Kind::IoError, table::FileOp::Rename);
        GRAVADISCO(700);
        // The failed final rename leaves the earlier file's bytes in place, as checked below.
        EXPECT_TRUE(fail.fired());
    }
    EXPECT_EQ(readFileBytes(out_.path() / "Vor-12345-00007.bd"), "older");
    // "Não" to overwriting gives up.
    answers_ = fixedDisk() ? std::deque<int>{1, 2} : std::deque<int>{2};
    GRAVADISCO(700);
    EXPECT_EQ(readFileBytes(out_.path() / "Vor-12345-00007.bd"), "older");
}

TEST_F(WritePurpose, ProtectedInitialsRefuseTheConsensusWrite) {
    // With the protection set, purpose 780 is refused before the folder chooser runs.
    ASSERT_TRUE(base_.oCtrl->NovoValor("ProtegeIniExSeNec", true));
    GRAVADISCO(780);
    EXPECT_TRUE(titles_.empty());
    ASSERT_EQ(shown(Mensagem::Tipo::Informacao).size(), 1u);
    EXPECT_EQ(
        shown(Mensagem::Tipo::Informacao)[0],
        "Atenção! Faltou designar a equipe de consenso e liberar dados dos Examinadores para a Equipe."_w);
    ASSERT_TRUE(base_.oCtrl->NovoValor("ProtegeIniExSeNec", false));
    messages_.clear();
    GRAVADISCO(780);
    EXPECT_TRUE(std::filesystem::exists(out_.path() / "Vor-12345-00007.bd"));
    EXPECT_TRUE(shown(Mensagem::Tipo::Informacao).empty());
}

TEST_F(WritePurpose, TheDispatchWriteComputesTheProtocolAndTheQuestionnairesTakeTheirExtension) {
    // Bit 64's finding asks; without a window the findings are not confirmed: nothing written.
    GRAVADISCO(710);
    // 710 includes bit 64 (67 = 64|2|1), so no folder is chosen and no protocol is counted.
    EXPECT_TRUE(titles_.empty());
    EXPECT_EQ(protocolFor_, 0);
    writeFileBytes(path("Dados-12345-001/NAEX-RESP.DBF"), "answers");
    // With an answer table present, purpose 950 writes a .bda and shows an information message
    // about evaluation data files.
    GRAVADISCO(950);
    EXPECT_TRUE(std::filesystem::exists(out_.path() / "Vor-12345-00007.bda"));
    ASSERT_FALSE(shown(Mensagem::Tipo::Informacao).empty());
    EXPECT_EQ(shown(Mensagem::Tipo::Informacao)[0].rfind(
                  "ATENÇÃO: O arquivo com dados de Avaliações"_w, 0),
              0u);
    // The protocol counter receives exactly the examiner number given here.
    PROTOCOLOREX(7);
    EXPECT_EQ(protocolFor_, 7);
}

TEST_F(WritePurpose, TheChecksReadTheOpenEvaluationsTables) {
    // The examiner's comments carry no visit mark; no score table, no criteria: nothing else.
    EXPECT_EQ(achadosPreGravacao(1 | 2 | 4 | 16),
              (std::vector<std::string>{
                  "* Você não assinalou nenhum de seus comentários para verificar na visita."_w}));
}

TEST_F(WritePurpose, OpenWindowsStopReadingAndWriting) {
    ServicosIntercambio s = servicosIntercambio();
    // One reported open window stops the write before any folder is chosen.
    s.janelasAbertas = [] { return 1; };
    instalaServicosIntercambio(s);
    GRAVADISCO(700);
    EXPECT_TRUE(titles_.empty());
    ASSERT_EQ(shown(Mensagem::Tipo::Informacao).size(), 1u);
    EXPECT_EQ(shown(Mensagem::Tipo::Informacao)[0],
              "Feche as janelas abertas para poder acionar funções de gravação de dados."_w);
}

} // namespace
} // namespace vorlap::test
