/*
 * Tests restoring an evaluation from its `.bd` data file. A folder is made with `criaAvaliacao`
 * and written out with `LCIPDIRDADOS`, the dialog's answer is scripted with
 * `defineDialogoRestauracao`, and `LEDISCO` runs the restore. The tests then check which folder
 * was opened, the table contents, the creation and access stamps, the backups and the messages
 * shown. Contents are compared both through the engine (`engineView`) and through an external Perl
 * dump of the table files (`perlView`), so each restored table is checked by a second reader.
 */
#include "exchange/conteudo.h"
#include "exchange/gravacao.h"
#include "exchange/restauracao.h"
#include "fixture.h"
#include "support/archive/recursos.h"
#include "support/valuetext.h"
#include "testsupport/faults.h"

#include <cerrno>
#include <cstdio>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlap::test {
namespace {

// Data files are kept in `source_`, outside the program folder. `lastOptions_` keeps the options
// the dialog was last given, so tests can check what was offered.
class Restore : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        source_ = std::make_unique<TempDir>();
    }
    void TearDown() override {
        // The scripted dialog is cleared so a test's choice cannot answer a later test's dialog.
        defineDialogoRestauracao({});
        ExchangeTest::TearDown();
    }

    // The data file of an evaluation folder of the program folder.
    std::string dataFile(const std::string& folder, const std::string& name) {
        const std::string file = fromPath(source_->path() / name);
        // A failed write is reported, but the path is still returned, so the test goes on and
        // fails at the restore.
        EXPECT_TRUE(LCIPDIRDADOS(file, folder, true));
        return file;
    }
    // The dialog records what it was offered and answers with `way`, passing `other` through
    // unchanged.
    void chooseWay(int way, int other = 0) {
        defineDialogoRestauracao(
            [this, way, other](const ValoresArquivo&, const OpcoesRestauracao& o) {
                lastOptions_ = o;
                return EscolhaRestauracao{way, other};
            });
    }
    std::string restore(const std::string& file, int way, int other = 0) {
        chooseWay(way, other);
        escolheArquivos({file});
        // Cleared first, so `back()` is the folder this restore opened, and an empty string means
        // it opened none.
        opened_.clear();
        LEDISCO(1000, 1);
        return opened_.empty() ? std::string() : opened_.back();
    }
    static std::string stamp(const std::string& folder, const char* key) {
        CTRLDBF c;
        c.Cria(folder);
        const std::string s = c.uValor(key, "").text();
        c.Fim();
        // After reading the control table, all areas are closed and area 1 is selected again, so
        // later table calls start from a known state.
        table::closeAllAreas();
        table::selectArea(1);
        return s;
    }

    std::unique_ptr<TempDir> source_;
    OpcoesRestauracao lastOptions_;
};

// Every record of every table, field by field, as the engine reads it.
std::map<std::string, std::vector<std::string>> engineView(const std::string& folder) {
    // Keyed by the upper-cased file name. Each row starts with "*" for a deleted record or a space
    // otherwise, then "|" and each field's text. If the table cannot be opened, the null check
    // leaves its row list empty.
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (!matchesMask(name, "*.DBF")) continue;
        table::selectArea(1);
        EXPECT_TRUE(table::useTable(e.path().string(), "VIEW", false, true)) << name;
        table::WorkArea* a = table::currentArea();
        std::vector<std::string>& rows = out[CMAIUSCULAS(name)];
        for (long r = 1; a && r <= a->recCount(); ++r) {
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

std::string perlView(const std::string& table) {
    const std::string script = fromPath(fixturePath("exchange/tests/xbase_dump.pl"));
    std::string out;
    // Runs the dump script on one table and returns everything it prints; a failed `popen` gives
    // an empty string.
    FILE* p = ::popen(("perl '" + script + "' '" + table + "'").c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    ::pclose(p);
    return out;
}

TEST_F(Restore, AWholeEvaluationComesBackIntoAnEmptyProgramFolder) {
    const std::string folder = criaAvaliacao("Dados-12345-001", "12345", 7, 4001, 12);
    table::closeAllAreas();
    const std::string file = dataFile(folder, "Vor-12345-00007.bd");
    const std::string original = fromPath(source_->path() / "original");
    // Moving the original away leaves the program folder without the evaluation, so way 1 restores
    // into `Dados-12345-001` and no original is offered.
    std::filesystem::rename(folder, original);
    const std::string restored = restore(file, 1);
    ASSERT_EQ(restored, fromPath(program_ / "Dados-12345-001"));
    EXPECT_FALSE(lastOptions_.temOriginal);
    EXPECT_EQ(engineView(restored), engineView(original));
    for (const char* table : {"COMREX.DBF", "EXAM.DBF", "CONTROLE.dbf", "PONITEM.DBF"}) {
        const std::string theirs = perlView(original + "/" + table);
        ASSERT_NE(theirs.find("FIELDS|"), std::string::npos) << table;
        // Only `PONITEM.DBF` is not required to show a record line in the dump.
        if (std::string(table) != "PONITEM.DBF") {
            EXPECT_NE(theirs.find("REC|"), std::string::npos) << table;
        }
        EXPECT_EQ(perlView(restored + "/" + table), theirs) << table;
    }
    EXPECT_TRUE(std::filesystem::exists(program_ / "Dados-12345-001/Atualizacoes.def"));
    // The restore journal must be gone once the restore has finished.
    EXPECT_FALSE(std::filesystem::exists(program_ / "Dados-12345-001/Restauracao.jnl"));
    const auto info = shown(Mensagem::Tipo::Informacao);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].find("A avaliação da cópia de segurança fornecida foi restaurada"_w), 0u);
    for (const auto& e : std::filesystem::directory_iterator(program_.path()))
        EXPECT_EQ(e.path().filename().string().rfind("Restauracao-", 0), std::string::npos);
}

TEST_F(Restore, WaysTwoToFourKeepBackupsAndWriteTheirStamps) {
    const std::string folder = criaAvaliacao("Dados-12345-001", "12345", 7, 4001, 4);
    table::closeAllAreas();
    // Three automatic backups exist before the data file is written.
    for (int i = 0; i < 3; ++i)
        ASSERT_FALSE(CBKPAUTO(folder).empty());
    const std::string file = dataFile(folder, "Vor-12345-00007.bd");
    const std::string created = stamp(folder, "DHCRIA");
    const auto backupContent = engineView(folder);
    // The evaluation changes after the backup.
    {
        table::selectArea(1);
        ASSERT_TRUE(table::useTable(folder + "/COMREX.DBF", "C", true));
        table::currentArea()->appendBlank();
        table::currentArea()->commit();
        table::closeArea();
    }
    ASSERT_NE(engineView(folder), backupContent);

    // Way 2 onto the original: the backup's content and stamps, every backup and a new one.
    ASSERT_EQ(restore(file, 2), folder);
    EXPECT_TRUE(lastOptions_.temOriginal);
    EXPECT_EQ(lastOptions_.formaInicial, 2);
    EXPECT_EQ(engineView(folder), backupContent);
    EXPECT_EQ(stamp(folder, "DHCRIA"), created);
    int backups = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder + "/Backup")) {
        (void)e;
        ++backups;
    }
    // The three earlier backups plus the one way 2 makes before replacing the folder.
    EXPECT_EQ(backups, 4);
    const auto info = shown(Mensagem::Tipo::Informacao);
    ASSERT_FALSE(info.empty());
    EXPECT_NE(info.back().find("cópia de segurança automática que o Vorlane gerou:"_w),
              std::string::npos);

    // Way 3: another evaluation of the same candidate, stamped now.
    ::sleep(1);
    const std::string third = restore(file, 3);
    ASSERT_EQ(third, fromPath(program_ / "Dados-12345-002"));
    EXPECT_GT(stamp(third, "DHCRIA"), created);
    EXPECT_EQ(stamp(third, "DHACESSO"), stamp(third, "DHCRIA"));
    EXPECT_FALSE(std::filesystem::exists(third + "/Backup"));

    // Way 4 onto the third: the replaced evaluation's creation stamp is kept.
    const std::string thirdCreated = stamp(third, "DHCRIA");
    // Way 4 with other 0 replaces the one other evaluation listed, which is the folder way 3 made.
    // That folder keeps its creation stamp and now has a Backup folder.
    ASSERT_EQ(restore(file, 4, 0), third);
    ASSERT_EQ(lastOptions_.outras.size(), 1u);
    EXPECT_EQ(lastOptions_.rotulos[0], "12345 - Candidata Ação"_w);
    EXPECT_EQ(stamp(third, "DHCRIA"), thirdCreated);
    EXPECT_TRUE(std::filesystem::exists(third + "/Backup"));
    EXPECT_EQ(engineView(third).at("COMREX.DBF"), backupContent.at("COMREX.DBF"));
}

TEST_F(Restore, WithoutAOneStepSwapTheTargetStepsAsideAndTheStagingTakesItsName) {
    const std::string folder = criaAvaliacao("Dados-12345-001");
    table::closeAllAreas();
    ASSERT_FALSE(CBKPAUTO(folder).empty());
    const std::string file = dataFile(folder, "b.bd");
    const auto content = engineView(folder);
    // Every rename answers as a network share does.
    auto previous = table::setFileFaultHook([](table::FileOp op, std::string_view) {
        return op == table::FileOp::RenameNoReplace || op == table::FileOp::RenameExchange ? EINVAL
                                                                                           : 0;
    });
    const std::string restored = restore(file, 2);
    const std::string fresh = restore(file, 3);
    table::setFileFaultHook(previous);
    EXPECT_EQ(restored, folder);
    EXPECT_EQ(fresh, fromPath(program_ / "Dados-12345-002"));
    EXPECT_EQ(engineView(folder), content);
    int backups = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder + "/Backup")) {
        (void)e;
        ++backups;
    }
    // One backup from `CBKPAUTO` and one made by the way-2 restore.
    EXPECT_EQ(backups, 2);
    for (const auto& e : std::filesystem::directory_iterator(program_.path()))
        EXPECT_EQ(e.path().filename().string().rfind("Restauracao-", 0), std::string::npos);
}

TEST_F(Restore, WhatTheDialogOffersAndEnables) {
    ValoresArquivo b;
    b.idCand = "1";
    b.nomeCand = "N";
    b.tipoAval = 4001;
    b.dhCria = "20230101000000";
    std::vector<AvaliacaoPresente> present{
        {"/p/Dados-1-001", "1", "N", 4001, 1, "20230101000000", ""},
        {"/p/Dados-1-002", "1", "N", 4001, 1, "20230202000000", ""},
        {"/p/Dados-1-003", "1", "N", 4001, 1, "20230303000000", ""},
        {"/p/Dados-1-004", "1", "N", 4002, 1, "20230303000000", ""},
        {"/p/Dados-2-001", "2", "N", 4001, 1, "20230101000000", ""}};
    // The original is the present entry with the same candidate, type and creation stamp as the
    // backup (`/p/Dados-1-001`). There are two labels, matching the two other entries of candidate
    // 1 with type 4001.
    OpcoesRestauracao o = opcoesRestauracao(b, present);
    EXPECT_TRUE(o.temOriginal);
    EXPECT_EQ(o.original.pasta, "/p/Dados-1-001");
    EXPECT_EQ(o.formaInicial, 2);
    EXPECT_EQ(o.rotulos, (std::vector<std::string>{"1 - N", "1 - N (2)"}));
    present.erase(present.begin());
    o = opcoesRestauracao(b, present);
    EXPECT_FALSE(o.temOriginal);
    EXPECT_EQ(o.formaInicial, 1);

    // Each row gives whether an original exists, whether other evaluations exist, and the selected
    // way. It then gives the ways expected enabled (indices 1 to 4; index 0 is unused), whether
    // the list is enabled, and the selection afterwards. For example, with neither an original nor
    // others, a selected way 3 falls back to way 1.
    struct {
        bool original, others;
        int selected;
        bool ways[5];
        bool list;
        int after;
    } cases[] = {
        {true, true, 2, {false, false, true, true, true}, false, 2},
        {true, false, 4, {false, false, true, true, false}, false, 2},
        {false, true, 1, {false, true, false, false, true}, false, 1},
        {false, true, 4, {false, true, false, false, true}, true, 4},
        {false, false, 3, {false, true, false, false, false}, false, 1},
        {true, true, 1, {false, false, true, true, true}, false, 2},
    };
    for (const auto& c : cases) {
        const EstadoRestauracao s = ATZDLGLEBKP(c.original, c.others, c.selected);
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(s.forma[i], c.ways[i]) << c.selected << " " << i;
        EXPECT_EQ(s.lista, c.list);
        EXPECT_EQ(s.selecionada, c.after);
    }
}

TEST_F(Restore, AnOpeningThatFailsIsReportedAndAHeldTargetIsRefused) {
    const std::string folder = criaAvaliacao("Dados-12345-001");
    table::closeAllAreas();
    const std::string file = dataFile(folder, "b.bd");
    // With opening set to fail, way 3 still restores into `Dados-12345-002`, and a single alert
    // names that folder.
    openSucceeds_ = false;
    restore(file, 3);
    auto alerts = shown(Mensagem::Tipo::Alerta);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "A avaliação foi restaurada na pasta "_w +
                             fromPath(program_ / "Dados-12345-002") +
                             ", mas não pôde ser aberta."_w);
    openSucceeds_ = true;
    // Another copy of the program holds the original evaluation.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child claims the original folder, signals through the pipe and pauses until it is
    // killed, standing in for another copy of the program that holds the evaluation.
    const int child = test::spawn([&] {
        claimFolder(folder);
        char c = 1;
        (void)!::write(ready[1], &c, 1);
        ::pause();
        return true;
    });
    char c;
    ASSERT_TRUE(test::readFromChild(ready[0], &c, 1));
    const auto before = listing(folder);
    messages_.clear();
    restore(file, 2);
    test::killChild(child);
    alerts = shown(Mensagem::Tipo::Alerta);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0],
              "A avaliação "_w + folder + " está aberta em outra cópia do Vorlane KEV 2023."_w);
    // The refused way-2 restore must leave the held folder's listing exactly as it was.
    EXPECT_EQ(listing(folder), before);
    ::close(ready[0]);
    ::close(ready[1]);
}

} // namespace
} // namespace vorlap::test
